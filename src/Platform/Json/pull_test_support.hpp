#pragma once
// For tests and fuzz targets: the value that a pull reader's events describe.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Json/pull_reader.hpp"
#include "Platform/Value/value.hpp"

namespace platform::json::testing {

/// Reads one value's events from `reader` and builds the value as `parse` would (a repeated
/// key keeps its first place and takes the last value); nothing when the reader gives up.
inline std::optional<Value> value_from_events(PullReader& reader) {
    using Event = PullReader::Event;
    struct Frame {
        bool is_object = false;
        List list;
        Mapping mapping;
        std::string key;
    };
    std::vector<Frame> stack;
    std::optional<Value> result;
    const auto add = [&](Value value) {
        if (stack.empty())
            result = std::move(value);
        else if (stack.back().is_object)
            stack.back().mapping.set(Value(stack.back().key), std::move(value));
        else
            stack.back().list.push_back(std::move(value));
    };
    while (!result) {
        switch (reader.next()) {
            case Event::BeginObject: stack.push_back(Frame{true, {}, {}, {}}); break;
            case Event::BeginArray: stack.push_back(Frame{false, {}, {}, {}}); break;
            case Event::Key: stack.back().key = reader.text(); break;
            case Event::Text: add(Value(reader.text())); break;
            case Event::Integer: add(Value(reader.integer())); break;
            case Event::Bool: add(Value(reader.boolean())); break;
            case Event::Null: add(Value()); break;
            case Event::EndObject:
            case Event::EndArray: {
                Frame done = std::move(stack.back());
                stack.pop_back();
                add(done.is_object ? Value(std::move(done.mapping)) : Value(std::move(done.list)));
                break;
            }
            case Event::End:
            case Event::Unsupported: return std::nullopt;
        }
    }
    return result;
}

}  // namespace platform::json::testing
