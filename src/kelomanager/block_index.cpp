/*
 * Reads, checks and writes the text form of a block index, and finds the blocks that hold a
 * member. parse_block_index walks the text through Lines, which counts lines so that every
 * BlockIndexError names one; parse_number, value_of, is_digest and name_problem check the fields.
 * to_text builds the text and then parses it, so writing passes the same checks as reading.
 * read_block_index_file bounds the file's size and reads one byte more than it to notice growth
 * before parsing. BlockLookup keeps the blocks that name a member and binary-searches them with
 * member_order_less.
 */
#include "kelomanager/block_index.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <span>
#include <system_error>

#include "Core/FileTools/raw_file.hpp"
#include "Core/FileTools/with_suffix.hpp"
#include "Platform/Text/utf8.hpp"

namespace kelomanager {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view MAGIC = "kelo-block-index 1";
constexpr std::string_view MEMBER = "member ";
constexpr std::string_view CONTINUED = "continued";

// Lines of a text whose every line ends in LF, numbered from 1 for messages.
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    // `what` says what was expected and goes into the message when the text has run out. A last
    // line without LF is refused too, so an accepted text always ends in LF.
    std::string_view next(std::string_view what) {
        if (text_.empty()) fail("the file ends before " + std::string(what));
        const std::size_t end = text_.find('\n');
        // The line being read is not counted yet, hence number_ + 1.
        if (end == std::string_view::npos) fail("the last line has no line end", number_ + 1);
        const std::string_view line = text_.substr(0, end);
        text_.remove_prefix(end + 1);
        ++number_;
        return line;
    }
    bool at_end() const { return text_.empty(); }
    std::size_t number() const { return number_; }

    [[noreturn]] void fail(const std::string& what) const { fail(what, number_); }
    [[noreturn]] static void fail(const std::string& what, std::size_t line) {
        throw BlockIndexError("Invalid block index" + (line ? ", line " + std::to_string(line) : std::string()) + ": " +
                              what);
    }

private:
    std::string_view text_;
    std::size_t number_ = 0;
};

// Digits only rules out a sign, spaces and the empty text; a leading zero is refused except in
// "0"; from_chars reports overflow past 64 bits; the last check keeps the value within int64_t, so
// "9223372036854775808" (INT64_MAX + 1) parses but is refused.
std::uint64_t parse_number(const Lines& lines, std::string_view text) {
    std::uint64_t n = 0;
    const bool digits_only =
        !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (!digits_only || (text.size() > 1 && text[0] == '0') || ec != std::errc() || end != text.data() + text.size() ||
        n > static_cast<std::uint64_t>(INT64_MAX))
        lines.fail("not a whole number: '" + std::string(text) + "'");
    return n;
}

std::string_view value_of(Lines& lines, std::string_view key) {
    const std::string_view line = lines.next("'" + std::string(key) + "'");
    // Refuses the bare key ("archive-size") and a longer word that starts with it ("archive-sizes
    // 1"). "archive-size " passes with an empty value, which parse_number then refuses.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ')
        lines.fail("expected '" + std::string(key) + " ...'");
    return line.substr(key.size() + 1);
}

bool is_digest(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Why `name` cannot be a member name of an index, or nothing when it can.
std::optional<std::string> name_problem(std::string_view name) {
    if (name.empty()) return "an empty member name";
    if (name.size() > MAX_INDEXED_NAME)
        return "a member name longer than " + std::to_string(MAX_INDEXED_NAME) + " bytes";
    // The cast to unsigned char keeps UTF-8 bytes of 0x80 and above from counting as negative and
    // thus as control characters; tab, CR and DEL are refused.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "a control character in a member name";
    if (!platform::text::is_valid_utf8(name)) return "a member name that is not UTF-8";
    return std::nullopt;
}

}  // namespace

// Example: "a/b" against "a-b" differ at byte 1, where '/' ranks 0 and '-' ranks 46, so "a/b"
// comes first. When one name is a prefix of the other, the shorter comes first ("a" before "a/b").
bool member_order_less(std::string_view a, std::string_view b) {
    // "/" ranks below every other byte, which is what comparing component by component gives.
    const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return rank(a[i]) < rank(b[i]);
    return a.size() < b.size();
}

// named_ ascends by block number. Because parsing requires named members in strictly increasing
// member order, it is also sorted by name, which upper_bound in blocks_of relies on. The index is
// kept by reference.
BlockLookup::BlockLookup(const BlockIndex& index) : index_(index) {
    for (std::size_t i = 0; i < index.first_members.size(); ++i)
        if (index.first_members[i]) named_.push_back(i);
}

