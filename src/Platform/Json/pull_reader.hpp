#pragma once
// A fast pull reader of JSON events for texts of the common form, which gives up on the rest.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::json {

/// Reads a JSON document as a sequence of events, one call at a time, without building any
/// value: for large documents whose shape the caller knows (such as a list of a million files),
/// where `parse` would spend most of its time and memory on the tree.
///
/// It takes objects, arrays, strings (every escape), whole numbers within the int64 range,
/// `true`, `false` and `null`, with the strictness of `parse`: a leading UTF-8 byte order mark
/// is skipped, strings must be valid UTF-8 without raw control characters, and nothing but
/// white space may follow the document. Anything else (a number with a fraction or an
/// exponent, an integer beyond int64, malformed text, nesting deeper than `max_depth`) gives
/// `Event::Unsupported`, after which the reader stays there: the caller then reads the text
/// with `parse`, which takes every form and names every error with its place. Whatever this
/// reader accepts, `parse` accepts too, with the same values.
class PullReader {
public:
    enum class Event {
        BeginObject,
        EndObject,
        BeginArray,
        EndArray,
        Key,      ///< an object's member name: text()
        Text,     ///< a string value: text()
        Integer,  ///< integer()
        Bool,     ///< boolean()
        Null,
        End,  ///< the document is complete
        Unsupported,
    };

    /// Reads `text`, which must stay valid while the reader is used.
    explicit PullReader(std::string_view text, std::size_t max_depth = 1000);
    /// Reads what `read` gives: it fills the buffer it is given and returns the count of bytes,
    /// 0 at the end. Exceptions pass through.
    explicit PullReader(std::function<std::size_t(char* buffer, std::size_t size)> read, std::size_t max_depth = 1000);

    PullReader(const PullReader&) = delete;
    PullReader& operator=(const PullReader&) = delete;

    Event next();

    /// The decoded text of the last Key or Text event (UTF-8), valid until the next call.
    const std::string& text() const { return text_; }
    std::int64_t integer() const { return integer_; }
    bool boolean() const { return boolean_; }

private:
    enum class Expect : unsigned char { Value, FirstKeyOrEnd, Key, Colon, FirstValueOrEnd, CommaOrEnd, Nothing };

    bool need(std::size_t count);
    bool skip_white_space();
    Event fail();
    Event value();
    void after_value();
    Event close(char bracket);
    bool read_string();
    bool read_escape();
    bool read_utf8_sequence();
    Event read_number();
    Event read_literal(std::string_view word, Event event, bool boolean);

    std::function<std::size_t(char*, std::size_t)> read_;
    std::string storage_;  // the window of the input when it is read piece by piece
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    bool at_start_ = true;
    bool input_done_ = false;
    bool failed_ = false;
    Expect expect_ = Expect::Value;
    std::vector<char> stack_;  // '{' or '[' for each open container
    std::size_t max_depth_;
    std::string text_;
    std::int64_t integer_ = 0;
    bool boolean_ = false;
};

}  // namespace platform::json
