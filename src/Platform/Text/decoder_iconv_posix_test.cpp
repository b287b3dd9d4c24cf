// The decoders checked against the C library's iconv, which serves as an independent oracle for
// the code page tables and the strict UTF decoders (not for the product: it accepts UTF-8 beyond
// U+10FFFF, knows none of the byte order mark names and is missing on Windows).
#include <errno.h>
#include <iconv.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Text/decoder.hpp"

namespace platform::text {
namespace {

// For a failure the text stays empty, so two failing Outcomes are equal exactly when their offsets
// are.
struct Outcome {
    bool ok = false;
    std::string text;
    std::size_t offset = 0;  // of the first bad byte when not ok
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    // Prints sizes and offsets rather than raw text, which keeps failure messages readable for
    // binary input.
    return o.ok ? out << "text of " << o.text.size() << " bytes" : out << "error at " << o.offset;
}

std::string hex(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        static const char* digits = "0123456789ABCDEF";
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
        out += ' ';
    }
    return out;
}

class Iconv {
public:
    // iconv_open returns (iconv_t)-1 for an unknown conversion. available() tests for that value,
    // and the destructor closes only a real descriptor.
    explicit Iconv(const char* from) : cd_(iconv_open("UTF-8", from)) {}
    ~Iconv() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool available() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    Outcome decode(std::string_view bytes) {
        // Calling iconv with null buffers resets its conversion state, so leftovers from one input
        // cannot affect the next.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv takes non-const input pointers, so the bytes are copied into a string it may read
        // through.
        std::string in(bytes);
        // Four output bytes per input byte, plus slack, is more than any of the tested encodings
        // can produce, so conversion does not stop for want of space.
        std::string out(bytes.size() * 4 + 16, '\0');
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        char* out_ptr = out.data();
        std::size_t out_left = out.size();
        const std::size_t rc = iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left);
        // On failure in_ptr has advanced over everything iconv converted, so its distance from the
        // start is the offset of the first bad byte, comparable with DecodeError::offset.
        if (rc == static_cast<std::size_t>(-1)) return {false, "", static_cast<std::size_t>(in_ptr - in.data())};
        out.resize(out.size() - out_left);
        return {true, out, 0};
    }

private:
    iconv_t cd_;
};

Outcome ours(Encoding encoding, std::string_view bytes) {
    try {
        return {true, decode(encoding, bytes), 0};
    } catch (const DecodeError& e) {
        return {false, "", e.offset()};
    }
}

void expect_same(Encoding encoding, const char* iconv_name, const std::vector<std::string>& inputs) {
    Iconv oracle(iconv_name);
    if (!oracle.available()) {
        // In CI a missing converter fails the test, and elsewhere it only skips.
        if (std::getenv("CI") != nullptr && std::string(std::getenv("CI")) == "true")
            FAIL() << "no iconv " << iconv_name;
        GTEST_SKIP() << "iconv does not know " << iconv_name;
    }
    for (const std::string& bytes : inputs) {
        // ASSERT stops at the first mismatch and reports the iconv name and the input in hex.
        ASSERT_EQ(ours(encoding, bytes), oracle.decode(bytes)) << iconv_name << ": " << hex(bytes);
    }
}

TEST(DecoderAgainstIconv, CodePagesByteByByte) {
    std::vector<std::string> bytes;
    // All 256 single bytes, so every table entry, undefined ones included, is compared.
    for (int b = 0; b < 256; ++b) bytes.emplace_back(1, static_cast<char>(b));
    expect_same(Encoding::Cp1250, "CP1250", bytes);
    expect_same(Encoding::Cp1252, "CP1252", bytes);
    expect_same(Encoding::Latin1, "ISO-8859-1", bytes);
    expect_same(Encoding::Ascii, "ASCII", bytes);
}

