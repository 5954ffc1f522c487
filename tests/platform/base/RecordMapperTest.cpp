/*
 * Pins down how JSON objects are turned into described C++ structs and back. The structs below
 * list their fields with BOOST_DESCRIBE_STRUCT, and the tests map JSON over them to see how each
 * kind of value is converted, what leaves a field untouched, and how nesting, aliases, base
 * classes and the assign hook behave. The conversion tables share one helper that maps a single
 * key over a fresh record, so no case can influence the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/RecordMapper.h"

using namespace base;
using nlohmann::json;

namespace {

struct Child {
    std::string name;
    int32_t age = 0;
};
BOOST_DESCRIBE_STRUCT(Child, (), (name, age))

struct Sample {
    // The defaults are unusual on purpose: "old" and 77 show that a field was left alone, which an
    // empty text or a zero could not tell apart from a converted value.
    std::string text = "old";
    std::optional<std::string> maybe;
    int32_t count = 77;
    int64_t big = 77;
    double ratio = 77;
    bool flag = false;
    std::optional<int32_t> maybeCount;
    Child child;
    std::vector<Child> children;
    std::vector<std::string> tags;
    json extra;
};
BOOST_DESCRIBE_STRUCT(Sample, (),
                      (text, maybe, count, big, ratio, flag, maybeCount, child, children, tags, extra))

struct Aliased {
    std::string ID;
    std::string title;
    static std::vector<std::pair<std::string_view, std::string_view>> kqx_key_aliases() {
        // Each pair holds the JSON key first and the member's name second.
        return {{"id", "ID"}};
    }
};
BOOST_DESCRIBE_STRUCT(Aliased, (), (ID, title))

struct Base {
    std::string UserId;
};
BOOST_DESCRIBE_STRUCT(Base, (), (UserId))
struct Derived : Base {
    // `UserId` is not repeated in this struct's description; it is reached through the base named
    // there.
    int32_t Wealth = 0;
};
BOOST_DESCRIBE_STRUCT(Derived, (Base), (Wealth))

// Reads `count` while `line` is set, as a record whose derived text needs a count must.
struct CountedLine {
    int64_t count = 0;
    std::vector<std::string> names;
    std::string line;
    std::vector<std::string> assigned;
    // The hook runs once the field holds its new value, so `names.size()` is already the new size
    // here. `line` and `assigned` are left out of the description because they are results, not
    // input.
    void kqx_did_assign(std::string_view field) {
        assigned.emplace_back(field);
        if (field == "names") line = std::to_string(names.size()) + "/" + std::to_string(count);
    }
};
BOOST_DESCRIBE_STRUCT(CountedLine, (), (count, names))

// The record after mapping {key: value} over a fresh Sample.
Sample mapped(const std::string& key, const char* valueJson) {
    json object = json::object();
    // `valueJson` is JSON text, so a string value needs its own quotes: "5" is the number 5, while
    // R"("5")" is a string.
    object[key] = json::parse(valueJson);
    return recordFromJson<Sample>(object);
}

}  // namespace

TEST(RecordMapper, ValuesIntoATextField) {
    // A whole real drops its fraction (5.0 gives "5"), booleans become "1" and "0", and null
    // empties the text. Arrays and objects do not fit and leave "old".
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {R"("abc")", "abc"},
        {"5", "5"},
        {"5.0", "5"},
        {"3.25", "3.25"},
        {"0.1", "0.1"},
        {"-12", "-12"},
        {"true", "1"},
        {"false", "0"},
        {"null", ""},
        {R"("True")", "True"},
        {"12345678901234", "12345678901234"},
        {"[1]", "old"},
        {R"({"a":1})", "old"},
    };
    for (const auto& c : cases) EXPECT_EQ(mapped("text", c.value).text, c.expected) << c.value;
}

TEST(RecordMapper, ValuesIntoNumberFields) {
    // Text is read like a number at its start: leading blanks are skipped, the rest is ignored ("
    // -7abc" gives -7), and text without a number gives 0, not the default. Reals are cut towards
    // zero, and values beyond 32 bits stop at the limits of int32_t. Null and arrays leave 77.
    struct Case {
        const char* value;
        int32_t count;
        int64_t big;
        double ratio;
    } cases[] = {
        {R"("42")", 42, 42, 42},
        {R"("  -7abc")", -7, -7, -7},
        {R"("abc")", 0, 0, 0},
        {R"("")", 0, 0, 0},
        {"3.9", 3, 3, 3.9},
        {"true", 1, 1, 1},
        {"99999999999", INT32_MAX, 99999999999, 99999999999.0},
        {R"("-99999999999")", INT32_MIN, -99999999999, -99999999999.0},
        {R"("2.5")", 2, 2, 2.5},
        {"null", 77, 77, 77},
        {"[1]", 77, 77, 77},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mapped("count", c.value).count, c.count) << c.value;
        EXPECT_EQ(mapped("big", c.value).big, c.big) << c.value;
        EXPECT_DOUBLE_EQ(mapped("ratio", c.value).ratio, c.ratio) << c.value;
    }
    // This is 2^53 + 1, which a double cannot hold, so the digits must be read as an integer
    // without a detour through a double.
    EXPECT_EQ(mapped("big", R"("9007199254740993")").big, 9007199254740993);
}

TEST(RecordMapper, ValuesIntoABoolField) {
    struct Case {
        const char* value;
        bool expected;
    } cases[] = {
        {"true", true},      {"false", false},      {"1", true},      {"0", false},
        {R"("true")", true}, {R"("false")", false}, {R"("1")", true}, {R"("0")", false},
        {R"("True")", true}, {"2.5", true},         {"null", false},
    };
    for (const auto& c : cases) EXPECT_EQ(mapped("flag", c.value).flag, c.expected) << c.value;
}

TEST(RecordMapper, NullAndMissingDiffer) {
    // Null is a value for text, even optional text, which then holds "" instead of nothing. An
    // optional number has no such empty value and stays unset. Zero is a real value for both: "0"
    // and 0.
    struct Case {
        const char* object;
        std::string text;
        std::optional<std::string> maybe;
        std::optional<int32_t> maybeCount;
    } cases[] = {
        {"{}", "old", std::nullopt, std::nullopt},
        {R"({"text":null,"maybe":null,"maybeCount":null})", "", "", std::nullopt},
        {R"({"maybe":"x","maybeCount":"12"})", "old", "x", 12},
        {R"({"maybe":0,"maybeCount":0})", "old", "0", 0},
    };
    for (const auto& c : cases) {
        Sample sample = recordFromJson<Sample>(json::parse(c.object));
        EXPECT_EQ(sample.text, c.text) << c.object;
        EXPECT_EQ(sample.maybe, c.maybe) << c.object;
        EXPECT_EQ(sample.maybeCount, c.maybeCount) << c.object;
    }
}

TEST(RecordMapper, NestedRecordsArraysUnknownKeysAndKeptJson) {
    Sample sample = recordFromJson<Sample>(json::parse(R"({
        "unknown": 1, "Text": "case matters",
        "child": {"name": "a", "age": "3"},
        "children": [{"name": "b", "age": 4}, "not a record", {"name": 5}],
        "tags": ["x", 2, null, 1.5],
        "extra": {"kept": [1, "as is"]}})"));
    // Keys are matched with their case, so "Text" does not reach `text`.
    EXPECT_EQ(sample.text, "old");
    EXPECT_EQ(sample.child.name, "a");
    EXPECT_EQ(sample.child.age, 3);
    // The element that is no object is dropped, not replaced by an empty record, so the third
    // element lands at index 1.
    ASSERT_EQ(sample.children.size(), 2u);
    EXPECT_EQ(sample.children[0].name, "b");
    EXPECT_EQ(sample.children[0].age, 4);
    EXPECT_EQ(sample.children[1].name, "5");
    // In a list of texts, null keeps its place as an empty string.
    EXPECT_EQ(sample.tags, (std::vector<std::string>{"x", "2", "", "1.5"}));
    EXPECT_EQ(sample.extra, json::parse(R"({"kept": [1, "as is"]})"));

    std::vector<Child> list = recordsFromJson<Child>(json::parse(R"([{"name":"p"}, 3, null, {"age":1}])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "p");
    EXPECT_EQ(list[1].age, 1);
    // Input of the wrong shape is no error: a value that is no array gives an empty list, and one
    // that is no object gives a record with its defaults.
    EXPECT_TRUE(recordsFromJson<Child>(json::object()).empty());
    EXPECT_EQ(recordFromJson<Child>(json("not an object")).name, "");
}

TEST(RecordMapper, FillKeepsFieldsTheObjectDoesNotName) {
    Child child{"kept", 9};
    // Unlike recordFromJson, this writes into an existing record, so what the object leaves out
    // keeps its present value, not the struct's default.
    fillRecord(child, json::parse(R"({"age": 10})"));
    EXPECT_EQ(child.name, "kept");
    EXPECT_EQ(child.age, 10);
}

TEST(RecordMapper, AliasesAndBaseFields) {
    Aliased aliased = recordFromJson<Aliased>(json::parse(R"({"id": 7, "ID": "ignored", "title": "t"})"));
    // An alias replaces the member's own name: "id" fills `ID`, the key "ID" is ignored, and
    // writing uses "id" again.
    EXPECT_EQ(aliased.ID, "7");
    EXPECT_EQ(aliased.title, "t");
    EXPECT_EQ(recordToJson(aliased), json::parse(R"({"id": "7", "title": "t"})"));

    Derived derived = recordFromJson<Derived>(json::parse(R"({"UserId": 69135588, "Wealth": "12"})"));
    EXPECT_EQ(derived.UserId, "69135588");
    EXPECT_EQ(derived.Wealth, 12);
    // The member's type decides the form written, not the input's: the id arrived as a number and
    // leaves as text, the wealth the other way round.
    EXPECT_EQ(recordToJson(derived), json::parse(R"({"UserId": "69135588", "Wealth": 12})"));
}

TEST(RecordMapper, ToJsonLeavesAbsentOptionalsOutAndRoundTrips) {
    Sample sample;
    sample.maybeCount = 5;
    sample.children = {{"c", 1}};
    json object = recordToJson(sample);
    // An unset optional has to be left out: written as null, it would come back as an empty text,
    // as NullAndMissingDiffer shows.
    EXPECT_FALSE(object.contains("maybe"));
    EXPECT_EQ(object["maybeCount"], 5);
    EXPECT_EQ(object["count"], 77);
    // Checked separately because the JSON library treats 77 and 77.0 as equal.
    EXPECT_TRUE(object["count"].is_number_integer());
    EXPECT_EQ(object["children"], json::parse(R"([{"name":"c","age":1}])"));

    Sample back = recordFromJson<Sample>(object);
    EXPECT_EQ(back.maybe, std::nullopt);
    EXPECT_EQ(back.maybeCount, 5);
    EXPECT_EQ(recordToJson(back), object);
}

TEST(RecordMapper, AssignHookRunsPerAssignedFieldInDeclarationOrder) {
    // The object names the list before the count; the record still sees the count first.
    CountedLine record = recordFromJson<CountedLine>(json::parse(R"({"names": ["a", "b"], "count": 7})"));
    // Had `names` been assigned first, the hook would have seen the default count and made "2/0".
    EXPECT_EQ(record.line, "2/7");
    EXPECT_EQ(record.assigned, (std::vector<std::string>{"count", "names"}));

    // A value that does not fit its field is not assigned, so its hook does not run.
    CountedLine unfit = recordFromJson<CountedLine>(json::parse(R"({"names": "x", "count": 3})"));
    EXPECT_EQ(unfit.assigned, (std::vector<std::string>{"count"}));
    EXPECT_EQ(unfit.line, "");
}
