/*
 * Parses JSON text into a Value by feeding the JSON library's SAX events to a Builder, which keeps
 * a stack of open containers instead of recursing. Each scalar goes into the innermost open frame,
 * or becomes the result when no frame is open. Closing a container pops its frame and adds the
 * finished list or mapping one level up. Too deep a nesting throws a private exception out of the
 * parser, which parse turns into a ParseError with no place. On other failures parse strips the
 * library's prefix, takes the line and column from the message or counts them from the byte
 * offset, and makes the rest printable.
 */
#include "Platform/Json/json_reader.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <optional>
#include <vector>

#include "Platform/Text/utf8.hpp"

namespace platform::json {

namespace {

using nlohmann::json;

// Thrown from inside a SAX callback to stop the parse at once; only parse catches it.
class DepthExceeded {};

// The place that the JSON library's parse errors start with: "parse error at line L, column C: ".
struct ErrorPlace {
    std::size_t line = 0;
    std::size_t column = 0;
    std::size_t length = 0;  // of the text that names it
};

std::optional<ErrorPlace> json_error_place(std::string_view message) {
    ErrorPlace place;
    std::string_view rest = message;
    const auto take = [&rest](std::string_view expected) {
        if (rest.substr(0, expected.size()) != expected) return false;
        rest.remove_prefix(expected.size());
        return true;
    };
    const auto number = [&rest](std::size_t& value) {
        // from_chars stops at the first non-digit; a value too large for size_t also counts as a
        // mismatch.
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (error != std::errc() || end == rest.data()) return false;
        rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
        return true;
    };
    if (!take("parse error at line ") || !number(place.line) || !take(", column ") || !number(place.column) ||
        !take(": "))
        return std::nullopt;
    // The consumed prefix is whatever has been taken off the message so far.
    place.length = message.size() - rest.size();
    return place;
}

// Builds the value with an explicit stack: the reader itself does not recurse, and neither does this.
class Builder final : public nlohmann::json_sax<json> {
public:
    explicit Builder(const ParseOptions& options) : options_(options) {}

    bool null() override { return add(Value()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t i) override { return add(Value(static_cast<std::int64_t>(i))); }
    // Unsigned values above INT64_MAX, such as 9223372036854775808, become exact Decimal text
    // instead of wrapping to a negative number.
    bool number_unsigned(number_unsigned_t u) override {
        if (u <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return add(Value(static_cast<std::int64_t>(u)));
        return add(Value(Decimal(std::to_string(u))));
    }
    bool number_float(number_float_t, const string_t& raw) override {
        // Integers beyond the unsigned 64-bit range arrive here too; they stay exact integers.
        if (raw.find_first_of(".eE") == std::string::npos) return add(Value(Decimal(raw)));
        if (options_.parse_float) return add(options_.parse_float(raw));
        return add(Value(Decimal(raw)));
    }
    bool string(string_t& s) override { return add(Value(std::move(s))); }
    // Returning false makes the library abandon the parse.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        // The check runs before the push, so with max_depth 1000 the 1001st open bracket throws.
        enter();
        stack_.push_back(Frame{true, {}, {}, {}});
        return true;
    }
    bool key(string_t& k) override {
        // The key waits in its frame until the next value arrives; add then moves it into the
        // mapping.
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override {
        enter();
        stack_.push_back(Frame{false, {}, {}, {}});
        return true;
    }
    bool end_array() override { return leave(); }
    // Records the byte offset and the library's message; returning false makes sax_parse return
    // false.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        error_position_ = position;
        error_message_ = e.what();
        return false;
    }

    // Valid only after a successful parse, when result_ holds the top-level value.
    Value result() { return std::move(*result_); }
    std::size_t error_position() const { return error_position_; }
    const std::string& error_message() const { return error_message_; }

private:
    // One open container. is_object selects whether list or mapping collects the children; key is
    // used only for objects.
    struct Frame {
        bool is_object;
        List list;
        Mapping mapping;
        std::string key;
    };

    void enter() {
        if (stack_.size() >= options_.max_depth) throw DepthExceeded{};
    }

    bool add(Value v) {
        if (stack_.empty()) {
            result_ = std::move(v);
        } else if (stack_.back().is_object) {
            // A repeated key goes through set again; the tests show it keeps its first position
            // and takes the later value.
            stack_.back().mapping.set(Value(std::move(stack_.back().key)), std::move(v));
        } else {
            stack_.back().list.push_back(std::move(v));
        }
        return true;
    }

    bool leave() {
        // The frame is moved out and popped first, so that add sees the parent frame as back(), or
        // an empty stack for the top level.
        Frame done = std::move(stack_.back());
        stack_.pop_back();
        return done.is_object ? add(Value(std::move(done.mapping))) : add(Value(std::move(done.list)));
    }

    const ParseOptions& options_;
    std::vector<Frame> stack_;
    std::optional<Value> result_;
    std::size_t error_position_ = 0;
    std::string error_message_;
};

struct LineColumn {
    std::size_t line, column;
};

// Turns a byte offset into a line and column, both counted from 1, by scanning for '\n'. Columns
// count bytes, not characters, and an offset past the end is clamped to the end.
LineColumn line_column(std::string_view text, std::size_t position) {
    if (position > text.size()) position = text.size();
    LineColumn lc{1, 1};
    for (std::size_t i = 0; i < position; ++i) {
        if (text[i] == '\n') {
            ++lc.line;
            lc.column = 1;
        } else {
            ++lc.column;
        }
    }
    return lc;
}

// The library quotes the bytes it last read, which may be invalid UTF-8 or control characters;
// an error message must stay valid, printable text.
std::string printable_message(std::string_view m) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    // A valid character at U+0020 or above, other than DEL, is copied whole. Every other byte is
    // written as \xHH; for example, byte 0xFF becomes "\xff".
    platform::text::for_each_utf8_step(m, [&](const platform::text::Utf8Step& step, std::size_t offset) {
        const std::string_view bytes = m.substr(offset, step.length);
        if (step.valid() && step.code_point >= 0x20 && step.code_point != 0x7F) {
            out.append(bytes);
            return;
        }
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 0xF];
        }
    });
    return out;
}

}  // namespace

Value parse(std::string_view text, const ParseOptions& options) {
    Builder builder(options);
    bool ok = false;
    try {
        // DepthExceeded can escape from here, thrown by Builder::enter.
        ok = json::sax_parse(text, &builder);
    } catch (const DepthExceeded&) {
        // Line and column are 0 because the depth failure carries no place.
        throw ParseError("invalid JSON: nesting deeper than " + std::to_string(options.max_depth) + " levels", 0, 0);
    }
    if (ok) return builder.result();

    // The library's message is "[json.exception.<kind>] parse error at line L, column C: <detail>"
    // or "[json.exception.<kind>] <detail>"; keep the detail and state the place once.
    std::string detail = builder.error_message();
    // The "[json.exception.…] " tag is removed only when the message starts with it.
    if (const auto bracket = detail.find("] ");
        detail.rfind("[json.exception.", 0) == 0 && bracket != std::string::npos)
        detail.erase(0, bracket + 2);
    std::size_t line = 0;
    std::size_t column = 0;
    // The library's own line and column take priority; the byte-offset count is used only when its
    // message has no place.
    if (const auto place = json_error_place(detail)) {
        line = place->line;
        column = place->column;
        detail.erase(0, place->length);
    } else {
        const auto lc = line_column(text, builder.error_position());
        line = lc.line;
        column = lc.column;
    }
    throw ParseError("invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                         printable_message(detail),
                     line, column);
}

}  // namespace platform::json
