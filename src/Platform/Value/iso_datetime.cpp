/*
 * Parses ISO 8601 date-time text with IsoReader, a small cursor that reads fixed-width digit
 * groups, fractions and single characters. parse_iso reads the date, then an optional time, then
 * an optional zone. It checks each range as soon as it has read it and throws
 * std::invalid_argument at the first mismatch. parse_iso_datetime turns any such throw into
 * nullopt, so callers never see the exceptions.
 */
#include "Platform/Value/iso_datetime.hpp"

#include <cstddef>
#include <stdexcept>

namespace platform {

namespace {

class IsoReader {
public:
    explicit IsoReader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ == text_.size(); }
    bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool peek_digit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    void skip() { ++pos_; }
    /// Exactly `n` digits.
    int number(std::size_t n) {
        // The length is checked before any digit is read, so a short text such as "2024-1" throws
        // instead of reading past the view.
        if (pos_ + n > text_.size()) throw std::invalid_argument("short");
        int v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') throw std::invalid_argument("digit");
            v = v * 10 + (c - '0');
        }
        pos_ += n;
        return v;
    }
    /// One or more digits as microseconds (cut after six digits).
    int fraction() {
        if (!peek_digit()) throw std::invalid_argument("fraction");
        int us = 0, digits = 0;
        while (peek_digit()) {
            // Digits past the sixth are consumed but dropped, so the fraction is truncated, not
            // rounded: ".1234567" gives 123456.
            if (digits < 6) {
                us = us * 10 + (text_[pos_] - '0');
                ++digits;
            }
            ++pos_;
        }
        // Scales a short fraction up to microseconds: ".5" reads 5 with one digit, and five more
        // multiplications give 500000.
        for (; digits < 6; ++digits) us *= 10;
        return us;
    }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : DAYS[m - 1];
}

DateTime parse_iso(std::string_view text) {
    IsoReader r(text);
    DateTime t;
    t.year = r.number(4);
    // A dash after the year selects the extended form, which then needs a second dash; otherwise
    // the basic form YYYYMMDD follows at once.
    if (r.take('-')) {
        t.month = r.number(2);
        if (!r.take('-')) throw std::invalid_argument("date");
        t.day = r.number(2);
    } else {
        t.month = r.number(2);
        t.day = r.number(2);
    }
    // The month test comes first, so days_in_month, which indexes DAYS[m - 1], only sees months 1
    // to 12; "2023-02-29" fails because 2023 is not a leap year.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > days_in_month(t.year, t.month))
        throw std::invalid_argument("date out of range");
    // A date alone returns with the time and zone fields as DateTime initialises them.
    if (r.at_end()) return t;
    r.skip();  // any one separator character
    t.hour = r.number(2);
    // A colon after the hour marks the extended form, where seconds need another colon; the basic
    // form takes seconds only when a digit follows the minutes.
    const bool extended = r.take(':');
    t.minute = r.number(2);
    if (extended ? r.take(':') : r.peek_digit()) {
        t.second = r.number(2);
        if (r.take('.') || r.take(',')) t.microsecond = r.fraction();
    }
    if (t.hour > 23 || t.minute > 59 || t.second > 59) throw std::invalid_argument("time out of range");
    // Without "Z" or a sign the offset is left unset, which the tests expect as nullopt for a
    // naive time.
    if (r.take('Z')) {
        t.utc_offset_seconds = 0;
    } else if (r.peek('+') || r.peek('-')) {
        const int sign = r.peek('-') ? -1 : 1;
        r.skip();
        const int hours = r.number(2);
        int minutes = 0;
        // Offset minutes are optional, so "+01:00", "+0100" and "+01" all parse; "-0530" gives -(5
        // * 3600 + 30 * 60) = -19800 seconds.
        if (r.take(':') || r.peek_digit()) minutes = r.number(2);
        if (hours > 23 || minutes > 59) throw std::invalid_argument("offset out of range");
        t.utc_offset_seconds = sign * (hours * 3600 + minutes * 60);
    }
    // Any leftover character, such as " extra", rejects the whole text.
    if (!r.at_end()) throw std::invalid_argument("trailing text");
    return t;
}

}  // namespace

std::optional<DateTime> parse_iso_datetime(std::string_view text) {
    try {
        return parse_iso(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

}  // namespace platform
