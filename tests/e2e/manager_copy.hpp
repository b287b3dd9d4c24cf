#pragma once
// A copy of the manager that a test runs without sharing anything with other tests.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace e2e {

// A copy of the manager with its payload in a directory of the test's own, run from another
// directory of the test's own (the current directory is one of the places searched), with
// home and configuration directories that hold nothing.
class Manager {
public:
    explicit Manager(const std::filesystem::path& root, bool shipped_config = false)
        : root_(root), exe_(root / "manager" / e2e::kelomanager_exe().filename()), cwd_(root / "cwd") {
        std::filesystem::create_directories(exe_.parent_path());
        std::filesystem::create_directories(cwd_);
        std::filesystem::create_directories(root / "home" / ".config");
        std::filesystem::copy_file(e2e::kelomanager_exe(), exe_);
        std::filesystem::copy(e2e::kelomanager_exe().parent_path() / ".kelomanager",
                              exe_.parent_path() / ".kelomanager", std::filesystem::copy_options::recursive);
        if (shipped_config)
            std::filesystem::copy_file(e2e::shipped_logging_config(), dir() / "kelomanager-logging.yaml");
    }

    /// Runs the copy with `args`; `env` adds to or overrides the test's environment.
    e2e::RunResult run(std::vector<std::string> args,
                       const std::map<std::string, std::optional<std::string>>& env = {}) const {
        args.insert(args.begin(), e2e::utf8(exe_));
        e2e::RunOptions options;
        options.cwd = cwd_;
        const std::string home = e2e::utf8(root_ / "home");
        options.env = {{"COLUMNS", "80"},
                       {"NO_COLOR", std::nullopt},
                       {"FORCE_COLOR", std::nullopt},
                       {"HOME", home},
                       {"XDG_CONFIG_HOME", home + "/.config"},
                       {"XDG_CONFIG_DIRS", home + "/etc"},
                       {"XDG_STATE_HOME", home + "/state"}};
        for (const char* option : {"QUIET", "DEBUG", "VERBOSE", "LOGGING_CONFIG", "LOG_FILE", "DEBUG_LOGGING_CONFIG"})
            options.env[std::string("KELOMANAGER_") + option] = std::nullopt;
        for (const auto& [name, value] : env) options.env[name] = value;
        return e2e::run(exe_, args, options);
    }

    std::filesystem::path dir() const { return exe_.parent_path(); }
    const std::filesystem::path& cwd() const { return cwd_; }
    std::filesystem::path log_file() const { return dir() / "logs" / "kelomanager.log"; }

private:
    std::filesystem::path root_;
    std::filesystem::path exe_;
    std::filesystem::path cwd_;
};

}  // namespace e2e
