/*
 * Tests the walk order, rebuilding and limits of process_dict, and the shape rules of safe_as_dict
 * and as_dict. A Tracer processor logs each hook call as one line, so a test can compare the full
 * call sequence of a walk at once. Small Object subclasses supply a mapping view, a sequence view
 * and record fields, which lets the tests check that rebuilt containers keep their class and that
 * nested records are converted.
 */
#include "Core/dict_processor.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;
using core::CfgPath;
using core::DictProcessor;

namespace {

// Records every hook call as one line, so the order of the walk can be compared whole.
class Tracer : public DictProcessor {
public:
    // Paths are logged through cfg_path_value's repr, so a path reads like "('a', 0)" and the
    // root's path reads "()".
    std::vector<std::string> calls;

    // The key's repr quotes texts, as in "push 'a'", and leaves indexes bare, as in "push 0".
    void push_path(const Value& key) override { calls.push_back("push " + key.repr()); }
    void pop_path() override { calls.push_back("pop"); }
    Value process_scalar(const CfgPath& path, const Value& v) override {
        calls.push_back("scalar " + core::cfg_path_value(path).repr() + " " + v.repr());
        // Every override forwards to the default hook, so the walk still rebuilds the input
        // unchanged.
        return DictProcessor::process_scalar(path, v);
    }
    Value process_dict(const CfgPath& path, const Value& in, std::vector<Item> items) override {
        calls.push_back("dict " + core::cfg_path_value(path).repr() + " " + std::to_string(items.size()));
        return DictProcessor::process_dict(path, in, std::move(items));
    }
    Value process_seq(const CfgPath& path, const Value& in, std::vector<Value> values) override {
        calls.push_back("seq " + core::cfg_path_value(path).repr() + " " + std::to_string(values.size()));
        return DictProcessor::process_seq(path, in, std::move(values));
    }
    std::optional<Item> process_item(const CfgPath& path, const Value& k, Value v) override {
        calls.push_back("item " + core::cfg_path_value(path).repr());
        return DictProcessor::process_item(path, k, std::move(v));
    }
    std::optional<Item> process_seq_item(const CfgPath& path, const Value& k, Value v) override {
        // The item-kind hooks log only the key, not the path.
        calls.push_back("seq_item " + k.repr());
        return DictProcessor::process_seq_item(path, k, std::move(v));
    }
    std::optional<Item> process_dict_item(const CfgPath& path, const Value& k, Value v) override {
        calls.push_back("dict_item " + k.repr());
        return DictProcessor::process_dict_item(path, k, std::move(v));
    }
};

// A mapping-like object: the walk must rebuild it through rebuild_mapping, keeping its type.
struct Config : Object {
    Mapping entries;
    explicit Config(Mapping m) : entries(std::move(m)) {}
    std::string class_name() const override { return "Test.Config"; }
    // The walk reads the entries through this view, and the rebuild builds a fresh Config from the
    // processed entries.
    const Mapping* mapping_view() const override { return &entries; }
    std::shared_ptr<const Object> rebuild_mapping(Mapping m) const override {
        return std::make_shared<Config>(std::move(m));
    }
};

struct Seq : Object {
    std::vector<Value> items;
    explicit Seq(std::vector<Value> v) : items(std::move(v)) {}
    std::string class_name() const override { return "Test.Seq"; }
    const std::vector<Value>* sequence_view() const override { return &items; }
    std::shared_ptr<const Object> rebuild_sequence(std::vector<Value> v) const override {
        return std::make_shared<Seq>(std::move(v));
    }
};

struct Inner : Object {
    Value x;
    explicit Inner(Value v) : x(std::move(v)) {}
    std::string class_name() const override { return "Test.Inner"; }
    // The fields are returned as a new mapping on each call, with one field named x.
    std::optional<Mapping> record_fields() const override { return Mapping{{"x", x}}; }
};

struct Outer : Object {
    Value inner, list;
    Outer(Value i, Value l) : inner(std::move(i)), list(std::move(l)) {}
    std::string class_name() const override { return "Test.Outer"; }
    std::optional<Mapping> record_fields() const override { return Mapping{{"inner", inner}, {"list", list}}; }
};

}  // namespace

