/*
 * Checks that a JSON value can be read as text and measured directly, with null giving empty text
 * of length 0.
 */
#include "Classes/Foundation/NSNull+Extension.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(NSNullExtensionTest, ANullReadsAsEmptyText) {
    struct Case {
        json value;
        std::string text;
        size_t length;
    };
    // Length differs from the byte count: 张三 is 6 bytes in UTF-8 but 2 units, and the single emoji
    // needs a surrogate pair, so it also counts as 2.
    const Case cases[] = {
        {nullptr, "", 0},    {"", "", 0},    {"abc", "abc", 3},
        {"张三", "张三", 2}, {"😀", "😀", 2},  // UTF-16 units
        {42, "42", 2},       {true, "1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(Extension::text(c.value), c.text);
        EXPECT_EQ(Extension::length(c.value), c.length);
    }
    const json answer = json::parse(R"({"Phone":null})");
    EXPECT_EQ(Extension::length(answer["Phone"]), 0u);
}

}  // namespace
