/*
 * Checks bounds-checked reading from JSON arrays and from vectors, where an index at or past the
 * count gives null instead of failing.
 */
#include "Classes/Foundation/NSArray+SafeControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(NSArraySafeControlTest, OnlyIndexesBelowTheCount) {
    const json array = json::array({"a", nullptr, 3});
    struct Case {
        size_t index;
        const json* expected;
    };
    const Case cases[] = {
        {0, &array[0]}, {1, &array[1]},  // a JSON null is an element like any other
        {2, &array[2]}, {3, nullptr},    // equal to the count
        {4, nullptr},   {size_t(-1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Compares addresses, so the result must point at the element inside the array and not at
        // a copy.
        EXPECT_EQ(SafeControl::safeObjectAtIndex(array, c.index), c.expected);
    }
    // A key that looks like an index does not make an object an array.
    EXPECT_EQ(SafeControl::safeObjectAtIndex(json::object({{"0", 1}}), 0), nullptr);
    EXPECT_EQ(SafeControl::safeObjectAtIndex(json(nullptr), 0), nullptr);
}

TEST(NSArraySafeControlTest, Vectors) {
    const std::vector<std::string> texts = {"a", "b"};
    ASSERT_TRUE(SafeControl::safeObjectAtIndex(texts, 1));
    EXPECT_EQ(*SafeControl::safeObjectAtIndex(texts, 1), "b");
    EXPECT_EQ(SafeControl::safeObjectAtIndex(texts, 2), nullptr);

    const std::vector<std::shared_ptr<int>> shared = {std::make_shared<int>(7)};
    // A vector of shared pointers gives back the shared pointer itself, not a pointer to it.
    EXPECT_EQ(SafeControl::safeObjectAtIndex(shared, 0), shared[0]);
    EXPECT_EQ(SafeControl::safeObjectAtIndex(shared, 1), nullptr);
}

}  // namespace
