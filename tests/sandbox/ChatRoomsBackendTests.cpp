// The demo backend's chat rooms against the checked-in data: classes and their rooms, the
// rooms' members, creation, and dismissal by the owner only.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

class ChatRoomsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // Each value travels as a header under its plain name, enciphered by requestForm. The call is
    // signed in as caller, by default 238514, the seeker of these tests, and the same password
    // goes with whichever caller a test names.
    nlohmann::json contacts(const std::string& action,
                            const std::vector<std::pair<std::string, std::string>>& values,
                            const std::string& caller = "238514") {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, sandbox::testing::requestForm(value));
        return signedInCall("contacts", "VexaroContacts/" + action, headers, caller, "demo123");
    }
    // One page of 10000 holds far more rows than the categories tested here, so the rows can be
    // compared with the answer's count.
    nlohmann::json rooms(const std::string& category, const std::string& caller = "238514") {
        return contacts("GetMyChatRoom", {{"category", category}, {"pageIndex", "1"}, {"pageSize", "10000"}},
                        caller);
    }
    // A missing userInfo gives an empty list and a missing key gives "", so a gap shows up as a
    // failed comparison. A value that is not a string makes nlohmann's value() throw instead.
    static std::vector<std::string> column(const nlohmann::json& answer, const char* key) {
        std::vector<std::string> values;
        for (const auto& row : answer.value("userInfo", nlohmann::json::array()))
            values.push_back(row.value(key, ""));
        return values;
    }
};

TEST_F(ChatRoomsBackendTest, ClassesCarryTheirRoomsAndTheCallersPurview) {
    const auto classes = contacts("GetIndustryClass", {{"pageIndex", "1"}, {"pageSize", "10000"}});
    ASSERT_EQ(classes.value("status", ""), "1");
    EXPECT_EQ(column(classes, "Name"),
              (std::vector<std::string>{"黄金首饰", "钻石", "玉石翡翠", "珠宝设计"}));
    EXPECT_FALSE(classes["userInfo"][2].contains("Popular"));
    for (const auto& entry : classes["userInfo"])
        EXPECT_NE(entry.value("ClassPath", "").find("/Images/class-"), std::string::npos);

    const struct {
        const char* category;
        int count;
        // Rows whose Purview is "100", the mark of the caller's own rooms: 2 of the 25 in 黄金首饰.
        std::size_t ownedBySeeker;
    } cases[] = {{"黄金首饰", 25, 2}, {"钻石", 20, 3}, {"玉石翡翠", 7, 2}, {"珠宝设计", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        const auto answer = rooms(c.category);
        // The default of -1 keeps the rows that expect 0 from passing on an answer that has no
        // count.
        EXPECT_EQ(answer.value("count", -1), c.count);
        EXPECT_EQ(answer["userInfo"].size(), static_cast<std::size_t>(c.count));
        const auto purviews = column(answer, "Purview");
        EXPECT_EQ(static_cast<std::size_t>(std::count(purviews.begin(), purviews.end(), "100")),
                  c.ownedBySeeker);
    }
    // The messaging service's demo room is one of them.
    EXPECT_EQ(column(rooms("黄金首饰"), "RoomId").front(), "chatroom-gold");
}

TEST_F(ChatRoomsBackendTest, OnlyTheOwnerDismissesARoom) {
    // "chatroom-gold" is 561207's; the seeker is a member.
    const auto members = contacts("GetMyChatRoomItems", {{"roomId", "chatroom-gold"}});
    ASSERT_EQ(members.value("status", ""), "1");
    EXPECT_EQ(column(members, "UserId").front(), "561207");
    EXPECT_EQ(column(members, "Name").front(), "金辉珠宝");

    // The order matters because the rows act on the same rooms: the member is refused while the
    // room still exists, and the last row repeats the owner's successful call to show that a
    // dismissed room is refused like an unknown one.
    const struct {
        const char* name;
        const char* roomId;
        const char* caller;
        const char* status;
    } cases[] = {
        {"a member", "chatroom-gold", "238514", "0"},
        {"an unknown room", "chatroom-none", "561207", "0"},
        {"the owner", "chatroom-gold", "561207", "1"},
        {"the owner again", "chatroom-gold", "561207", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer =
            contacts("DestroyVexaroRoom", {{"roomId", c.roomId}, {"roomName", "黄金行情聊天室"}}, c.caller);
        EXPECT_EQ(answer.value("status", ""), c.status);
    }
    const auto left = column(rooms("黄金首饰"), "RoomId");
    // The class starts with 25 rooms, so 24 means that one was dismissed and the refused calls
    // removed nothing.
    EXPECT_EQ(left.size(), 24u);
    EXPECT_EQ(std::find(left.begin(), left.end(), "chatroom-gold"), left.end());
    EXPECT_EQ(contacts("GetMyChatRoomItems", {{"roomId", "chatroom-gold"}}).value("status", ""), "0");
}

TEST_F(ChatRoomsBackendTest, ACreatedRoomIsItsCreatorsInItsClass) {
    // The second and third rows share a name, so only the category, which is no class in the
    // second, decides between refusal and success.
    const struct {
        const char* name;
        const char* category;
        const char* status;
    } cases[] = {{"", "钻石", "0"}, {"钻石新人", "未选择", "0"}, {"钻石新人", "钻石", "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.category);
        const auto answer =
            contacts("CreateVexaroRoom", {{"roomName", c.name}, {"category", c.category}, {"info", "入门"}});
        EXPECT_EQ(answer.value("status", ""), c.status);
    }
    const auto diamonds = rooms("钻石");
    // 20 rooms at the start plus one: the two refused calls left nothing behind. It also stops the
    // test before back() could be used on an empty array.
    ASSERT_EQ(diamonds["userInfo"].size(), 21u);
    const auto& created = diamonds["userInfo"].back();
    EXPECT_EQ(created.value("RoomName", ""), "钻石新人");
    EXPECT_EQ(created.value("Info", ""), "入门");
    EXPECT_EQ(created.value("Purview", ""), "100");
    // Purview depends on who asks: the same new room, listed last, reads "100" for its creator and
    // "0" for 561207.
    EXPECT_EQ(rooms("钻石", "561207")["userInfo"].back().value("Purview", ""), "0");
}

}  // namespace
}  // namespace sandbox
