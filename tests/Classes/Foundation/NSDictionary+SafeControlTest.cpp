/*
 * Checks key lookup in a JSON object, where a missing key and a JSON null both give a null
 * pointer, as does any lookup in a value that is not an object.
 */
#include "Classes/Foundation/NSDictionary+SafeControl.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(NSDictionarySafeControlTest, NullAndMissingGiveNothing) {
    const json dictionary = json::parse(R"({"name":"张三","gone":null,"zero":0,"empty":"","list":[]})");
    struct Case {
        const char* key;
        const json* expected;
    };
    // Zero, empty text and an empty list count as present. The expected values are addresses
    // inside the dictionary, so a returned copy would fail.
    const Case cases[] = {
        {"name", &dictionary["name"]},
        {"zero", &dictionary["zero"]},
        {"empty", &dictionary["empty"]},
        {"list", &dictionary["list"]},
        {"gone", nullptr},
        {"missing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(SafeControl::safeObjectForKey(dictionary, c.key), c.expected);
    }
}

TEST(NSDictionarySafeControlTest, ANonDictionaryHasNoKeys) {
    for (const json& value : {json(nullptr), json::array({"a"}), json("a"), json(1)}) {
        EXPECT_EQ(SafeControl::safeObjectForKey(value, "a"), nullptr);
    }
}

}  // namespace
