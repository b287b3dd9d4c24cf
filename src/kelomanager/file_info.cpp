/*
 * Packs each FileInfo into a Record kept in a deque, with its path text appended to string blocks
 * that never outgrow their reserved capacity, and a PositionIndex mapping a hash tag of the text
 * to the record's position. Digests of exactly 16 lower-case hexadecimal digits are kept as a
 * 64-bit number, and any other hash text goes to odd_hashes_. add_new reserves index room, finds
 * the slot, appends the record and then fills the slot; operator[] rebuilds the Entry from a
 * record.
 */
#include "kelomanager/file_info.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <stdexcept>

#include "Core/FileTools/file_hash.hpp"
#include "Core/FileTools/file_times.hpp"
#include "kelomanager/local_time.hpp"

namespace kelomanager {

namespace {

// Path texts are kept in blocks of this size; a longer text gets a block of its own.
constexpr std::size_t TEXT_BLOCK_SIZE = std::size_t{64} * 1024;

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The value of each lower-case hexadecimal digit, 16 for every other byte.
constexpr std::array<unsigned char, 256> HEX_VALUES = [] {
    std::array<unsigned char, 256> values{};
    values.fill(16);
    // Only the 16 digit characters get values 0 to 15; for example 'a' maps to 10, while 'A' stays
    // 16.
    for (int i = 0; i < 16; ++i) values[static_cast<unsigned char>(HEX_DIGITS[i])] = static_cast<unsigned char>(i);
    return values;
}();

// The 16 lower-case hexadecimal digits of a digest as a number.
std::optional<std::uint64_t> digest_value(std::string_view hash) {
    if (hash.size() != 16) return std::nullopt;
    std::uint64_t value = 0;
    // Every digit is ORed into bad, and only the marker 16 sets bit 4, so one test after the loop
    // catches any non-digit. For example, 'A' in an upper-case digest fails here, and that digest
    // then goes to odd_hashes_.
    unsigned bad = 0;
    for (const char c : hash) {
        const unsigned digit = HEX_VALUES[static_cast<unsigned char>(c)];
        bad |= digit;
        value = value << 4 | (digit & 0xf);
    }
    if (bad & 16) return std::nullopt;
    return value;
}

std::string digest_text(std::uint64_t value) {
    std::string text(16, '0');
    // Fills from the last character back with the low nibble at each step, so 0x1f becomes
    // fourteen zeros then "1f", the inverse of digest_value.
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = HEX_DIGITS[value & 0xf];
    return text;
}

}  // namespace

FileInfos::RelPath FileInfos::Entry::rel_path() const {
    if (path == ".") return {};
    std::vector<std::string> components;
    std::size_t start = 0;
    // The <= makes the text after the last '/' a component too: "a/b" gives "a", then "b", and the
    // loop ends with start at 4.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return RelPath::from_components(std::move(components));
}

FileInfos::FileInfos(std::initializer_list<std::pair<RelPath, FileInfo>> entries) {
    for (const auto& [path, info] : entries) insert_or_assign(path, info);
}

std::string_view FileInfos::text_of(const Record& record) const {
    return std::string_view(text_blocks_[record.text_block]).substr(record.text_offset, record.text_size);
}

void FileInfos::set_value(Record& record, const FileInfo& info) {
    record.size = info.size;
    if (const auto digest = digest_value(info.hash)) {
        record.hash_is_text = 0;
        record.digest = *digest;
    } else {
        record.hash_is_text = 1;
        record.digest = odd_hashes_.size();
        odd_hashes_.push_back(info.hash);
    }
    // A time without an offset is marked with NAIVE_TIME, which operator[] turns back into an
    // empty offset.
    record.utc_offset = info.mtime.utc_offset_seconds ? *info.mtime.utc_offset_seconds : NAIVE_TIME;
    record.mtime_us = info.mtime.to_unix_microseconds();
}

FileInfos::Record FileInfos::make_record(std::string_view path_text, const FileInfo& info) {
    // The length must fit the 31-bit text_size field.
    if (path_text.size() > std::numeric_limits<std::int32_t>::max()) throw std::length_error("path too long");
    if (records_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("too many files for one map");
    // A block is never grown past its capacity: the texts already in it stay where they are.
    if (text_blocks_.empty() || text_blocks_.back().capacity() - text_blocks_.back().size() < path_text.size()) {
        text_blocks_.emplace_back();
        text_blocks_.back().reserve(std::max(TEXT_BLOCK_SIZE, path_text.size()));
    }
    std::string& block = text_blocks_.back();
    Record record{};
    record.text_block = static_cast<std::uint32_t>(text_blocks_.size() - 1);
    record.text_offset = static_cast<std::uint32_t>(block.size());
    record.text_size = static_cast<std::uint32_t>(path_text.size()) & 0x7fffffffu;  // checked above
    block.append(path_text);
    set_value(record, info);
    return record;
}

FileInfos::Key FileInfos::key(std::string_view path_text) const {
    const Key key{path_text, platform::PositionIndex::tag_of(std::hash<std::string_view>()(path_text))};
    index_.prefetch(key.tag);
    return key;
}

std::size_t FileInfos::slot_for(const Key& key) const {
    // Tags can collide, so a candidate slot matches only when its record's stored text equals the
    // key's text.
    return index_.find_slot(key.tag,
                            [&](std::size_t position) { return text_of(records_[position]) == key.path_text; });
}

std::optional<std::size_t> FileInfos::position(std::string_view path_text) const {
    if (index_.empty()) return std::nullopt;
    return index_.position_at(slot_for(key(path_text)));
}

bool FileInfos::add_new(const Key& key, const FileInfo& info) {
    // Room is reserved before the slot is looked up, so the index does not grow between finding
    // the slot and filling it.
    index_.reserve(records_.size() + 1);
    const std::size_t slot = slot_for(key);
    if (index_.position_at(slot)) return false;
    records_.push_back(make_record(key.path_text, info));
    index_.fill(slot, key.tag, records_.size() - 1);
    return true;
}

void FileInfos::insert_or_assign(const RelPath& path, const FileInfo& info) {
    const std::string text = path.str();
    if (const auto at = position(text))
        set_value(records_[*at], info);
    else
        add_new(text, info);
}

void FileInfos::insert_or_assign(const Entry& entry) {
    if (const auto at = position(entry.path))
        set_value(records_[*at], entry.info);
    else
        add_new(entry.path, entry.info);
}

std::optional<FileInfo> FileInfos::find(const RelPath& path) const {
    const auto at = position(path.str());
    if (!at) return std::nullopt;
    return (*this)[*at].info;
}

FileInfos::Entry FileInfos::operator[](std::size_t position) const {
    const Record& record = records_[position];
    Entry entry{text_of(record), {}};
    entry.info.size = record.size;
    // The numeric form always comes back as 16 lower-case digits; any other form is returned as it
    // was given.
    entry.info.hash = record.hash_is_text ? odd_hashes_[record.digest] : digest_text(record.digest);
    const bool naive = record.utc_offset == NAIVE_TIME;
    // A naive time is built at offset 0 and then its offset is cleared, which keeps the stored
    // instant's fields.
    entry.info.mtime = platform::DateTime::from_unix_microseconds(record.mtime_us, naive ? 0 : record.utc_offset);
    if (naive) entry.info.mtime.utc_offset_seconds.reset();
    return entry;
}

bool operator==(const FileInfos& a, const FileInfos& b) {
    // Comparison is by position, so the same entries in another order are unequal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

GetFileInfo::GetFileInfo() : utc_offset_seconds_(current_local_utc_offset()) {}

FileInfo GetFileInfo::operator()(const std::filesystem::path& path) const {
    FileInfo info;
    const platform::DateTime utc = core::filetools::get_file_utc_mtime(path);
    info.mtime = platform::DateTime::from_unix_microseconds(utc.to_unix_microseconds(), utc_offset_seconds_);
    info.size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    info.hash = core::filetools::file_hash(path, HASH_ALGORITHM);
    return info;
}

}  // namespace kelomanager