TEST(DecoderAgainstIconv, Utf8SequencesAroundEveryBoundary) {
    // Continuation candidates at the edges of the ranges that leads E0, ED, F0 and F4 allow.
    const std::string edges = std::string("\x00\x41\x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xFF", 11);
    std::vector<std::string> inputs;
    // Every one-byte and two-byte input: 256 + 65536 strings.
    for (int a = 0; a < 256; ++a) {
        inputs.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    // Leads E0 to F4 get 11 × 11 second and third bytes, and leads F0 to F4 also get 11 fourth
    // bytes for each pair.
    for (int lead = 0xE0; lead <= 0xF4; ++lead) {
        for (const char b : edges) {
            for (const char c : edges) {
                inputs.push_back({static_cast<char>(lead), b, c});
                if (lead >= 0xF0) {
                    for (const char d : edges) inputs.push_back({static_cast<char>(lead), b, c, d});
                }
            }
        }
    }
    // iconv passes sequences beyond U+10FFFF (F4 90-BF ..) through; ours refuses them.
    std::vector<std::string> comparable;
    for (const std::string& s : inputs) {
        // Only inputs led by F4 with a second byte in 90-BF are set aside; ours must reject each
        // of them.
        const bool beyond = s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xF4 &&
                            static_cast<unsigned char>(s[1]) >= 0x90 && static_cast<unsigned char>(s[1]) <= 0xBF;
        if (beyond) {
            EXPECT_FALSE(ours(Encoding::Utf8, s).ok) << hex(s);
        } else {
            comparable.push_back(s);
        }
    }
    expect_same(Encoding::Utf8, "UTF-8", comparable);
}

// For each ordered triple of units, this yields the first unit, the first two, all three, and all
// three plus a trailing "A" as a partial unit. With 8 units that is 512 × 4 = 2048 inputs, with
// repeats among the shorter ones.
std::vector<std::string> unit_sequences(const std::vector<std::uint32_t>& units, std::size_t width, bool big_endian) {
    const auto encode = [&](std::uint32_t unit) {
        std::string out(width, '\0');
        for (std::size_t k = 0; k < width; ++k) {
            // Byte k takes bits from the most significant end when big-endian and from the least
            // significant end otherwise.
            const std::size_t shift = 8 * (big_endian ? width - 1 - k : k);
            out[k] = static_cast<char>((unit >> shift) & 0xFF);
        }
        return out;
    };
    std::vector<std::string> out;
    for (const std::uint32_t a : units) {
        for (const std::uint32_t b : units) {
            for (const std::uint32_t c : units) {
                const std::string three = encode(a) + encode(b) + encode(c);
                out.push_back(encode(a));
                out.push_back(encode(a) + encode(b));
                out.push_back(three);
                out.push_back(three + "A");  // a trailing partial code unit
            }
        }
    }
    return out;
}

TEST(DecoderAgainstIconv, Utf16SurrogatesAndOddLengths) {
    // Zero, an ASCII letter, both ends of each surrogate range, and the values just past them.
    const std::vector<std::uint32_t> units = {0x0041, 0x0000, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF};
    expect_same(Encoding::Utf16Le, "UTF-16LE", unit_sequences(units, 2, false));
    expect_same(Encoding::Utf16Be, "UTF-16BE", unit_sequences(units, 2, true));
}

TEST(DecoderAgainstIconv, Utf32RangeAndSurrogates) {
    // 0x110000 and 0xFFFFFFFF lie beyond U+10FFFF, and D800 and DFFF are surrogates.
    const std::vector<std::uint32_t> units = {0x41, 0x0, 0xD800, 0xDFFF, 0xFFFF, 0x10FFFF, 0x110000, 0xFFFFFFFF};
    expect_same(Encoding::Utf32Le, "UTF-32LE", unit_sequences(units, 4, false));
    expect_same(Encoding::Utf32Be, "UTF-32BE", unit_sequences(units, 4, true));
}

TEST(DecoderAgainstIconv, Utf16WithoutByteOrderMarkIsLittleEndian) {
    // Without a mark, "h\0i\0" is read little-endian, and a leading big-endian mark switches the
    // order.
    expect_same(Encoding::Utf16, "UTF-16", {std::string("h\0i\0", 4), std::string("\xFE\xFF\0h", 4)});
}

}  // namespace
}  // namespace platform::text
