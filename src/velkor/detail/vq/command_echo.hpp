#pragma once
// Showing what a tool does as the command-prompt commands that would do it: a command line,
// a text file being written, a change of directory.
#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Value/value.hpp"
#include "velkor/detail/vq/echo.hpp"

namespace vq {

/// Shows a command line: every argument restyled with `style` (when not empty), each argument
/// styled on its own and then quoted by the command-prompt rules, so that the quotes stand
/// outside the colour codes; echoed with no overall style. Nothing in quiet mode.
void echo_cmdline(const platform::List& args, const Style& style = cmdline_style(), EchoOptions options = {});

/// A tool's own command line: `echo_cmdline` of the texts, in blue by default.
void echo_vq_call(const std::vector<std::string>& args, const Style& style = core::cmdline::blue,
                  const EchoOptions& options = {});

/// Shows the writing of a text file as "echo <line>> <file>" commands: ">" for the first line
/// (">>" when appending), ">>" after it, "echo." for an empty line. Without `contents` the
/// file's present text is shown, as written anew. Nothing in quiet mode or for empty contents.
void echo_write_file(const std::filesystem::path& file_name, const std::optional<std::string>& contents,
                     bool append = false, const EchoOptions& options = {});

/// Shows "pushd <dir>" now and "popd" when it ends (also by an error); without a directory it
/// shows nothing. The working directory is not changed.
class [[nodiscard]] EchoCwd {
public:
    explicit EchoCwd(std::optional<std::filesystem::path> directory, EchoOptions options = {});
    ~EchoCwd();
    EchoCwd(const EchoCwd&) = delete;
    EchoCwd& operator=(const EchoCwd&) = delete;

private:
    bool shown_ = false;
    EchoOptions options_;
};

/// The scoped form of `EchoCwd`.
inline EchoCwd echo_cwd(std::optional<std::filesystem::path> directory, EchoOptions options = {}) {
    return EchoCwd(std::move(directory), std::move(options));
}

}  // namespace vq
