#pragma once
// For tests: a handler that keeps what it is given, to compare with what a test expects.
#include <string>
#include <vector>

#include "Platform/Logging/handler.hpp"
#include "Platform/Logging/log_record.hpp"

namespace platform::logging {

class RecordingHandler : public Handler {
public:
    std::vector<LogRecord> records;     // formatted, as an output handler would have them
    std::vector<std::string> messages;  // each record's message, as its arguments made it

protected:
    void emit(LogRecord& record) override {
        format(record);
        messages.push_back(record.getMessage());
        records.push_back(record);
    }
};

}  // namespace platform::logging
