#include "Platform/Yaml/yaml_reader.hpp"

#include <yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "Platform/Text/utf8.hpp"
#include "Platform/Yaml/core_schema.hpp"

namespace platform::yaml {

namespace {

constexpr std::string_view CORE_TAG_PREFIX = "tag:yaml.org,2002:";

std::string where(Mark mark) {
    return fmt::format("line {}, column {}", std::uint64_t{mark.line} + 1, std::uint64_t{mark.column} + 1);
}

// The text is below 4 GiB (load refuses larger ones), so every line and column fits.
Mark mark_of(const yaml_mark_t& mark) {
    return {static_cast<std::uint32_t>(mark.line), static_cast<std::uint32_t>(mark.column)};
}

// A key or value as messages show it: its debug form, shortened when long.
std::string shown(const Value& value) {
    constexpr std::size_t LIMIT = 60;
    std::string text = value.repr();
    if (text.size() > LIMIT) {
        text = text.substr(0, platform::text::whole_code_points_within(text, LIMIT)) + "...";  // UTF-8 kept whole
    }
    return text;
}

std::string_view text_of(const yaml_char_t* s) {
    return s == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(s));
}

// Where a byte offset of the text lies; for errors found before the reader had a place. Lines end
// where libyaml ends them: at CR LF, CR, LF, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
Mark mark_at_offset(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    Mark mark;
    char32_t previous = 0;
    platform::text::for_each_utf8_step(text.substr(0, offset), [&](const platform::text::Utf8Step& step, std::size_t) {
        const char32_t c = step.code_point;
        if (c == '\n' && previous == '\r') {
            // the second half of CR LF: the line was counted at the CR
        } else if (c == '\r' || c == '\n' || c == 0x85 || c == 0x2028 || c == 0x2029) {
            ++mark.line;
            mark.column = 0;
        } else {
            ++mark.column;
        }
        previous = c;
    });
    return mark;
}

// The tag of a scalar as a core-schema type: nothing for an untagged scalar, Str for "!".
std::optional<CoreType> scalar_tag_type(std::string_view tag, Mark mark) {
    if (tag.empty()) return std::nullopt;
    if (tag == "!") return CoreType::Str;
    if (tag.starts_with(CORE_TAG_PREFIX)) {
        const std::string_view name = tag.substr(CORE_TAG_PREFIX.size());
        if (name == "str") return CoreType::Str;
        if (name == "null") return CoreType::Null;
        if (name == "bool") return CoreType::Bool;
        if (name == "int") return CoreType::Int;
        if (name == "float") return CoreType::Float;
    }
    throw LoadError(fmt::format("unsupported tag {} at {}", tag, where(mark)), mark);
}

std::string_view core_type_name(CoreType type) {
    switch (type) {
        case CoreType::Null: return "null";
        case CoreType::Bool: return "bool";
        case CoreType::Int: return "int";
        case CoreType::Float: return "float";
        case CoreType::Str: return "str";
    }
    return "?";
}

class Event {
public:
    Event() = default;
    ~Event() { yaml_event_delete(&event_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    yaml_event_t* get() { return &event_; }
    const yaml_event_t& operator*() const { return event_; }
    const yaml_event_t* operator->() const { return &event_; }

private:
    yaml_event_t event_{};
};

}  // namespace

namespace detail {

// The parser over `text`, which must outlive it. Not file-local: the loader, which the
// document names as its friend, holds one.
class Parser {
public:
    explicit Parser(std::string_view text) {
        if (yaml_parser_initialize(&parser_) == 0) throw std::bad_alloc();
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
        yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    }
    ~Parser() { yaml_parser_delete(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    yaml_parser_t* get() { return &parser_; }
    const yaml_parser_t& operator*() const { return parser_; }

private:
    yaml_parser_t parser_{};
};

}  // namespace detail

const std::vector<ItemMarks>* Document::item_marks(const Value& container) const {
    const void* identity = nullptr;
    std::size_t size = 0;
    if (container.is_mapping()) {
        identity = &container.as_mapping();
        size = container.as_mapping().size();
    } else if (container.is_list()) {
        identity = &container.as_list();
        size = container.as_list().size();
    } else {
        return nullptr;
    }
    const auto it = marks_.find(identity);
    if (it == marks_.end() || it->second.size() != size) return nullptr;
    return &it->second;
}

// Builds the document from the parser's events with an explicit stack; nothing here recurses.
class Loader {
public:
    Loader(std::string_view text, const LoadOptions& options)
        : text_(text), options_(options), alias_budget_(text.size()), parser_(text) {}

