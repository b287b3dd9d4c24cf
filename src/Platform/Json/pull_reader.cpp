/*
 * Pull parser that returns one event per call to next(). It reads from a fixed text or from a read
 * callback into a sliding buffer. State lives in expect_ (which token may come next) and stack_
 * (the open brackets). The latest key, string, integer or boolean is kept in text_, integer_ or
 * boolean_. Every error goes through fail, after which each later call returns Unsupported.
 * Numbers with a fraction or exponent, and integers outside int64, also end in fail.
 */
#include "Platform/Json/pull_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace platform::json {

namespace {

// Input is read in pieces of this size.
constexpr std::size_t READ_SIZE = 1 << 20;

// Bytes that stand for themselves inside a string: printable ASCII but the quote and the
// backslash (DEL too, which JSON allows unescaped).
constexpr std::array<bool, 256> PLAIN_STRING_BYTES = [] {
    // Bytes at 0x80 and above stay false, so read_utf8_sequence validates them; control bytes stay
    // false, so read_string rejects them.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The four hexadecimal digits of a \u escape, or -1.
long hex4(const char* p) {
    long value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_value(p[i]);
        if (digit < 0) return -1;
        value = value << 4 | digit;
    }
    return value;
}

// Encodes one code point as UTF-8; 0xE9 gives C3 A9. Callers pass no surrogates and nothing above
// U+10FFFF.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// The window is the whole text, and input_done_ being true means need never calls read_.
PullReader::PullReader(std::string_view text, std::size_t max_depth)
    : pos_(text.data()), end_(text.data() + text.size()), input_done_(true), max_depth_(max_depth) {}

PullReader::PullReader(std::function<std::size_t(char*, std::size_t)> read, std::size_t max_depth)
    : read_(std::move(read)), max_depth_(max_depth) {}

// At least `count` unread bytes, reading more when the window holds fewer; false at the end of
// the input. Moves the window: pointers into it are stale afterwards, pos_ and end_ excepted.
bool PullReader::need(std::size_t count) {
    // When fewer than count bytes remain, the unread tail is moved to the front of storage_. The
    // buffer is grown to at least keep + max(count, READ_SIZE), and read_ fills the rest. This
    // repeats until count bytes are present or read_ returns 0.
    for (;;) {
        if (static_cast<std::size_t>(end_ - pos_) >= count) return true;
        if (input_done_) return false;
        const auto keep = static_cast<std::size_t>(end_ - pos_);
        if (keep > 0) std::memmove(storage_.data(), pos_, keep);
        if (storage_.size() < keep + std::max(count, READ_SIZE)) storage_.resize(keep + std::max(count, READ_SIZE));
        const std::size_t got = read_(storage_.data() + keep, storage_.size() - keep);
        // A zero-byte read marks the end; the next pass then returns true or false according to
        // what is left.
        if (got == 0) input_done_ = true;
        pos_ = storage_.data();
        end_ = pos_ + keep + got;
    }
}

bool PullReader::skip_white_space() {
    for (;;) {
        while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\n' || *pos_ == '\r' || *pos_ == '\t')) ++pos_;
        if (pos_ < end_) return true;
        if (!need(1)) return false;
    }
}

// Clearing the window with input_done_ set makes need return false from now on; failed_ makes next
// return Unsupported at once.
PullReader::Event PullReader::fail() {
    expect_ = Expect::Nothing;
    pos_ = end_ = nullptr;
    input_done_ = true;
    failed_ = true;
    return Event::Unsupported;
}

PullReader::Event PullReader::next() {
    if (failed_) return Event::Unsupported;
    if (at_start_) {
        at_start_ = false;
        // A UTF-8 byte order mark is skipped, as the full reader does, at the very start only.
        if (need(1) && static_cast<unsigned char>(*pos_) == 0xEF) {
            if (!need(3) || std::memcmp(pos_, "\xEF\xBB\xBF", 3) != 0) return fail();
            pos_ += 3;
        }
    }
    for (;;) {
        // Running out of input is End only after a complete document; inside one, or before any
        // value, it fails.
        if (!skip_white_space()) return expect_ == Expect::Nothing ? Event::End : fail();
        const char c = *pos_;
        switch (expect_) {
            // Anything other than blanks after the document fails.
            case Expect::Nothing: return fail();  // more than one document
            case Expect::Colon:
                if (c != ':') return fail();
                ++pos_;
                expect_ = Expect::Value;
                continue;
            case Expect::CommaOrEnd:
                // Anything other than a comma must be the closing bracket that matches the top of
                // stack_; close rejects the rest.
                if (c != ',') return close(c);
                ++pos_;
                // After a comma a value is required, so a trailing comma such as "[1,]" fails in
                // value().
                expect_ = stack_.back() == '{' ? Expect::Key : Expect::Value;
                continue;
            case Expect::FirstKeyOrEnd:
                if (c == '}') return close(c);
                [[fallthrough]];
            case Expect::Key:
                if (c != '"') return fail();
                ++pos_;
                if (!read_string()) return fail();
                expect_ = Expect::Colon;
                return Event::Key;
            case Expect::FirstValueOrEnd:
                if (c == ']') return close(c);
                [[fallthrough]];
            case Expect::Value: return value();
        }
    }
}

void PullReader::after_value() { expect_ = stack_.empty() ? Expect::Nothing : Expect::CommaOrEnd; }

PullReader::Event PullReader::close(char bracket) {
    // The bracket must match the innermost open one; "]" closing a '{' fails, as does a closer
    // with nothing open.
    if (stack_.empty() || bracket != (stack_.back() == '{' ? '}' : ']')) return fail();
    stack_.pop_back();
    ++pos_;
    after_value();
    return bracket == '}' ? Event::EndObject : Event::EndArray;
}

PullReader::Event PullReader::value() {
    const char c = *pos_;
    switch (c) {
        case '{':
        case '[':
            // At most max_depth_ containers may be open; the next '{' or '[' fails.
            if (stack_.size() >= max_depth_) return fail();
            stack_.push_back(c);
            ++pos_;
            expect_ = c == '{' ? Expect::FirstKeyOrEnd : Expect::FirstValueOrEnd;
            return c == '{' ? Event::BeginObject : Event::BeginArray;
        case '"':
            ++pos_;
            if (!read_string()) return fail();
            after_value();
            return Event::Text;
        case 't': return read_literal("true", Event::Bool, true);
        case 'f': return read_literal("false", Event::Bool, false);
        case 'n': return read_literal("null", Event::Null, false);
        // A value may start only with '-' or a digit; any other character fails.
        default: return c == '-' || is_digit(c) ? read_number() : fail();
    }
}

// After the opening quote; leaves pos_ after the closing one.
bool PullReader::read_string() {
    text_.clear();
    for (;;) {
        const char* run = pos_;
        while (pos_ < end_ && PLAIN_STRING_BYTES[static_cast<unsigned char>(*pos_)]) ++pos_;
        text_.append(run, pos_);
        if (pos_ == end_) {
            if (!need(1)) return false;
            continue;
        }
        const auto c = static_cast<unsigned char>(*pos_);
        if (c == '"') {
            ++pos_;
            return true;
        }
        if (c == '\\') {
            if (!read_escape()) return false;
        } else if (c >= 0x80) {
            if (!read_utf8_sequence()) return false;
        } else {
            // Bytes below 0x20 must be escaped.
            return false;  // a control character must be escaped
        }
    }
}

bool PullReader::read_escape() {
    // Both the backslash and the escape letter must be in the window.
    if (!need(2)) return false;
    char plain = 0;
    switch (pos_[1]) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': break;
        default: return false;
    }
    if (plain != 0) {
        text_ += plain;
        pos_ += 2;
        return true;
    }
    if (!need(6)) return false;
    const long unit = hex4(pos_ + 2);
    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;  // a low surrogate alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate must be followed by an escaped low one.
        if (!need(12) || pos_[6] != '\\' || pos_[7] != 'u') return false;
        const long low = hex4(pos_ + 8);
        if (low < 0xDC00 || low > 0xDFFF) return false;
        append_utf8(text_, static_cast<std::uint32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
        pos_ += 12;
        return true;
    }
    append_utf8(text_, static_cast<std::uint32_t>(unit));
    pos_ += 6;
    return true;
}

