/*
 * Pins the exact text that JSON values are turned into for logging, including tabs, line breaks
 * and commas.
 */
#include "Classes/Foundation/NSDictionary+Log.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/Foundation/NSArray+Log.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

TEST(NSDictionaryLogTest, ReadableText) {
    struct Case {
        const char* name;
        json value;
        std::string text;
    };
    // True is written as 1 and null as <null>, and texts appear without quotes or escapes. Nested
    // values are not indented further: the inner 1 and 2 have one tab, just like the outer keys.
    const Case cases[] = {
        {"one entry", json{{"a", "b"}}, "{\n\ta = b\n}"},
        {"empty dictionary", json::object(), "{\n}"},
        {"empty array", json::array(), "[\n]"},
        {"array", json::array({"x", 1, 2.5, true, nullptr}), "[\n\tx,\n\t1,\n\t2.5,\n\t1,\n\t<null>\n]"},
        {"texts stay unescaped", json{{"k", "say \"hi\"\n张三"}}, "{\n\tk = say \"hi\"\n张三\n}"},
        {"nested", json{{"a", json::array({1, 2})}, {"b", json::object()}},
         "{\n\ta = [\n\t1,\n\t2\n],\n\tb = {\n}\n}"},
        // Only the very last comma goes, even one inside a text.
        {"comma in the last value", json{{"a", "x,y"}}, "{\n\ta = x,y\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Log::descriptionWithLocale(c.value), c.text);
    }
}

TEST(NSDictionaryLogTest, OrderedKeysKeepTheirOrder) {
    // Plain json sorts its keys, which would put a before z; ordered_json keeps the order of
    // insertion, and the text must follow it.
    ordered_json value;
    value["z"] = 1;
    value["a"] = "two";
    EXPECT_EQ(Log::descriptionWithLocale(value), "{\n\tz = 1,\n\ta = two\n}");
}

}  // namespace