    Document run() {
        for (;;) {
            Event event;
            if (yaml_parser_parse(parser_.get(), event.get()) == 0) throw_parser_error();
            const Mark mark = mark_of(event->start_mark);
            switch (event->type) {
                case YAML_DOCUMENT_START_EVENT:
                    if (documents_++ > 0) {
                        throw LoadError(fmt::format("a second document at {}; only one is allowed", where(mark)), mark);
                    }
                    break;
                case YAML_SCALAR_EVENT: on_scalar(*event, mark); break;
                case YAML_ALIAS_EVENT: on_alias(*event, mark); break;
                case YAML_MAPPING_START_EVENT:
                    begin_container(true, text_of(event->data.mapping_start.anchor),
                                    text_of(event->data.mapping_start.tag), mark);
                    break;
                case YAML_SEQUENCE_START_EVENT:
                    begin_container(false, text_of(event->data.sequence_start.anchor),
                                    text_of(event->data.sequence_start.tag), mark);
                    break;
                case YAML_MAPPING_END_EVENT:
                case YAML_SEQUENCE_END_EVENT: end_container(); break;
                case YAML_STREAM_END_EVENT: return std::move(document_);
                default: break;
            }
        }
    }

private:
    // The merge key ("<<") of a mapping: where it stands among the mapping's own entries, where it
    // was written, and the mappings it names, the first one winning.
    struct Merge {
        std::size_t at;
        Mark key_mark;
        std::vector<Value> mappings;
    };

    struct Frame {
        bool is_mapping;
        Mark start;
        std::string anchor{};
        Mapping mapping{};
        List list{};
        std::vector<ItemMarks> marks{};
        std::optional<Value> key{};
        Mark key_mark{};
        bool key_is_merge = false;
        std::optional<Merge> merge{};
        // What an alias of this container copies: one for each node, the bytes of each text.
        std::size_t cost = 1;
        // Containers from here to the deepest one inside, this one included.
        std::size_t height = 1;
    };

    // An anchored node as aliases copy it: its value (nothing while an anchored container is
    // still being read), where it was written, and its cost and height as in Frame.
    struct Anchor {
        std::optional<Value> value;
        Mark place;
        std::size_t cost = 1;
        std::size_t height = 0;
    };

    [[noreturn]] void throw_parser_error() const {
        const yaml_parser_t& p = *parser_;
        if (p.error == YAML_MEMORY_ERROR) throw std::bad_alloc();
        const std::string problem = p.problem != nullptr ? p.problem : "unknown YAML error";
        if (p.error == YAML_READER_ERROR) {
            const Mark mark = mark_at_offset(text_, p.problem_offset);
            const std::string value = p.problem_value >= 0 ? fmt::format(" (#x{:X})", p.problem_value) : "";
            throw LoadError(fmt::format("{}{} at {}", problem, value, where(mark)), mark);
        }
        const Mark mark = mark_of(p.problem_mark);
        std::string message = fmt::format("{} at {}", problem, where(mark));
        if (p.context != nullptr) {
            message += fmt::format(" ({} that starts at {})", p.context, where(mark_of(p.context_mark)));
        }
        throw LoadError(message, mark);
    }

    bool expects_key() const { return !stack_.empty() && stack_.back().is_mapping && !stack_.back().key; }

    void on_scalar(const yaml_event_t& event, Mark mark) {
        const auto& scalar = event.data.scalar;
        const std::string_view text(reinterpret_cast<const char*>(scalar.value), scalar.length);
        const std::string_view tag = text_of(scalar.tag);
        if (expects_key() && scalar.style == YAML_PLAIN_SCALAR_STYLE && tag.empty() && text == "<<") {
            begin_merge_key(mark);
            return;
        }
        Value value;
        try {
            const std::optional<CoreType> tagged = scalar_tag_type(tag, mark);
            if (tagged) {
                std::optional<Value> resolved = resolve_as(*tagged, text);
                if (!resolved) {
                    throw LoadError(fmt::format("{} is not a valid {} at {}", shown(Value(text)),
                                                core_type_name(*tagged), where(mark)),
                                    mark);
                }
                value = std::move(*resolved);
            } else if (scalar.style == YAML_PLAIN_SCALAR_STYLE) {
                value = resolve_plain(text);
            } else {
                value = Value(text);
            }
        } catch (const IntegerRangeError& e) {
            throw LoadError(fmt::format("{} at {}", e.what(), where(mark)), mark);
        }
        // Every node costs an alias at least one, so that no container of empty texts is free to copy.
        const std::size_t cost = std::max<std::size_t>(value.is_text() ? value.as_text().size() : 1, 1);
        const std::string_view anchor = text_of(scalar.anchor);
        if (!anchor.empty()) anchors_[std::string(anchor)] = Anchor{value, mark, cost, 0};
        add(std::move(value), mark, cost, 0, mark);
    }

