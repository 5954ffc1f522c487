/*
 * Pins how public service menus and profiles are read from JSON, including input of the wrong
 * shape, which is skipped or replaced by defaults. Menu items are read one by one or as an array,
 * with groups descending into their children, and the menu object must end up with the same items.
 * A profile is filled in two ways: publicServiceWithProperties makes a new one from a dictionary
 * and keeps that dictionary, while initContent updates an existing one from text. The two ways use
 * different key names, and of the two it is initContent that fills the menu.
 */
#include "im/client/VXPublicServiceProfile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Items = std::vector<VXPublicServiceMenuItem>;

// Keeps a null pointer apart from an empty text: null gives an absent value, "" a present one.
std::optional<std::string> text(const char* value) {
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The default for children means no list at all, which is what click and view items have. A group
// without children must be given Items{} instead, since the two compare as different.
VXPublicServiceMenuItem item(const char* id, const char* name, unsigned type, std::optional<std::string> url,
                             std::optional<Items> children = std::nullopt) {
    return VXPublicServiceMenuItem{text(id), text(name), std::move(url), type, std::move(children)};
}

TEST(VXPublicServiceMenuTest, BuildsNestedItemsInServerOrder) {
    // Types come as numbers and as text here: "2" gives a click item, and so does 2.9, which loses
    // its fraction; rounding would make it 3. The url "" of g1 stays present and empty, while g2,
    // which has no url key, gets an absent one.
    json menu = json::parse(R"([
        {"id":"g1","name":"服务","type":0,"url":"","children":[
            {"id":"c1","name":"报名","type":"2"},
            {"id":"g2","name":"更多","type":0,"children":[{"id":"v2","name":"官网","type":1,"url":"http://w/2"}]}
        ]},
        {"id":"v1","name":"主页","type":1,"url":"http://w/1","children":[{"id":"x","type":2}]},
        {"id":"c2","name":"签到","type":2.9}
    ])");
    Items expected = {
        item("g1", "服务", VXPublicServiceMenuItemGroup, "",
             Items{item("c1", "报名", VXPublicServiceMenuItemClick, std::nullopt),
                   item("g2", "更多", VXPublicServiceMenuItemGroup, std::nullopt,
                        Items{item("v2", "官网", VXPublicServiceMenuItemView, "http://w/2")})}),
        // A view item's children are never read.
        item("v1", "主页", VXPublicServiceMenuItemView, "http://w/1"),
        item("c2", "签到", VXPublicServiceMenuItemClick, std::nullopt),
    };
    EXPECT_EQ(VXPublicServiceMenuItem::menuItemsFromJsonArray(menu), expected);

    VXPublicServiceMenu built;
    built.decodeWithJsonDictionaryArray(menu);
    // Decoding through the menu object must agree with the static reader, and so must reading the
    // first element alone, nested children included.
    EXPECT_EQ(built.menuItems, expected);
    EXPECT_EQ(VXPublicServiceMenuItem::menuItemFromJsonDic(menu[0]), expected[0]);
}

struct ItemCase {
    const char* what;
    const char* object;
    VXPublicServiceMenuItem expected;
};