// Each list element is bracketed by push and pop with scalar, item and seq_item between them. The
// list's seq call comes after both elements and before the item hooks for 'a'. The empty mapping
// at 'b' gets "dict ('b',) 0" with no pushes inside it. The root's dict call comes last, with no
// item hooks because the root is not an item.
TEST(ProcessDict, HooksRunBottomUpAndBracketEachItem) {
    Tracer t;
    const Value in = Mapping{{"a", List{1, "xy"}}, {"b", Mapping{}}};
    const Value out = core::process_dict(t, in);
    const std::vector<std::string> expected = {
        "push 'a'",  "push 0",        "scalar ('a', 0) 1",    "item ('a', 0)", "seq_item 0",
        "pop",       "push 1",        "scalar ('a', 1) 'xy'", "item ('a', 1)", "seq_item 1",
        "pop",       "seq ('a',) 2",  "item ('a',)",          "dict_item 'a'", "pop",
        "push 'b'",  "dict ('b',) 0", "item ('b',)",          "dict_item 'b'", "pop",
        "dict () 2",
    };
    EXPECT_EQ(t.calls, expected);
    EXPECT_EQ(out, in);
}

// With no items kept, seq at 'a' and the root dict both receive 0. The skipped mapping at 'b' gets
// no dict call and no push for 'c', yet the item hooks for 'b' itself still run.
TEST(ProcessDict, AnObserverGetsNoItemsAndMayPassOverContainers) {
    // Keeps no items and does not enter the mapping at 'b'.
    class Observer : public Tracer {
    public:
        bool keeps_items() const override { return false; }
        // Only the mapping at path ('b',) is skipped; the root's empty path differs, so the root
        // is entered.
        bool enters(const CfgPath& path, const Value&) override { return path != CfgPath{"b"}; }
    };
    Observer t;
    const Value in = Mapping{{"a", List{1}}, {"b", Mapping{{"c", 2}}}};
    const Value out = core::process_dict(t, in);
    const std::vector<std::string> expected = {
        "push 'a'", "push 0",       "scalar ('a', 0) 1", "item ('a', 0)", "seq_item 0",
        "pop",      "seq ('a',) 0", "item ('a',)",       "dict_item 'a'", "pop",
        "push 'b'", "item ('b',)",  "dict_item 'b'",     "pop",           "dict () 0",
    };
    EXPECT_EQ(t.calls, expected);
    // The default process_dict builds from the empty item list, so the root comes back as an empty
    // mapping.
    EXPECT_EQ(out, Value(Mapping{})) << "the default hooks rebuild from the items they were given";
}

// Both the text and the integer reach process_scalar once, with the empty root path.
TEST(ProcessDict, ScalarRootAndTextAreNeverWalked) {
    Tracer t;
    EXPECT_EQ(core::process_dict(t, Value("abc")), Value("abc"));
    EXPECT_EQ(core::process_dict(t, Value(5)), Value(5));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"scalar () 'abc'", "scalar () 5"}));
}

TEST(ProcessDict, RebuiltContainersKeepTheirType) {
    DictProcessor p;
    // The outer tuple holds an integer, a list and a tuple, so the test checks that each container
    // keeps its own kind.
    const Value tuple = Tuple{{1, List{2}, Tuple{{}}}};
    const Value out = core::process_dict(p, tuple);
    ASSERT_TRUE(out.is_tuple());
    EXPECT_TRUE(out.items()[1].is_list());
    EXPECT_TRUE(out.items()[2].is_tuple());
    EXPECT_EQ(out, tuple);

    const Value cfg(std::make_shared<Config>(Mapping{{"k", List{1}}}));
    const Value rebuilt = core::process_dict(p, cfg);
    ASSERT_NE(rebuilt.object_as<Config>(), nullptr);
    // Object identity is compared, so the test asserts a new Config was built rather than the
    // input passed through.
    EXPECT_NE(rebuilt.as_object(), cfg.as_object());  // a new container, not the input
    EXPECT_EQ(rebuilt.object_as<Config>()->entries, (Mapping{{"k", List{1}}}));

    const Value seq(std::make_shared<Seq>(std::vector<Value>{1, "a"}));
    const Value seq_out = core::process_dict(p, seq);
    ASSERT_NE(seq_out.object_as<Seq>(), nullptr);
    EXPECT_EQ(seq_out.object_as<Seq>()->items, (std::vector<Value>{1, "a"}));

    const Value empty = Mapping{};
    EXPECT_EQ(core::process_dict(p, empty), empty);
}