    // An alias copies the anchored value with the places where it was written: a copied mapping or
    // sequence is the anchored one itself (values share their containers), so its items keep their
    // places. What aliases copy in all is bounded by the size of the text, and their nesting by the
    // depth limit, so that what is read stays proportional to what is written.
    void on_alias(const yaml_event_t& event, Mark mark) {
        const std::string_view name = text_of(event.data.alias.anchor);
        const auto it = anchors_.find(std::string(name));
        if (it == anchors_.end()) {
            throw LoadError(fmt::format("undefined alias *{} at {}", name, where(mark)), mark);
        }
        const Anchor& anchor = it->second;
        if (!anchor.value) {
            throw LoadError(
                fmt::format("alias *{} at {} refers to a mapping or sequence that holds it", name, where(mark)), mark);
        }
        if (anchor.cost > alias_budget_) {
            throw LoadError(fmt::format("alias *{} at {} copies more text than the document holds", name, where(mark)),
                            mark);
        }
        if (stack_.size() + anchor.height > options_.max_depth) {
            throw LoadError(fmt::format("nesting deeper than {} levels at {}", options_.max_depth, where(mark)), mark);
        }
        alias_budget_ -= anchor.cost;
        add(*anchor.value, anchor.place, anchor.cost, anchor.height, mark);
    }

    void begin_container(bool is_mapping, std::string_view anchor, std::string_view tag, Mark mark) {
        if (expects_key()) {
            throw LoadError(fmt::format("a {} as a mapping key at {}; keys must be scalars",
                                        is_mapping ? "mapping" : "sequence", where(mark)),
                            mark);
        }
        if (stack_.size() >= options_.max_depth) {
            throw LoadError(fmt::format("nesting deeper than {} levels at {}", options_.max_depth, where(mark)), mark);
        }
        const std::string_view own_tag = is_mapping ? "map" : "seq";
        if (!tag.empty() && tag != "!" &&
            !(tag.starts_with(CORE_TAG_PREFIX) && tag.substr(CORE_TAG_PREFIX.size()) == own_tag)) {
            throw LoadError(fmt::format("unsupported tag {} at {}", tag, where(mark)), mark);
        }
        // Until the container ends, an alias of it would be a part of itself.
        if (!anchor.empty()) anchors_[std::string(anchor)] = Anchor{std::nullopt, mark};
        stack_.push_back(Frame{is_mapping, mark, std::string(anchor)});
    }

    void end_container() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        if (frame.merge) apply_merge(frame);
        Value value = frame.is_mapping ? Value(std::move(frame.mapping)) : Value(std::move(frame.list));
        const void* identity = frame.is_mapping ? static_cast<const void*>(&value.as_mapping()) : &value.as_list();
        document_.marks_.emplace(identity, std::move(frame.marks));
        if (!frame.anchor.empty()) anchors_[frame.anchor] = Anchor{value, frame.start, frame.cost, frame.height};
        add(std::move(value), frame.start, frame.cost, frame.height, frame.start);
    }

    // Adds a node to the open container (or makes it the root): `place` is recorded as where it
    // was written, `at` is where it stands in the text, for errors.
    void add(Value value, Mark place, std::size_t cost, std::size_t height, Mark at) {
        if (stack_.empty()) {
            document_.root_ = std::move(value);
            document_.root_mark_ = place;
            return;
        }
        Frame& top = stack_.back();
        top.cost += cost;
        top.height = std::max(top.height, height + 1);
        if (!top.is_mapping) {
            top.list.push_back(std::move(value));
            top.marks.push_back({place, place});
        } else if (!top.key) {
            // An alias can name a mapping or sequence where a key stands.
            if (value.is_mapping() || value.is_list()) {
                throw LoadError(fmt::format("a {} as a mapping key at {}; keys must be scalars",
                                            value.is_mapping() ? "mapping" : "sequence", where(at)),
                                at);
            }
            // A NaN equals no value, itself included: such a key could never be found again, nor
            // told from a second one.
            if (value.is_float() && std::isnan(value.as_float())) {
                throw LoadError(fmt::format("key {} at {} is not a number, which equals no key, not even itself",
                                            shown(value), where(at)),
                                at);
            }
            if (top.mapping.contains(value)) duplicate_key(top, value, at);
            top.key = std::move(value);
            top.key_mark = place;
        } else if (top.key_is_merge) {
            take_merge_value(top, std::move(value), at);
        } else {
            top.mapping.set(std::move(*top.key), std::move(value));
            top.marks.push_back({top.key_mark, place});
            top.key.reset();
        }
    }