TEST(VXPublicServiceMenuTest, ReadsOneItemTheSameWayWhateverItsShape) {
    // The type is settled before the children are. A missing type or -1 becomes 0, a group, and so
    // gets an empty list; 1e30 becomes 4294967295, the largest 32-bit unsigned value, and gets no
    // list. The limits matter because converting a double outside the range of unsigned is
    // undefined in C++.
    const ItemCase cases[] = {
        {"type as text", R"({"id":"a","type":"2"})", item("a", nullptr, VXPublicServiceMenuItemClick, std::nullopt)},
        {"group without children gets an empty list", R"({"id":"a","type":0})",
         item("a", nullptr, VXPublicServiceMenuItemGroup, std::nullopt, Items{})},
        {"no type reads as a group", R"({"name":"n"})",
         item(nullptr, "n", VXPublicServiceMenuItemGroup, std::nullopt, Items{})},
        {"children that are no array give none", R"({"type":0,"children":{"id":"x"}})",
         item(nullptr, nullptr, VXPublicServiceMenuItemGroup, std::nullopt, Items{})},
        {"numbers and nulls under text keys read as absent", R"({"id":7,"name":null,"url":["u"],"type":1})",
         item(nullptr, nullptr, VXPublicServiceMenuItemView, std::nullopt)},
        {"negative type clamps to a group", R"({"id":"a","type":-1})",
         item("a", nullptr, VXPublicServiceMenuItemGroup, std::nullopt, Items{})},
        {"huge type clamps", R"({"id":"a","type":1e30})", item("a", nullptr, 4294967295u, std::nullopt)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VXPublicServiceMenuItem read = VXPublicServiceMenuItem::menuItemFromJsonDic(json::parse(c.object));
        // The fields are compared one at a time, so a failure names the field that differs.
        EXPECT_EQ(read.id, c.expected.id);
        EXPECT_EQ(read.name, c.expected.name);
        EXPECT_EQ(read.url, c.expected.url);
        EXPECT_EQ(read.type, c.expected.type);
        // Compares optionals, so an absent list and an empty one do not pass for each other.
        EXPECT_EQ(read.subMenuItems, c.expected.subMenuItems);
    }
}

// Wrong elements cost only themselves: of the four in the first array the object remains. A top
// level that is an object or null gives an empty list, not an error.
TEST(VXPublicServiceMenuTest, SkipsElementsThatAreNoObjectsAndReadsNoItemsFromNoArray) {
    Items read = VXPublicServiceMenuItem::menuItemsFromJsonArray(json::parse(R"(["x",1,null,{"id":"a","type":2}])"));
    // Stops before read[0] would go past the end of an empty vector.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, "a");
    EXPECT_TRUE(VXPublicServiceMenuItem::menuItemsFromJsonArray(json::parse(R"({"id":"a"})")).empty());
    EXPECT_TRUE(VXPublicServiceMenuItem::menuItemsFromJsonArray(json()).empty());
}

TEST(VXPublicServiceProfileTest, PropertiesFillEveryFieldAndAreKept) {
    // Several keys differ from the members they fill: "descriptions" goes to introduction,
    // "userID" to publicServiceId, "thumbnailUrl" to portraitUrl and "serviceTel" to
    // publicServiceTel. The number 1 counts as true for "isGlobal", and the longitude given as
    // text is read as 121.5.
    json properties = json::parse(R"({"name":"金饰招聘","descriptions":"介绍","userID":"ps1","thumbnailUrl":"http://p/1",
        "owner":"珠宝行","ownerUrl":"http://o","serviceTel":"021-1","histroyMsgUrl":"http://h","scope":"上海",
        "followed":true,"isGlobal":1,"latitude":31.2,"longitude":"121.5","menu":[{"id":"a","type":2}]})");
    auto profile = VXPublicServiceProfile::publicServiceWithProperties(properties);
    EXPECT_EQ(profile->name, "金饰招聘");
    EXPECT_EQ(profile->introduction, "介绍");
    EXPECT_EQ(profile->publicServiceId, "ps1");
    EXPECT_EQ(profile->portraitUrl, "http://p/1");
    EXPECT_EQ(profile->owner, "珠宝行");
    EXPECT_EQ(profile->ownerUrl, "http://o");
    EXPECT_EQ(profile->publicServiceTel, "021-1");
    EXPECT_EQ(profile->histroyMsgUrl, "http://h");
    EXPECT_EQ(profile->scope, "上海");
    EXPECT_TRUE(profile->isFollowed());
    EXPECT_TRUE(profile->isGlobal());
    EXPECT_DOUBLE_EQ(profile->location.coordinate.latitude, 31.2);
    EXPECT_DOUBLE_EQ(profile->location.coordinate.longitude, 121.5);
    // Neither the type nor the menu comes from the properties.
    EXPECT_EQ(profile->publicServiceType, 0u);
    EXPECT_FALSE(profile->menu.has_value());
    ASSERT_NE(profile->jsonDict(), nullptr);
    // The dictionary is kept whole, including the "menu" key that the profile itself did not take
    // over.
    EXPECT_EQ(*profile->jsonDict(), properties);

    // Copying a profile must carry the dictionary along, not leave the copy with a null one.
    VXPublicServiceProfile copy = *profile;
    ASSERT_NE(copy.jsonDict(), nullptr);
    EXPECT_EQ(*copy.jsonDict(), properties);
}