// The first element is dropped by process_item. Its trace therefore lacks "seq_item 0", the
// remaining elements keep paths (1,) and (2,), and process_seq receives 2 values.
TEST(ProcessDict, DroppedElementsKeepInputIndexesInPaths) {
    struct DropFirst : Tracer {
        std::optional<Item> process_item(const CfgPath& path, const Value& k, Value v) override {
            // v is passed by value, so the local v stays available for the return below.
            Tracer::process_item(path, k, v);
            if (k == Value(0)) return std::nullopt;
            return Item{k, std::move(v)};
        }
    } p;
    const Value out = core::process_dict(p, List{"a", "b", "c"});
    EXPECT_EQ(out, Value(List{"b", "c"}));
    const std::vector<std::string> expected = {
        "push 0",          "scalar (0,) 'a'", "item (0,)",  "pop", "push 1",
        "scalar (1,) 'b'", "item (1,)",       "seq_item 1", "pop", "push 2",
        "scalar (2,) 'c'", "item (2,)",       "seq_item 2", "pop", "seq () 2",
    };
    EXPECT_EQ(p.calls, expected);
}

// Upper appends "!" to every text and throws on "boom", which covers both rebuilding with changed
// scalars and propagation of hook errors.
TEST(ProcessDict, InputIsNeverChangedAndHookErrorsPropagate) {
    struct Upper : DictProcessor {
        Value process_scalar(const CfgPath&, const Value& v) override {
            if (v == Value("boom")) throw std::runtime_error("hook failed");
            return v.is_text() ? Value(v.as_text() + "!") : v;
        }
    } p;
    const Value in = Mapping{{"a", List{"x", Mapping{{"b", "y"}}}}};
    const Value copy = in;
    EXPECT_EQ(core::process_dict(p, in), Value(Mapping{{"a", List{"x!", Mapping{{"b", "y!"}}}}}));
    // The rebuilt result is a separate structure; the input still compares equal to its earlier
    // copy.
    EXPECT_EQ(in, copy);
    EXPECT_EQ(in.as_mapping().at("a").as_list()[0], Value("x"));
    EXPECT_THROW(core::process_dict(p, List{1, "boom"}), std::runtime_error);

    Value deep = List{};
    // Wrapping 1000 times nests 1001 lists, whose innermost list sits at depth 1000 and hits the
    // limit; the child one level down stays within it.
    for (std::size_t i = 0; i < core::MAX_WALK_DEPTH; ++i) deep = List{deep};
    EXPECT_THROW(core::process_dict(p, deep), std::length_error);
    EXPECT_NO_THROW(core::process_dict(p, deep.items()[0]));
}

TEST(AsDict, RulesByShape) {
    EXPECT_EQ(core::safe_as_dict(Mapping{{"a", 1}}), (Mapping{{"a", 1}}));
    EXPECT_EQ(core::safe_as_dict(Value(std::make_shared<Config>(Mapping{{"k", 2}}))), (Mapping{{"k", 2}}));
    EXPECT_EQ(core::safe_as_dict(List{1}), std::nullopt);
    EXPECT_EQ(core::safe_as_dict("text"), std::nullopt);

    // Nested records become mappings, also inside sequences.
    const auto inner = std::make_shared<Inner>(1);
    const Value outer(std::make_shared<Outer>(Value(inner), List{Value(inner)}));
    const Mapping expected{{"inner", Mapping{{"x", 1}}}, {"list", List{Mapping{{"x", 1}}}}};
    EXPECT_EQ(core::safe_as_dict(outer), expected);
    EXPECT_EQ(core::as_dict(outer), expected);

    // safe_as_dict accepts the empty mapping; as_dict rejects it, naming the value by its text
    // "{}".
    EXPECT_EQ(core::safe_as_dict(Mapping{}), Mapping{});
    try {
        core::as_dict(Mapping{});
        FAIL() << "empty mapping accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Cannot get dictionary from {}");
    }
    // An integer is not mapping-shaped, so safe_as_dict gives nothing and as_dict throws.
    EXPECT_THROW(core::as_dict(5), std::invalid_argument);
}