    [[noreturn]] static void duplicate_key(const Frame& frame, const Value& key, Mark mark) {
        const auto& entries = frame.mapping.entries();
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
        const Mark first_mark = frame.marks[static_cast<std::size_t>(first - entries.begin())].key;
        throw LoadError(fmt::format("duplicate key {} at {} (first at {})", shown(key), where(mark), where(first_mark)),
                        mark);
    }

    // The plain key "<<" of a mapping: its value names mappings whose entries the mapping takes in
    // (YAML's merge key); it is no entry itself.
    void begin_merge_key(Mark mark) {
        Frame& top = stack_.back();
        if (top.merge) {
            throw LoadError(
                fmt::format("duplicate key << at {} (first at {})", where(mark), where(top.merge->key_mark)), mark);
        }
        top.key = Value("<<");
        top.key_mark = mark;
        top.key_is_merge = true;
    }

    void take_merge_value(Frame& top, Value value, Mark at) {
        Merge merge{top.mapping.size(), top.key_mark, {}};
        if (value.is_mapping()) {
            merge.mappings.push_back(std::move(value));
        } else if (value.is_list()) {
            const List& items = value.as_list();
            const std::vector<ItemMarks>* marks = document_.item_marks(value);
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (!items[i].is_mapping()) not_mergeable(merge, items[i], marks != nullptr ? (*marks)[i].value : at);
            }
            merge.mappings = items;
        } else {
            not_mergeable(merge, value, at);
        }
        top.merge = std::move(merge);
        top.key.reset();
        top.key_is_merge = false;
    }

    [[noreturn]] static void not_mergeable(const Merge& merge, const Value& value, Mark mark) {
        throw LoadError(fmt::format("merge key << at {} takes a mapping or a list of mappings, not {} at {}",
                                    where(merge.key_mark), value_kind(value), where(mark)),
                        mark);
    }

    static std::string value_kind(const Value& value) {
        switch (value.kind()) {
            case Value::Kind::Null: return "null";
            case Value::Kind::List: return "a list";
            case Value::Kind::Text: return "a text";
            case Value::Kind::Bool: return "a boolean";
            default: return "a number";
        }
    }

    // The entries of the merged mappings join the mapping's own where the merge key stands: a key
    // of the mapping's own wins wherever it is written, an earlier mapping's over a later one's.
    // Each merged entry keeps the places where it was written.
    void apply_merge(Frame& frame) {
        const Merge& merge = *frame.merge;
        Mapping merged;
        std::vector<ItemMarks> marks;
        const auto& own = frame.mapping.entries();
        const auto take_own = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                merged.set(own[i].first, own[i].second);
                marks.push_back(frame.marks[i]);
            }
        };
        take_own(0, merge.at);
        for (const Value& mapping : merge.mappings) {
            const std::vector<ItemMarks>* from = document_.item_marks(mapping);
            if (from == nullptr) throw std::logic_error("a merged mapping without places");
            std::size_t i = 0;
            for (const auto& [key, value] : mapping.as_mapping()) {
                if (!frame.mapping.contains(key) && !merged.contains(key)) {
                    merged.set(key, value);
                    marks.push_back((*from)[i]);
                }
                ++i;
            }
        }
        take_own(merge.at, own.size());
        frame.mapping = std::move(merged);
        frame.marks = std::move(marks);
    }

    std::string_view text_;
    LoadOptions options_;
    std::size_t alias_budget_;
    detail::Parser parser_;
    Document document_;
    std::vector<Frame> stack_;
    std::unordered_map<std::string, Anchor> anchors_;
    int documents_ = 0;
};

Document load(std::string_view text, const LoadOptions& options) {
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        throw LoadError(fmt::format("a text of {} bytes at {}; the limit is 4 GiB", text.size(), where(Mark{})),
                        Mark{});
    // A byte order mark is no part of the first line: columns count from after it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return Loader(text, options).run();
}

}  // namespace platform::yaml