// Missing coordinates read as 0, so a caller cannot tell them from a real position at 0, 0.
// Missing texts, in contrast, stay absent.
TEST(VXPublicServiceProfileTest, PropertiesWithoutCoordinatesGiveALocationAtZero) {
    // The text "0" must read as false; treating any non-empty text as true would break this.
    auto profile = VXPublicServiceProfile::publicServiceWithProperties(json::parse(R"({"name":"n","followed":"0"})"));
    EXPECT_EQ(profile->location.coordinate.latitude, 0);
    EXPECT_EQ(profile->location.coordinate.longitude, 0);
    EXPECT_FALSE(profile->isFollowed());
    EXPECT_FALSE(profile->isGlobal());
    EXPECT_FALSE(profile->introduction.has_value());

    // Properties that are no object still give a profile, with its name absent and no dictionary
    // kept, so jsonDict must be checked for null before use.
    auto fromArray = VXPublicServiceProfile::publicServiceWithProperties(json::array());
    EXPECT_FALSE(fromArray->name.has_value());
    EXPECT_EQ(fromArray->jsonDict(), nullptr);
}

TEST(VXPublicServiceProfileTest, ContentTextFillsIntroductionFlagsAndMenu) {
    VXPublicServiceProfile profile;
    profile.publicServiceId = "ps1";
    // The content text has its own keys: "introduction" and "follow" here, where the properties
    // use "descriptions" and "followed".
    profile.initContent(
        R"({"introduction":"招聘资讯","follow":true,"isGlobal":false,"menu":[{"id":"a","name":"报名","type":"2"}]})");
    EXPECT_EQ(profile.introduction, "招聘资讯");
    EXPECT_TRUE(profile.isFollowed());
    EXPECT_FALSE(profile.isGlobal());
    ASSERT_TRUE(profile.menu.has_value());
    EXPECT_EQ(profile.menu->menuItems, Items{item("a", "报名", VXPublicServiceMenuItemClick, std::nullopt)});
    // The id was set before the call and the text does not mention it, so it must survive.
    EXPECT_EQ(profile.publicServiceId, "ps1");
}

TEST(VXPublicServiceProfileTest, EmptyOrMissingMenuLeavesTheMenuAsItWas) {
    VXPublicServiceProfile fresh;
    // The flag is taken from the same text whose empty menu is passed over, and the menu stays
    // unset rather than becoming an empty one.
    fresh.initContent(R"({"follow":1,"menu":[]})");
    EXPECT_TRUE(fresh.isFollowed());
    EXPECT_FALSE(fresh.menu.has_value());

    VXPublicServiceProfile withMenu;
    withMenu.initContent(R"({"menu":[{"id":"a","type":2}]})");
    // A copy, not a reference: a reference would follow any change made in the loop and the
    // comparison would prove nothing.
    const VXPublicServiceMenu before = *withMenu.menu;
    // An empty array, a missing key and a menu that is no array all keep the earlier items, so a
    // menu once set cannot be cleared by sending an empty one.
    for (const char* content : {R"({"menu":[]})", R"({"introduction":"x"})", R"({"menu":{"id":"b"}})"}) {
        SCOPED_TRACE(content);
        withMenu.initContent(content);
        ASSERT_TRUE(withMenu.menu.has_value());
        EXPECT_EQ(*withMenu.menu, before);
    }
}

TEST(VXPublicServiceProfileTest, NoTextOrTextThatIsNoObjectChangesNothing) {
    VXPublicServiceProfile profile;
    // Values are set beforehand so that a call which resets the profile would show, not just one
    // which fills it.
    profile.introduction = "kept";
    profile.followed = true;
    for (const std::optional<std::string>& content :
         {std::optional<std::string>(), std::optional<std::string>("not json"), std::optional<std::string>("[1]")}) {
        // The same profile goes through absent text, text that does not parse and a JSON array, so
        // a change made by one would also show in the rounds after it.
        profile.initContent(content);
        EXPECT_EQ(profile.introduction, "kept");
        EXPECT_TRUE(profile.isFollowed());
    }
}

}  // namespace
