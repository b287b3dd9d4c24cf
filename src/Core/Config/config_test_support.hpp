#pragma once
// For the configuration tests: errors as their chains of messages, and sources in short.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "Core/Config/config_path.hpp"
#include "Core/Config/config_source.hpp"
#include "Core/Config/source_table.hpp"
#include "Core/TextTools/strip.hpp"
#include "Platform/Logging/logger.hpp"
#include "support/message_chain.hpp"

namespace core::config::test {

using ::test_support::message_chain;

/// The message chain of what `body` throws; empty when it throws nothing.
inline std::vector<std::string> chain_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        return message_chain(e);
    }
    return {};
}

/// The sources of a table as "path -> text form" lines without styling, in table order.
inline std::vector<std::string> source_lines(const SourceTable& table) {
    std::vector<std::string> lines;
    for (const auto& [path, source] : table)
        lines.push_back(format_path(path) + " -> " + (source ? core::texttools::strip_ansi(source->str()) : "None"));
    return lines;
}

/// Records, without colours, what the configuration layer logs at debug level while it lives.
class LogCapture {
public:
    LogCapture() : recorder_(std::make_shared<Recorder>()) {
        platform::logging::reset_logging();
        platform::logging::Logger& logger = platform::logging::get_logger("Core.Config");
        logger.addHandler(recorder_);
        logger.setLevel(platform::logging::DEBUG);
    }
    ~LogCapture() { platform::logging::reset_logging(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& messages() const { return recorder_->messages; }
    /// The messages of WARNING and above.
    const std::vector<std::string>& warnings() const { return recorder_->warnings; }

private:
    class Recorder : public platform::logging::Handler {
    public:
        std::vector<std::string> messages;
        std::vector<std::string> warnings;

    protected:
        void emit(platform::logging::LogRecord& record) override {
            messages.push_back(core::texttools::strip_ansi(record.getMessage()));
            if (record.levelno >= platform::logging::WARNING) warnings.push_back(messages.back());
        }
    };
    std::shared_ptr<Recorder> recorder_;
};

}  // namespace core::config::test