// One multi-byte UTF-8 character: no overlong forms, no surrogates, nothing above U+10FFFF.
bool PullReader::read_utf8_sequence() {
    // The accepted lead byte and second-byte ranges rule out overlong forms (E0, F0), encoded
    // surrogates (ED) and values above U+10FFFF (F4). C0, C1, leads above F4 and stray
    // continuation bytes fail at once.
    const auto lead = static_cast<unsigned char>(*pos_);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;  // the range of the second byte; later ones are 80..BF
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return false;
    }
    // need keeps the bytes from pos_ onward, so pos_[0] is still the lead byte after a refill.
    if (!need(length)) return false;
    const auto second = static_cast<unsigned char>(pos_[1]);
    if (second < low || second > high) return false;
    for (std::size_t i = 2; i < length; ++i)
        if ((static_cast<unsigned char>(pos_[i]) & 0xC0) != 0x80) return false;
    text_.append(pos_, length);
    pos_ += length;
    return true;
}

// Digits are collected into a uint64. The loop refills the window when it reaches its end, so a
// number split across reads is still read whole.
PullReader::Event PullReader::read_number() {
    const bool negative = *pos_ == '-';
    if (negative) {
        ++pos_;
        if (!need(1) || !is_digit(*pos_)) return fail();
    }
    const bool leading_zero = *pos_ == '0';
    std::uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (;;) {
        while (pos_ < end_ && is_digit(*pos_)) {
            const auto digit = static_cast<std::uint64_t>(*pos_ - '0');
            // Fails when magnitude * 10 + digit would exceed UINT64_MAX.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return fail();
            magnitude = magnitude * 10 + digit;
            ++digits;
            ++pos_;
        }
        // Stops at the first non-digit in the window, or when no more input can be read.
        if (pos_ < end_ || !need(1)) break;
    }
    // "01" fails, while "0" and "-0" pass; "-0" yields the integer 0.
    if (leading_zero && digits > 1) return fail();
    // A fraction or an exponent: the full reader keeps its exact text.
    if (pos_ < end_ && (*pos_ == '.' || *pos_ == 'e' || *pos_ == 'E')) return fail();
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // A negative value may reach 2^63; exactly 2^63 gives INT64_MIN directly, because negating
        // 2^63 as an int64 would overflow.
        if (magnitude > max + 1) return fail();
        integer_ =
            magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > max) return fail();
        integer_ = static_cast<std::int64_t>(magnitude);
    }
    after_value();
    return Event::Integer;
}

PullReader::Event PullReader::read_literal(std::string_view word, Event event, bool boolean) {
    // The whole word must be in the window, so "tru" at the end of input fails.
    if (!need(word.size()) || std::memcmp(pos_, word.data(), word.size()) != 0) return fail();
    pos_ += word.size();
    boolean_ = boolean;
    after_value();
    return event;
}

}  // namespace platform::json