// Example with named blocks {0, 3, 4, 6} of 7 ("bin/a", "bin/b", "lib/x/y.so", a last name):
// "bin/a2" finds block 3 ("bin/b") as the first after it, giving [0, 3); "bin" comes before
// "bin/a", so upper_bound stops at the start and nothing is returned.
std::optional<std::pair<std::size_t, std::size_t>> BlockLookup::blocks_of(std::string_view name) const {
    // The first named block whose member comes after `name`; the one before it holds `name`.
    const auto after = std::upper_bound(named_.begin(), named_.end(), name, [&](std::string_view n, std::size_t block) {
        return member_order_less(n, *index_.first_members[block]);
    });
    if (after == named_.begin()) return std::nullopt;
    // Past the last named block the member runs to the end of the archive, so the block count is
    // the end.
    const std::size_t end = after == named_.end() ? index_.first_members.size() : *after;
    return std::pair{*(after - 1), end};
}

fs::path block_index_path(const fs::path& archive) { return core::filetools::with_suffix(archive, ".idx"); }

std::string to_text(const BlockIndex& index) {
    std::string text;
    text.append(MAGIC).append("\narchive-size ").append(std::to_string(index.archive_size));
    text.append("\narchive-digest ").append(index.archive_digest);
    text.append("\nblocks ").append(std::to_string(index.first_members.size())).append("\n");
    for (const auto& member : index.first_members) {
        // A block with no member is written as "continued".
        if (member)
            text.append(MEMBER).append(*member).append("\n");
        else
            text.append(CONTINUED).append("\n");
    }
    // What no reader would take is never written.
    (void)parse_block_index(text);
    return text;
}

BlockIndex parse_block_index(std::string_view text) {
    Lines lines(text);
    if (lines.next("the header") != MAGIC) lines.fail("expected '" + std::string(MAGIC) + "'");
    BlockIndex index;
    index.archive_size = parse_number(lines, value_of(lines, "archive-size"));
    // The digest is stored first and checked afterwards, so an invalid digest never leaves this
    // function.
    index.archive_digest = value_of(lines, "archive-digest");
    if (!is_digest(index.archive_digest)) lines.fail("the digest is not 16 lowercase hexadecimal digits");
    const std::uint64_t blocks = parse_number(lines, value_of(lines, "blocks"));
    if (blocks == 0 || blocks > MAX_INDEXED_BLOCKS)
        lines.fail("the number of blocks is not between 1 and " + std::to_string(MAX_INDEXED_BLOCKS));
    // The reservation is bounded by the text's length, so a short text that announces 1048576
    // blocks reserves only a few entries and then fails at "ends before block …".
    index.first_members.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(blocks, text.size() / 10 + 1)));
    // Names cannot be empty, so an empty `previous` means only that no name has been seen yet; it
    // views `text`, which outlives the loop.
    std::string_view previous;  // the last name, in `text`
    for (std::uint64_t i = 0; i < blocks; ++i) {
        const std::string_view line = lines.next("block " + std::to_string(i + 1) + " of " + std::to_string(blocks));
        if (line == CONTINUED) {
            if (i == 0) lines.fail("the first block continues no member");
            index.first_members.emplace_back();
            continue;
        }
        if (!line.starts_with(MEMBER)) lines.fail("expected 'member NAME' or 'continued'");
        const std::string_view name = line.substr(MEMBER.size());
        if (const auto problem = name_problem(name)) lines.fail(*problem);
        // Strictly after: a repeated name fails because member_order_less(a, a) is false.
        if (!previous.empty() && !member_order_less(previous, name))
            lines.fail("'" + std::string(name) + "' does not come after '" + std::string(previous) + "'");
        index.first_members.emplace_back(std::string(name));
        previous = name;
    }
    if (!lines.at_end()) Lines::fail("more lines than the blocks announced", lines.number() + 1);
    return index;
}

BlockIndex read_block_index_file(const fs::path& path) {
    // Never waits: a FIFO put where the index belongs is refused, not waited on.
    core::filetools::RawFile file(path, core::filetools::FinalLink::follow, core::filetools::OpenWait::never);
    const auto size = file.regular_file_size();
    // An empty `size` means the path is not a regular file.
    if (!size) throw BlockIndexError("Invalid block index: not a regular file");
    if (*size > MAX_BLOCK_INDEX_FILE_SIZE) throw BlockIndexError("Invalid block index: larger than any index");
    // The extra byte is room for one byte more than the size.
    std::string text(static_cast<std::size_t>(*size) + 1, '\0');
    // One byte more than the size tells a file that grew meanwhile.
    const std::size_t got = file.read_at(0, std::as_writable_bytes(std::span(text)));
    // A file that shrank meanwhile gives a shorter text, which parsing then checks like any other.
    text.resize(got);
    if (got > *size) throw BlockIndexError("Invalid block index: the file changed while it was read");
    return parse_block_index(text);
}

// to_text throws before the file is opened, so an index that would be refused leaves any existing
// file untouched.
void write_block_index_file(const fs::path& path, const BlockIndex& index) {
    const std::string text = to_text(index);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream is checked after close so that a failed flush is caught too; the error carries
    // only a generic io_error code.
    if (!out)
        throw fs::filesystem_error("Cannot write the block index", path, std::make_error_code(std::errc::io_error));
}

}  // namespace kelomanager
