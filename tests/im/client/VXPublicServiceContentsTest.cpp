/*
 * Pins the JSON handling of three public service contents: two that carry articles and are
 * decoded, and a command that is encoded. Each article body is decoded once per article class, so
 * one table row fixes what both classes make of the same text. The command tests run the other
 * way: they build an object, encode it and compare the result as parsed JSON. The last test covers
 * the step before that, where a menu item is turned into a command or into null. The tests share
 * no state; each builds its own contents.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXMessageMapper.h"
#include "tests/im/client/RegistryDecoding.h"
#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceRichContentMessage.h"

namespace {

using nlohmann::json;

TEST(VXPublicServiceContentsTest, ObjectNamesAndFlags) {
    EXPECT_EQ(VXPublicServiceRichContentMessage::getObjectName(), "VX:PSImgTxtMsg");
    EXPECT_EQ(VXPublicServiceRichContentMessage::persistentFlag(), VXMessagePersistentCounted);
    EXPECT_EQ(VXPublicServiceMultiRichContentMessage::getObjectName(), "VX:PSMultiImgTxtMsg");
    EXPECT_EQ(VXPublicServiceMultiRichContentMessage::persistentFlag(), VXMessagePersistentCounted);
    EXPECT_EQ(VXPublicServiceCommandMessage::getObjectName(), "VX:PSCmd");
    // Unlike the two article contents, which are stored and counted, a command carries the flag
    // for no persistence.
    EXPECT_EQ(VXPublicServiceCommandMessage::persistentFlag(), VXMessagePersistentNone);

    // Each has its class, with its name and flag, in the built-in list.
    for (auto cls : {VXMessageContentClass::of<VXPublicServiceRichContentMessage>(),
                     VXMessageContentClass::of<VXPublicServiceMultiRichContentMessage>(),
                     VXMessageContentClass::of<VXPublicServiceCommandMessage>()}) {
        SCOPED_TRACE(cls.className);
        const auto& builtIn = VXBuiltInMessageContentClasses();
        auto it = std::find(builtIn.begin(), builtIn.end(), cls);
        // Stops here when the class is not in the list, because the next lines dereference the
        // iterator.
        ASSERT_NE(it, builtIn.end());
        // Name and flag are compared on their own, so the check does not depend on what the
        // equality used by find covers.
        EXPECT_EQ(it->objectName, cls.objectName);
        EXPECT_EQ(it->persistentFlag, cls.persistentFlag);
    }
}

// The articles are decode-only: their direction of the round-trip table.
struct ArticleCase {
    const char* what;
    const char* body;
    // The first element that is an object, which need not be element 0: for ["x",{"title":"b"}] it
    // is the article b. Absent when no element qualifies.
    std::optional<VXRichContentItem> single;
    std::vector<VXRichContentItem> multi;
    // Expected of both classes alike, as text: an object under "extra" arrives as its JSON, so
    // {"k":1} becomes the string {"k":1}.
    std::optional<std::string> extra;
};

// Builds an expected article in which a null pointer means an absent field, as distinct from an
// empty text.
VXRichContentItem article(const char* title, const char* digest = nullptr, const char* picurl = nullptr,
                          const char* url = nullptr) {
    // The null check comes first because constructing a std::string from a null pointer is
    // undefined.
    auto text = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
    return VXRichContentItem::messageWithTitle(text(title), text(digest), text(picurl), text(url), std::nullopt);
}

TEST(VXPublicServiceContentsTest, ArticleBodiesDecodeThroughTheRegistry) {
    // In the last row the title 1, the null digest and the picurl array read as absent, but the
    // url object is kept as its JSON text, {"u":2}. The article still counts although it has no
    // title, so the multi content lists one item rather than none.
    const ArticleCase cases[] = {
        {"every field",
         R"({"articles":[{"title":"招聘会","digest":"周六","picurl":"http://i/1.jpg","url":"http://a/1"}],"extra":"e"})",
         article("招聘会", "周六", "http://i/1.jpg", "http://a/1"),
         {article("招聘会", "周六", "http://i/1.jpg", "http://a/1")},
         "e"},
        {"first article only for the single content", R"({"articles":[{"title":"a"},{"title":"b"}]})", article("a"),
         {article("a"), article("b")}, std::nullopt},
        {"elements that are no objects are skipped", R"({"articles":["x",{"title":"b"}]})", article("b"),
         {article("b")}, std::nullopt},
        {"no articles", R"({"extra":"e"})", std::nullopt, {}, "e"},
        {"articles that are no array", R"({"articles":{"title":"a"}})", std::nullopt, {}, std::nullopt},
        {"extra object read as its JSON text", R"({"articles":[],"extra":{"k":1}})", std::nullopt, {}, R"({"k":1})"},
        {"mistyped article fields read as absent", R"({"articles":[{"title":1,"digest":null,"picurl":["p"],"url":{"u":2}}]})",
         article(nullptr, nullptr, nullptr, R"({"u":2})"),
         {article(nullptr, nullptr, nullptr, R"({"u":2})")},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto single = decodeThroughRegistry<VXPublicServiceRichContentMessage>(c.body);
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->richConent, c.single);
        EXPECT_EQ(single->extra, c.extra);
        // Encoding gives nothing even right after a successful decode, so a decoded article
        // content cannot be turned back into a body.
        EXPECT_FALSE(single->encode().has_value());

        // The same body goes to the second class, which keeps the articles in their order in the
        // array instead of stopping at the first.
        auto multi = decodeThroughRegistry<VXPublicServiceMultiRichContentMessage>(c.body);
        ASSERT_NE(multi, nullptr);
        EXPECT_EQ(multi->richConents, c.multi);
        EXPECT_EQ(multi->extra, c.extra);
        EXPECT_FALSE(multi->encode().has_value());
    }
}

// Both classes get one body with a "user" object. The single content leaves its sender null
// although the key is there, so code that needs the sender must not expect it from that class.
TEST(VXPublicServiceContentsTest, OnlyTheMultiArticleContentReadsTheSender) {
    const std::string body = R"({"articles":[{"title":"a"}],"user":{"id":"ps1","name":"金饰","icon":"http://i"}})";
    auto single = decodeThroughRegistry<VXPublicServiceRichContentMessage>(body);
    EXPECT_EQ(single->senderUserInfo, nullptr);

    auto multi = decodeThroughRegistry<VXPublicServiceMultiRichContentMessage>(body);
    ASSERT_NE(multi->senderUserInfo, nullptr);
    // Compares the pointed-to values; comparing the pointers would fail for two equal users.
    EXPECT_EQ(*multi->senderUserInfo, VXUserInfo("ps1", "金饰", "http://i"));
}

// Covers JSON of the wrong kind, text that does not parse, and empty text. In each case a content
// object still comes back, with its fields unset, so a caller cannot tell a bad body from one
// without articles by looking for null.
TEST(VXPublicServiceContentsTest, ArticleBodyThatIsNoObjectChangesNothing) {
    for (const char* body : {"[1]", "not json", ""}) {
        SCOPED_TRACE(body);
        auto single = decodeThroughRegistry<VXPublicServiceRichContentMessage>(body);
        EXPECT_FALSE(single->richConent.has_value());
        EXPECT_FALSE(single->extra.has_value());
        auto multi = decodeThroughRegistry<VXPublicServiceMultiRichContentMessage>(body);
        EXPECT_TRUE(multi->richConents.empty());
    }
    VXPublicServiceMultiRichContentMessage unset;
    // Absent data is a separate case from the empty text above, and is passed straight to the
    // object.
    unset.decodeWithData(std::nullopt);
    EXPECT_TRUE(unset.richConents.empty());
}

// The command is encode-only: its direction of the round-trip table.
struct CommandCase {
    const char* what;
    std::shared_ptr<VXPublicServiceCommandMessage> content;
    // Held as parsed JSON, so the order of keys and the spacing in the encoded text do not matter.
    json expected;
};

TEST(VXPublicServiceContentsTest, CommandsEncodeTheirPresentFields) {
    auto full = VXPublicServiceCommandMessage::messageWithCommand("CLICK", "item1");
    // An empty text counts as present and is written as "extra":"", whereas an absent one leaves
    // the key out.
    full->extra = "";
    full->senderUserInfo = std::make_shared<VXUserInfo>("u1", "小王", "http://p");
    auto idOnly = VXPublicServiceCommandMessage::messageWithCommand("VIEW", std::nullopt);
    // The absent name and icon must leave their keys out of "user"; writing them as null would
    // fail the comparison.
    idOnly->senderUserInfo = std::make_shared<VXUserInfo>("u1", std::nullopt, std::nullopt);
    // "cmd" is the one key found in every row: a command built without one writes "cmd":"", while
    // absent data, extra and sender add no key.
    const CommandCase cases[] = {
        {"every field", full,
         json{{"cmd", "CLICK"}, {"data", "item1"}, {"extra", ""}, {"user", {{"id", "u1"}, {"name", "小王"}, {"icon", "http://p"}}}}},
        {"no data", VXPublicServiceCommandMessage::messageWithCommand("NEXT", std::nullopt), json{{"cmd", "NEXT"}}},
        {"sender with only an id", idOnly, json{{"cmd", "VIEW"}, {"user", {{"id", "u1"}}}}},
        {"no command writes an empty one", std::make_shared<VXPublicServiceCommandMessage>(), json{{"cmd", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto body = c.content->encode();
        ASSERT_TRUE(body.has_value());
        EXPECT_EQ(json::parse(*body), c.expected);
    }
}

TEST(VXPublicServiceContentsTest, CommandDecodingChangesNothing) {
    auto command = VXPublicServiceCommandMessage::messageWithCommand("CLICK", "a");
    // The body differs from the object in command, data and sender, so reading any of these would
    // show in the checks below. The raw JSON must stay unset too.
    command->decodeWithData(R"({"cmd":"VIEW","data":"b","user":{"id":"u"}})");
    EXPECT_EQ(command->command, "CLICK");
    EXPECT_EQ(command->data, "a");
    EXPECT_EQ(command->senderUserInfo, nullptr);
    EXPECT_FALSE(command->rawJSONData.has_value());
}

// The item's type decides both the command and its data: a click sends the item's id, a view sends
// its url. Other types give null, so callers must check the result before sending it.
TEST(VXPublicServiceContentsTest, MenuItemsBecomeCommandsByTheirType) {
    // The click item has a url as well, which shows that its data comes from the id and not from
    // whichever field is filled.
    VXPublicServiceMenuItem click{"c1", "报名", "http://ignored", VXPublicServiceMenuItemClick, std::nullopt};
    VXPublicServiceMenuItem view{"v1", "官网", "http://w", VXPublicServiceMenuItemView, std::nullopt};
    // The group holds a click item, yet it gives null: a command is not taken from its children.
    VXPublicServiceMenuItem group{"g1", "更多", std::nullopt, VXPublicServiceMenuItemGroup,
                                  std::vector<VXPublicServiceMenuItem>{click}};

    auto fromClick = VXPublicServiceCommandMessage::messageFromMenuItem(click);
    ASSERT_NE(fromClick, nullptr);
    EXPECT_EQ(fromClick->command, "CLICK");
    EXPECT_EQ(fromClick->data, "c1");

    auto fromView = VXPublicServiceCommandMessage::messageFromMenuItem(view);
    ASSERT_NE(fromView, nullptr);
    EXPECT_EQ(fromView->command, "VIEW");
    EXPECT_EQ(fromView->data, "http://w");

    EXPECT_EQ(VXPublicServiceCommandMessage::messageFromMenuItem(group), nullptr);
    VXPublicServiceMenuItem unknown = click;
    // The type is a plain number, so it can hold values outside the named ones. The rest is copied
    // from the click item, which leaves the type as the sole reason for the null.
    unknown.type = 7;
    EXPECT_EQ(VXPublicServiceCommandMessage::messageFromMenuItem(unknown), nullptr);
}

}  // namespace
