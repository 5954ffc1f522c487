/*
 * Pins the rules of the JSON helpers: which texts parse, how values print as text, and how single
 * values convert to numbers and booleans. Each test goes straight from input to expected result
 * and shares no state with the others. Most inputs sit in small case tables whose loops name the
 * failing entry. Parsing and printing are also run against each other, so a change to one can
 * break a check on the other.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"

using namespace base;
using nlohmann::json;

TEST(Json, ParseKeepsTheKindsOfValuesApart) {
    // The 1.0 must stay a float although it is whole, and the big value needs more than 32 bits.
    auto value = parseJson(R"({"s":"1","i":1,"d":1.0,"b":true,"n":null,"big":12345678901234})");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["s"].is_string());
    EXPECT_TRUE((*value)["i"].is_number_integer());
    EXPECT_TRUE((*value)["d"].is_number_float());
    EXPECT_TRUE((*value)["b"].is_boolean());
    EXPECT_TRUE((*value)["n"].is_null());
    EXPECT_EQ((*value)["big"].get<int64_t>(), 12345678901234);
}

TEST(Json, ParseTopLevelRules) {
    struct Case {
        const char* text;
        // When false, only an object or an array may stand at the top level: "text" in quotes is
        // refused without fragments and accepted with them. Empty input, trailing characters and
        // invalid UTF-8 fail either way.
        bool fragments;
        bool parses;
    } cases[] = {
        {"{}", false, true},       {"[1,2]", false, true},       {"\"text\"", false, false},
        {"\"text\"", true, true},  {"12", true, true},           {"null", false, false},
        {"", true, false},         {"{", false, false},          {"{\"a\":1} trailing", false, false},
        {"\xff\xfe", true, false}, {"[\"\xff\"]", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(parseJson(c.text, c.fragments).has_value(), c.parses) << c.text;
}

// Every JSON text from outside comes through here: past the depth limit it is no JSON, so
// that nothing later (copies, comparisons, the text form) recurses deeper than the limit.
TEST(Json, ParseRefusesNestingPastTheDepthLimit) {
    // Repeats open, places inner once and closes as often: depth 2 with "[", "1" and ']' gives
    // [[1]].
    const auto nested = [](int depth, std::string_view open, std::string_view inner, char close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        return text + std::string(inner) + std::string(depth, close);
    };
    // The limit counts arrays and objects together. One outer array, kMaxJsonDepth - 2 objects and
    // an inner [] make exactly the limit; [[]] in the middle makes one more and is refused.
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {nested(kMaxJsonDepth, "[", "1", ']'), true},
        {nested(kMaxJsonDepth, "{\"k\":", "1", '}'), true},
        {"[" + nested(kMaxJsonDepth - 2, "{\"k\":", "[]", '}') + "]", true},
        {nested(kMaxJsonDepth + 1, "[", "", ']'), false},
        {nested(kMaxJsonDepth + 1, "{\"k\":", "1", '}'), false},
        {"[" + nested(kMaxJsonDepth - 2, "{\"k\":", "[[]]", '}') + "]", false},
        {nested(1'000'000, "[", "", ']'), false},
        {std::string(1'000'000, '['), false},
    };
    for (const auto& c : cases) {
        // The label is cut to 24 characters because the longest input is two million bytes.
        SCOPED_TRACE(c.text.substr(0, 24) + "... (" + std::to_string(c.text.size()) + " bytes)");
        for (bool fragments : {false, true}) {
            auto value = parseJson(c.text, fragments);
            ASSERT_EQ(value.has_value(), c.parses);
            if (value) EXPECT_EQ(toJsonText(*value), c.text);  // the text form recurses: safe here
        }
    }
}

TEST(Json, TextOfAValueAsThePhonePrintsIt) {
    // Unlike the JSON form, true prints as 1, 5.0 as 5, and null prints the same empty text as a
    // missing key. The value of u is the largest unsigned 64-bit integer, too big for a signed
    // one.
    const json object = json::parse(R"({"s":"abc","i":42,"neg":-7,"d":3.25,"whole":5.0,"tiny":0.1,
        "t":true,"f":false,"n":null,"u":18446744073709551615,"arr":[1,"a"],"obj":{"k":1}})");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"s", "abc"},
        {"i", "42"},
        {"neg", "-7"},
        {"d", "3.25"},
        {"whole", "5"},
        {"tiny", "0.1"},
        {"t", "1"},
        {"f", "0"},
        {"n", ""},
        {"missing", ""},
        {"u", "18446744073709551615"},
        {"arr", "[1,\"a\"]"},
        {"obj", "{\"k\":1}"},
    };
    for (const auto& c : cases) EXPECT_EQ(jsonText(object, c.key), c.expected) << c.key;
    // A value that is not an object has no keys to look up, so the text is empty; "0" is not taken
    // as an array index.
    EXPECT_EQ(jsonText(json::array({1}), "0"), "");
    EXPECT_EQ(jsonText(json(), "a"), "");
}

TEST(Json, ConversionsOfOneValue) {
    // Text is read up to the first character that cannot belong to a number, after leading spaces.
    // Text without a number gives 0, while null and arrays give nullopt, so callers can tell the
    // two apart.
    EXPECT_EQ(jsonInteger(json("  -12abc")), -12);
    EXPECT_EQ(jsonInteger(json("abc")), 0);
    EXPECT_EQ(jsonInteger(json(3.9)), 3);
    // Out of range saturates instead of wrapping.
    EXPECT_EQ(jsonInteger(json(1e300)), INT64_MAX);
    EXPECT_EQ(jsonInteger(json(true)), 1);
    EXPECT_EQ(jsonInteger(json()), std::nullopt);
    EXPECT_EQ(jsonInteger(json::array()), std::nullopt);
    EXPECT_EQ(jsonDouble(json("2.5e1x")), 25.0);
    EXPECT_EQ(jsonDouble(json("x")), 0.0);
    EXPECT_EQ(jsonDouble(json()), std::nullopt);
    struct Case {
        const char* text;
        bool expected;
    } texts[] = {{"true", true},  {"True", true}, {"YES", true},    {"1", true},
                 {"  007", true}, {"-1", true},   {"false", false}, {"no", false},
                 {"0", false},    {"", false},    {"000", false},   {"abc", false}};
    for (const auto& c : texts) EXPECT_EQ(textBoolValue(c.text), c.expected) << c.text;
}

TEST(Json, SerialisingInvalidUtf8NeverThrows) {
    // The literal is split because \xffb would be read as one longer hex escape.
    json value = {{"k", std::string("a\xff"
                                    "b")}};
    std::string text;
    EXPECT_NO_THROW(text = toJsonText(value));
    EXPECT_TRUE(parseJson(text).has_value());
    // Keys print in sorted order, whatever order they were parsed in.
    EXPECT_EQ(toJsonText(json::parse(R"({"b":1,"a":[true,null]})")), R"({"a":[true,null],"b":1})");
}
