/*
 * Checks adding to and setting in JSON arrays and vectors of shared pointers when the object may
 * be absent or the index too large. Setting replaces below the count, appends at the count and
 * does nothing beyond it. The result tells whether the object itself was stored, not whether the
 * array changed.
 */
#include "Classes/Foundation/NSMutableArray+SafeControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(NSMutableArraySafeControlTest, AddOnlyWhatIsThere) {
    json array = json::array();
    const json text = "a";
    const json null = nullptr;
    EXPECT_TRUE(SafeControl::safeAddObject(array, &text));
    EXPECT_TRUE(SafeControl::safeAddObject(array, &null));  // a JSON null is an object
    EXPECT_FALSE(SafeControl::safeAddObject(array, nullptr));
    EXPECT_EQ(array, json::array({"a", nullptr}));

    json notAnArray = json::object();
    // A value that is not an array is refused and left as it was, not converted.
    EXPECT_FALSE(SafeControl::safeAddObject(notAnArray, &text));
    EXPECT_EQ(notAnArray, json::object());
}

TEST(NSMutableArraySafeControlTest, SetAtIndexWithDefault) {
    const json object = "new";
    const json fallback = "";
    struct Case {
        const char* name;
        const json* object;
        size_t index;
        const json* defaultObject;
        // False also when the default was stored in place of a missing object, so `after` is
        // needed to tell that from nothing being stored.
        bool result;
        json after;
    };
    const Case cases[] = {
        {"replace", &object, 1, &fallback, true, json::array({"a", "new", "c"})},
        {"append at the count", &object, 3, &fallback, true, json::array({"a", "b", "c", "new"})},
        {"missing object stores the default", nullptr, 0, &fallback, false, json::array({"", "b", "c"})},
        {"default appended at the count", nullptr, 3, &fallback, false, json::array({"a", "b", "c", ""})},
        {"neither object nor default", nullptr, 1, nullptr, false, json::array({"a", "b", "c"})},
        // Beyond the count nothing is stored and nothing crashes.
        {"object beyond the count", &object, 4, &fallback, false, json::array({"a", "b", "c"})},
        {"default beyond the count", nullptr, 9, &fallback, false, json::array({"a", "b", "c"})},
        {"far beyond", &object, size_t(-1), nullptr, false, json::array({"a", "b", "c"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh array for each case, so that indexes 3 and 4 always mean at the count and just
        // beyond it.
        json array = json::array({"a", "b", "c"});
        EXPECT_EQ(SafeControl::safeSetObject(array, c.object, c.index, c.defaultObject), c.result);
        EXPECT_EQ(array, c.after);
    }
}

TEST(NSMutableArraySafeControlTest, StoringAnElementOfTheSameArray) {
    json array = json::array({"a", "b"});
    // The source lies in the array that is about to grow. Growing can move the elements, so the
    // value has to be copied before the old storage goes. The next line takes a new address for
    // the same reason.
    EXPECT_TRUE(SafeControl::safeSetObject(array, &array[0], 2, nullptr));
    EXPECT_TRUE(SafeControl::safeAddObject(array, &array[1]));
    EXPECT_EQ(array, json::array({"a", "b", "a", "b"}));
}

TEST(NSMutableArraySafeControlTest, VectorsOfSharedObjects) {
    std::vector<std::shared_ptr<std::string>> list;
    auto a = std::make_shared<std::string>("a");
    auto fallback = std::make_shared<std::string>("");
    EXPECT_TRUE(SafeControl::safeAddObject(list, a));
    EXPECT_FALSE(SafeControl::safeAddObject(list, std::shared_ptr<std::string>()));
    // The list holds one element, so index 1 is the count and a is appended a second time.
    EXPECT_TRUE(SafeControl::safeSetObject(list, a, 1, fallback));
    // The missing object puts the fallback over the first a, yet the result is false; index 5
    // below is past the count and changes nothing.
    EXPECT_FALSE(SafeControl::safeSetObject(list, std::shared_ptr<std::string>(), 0, fallback));
    EXPECT_FALSE(SafeControl::safeSetObject(list, a, 5, fallback));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], fallback);
    EXPECT_EQ(list[1], a);
}

}  // namespace
