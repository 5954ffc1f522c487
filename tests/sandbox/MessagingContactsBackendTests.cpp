// The demo backend's look-ups of one messaging user and one group, against the checked-in data.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sandbox/DemoBackend.h"
#include "sandbox/GroupService.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

// Shared short name for the kind that the group service's nameOf() and membersOf() take beside the
// group id.
constexpr int kGroupType = GroupService::kGroup;

// Fixture for calls to the demo backend under its "contacts" area, with some to "community",
// "center" and "home". A test builds its request through contacts(), wholeList() or lookUp(),
// which encode the header values and hand over to signedInCall(), then reads the JSON answer with
// column() or counts(). Beside the answers, prepare() hooks the backend's group notifications into
// changed_, so a test can compare what the caller sees with what the messaging service is told.
// Calls within one test act on the same demo data, so their order matters; GoogleTest builds a new
// fixture object for each test.
class MessagingContactsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The groups the backend told the messaging service of, as it told them.
    void prepare(DemoBackend& demo) override {
        // The callback captures this, so the fixture has to outlive every notification. The second
        // argument is ignored; only the group id and its member list are kept.
        demo.setGroupChanged([this](const std::string& groupId, const std::string&,
                                    const std::vector<std::string>& members) {
            // The same mutex guards the copy in changedGroups(), so a notification that arrives
            // while a test reads can't tear the map.
            std::lock_guard lock(changedMutex_);
            // Assignment replaces the earlier list, so a group that changes several times within a
            // test shows only its latest members.
            changed_[groupId] = members;
        });
    }
    // Returns a copy taken under the lock, so callers may index and compare it without holding the
    // mutex. A copy doesn't follow later notifications: call again after each action. Indexing a
    // group that was never reported yields an empty list, so tests that expect no notification at
    // all check that the whole map is empty.
    std::map<std::string, std::vector<std::string>> changedGroups() {
        std::lock_guard lock(changedMutex_);
        return changed_;
    }
    // Guards changed_, which the backend's callback writes and the test body reads.
    std::mutex changedMutex_;
    // Group id to the members last reported for it, in the order reported.
    std::map<std::string, std::vector<std::string>> changed_;

    // A contacts action as the user makes it, with plain header values.
    nlohmann::json contacts(const std::string& action, const std::vector<std::pair<std::string, std::string>>& values,
                            const std::string& caller = "238514") {
        // Names go in as they are, while each value passes through requestForm(), so tests write
        // plain text, Chinese included. Headers is a multimap: a name given twice would be sent
        // twice rather than overwritten.
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, sandbox::testing::requestForm(value));
        // The password is fixed here. A caller with a different one, such as 69135588, has to go
        // through signedInCall() directly, as some tests below do.
        return signedInCall("contacts", "VexaroContacts/" + action, headers, caller, "demo123");
    }
    // The whole list as the app asks it, one page.
    nlohmann::json wholeList(const std::string& action, const std::string& caller = "238514") {
        // The page size far exceeds the demo data, so page 1 holds every row and tests can compare
        // complete lists. createDateTime is sent empty rather than left out.
        return contacts(action, {{"operateType", "more"}, {"createDateTime", ""}, {"pageIndex", "1"}, {"pageSize", "10000"}},
                        caller);
    }
    // Pulls one field out of every row, keeping row order. An answer without userInfo gives an
    // empty vector, and a row without the key gives an empty string, so the result has one entry
    // per row and two columns of the same answer line up by index. Comparing it with a literal
    // vector therefore checks number, order and content at once.
    static std::vector<std::string> column(const nlohmann::json& answer, const char* key) {
        std::vector<std::string> values;
        // json::value() throws when the stored type doesn't fit the default, so a number sent as a
        // JSON number instead of a string fails the test.
        for (const auto& row : answer.value("userInfo", nlohmann::json::array())) values.push_back(row.value(key, ""));
        return values;
    }
    // The three counters in the order the expectations list them: friend requests, join requests,
    // total. With two friend requests and one join request waiting, the result is {"2", "1", "3"}.
    // The values are strings, and a missing counter reads as "", which matches no expected number.
    std::vector<std::string> counts(const std::string& caller = "238514") {
        const auto answer = contacts("GetVexaroMsgCount", {}, caller);
        // back() needs at least one row, so even a user with nothing waiting must get a row of
        // zeros.
        const auto& row = answer["userInfo"].back();
        return {row.value("AddFriendCount", ""), row.value("JoinGroupCount", ""), row.value("MsgCount", "")};
    }

    // A look-up with one header. Unlike contacts() it lets the test choose the password, which the
    // wrong-password case needs.
    nlohmann::json lookUp(const std::string& action, const std::string& header, const std::string& id,
                          const std::string& caller = "238514", const std::string& password = "demo123") {
        return signedInCall("contacts", "VexaroContacts/" + action,
                            {{header, sandbox::testing::requestForm(id)}}, caller, password);
    }
};

// A portrait is the same in every answer that shows one: a chat's, the community's, and the
// account's own record for the accounts.
TEST_F(MessagingContactsBackendTest, EachDemoUserComesWithItsNameAndOnePortraitServedOnLoopback) {
    // The first three rows are accounts that can sign in; the last two have a null password, which
    // later skips the check that needs the user's own sign-in.
    const struct {
        const char* userId;
        const char* name;
        const char* password;  // an account's
    } cases[] = {{"238514", "林晓雨", "demo123"},
                 {"561207", "金辉珠宝", "demo123"},
                 {"69135588", "求职游客", "908172k"},
                 // Companies that chat without an account of their own, by their company name.
                 {"562310", "广州番禺铂雅首饰厂", nullptr},
                 {"563418", "上海瑞玉翡翠工作室", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        // The caller stays 561207 throughout, so the second case is a user looking itself up and
        // the others are look-ups of somebody else.
        auto answer = lookUp("GetSingleUserInfo", "clientUserId", c.userId, "561207");
        ASSERT_EQ(answer.value("status", ""), "1");
        const auto& row = answer["userInfo"].at(0);
        EXPECT_EQ(row.value("UserId", ""), c.userId);
        EXPECT_EQ(row.value("UserName", ""), c.name);
        // Copied out because the same address is compared with the community's and the account's
        // answers below; the rule is an identical address, not merely an equal picture.
        const std::string address = row.value("HeadPortraitPath", "");
        const auto portrait = served(address);
        ASSERT_TRUE(portrait.has_value()) << row.dump();
        // A PNG file starts with one non-ASCII byte followed by the letters PNG, hence three
        // characters from index 1.
        EXPECT_EQ(portrait->substr(1, 3), "PNG");

        // ToUserId names whose page is shown; the call itself is made with the helper's default
        // caller.
        const auto page = signedInCall("community", "CommunityContacts/GetMyDynamic",
                                       {{"ToUserId", sandbox::testing::requestForm(c.userId)}});
        EXPECT_EQ(page.value("headPortraitPath", ""), address);
        // The member record is read as the user itself, so it can't be asked for without a
        // password of its own.
        if (!c.password) continue;
        const auto member =
            signedInCall("center", "MemberContacts/GetMemberInfo",
                         {{"type", sandbox::testing::requestForm("1")}}, c.userId, c.password);
        ASSERT_EQ(member.value("status", ""), "1") << member.dump();
        EXPECT_EQ(member["userInfo"].back().value("HeadPortraitPath", ""), address);
    }
}

// A refusal is still a readable answer, with status "0". The cases separate an id that nobody has,
// an empty id, a wrong password for an id that does exist, and a missing header.
TEST_F(MessagingContactsBackendTest, UnknownIdsAndStrangersAreRefused) {
    EXPECT_EQ(lookUp("GetSingleUserInfo", "clientUserId", "999999").value("status", ""), "0");
    EXPECT_EQ(lookUp("GetChatGroupInfo", "groupId", "999999").value("status", ""), "0");
    // Here the header is present but empty; the last call of this test leaves it out altogether.
    EXPECT_EQ(lookUp("GetSingleUserInfo", "clientUserId", "").value("status", ""), "0");
    // Without the caller's password nobody is looked up.
    EXPECT_EQ(lookUp("GetSingleUserInfo", "clientUserId", "561207", "238514", "wrong").value("status", ""), "0");
    // The looked-up id is required.
    EXPECT_NE(signedInCall("contacts", "VexaroContacts/GetChatGroupInfo").value("status", ""), "1");
}

// Asks for one group as a plain member and as its owner, then compares the backend's data with a
// separately built GroupService, so the two sources of demo groups can't drift apart unnoticed.
TEST_F(MessagingContactsBackendTest, TheDemoGroupIsTheMessagingServicesGroupWithItsOwnerMarked) {
    auto member = lookUp("GetChatGroupInfo", "groupId", "800001", "238514");
    // Fatal on purpose: the row is read with at(0) next, which throws when a refusal brings no
    // rows.
    ASSERT_EQ(member.value("status", ""), "1");
    const auto& row = member["userInfo"].at(0);
    EXPECT_EQ(row.value("GroupId", ""), "800001");
    EXPECT_EQ(row.value("GroupName", ""), "珠宝设计交流群");
    // Purview depends on who asks: "0" for the member 238514 here, "100" for the owner 561207
    // below, for the same group.
    EXPECT_EQ(row.value("Purview", ""), "0");
    EXPECT_EQ(row.value("ItemCount", ""), "3");
    EXPECT_TRUE(served(row.value("GroupHeadPath", "")).has_value()) << row.dump();

    auto owner = lookUp("GetChatGroupInfo", "groupId", "800001", "561207");
    EXPECT_EQ(owner["userInfo"].at(0).value("Purview", ""), "100");

    // One world: the messaging service's demo group has the members the backend lists.
    GroupService groups;
    // A default-constructed service filled only by its own demo seed, not by this backend, so
    // agreement below means that the seed and the JSON file match.
    groups.seedDemo();
    std::ifstream in(kqx::testing::demoDataFolder() + "/chatgroups.json");
    const auto file = nlohmann::json::parse(in);
    // Takes the first group of the file, so 800001 has to stay first in chatgroups.json for this
    // comparison to hold.
    const auto listed = file["groups"].at(0)["Members"].get<std::vector<std::string>>();
    EXPECT_EQ(groups.nameOf(kGroupType, "800001"), row.value("GroupName", ""));
    auto seeded = groups.membersOf(kGroupType, "800001");
    // Both sides are sorted because only membership is compared here, not the order in which
    // either source lists it.
    std::sort(seeded.begin(), seeded.end());
    auto sortedListed = listed;
    std::sort(sortedListed.begin(), sortedListed.end());
    EXPECT_EQ(seeded, sortedListed);
}

// Reads the untouched demo data of user 238514. The figures here are the starting point for the
// tests that answer, clear or add: three friends, two groups, two friend requests and one join
// request. A change to the checked-in data has to be followed there too.
TEST_F(MessagingContactsBackendTest, TheDemoSeekersFriendsGroupsAndRequestsAgree) {
    auto friends = wholeList("GetMyGoodFriend");
    ASSERT_EQ(friends.value("status", ""), "1");
    EXPECT_EQ(column(friends, "FriendId"), (std::vector<std::string>{"238601", "238602", "561207"}));
    EXPECT_EQ(column(friends, "FriendName"), (std::vector<std::string>{"王婷", "李志强", "金辉珠宝"}));
    EXPECT_TRUE(served(friends["userInfo"].at(0).value("FriendHeadPath", "")).has_value());

    auto groups = wholeList("GetMyChatGroup");
    EXPECT_EQ(column(groups, "GroupId"), (std::vector<std::string>{"800001", "800002"}));
    // Lines up with the ids above: 238514 is a plain member of 800001 and the owner of 800002.
    EXPECT_EQ(column(groups, "Purview"), (std::vector<std::string>{"0", "100"}));

    // Two friend requests and one join request add up to the third figure. The lists read next
    // must hold the same number of rows.
    EXPECT_EQ(counts(), (std::vector<std::string>{"2", "1", "3"}));
    auto asked = wholeList("GetGoodFriendsApplication");
    EXPECT_EQ(column(asked, "FromUserId"), (std::vector<std::string>{"238603", "880103"})) << "newest first";
    EXPECT_EQ(column(asked, "FromUserName"), (std::vector<std::string>{"张雅琪", "王芳"}));
    auto joins = wholeList("GetApplyForJoinGroupItems");
    // The one join request is for a group this user owns. The applicant's id comes under UserId
    // here, while friend requests use FromUserId.
    EXPECT_EQ(column(joins, "UserId"), std::vector<std::string>{"238604"});
    EXPECT_EQ(column(joins, "GroupName"), std::vector<std::string>{"翡翠鉴赏小组"});

    // The profile comes with the single user; the company owns nothing and is asked nothing.
    auto profile = contacts("GetSingleUserInfo", {{"clientUserId", "238603"}});
    EXPECT_EQ(profile["userInfo"].at(0).value("LevelId", ""), "3");
    EXPECT_EQ(profile["userInfo"].at(0).value("Land", ""), "广东 广州");
    // A user with nothing waiting gets three zeros, not a refusal or an empty answer.
    EXPECT_EQ(counts("561207"), (std::vector<std::string>{"0", "0", "0"}));
    EXPECT_TRUE(wholeList("GetApplyForJoinGroupItems", "561207")["userInfo"].empty());
}

// One world: the people of the contacts are the accounts' and the community's under their names.
TEST_F(MessagingContactsBackendTest, ContactsProfilesNameTheSameUsersAsTheOtherFiles) {
    auto read = [](const std::string& name) {
        std::ifstream in(kqx::testing::demoDataFolder() + "/" + name);
        return nlohmann::json::parse(in);
    };
    const auto accounts = read("accounts.json");
    const auto community = read("community.json");
    const auto resumes = read("resumes.json");
    const auto contactsFile = read("contacts.json");
    // User id to the name the other files give. The three loops fill it in order of precedence:
    // accounts first, then community people, who overwrite by assignment, then resumes.
    std::map<std::string, std::string> known;
    for (const auto& account : accounts["accounts"])
        known[account["record"].value("UserId", "")] = account["record"].value("LoginName", "");
    for (const auto& person : community["people"]) known[person.value("UserId", "")] = person.value("UserName", "");
    // emplace() leaves an existing entry alone, so a resume's real name counts only for ids that
    // neither the accounts nor the community named.
    for (const auto& resume : resumes["resumes"])
        known.emplace(resume.value("UserId", ""), resume["personal"].value("RealName", ""));
    for (const auto& user : contactsFile["users"]) {
        const std::string id = user.value("UserId", "");
        SCOPED_TRACE(id);
        // Tested before known[id] is read, because operator[] would insert an empty name for a
        // missing id and the comparison would then fail for the wrong reason.
        if (!known.count(id)) {
            // The users met only through the chat tab: found by name and by their phones.
            EXPECT_FALSE(user.value("Phone", "").empty());
            continue;
        }
        EXPECT_EQ(user.value("UserName", ""), known[id]);
    }
}

// The cases run in order against one backend and use up all three waiting requests: an accepted
// friend, a refused friend and an accepted join. The checks after the loop look at the combined
// result, so a case added or removed here changes them.
TEST_F(MessagingContactsBackendTest, AnAnsweredRequestMakesFriendsOrAMemberAndGoes) {
    struct Case {
        const char* action;
        std::vector<std::pair<std::string, std::string>> values;
        const char* listAction;
        // The column of the list that holds the requester's id: FromUserId for friend requests,
        // UserId for join requests.
        const char* listKey;
        std::string requester;
        bool accepted;
    } cases[] = {
        {"CheckGoodFriendsApplication", {{"isPass", "1"}, {"fromUserId", "238603"}}, "GetGoodFriendsApplication",
         "FromUserId", "238603", true},
        {"CheckGoodFriendsApplication", {{"isPass", "0"}, {"fromUserId", "880103"}}, "GetGoodFriendsApplication",
         "FromUserId", "880103", false},
        {"CheckJoinVexaroGroup", {{"isPass", "1"}, {"applyUserId", "238604"}, {"groupId", "800002"}},
         "GetApplyForJoinGroupItems", "UserId", "238604", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.requester);
        EXPECT_EQ(contacts(c.action, c.values).value("status", ""), "1");
        const auto listed = column(wholeList(c.listAction), c.listKey);
        // Answering removes the request whether it was accepted or refused; the second case, with
        // isPass "0", has to vanish as well.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), c.requester), 0);
        // Answered once: a second answer finds nothing to answer.
        EXPECT_EQ(contacts(c.action, c.values).value("status", ""), "0");
    }
    const auto friends = column(wholeList("GetMyGoodFriend"), "FriendId");
    // Exactly one, so the new friend is neither missing nor listed twice. The refused requester
    // below must not appear at all.
    EXPECT_EQ(std::count(friends.begin(), friends.end(), "238603"), 1);
    EXPECT_EQ(std::count(friends.begin(), friends.end(), "880103"), 0);
    auto group = contacts("GetChatGroupInfo", {{"groupId", "800002"}});
    // The group starts with 238514 and 238601, and accepting 238604 makes three.
    EXPECT_EQ(group["userInfo"].at(0).value("ItemCount", ""), "3");
    // The messaging service is told, so that the new member can write to the group.
    EXPECT_EQ(changedGroups()["800002"], (std::vector<std::string>{"238514", "238601", "238604"}));
    // The requests were answered one by one, so the total falls from 3 to 0 along with both parts.
    EXPECT_EQ(counts(), (std::vector<std::string>{"0", "0", "0"}));
    // Nothing left: clearing is refused.
    EXPECT_EQ(contacts("ClearGoodFriendsApplication", {}).value("status", ""), "0");
    EXPECT_EQ(contacts("ClearJoinVexaroGroup", {}).value("status", ""), "0");
}

// The order of the calls shows that each clearing touches one list: first a refusal for a caller
// with nothing to clear, then friend requests, then join requests, with the counters read after
// each success.
TEST_F(MessagingContactsBackendTest, ClearingEmptiesOnlyTheCallersLists) {
    EXPECT_EQ(contacts("ClearJoinVexaroGroup", {}, "561207").value("status", ""), "0");
    EXPECT_EQ(contacts("ClearGoodFriendsApplication", {}).value("status", ""), "1");
    // From {2, 1, 3}, clearing the friend requests leaves one join request, so the total drops to
    // 1 rather than to 0.
    EXPECT_EQ(counts(), (std::vector<std::string>{"0", "1", "1"}));
    EXPECT_EQ(contacts("ClearJoinVexaroGroup", {}).value("status", ""), "1");
    EXPECT_EQ(counts(), (std::vector<std::string>{"0", "0", "0"}));
}

// Only the addressee answers a friend request, only the owner sees and answers join requests,
// and no answer carries a password or a phone number.
TEST_F(MessagingContactsBackendTest, StrangersNeitherSeeNorAnswerOthersRequests) {
    // One attempt that must fail: the action, its headers, and who tries it.
    struct Refusal {
        const char* action;
        std::vector<std::pair<std::string, std::string>> values;
        const char* caller;
    } refusals[] = {
        {"CheckGoodFriendsApplication", {{"isPass", "1"}, {"fromUserId", "238603"}}, "561207"},
        {"CheckJoinVexaroGroup", {{"isPass", "1"}, {"applyUserId", "238604"}, {"groupId", "800002"}}, "561207"},
        {"CheckJoinVexaroGroup", {{"isPass", "1"}, {"applyUserId", "238604"}, {"groupId", "800002"}}, "69135588"},
        {"CheckGoodFriendsApplication", {{"isPass", "2"}, {"fromUserId", "238603"}}, "238514"},
        {"CheckJoinVexaroGroup", {{"isPass", "1"}, {"applyUserId", "238604"}, {"groupId", "999"}}, "238514"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.action) + " by " + r.caller);
        // Built by hand instead of through contacts(), since one of the callers signs in with a
        // different password.
        httplib::Headers headers;
        for (const auto& [name, value] : r.values) headers.emplace(name, sandbox::testing::requestForm(value));
        const auto answer = signedInCall("contacts", std::string("VexaroContacts/") + r.action, headers, r.caller,
                                         std::string(r.caller) == "69135588" ? "908172k" : "demo123");
        EXPECT_EQ(answer.value("status", ""), "0");
        // Each refusal has to bring a text along with its status.
        EXPECT_FALSE(answer.value("message", "").empty());
    }
    EXPECT_EQ(counts(), (std::vector<std::string>{"2", "1", "3"})) << "every request still waits";
    for (const char* action : {"GetMyGoodFriend", "GetMyChatGroup", "GetGoodFriendsApplication",
                               "GetApplyForJoinGroupItems", "GetVexaroMsgCount"}) {
        // The whole answer is searched as text, so a forbidden word is caught as a key, as a value
        // or nested at any depth.
        const std::string body = wholeList(action).dump();
        SCOPED_TRACE(action);
        // find() is case-sensitive, so both spellings of the password key are listed, next to
        // sample values that would betray a leak under some other key.
        for (const char* secret : {"Phone", "passw", "Passwd", "13800138000", "demo123"})
            EXPECT_EQ(body.find(secret), std::string::npos) << secret;
    }
}

// The action belongs to the community area, yet its effect is read from the contacts lists, so
// both areas have to work on the same relation.
TEST_F(MessagingContactsBackendTest, UnfollowingAFriendEndsTheFriendship) {
    const auto unfollow = signedInCall("community", "CommunityContacts/AddOrDelAttention",
                                       {{"AttentionId", sandbox::testing::requestForm("238601")},
                                        {"AttentionType", sandbox::testing::requestForm("0")}});
    ASSERT_EQ(unfollow.value("status", ""), "1") << unfollow.dump();
    EXPECT_EQ(column(wholeList("GetMyGoodFriend"), "FriendId"), (std::vector<std::string>{"238602", "561207"}));
    // Checked from the other side as well: friendship is mutual, and 238601, whose only friend was
    // the caller, is left with an empty list.
    EXPECT_EQ(column(wholeList("GetMyGoodFriend", "238601"), "FriendId"), std::vector<std::string>{});
}

// Having no ads is a success with an empty attachment list, not a refusal.
TEST_F(MessagingContactsBackendTest, TheChatRoomConversationsPlacementHasNoAds) {
    auto answer = contacts("GetVexaroGroupAttachment", {{"typeId", "7"}, {"groupId", "chatroom-gold"}});
    ASSERT_EQ(answer.value("status", ""), "1");
    EXPECT_TRUE(answer["attachment"].empty());
    // The contrast case: placement type 5 for a friend's chat does return attachments, so the
    // empty list above belongs to the chat room's placement and not to an action that never
    // returns any.
    auto friendPlacement = contacts("GetVexaroGroupAttachment", {{"typeId", "5"}, {"groupId", "238601"}});
    EXPECT_FALSE(friendPlacement["attachment"].empty());
}

// The 32 findable users who are not the seeker's friends page 10, 10, 10, 2 with the count; a part
// of a name finds those whose names hold it; friends and the caller are never found.
TEST_F(MessagingContactsBackendTest, TheUserSearchPagesNonFriendsByName) {
    // Returns one page of ten; an empty name puts no limit on the search.
    auto search = [&](const std::string& name, int page) {
        return contacts("GetNoMyGoodFriend", {{"name", name},
                                              {"operateType", "more"},
                                              {"createDateTime", ""},
                                              {"pageIndex", std::to_string(page)},
                                              {"pageSize", "10"}});
    };
    // Expected rows for pages 1 to 5: 10 + 10 + 10 + 2 makes the 32 users, and page 5 lies past
    // the end, where the answer is empty but still valid.
    const size_t sizes[] = {10, 10, 10, 2, 0};
    std::vector<std::string> found;
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const auto answer = search("", page);
        // count is the total of all matches, not of the page, so it stays 32 even on the empty
        // fifth page.
        EXPECT_EQ(answer.value("count", ""), "32");
        EXPECT_EQ(answer["userInfo"].size(), sizes[page - 1]);
        for (const auto& id : column(answer, "FriendId")) found.push_back(id);
    }
    // 32 rows were collected, so 32 distinct ids mean that no user repeats across a page boundary
    // and, with the total, that none is skipped.
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), 32u);
    EXPECT_EQ(column(search("文", 1), "FriendName"), (std::vector<std::string>{"周文博", "吴文静"}));
    // Taken by value: the answer is a temporary, and a reference into it would dangle after this
    // statement.
    const auto first = search("文", 1)["userInfo"].at(0);
    EXPECT_EQ(first.value("FriendName", ""), "周文博");
    EXPECT_FALSE(first.value("Signature", "").empty());
    EXPECT_FALSE(first.contains("Phone"));

    // The caller and the caller's three friends. Going to page 6 covers the four filled pages and
    // two beyond the end.
    for (const char* excluded : {"238514", "561207", "238601", "238602"}) {
        for (int page = 1; page <= 6; ++page) {
            const auto ids = column(search("", page), "FriendId");
            EXPECT_EQ(std::count(ids.begin(), ids.end(), excluded), 0) << excluded;
        }
    }
    EXPECT_EQ(search("没有这个人", 1).value("count", ""), "0");
}

// First what the sender gets back, then the whole path of a request: 69135588 sends it, 238514
// sees it first in the list, accepts it and has a new friend.
TEST_F(MessagingContactsBackendTest, AFriendRequestWaitsForTheAddressee) {
    const struct {
        const char* to;
        const char* status;
    } cases[] = {
        {"880201", "1"},  // with an empty verification
        {"880201", "0"},  // one already waits
        {"238514", "0"},  // oneself
        {"561207", "0"},  // a friend already
        {"999999", "0"},  // nobody
        {"", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const auto answer = contacts("AddGoodFriend", {{"beAddedUserId", c.to}, {"verification", ""}});
        EXPECT_EQ(answer.value("status", ""), c.status);
        // Holds for the accepted request too, so the app has a text to show in either case.
        EXPECT_FALSE(answer.value("message", "").empty());
    }
    // The addressee sees it as sent, and accepting makes friends, whom the search no longer finds.
    const auto sent = signedInCall("contacts", "VexaroContacts/AddGoodFriend",
                                   {{"beAddedUserId", sandbox::testing::requestForm("238514")},
                                    {"verification", sandbox::testing::requestForm("")}},
                                   "69135588", "908172k");
    ASSERT_EQ(sent.value("status", ""), "1");
    const auto asked = wholeList("GetGoodFriendsApplication");
    // The list is newest first, so the request just sent stands ahead of the two from the demo
    // data.
    EXPECT_EQ(column(asked, "FromUserId").front(), "69135588");
    // An empty verification is kept as empty and doesn't prevent the request.
    EXPECT_EQ(column(asked, "Verification").front(), "");
    EXPECT_EQ(contacts("CheckGoodFriendsApplication", {{"isPass", "1"}, {"fromUserId", "69135588"}})
                  .value("status", ""),
              "1");
    const auto friends = column(wholeList("GetMyGoodFriend"), "FriendId");
    // Accepting adds the sender exactly once.
    EXPECT_EQ(std::count(friends.begin(), friends.end(), "69135588"), 1);
    // The new friend's name contains this search text, so only the exclusion of friends keeps the
    // row out.
    const auto found =
        column(contacts("GetNoMyGoodFriend", {{"name", "求职"}, {"pageIndex", "1"}, {"pageSize", "10"}}),
               "FriendId");
    EXPECT_TRUE(found.empty());
}

// Users are matched by their phones exactly, in the order the numbers came, each once, never
// the caller; a row carries only the number sent. A whole address book of 2,000 numbers goes
// through in one header.
TEST_F(MessagingContactsBackendTest, PhoneNumbersMatchUsersPagedWithTheCount) {
    // The numbers travel comma-separated in the strPhone header, in pages of ten.
    auto sync = [&](const std::string& numbers, int page) {
        return signedInCall("home", "HomeContacts/SyncMobilePhoneNumbers",
                            {{"strPhone", sandbox::testing::requestForm(numbers)},
                             {"operateType", sandbox::testing::requestForm("more")},
                             {"createDateTime", sandbox::testing::requestForm("")},
                             {"pageIndex", sandbox::testing::requestForm(std::to_string(page))},
                             {"pageSize", sandbox::testing::requestForm("10")}});
    };
    // Five entries, of which the first is repeated at the end. Two of the four distinct numbers
    // yield a row, so count is 2, and the repetition adds neither a row nor a count.
    const auto few = sync("13794111336,13800138000,15012345678,13900139000,13794111336", 1);
    ASSERT_EQ(few.value("status", ""), "1") << few.dump();
    EXPECT_EQ(few.value("count", ""), "2");
    EXPECT_EQ(column(few, "UserId"), (std::vector<std::string>{"880202", "561207"}));
    // The same id is given under both UserId and FriendId.
    EXPECT_EQ(column(few, "FriendId"), (std::vector<std::string>{"880202", "561207"}));
    EXPECT_EQ(column(few, "UserName"), (std::vector<std::string>{"吴文静", "金辉珠宝"}));
    // Each row returns the number it was matched by, in the order sent.
    EXPECT_EQ(column(few, "Phone"), (std::vector<std::string>{"13794111336", "13900139000"}));
    // An empty list of numbers matches nobody rather than everybody.
    EXPECT_EQ(sync("", 1).value("count", ""), "0");

    std::string many;
    // Starting at 10000000 keeps the running part at eight digits without padding, so each number
    // has 11 digits. With its comma that is 12 characters, and 1998 of them make 23,976.
    for (int i = 0; i < 1998; ++i) many += "150" + std::to_string(10000000 + i) + ",";
    // The two numbers that match come last, so they're found only if the header arrives and is
    // read to its end. With these 23 characters the value is 23,999 long.
    many += "18871112130,18245593408";
    // Guards the test itself: if somebody shortens the list, it stops here instead of passing
    // without a long header.
    ASSERT_GT(many.size(), 8192u);
    const auto whole = sync(many, 1);
    ASSERT_EQ(whole.value("status", ""), "1") << whole.dump();
    // Just the two real users, in the order sent and not in the order of their ids.
    EXPECT_EQ(column(whole, "UserId"), (std::vector<std::string>{"880225", "880224"}));
}

// The groups to join: those the caller is not in, by a part of the name, paged with the count
// and the answer's time; asking to join reaches the owner once.
TEST_F(MessagingContactsBackendTest, GroupsToJoinAreFoundByNameAndAskedForOnce) {
    // count is the total for the name, while rows is what the asked page holds. For 25 matches in
    // pages of 10, page 3 starts after 20 and holds the last 5; a page size of 25 fits them all
    // exactly.
    const struct {
        const char* name;
        const char* pageIndex;
        const char* pageSize;
        const char* count;
        size_t rows;
        const char* firstId;
    } searches[] = {
        {"", "1", "10000", "27", 27, "800101"}, {"黄金", "1", "10", "25", 10, "800101"},
        {"黄金", "3", "10", "25", 5, "800121"}, {"黄金", "1", "25", "25", 25, "800101"},
        {"没有这个群", "1", "10", "0", 0, ""},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(std::string(s.name) + " page " + s.pageIndex);
        const auto answer = contacts("GetMyNoJoinChatGroup", {{"groupName", s.name},
                                                              {"operateType", "more"},
                                                              {"createDateTime", ""},
                                                              {"pageIndex", s.pageIndex},
                                                              {"pageSize", s.pageSize}});
        EXPECT_EQ(answer.value("status", ""), "1");
        EXPECT_EQ(answer.value("count", ""), s.count);
        EXPECT_FALSE(answer.value("timeFlag", "").empty());
        const auto ids = column(answer, "GroupId");
        // Fatal, because the first id is read next and has to come from a list of the expected
        // length.
        ASSERT_EQ(ids.size(), s.rows);
        // Skipped for the search without matches, since front() on an empty vector is undefined.
        if (s.rows) EXPECT_EQ(ids.front(), s.firstId);
        // The two groups the caller is in must not be offered, whatever the name or page.
        for (const char* joined : {"800001", "800002"}) EXPECT_EQ(std::count(ids.begin(), ids.end(), joined), 0);
    }

    EXPECT_EQ(contacts("JoinVexaroGroup", {{"groupId", "800101"}, {"verification", "你好"}}).value("status", ""), "1");
    // The owner sees it beside the requests to the owner's other group.
    const auto waiting = wholeList("GetApplyForJoinGroupItems", "561207");
    const auto groups = column(waiting, "GroupId");
    // Fatal because the position found next is used as an index; without a match it would point
    // past the last row.
    ASSERT_EQ(std::count(groups.begin(), groups.end(), "800101"), 1);
    // column() yields one entry per row, so the position of the id in groups is also the position
    // of its row in userInfo.
    EXPECT_EQ(waiting["userInfo"].at(std::find(groups.begin(), groups.end(), "800101") - groups.begin()).value("Verification", ""), "你好");
    // Taken after the successful request, so equality at the end means the four refused ones added
    // nothing.
    const auto before = groups.size();
    // In turn: a group already asked for, a group the caller is in, an unknown group and no group
    // at all.
    for (const char* groupId : {"800101", "800001", "999", ""}) {
        SCOPED_TRACE(groupId);
        const auto refused = contacts("JoinVexaroGroup", {{"groupId", groupId}, {"verification", ""}});
        EXPECT_EQ(refused.value("status", ""), "0");
        EXPECT_FALSE(refused.value("message", "").empty());
    }
    EXPECT_EQ(wholeList("GetApplyForJoinGroupItems", "561207")["userInfo"].size(), before);
}

// The owner adds friends outside the group, all or none; nobody else adds.
TEST_F(MessagingContactsBackendTest, OnlyTheOwnerAddsFriendsOutsideTheGroup) {
    const auto addable = wholeList("GetMyFriendForJoinGroup");
    EXPECT_EQ(addable.value("status", ""), "0") << "a list needs its group";
    const auto outside = contacts("GetMyFriendForJoinGroup", {{"groupId", "800002"},
                                                              {"operateType", "more"},
                                                              {"createDateTime", ""},
                                                              {"pageIndex", "1"},
                                                              {"pageSize", "10000"}});
    // Of the caller's three friends, 238601 is already in 800002, which leaves two.
    EXPECT_EQ(outside.value("count", ""), "2");
    EXPECT_EQ(column(outside, "FriendId"), (std::vector<std::string>{"238602", "561207"}));

    const struct {
        const char* groupId;
        const char* ids;
        const char* caller;
    } refusals[] = {
        {"800001", "238602", "238514"},         // not the owner
        {"800002", "238601", "238514"},         // a member already
        {"800002", "238602,880201", "238514"},  // not a friend: nobody is added
        {"800002", "238602,238602", "238514"},  // twice
        {"800002", "", "238514"},               // nobody chosen
        {"999", "238602", "238514"},            // no such group
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.groupId) + " " + r.ids);
        const auto refused = contacts("LordAddGroupItems", {{"groupId", r.groupId}, {"beAddedUserId", r.ids}}, r.caller);
        EXPECT_EQ(refused.value("status", ""), "0");
        EXPECT_FALSE(refused.value("message", "").empty());
    }
    // One check after all the refusals: still the owner and 238601.
    EXPECT_EQ(contacts("GetChatGroupInfo", {{"groupId", "800002"}})["userInfo"].at(0).value("ItemCount", ""), "2");

    EXPECT_EQ(contacts("LordAddGroupItems", {{"groupId", "800002"}, {"beAddedUserId", "561207,238602"}}).value("status", ""),
              "1");
    // New members follow the existing ones in the order they were sent, 561207 before 238602,
    // which differs from the order of the friends list above.
    EXPECT_EQ(changedGroups()["800002"], (std::vector<std::string>{"238514", "238601", "561207", "238602"}));
    EXPECT_EQ(contacts("GetChatGroupInfo", {{"groupId", "800002"}})["userInfo"].at(0).value("ItemCount", ""), "4");
}

// A group's members in the order they joined; only the owner removes one, never the owner,
// and only a member; the messaging service learns of the removal.
TEST_F(MessagingContactsBackendTest, OnlyTheOwnerRemovesAMemberAndNeverTheOwner) {
    // The caller can be chosen because 238514 is removed during the test; the list is then read as
    // the owner 561207.
    auto members = [&](const std::string& caller = "238514") {
        return contacts("GetChatGroupItems", {{"groupId", "800001"},
                                              {"operateType", "more"},
                                              {"createDateTime", ""},
                                              {"pageIndex", "1"},
                                              {"pageSize", "10000"}},
                        caller);
    };
    const auto listed = members();
    EXPECT_EQ(listed.value("status", ""), "1");
    EXPECT_EQ(listed.value("count", ""), "3");
    EXPECT_EQ(column(listed, "UserId"), (std::vector<std::string>{"238514", "561207", "69135588"}));
    EXPECT_EQ(column(listed, "UserName"), (std::vector<std::string>{"林晓雨", "金辉珠宝", "求职游客"}));
    EXPECT_FALSE(listed["userInfo"].at(0).value("HeadPath", "").empty());
    EXPECT_EQ(contacts("GetChatGroupItems", {{"groupId", "999"}}).value("status", ""), "0");

    // 800001 belongs to 561207.
    const struct {
        const char* name;
        const char* groupId;
        const char* kicked;
        const char* caller;
    } refusals[] = {
        {"a member who is not the owner", "800001", "69135588", "238514"},
        {"the owner", "800001", "561207", "561207"},
        {"the owner by another member", "800001", "561207", "238514"},
        {"somebody outside the group", "800001", "238602", "561207"},
        {"nobody", "800001", "", "561207"},
        {"no such group", "999", "69135588", "561207"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        const auto refused =
            contacts("KickChatGroupItem", {{"groupId", r.groupId}, {"kickUserId", r.kicked}}, r.caller);
        EXPECT_EQ(refused.value("status", ""), "0");
        EXPECT_FALSE(refused.value("message", "").empty());
    }
    EXPECT_EQ(column(members(), "UserId"), (std::vector<std::string>{"238514", "561207", "69135588"}));
    // Refusals must not notify the messaging service. The map is empty only if nothing in this
    // test has caused a notification so far, so the check has to come before the successful
    // removal.
    EXPECT_TRUE(changedGroups().empty());

    EXPECT_EQ(contacts("KickChatGroupItem", {{"groupId", "800001"}, {"kickUserId", "238514"}}, "561207")
                  .value("status", ""),
              "1");
    // The remaining two keep their order after the first member is taken out.
    EXPECT_EQ(column(members("561207"), "UserId"), (std::vector<std::string>{"561207", "69135588"}));
    EXPECT_EQ(changedGroups()["800001"], (std::vector<std::string>{"561207", "69135588"}));
    // Gone from the removed member's groups.
    EXPECT_EQ(column(wholeList("GetMyChatGroup"), "GroupId"), (std::vector<std::string>{"800002"}));
}

// A created group is the caller's, its only member, listed with the caller's groups and told to
// the messaging service; a nameless or classless one is refused and nothing is made.
TEST_F(MessagingContactsBackendTest, ACreatedGroupIsTheCreatorsAndTheMessagingServicesToo) {
    // The number of groups before any attempt, used twice: unchanged after the refusals, one more
    // after the success.
    const auto before = wholeList("GetMyChatGroup")["userInfo"].size();
    const struct {
        const char* name;
        const char* category;
    } refusals[] = {{"", "玉石翡翠"}, {"金饰交流", ""}, {"金饰交流", "未选择"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(std::string(r.name) + "/" + r.category);
        const auto refused =
            contacts("CreateVexaroGroup", {{"groupName", r.name}, {"category", r.category}, {"info", ""}});
        EXPECT_EQ(refused.value("status", ""), "0");
        EXPECT_FALSE(refused.value("message", "").empty());
    }
    EXPECT_EQ(wholeList("GetMyChatGroup")["userInfo"].size(), before);
    // A refused creation isn't announced either.
    EXPECT_TRUE(changedGroups().empty());

    EXPECT_EQ(contacts("CreateVexaroGroup",
                       {{"groupName", "金饰交流"}, {"category", "玉石翡翠"}, {"info", "看料入门"}})
                  .value("status", ""),
              "1");
    const auto mine = wholeList("GetMyChatGroup")["userInfo"];
    ASSERT_EQ(mine.size(), before + 1);
    // A new group is listed last. The reference points into mine, which is a copy and outlives it.
    const auto& created = mine.back();
    EXPECT_EQ(created.value("GroupName", ""), "金饰交流");
    EXPECT_EQ(created.value("Category", ""), "玉石翡翠");
    EXPECT_EQ(created.value("Info", ""), "看料入门");
    // The creator counts as a member, so the group starts with one, and Purview "100" marks the
    // creator as its owner.
    EXPECT_EQ(created.value("ItemCount", ""), "1");
    EXPECT_EQ(created.value("Purview", ""), "100");
    EXPECT_FALSE(created.value("CreateDateTime", "").empty());
    // The id is assigned by the backend, so it's taken from the list. The notification must name
    // the same id, with the creator as the only member.
    EXPECT_EQ(changedGroups()[created.value("GroupId", "")], (std::vector<std::string>{"238514"}));
    const auto others = wholeList("GetMyChatGroup", "238601");
    for (const auto& row : others["userInfo"])
        EXPECT_NE(row.value("GroupId", ""), created.value("GroupId", "")) << "nobody else is in it";
}

// ---- A group's details ----

// The group portrait upload as the details page sends it: the part "image" and the group.
nlohmann::json uploadGroupPortrait(int port, const std::string& groupId, const std::string& jpeg,
                                   const std::string& caller = "238514") {
    httplib::Headers headers = {{"userId", sandbox::testing::requestForm(caller + "|6F1C0A2B9D3E4F50")},
                                {"userPwd", sandbox::testing::requestForm("demo123")},
                                {"groupId", sandbox::testing::requestForm(groupId)}};
    auto client = sandbox::testing::loopbackClient(port);
    auto result =
        client.Post("/contacts/api/VexaroContacts/UpdateHeadPortraitV2", headers,
                    httplib::MultipartFormDataItems{{"image", jpeg, "icon20261214150000", "image/jpeg"}});
    if (!result) return nullptr;
    // dealWithData() turns the raw body into JSON or nothing; nothing becomes JSON null.
    return sandbox::testing::dealWithData(result->body).value_or(nullptr);
}

// Opens with the bytes that begin a JPEG file, followed by filler, 104 bytes in all. It isn't a
// decodable picture; the tests only compare it byte for byte with what is served back.
const std::string kGroupJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'g');

// Covers the fields of the details answer: each entry of GroupItems must show the same portrait
// address as a look-up of that user, and the creator is given by both id and name.
TEST_F(MessagingContactsBackendTest, TheDetailsCarryTheMembersInOrderAndTheCreator) {
    const auto answer = contacts("GetChatGroupInfo", {{"groupId", "800001"}});
    ASSERT_EQ(answer.value("status", ""), "1");
    const auto& row = answer["userInfo"].at(0);
    std::vector<std::string> members;
    // at() throws if GroupItems is missing, so an answer without members can't pass as an empty
    // loop.
    for (const auto& item : row.at("GroupItems")) {
        members.push_back(item.value("UserId", ""));
        EXPECT_EQ(
            item.value("Path", ""),
            lookUp("GetSingleUserInfo", "clientUserId", item.value("UserId", ""))["userInfo"].at(0).value(
                "HeadPortraitPath", ""));
    }
    EXPECT_EQ(members, (std::vector<std::string>{"238514", "561207", "69135588"})) << "in the file's order";
    EXPECT_EQ(row.value("CreateById", ""), "561207");
    EXPECT_EQ(row.value("CreateByName", ""), "金辉珠宝");
    EXPECT_TRUE(served(row.value("HeadPath", "")).has_value()) << row.dump();
    EXPECT_EQ(row.value("CreateDateTime", ""), "2026-09-01 10:00:00");
    EXPECT_EQ(row.value("Category", ""), "珠宝设计");
    EXPECT_EQ(row.value("TotalCount", ""), "200");
    EXPECT_FALSE(row.value("Info", "").empty());
}

// Safety: a member changes nothing of a group that is not theirs, and leaving needs membership;
// the owner dissolves rather than leaves.
TEST_F(MessagingContactsBackendTest, OnlyTheOwnerChangesOrDissolvesAGroupAndOnlyOtherMembersLeave) {
    // The whole answer is kept and compared as one JSON value after the refusals, so a change to
    // any field of the group is noticed.
    const auto before = contacts("GetChatGroupInfo", {{"groupId", "800001"}});
    // Group 800001 belongs to 561207 and 800002 to 238514, so the same caller is a plain member in
    // some rows and the owner in others.
    const struct {
        const char* what;
        const char* action;
        const char* groupId;
        const char* caller;
    } refusals[] = {
        {"a member renames", "RefreshVexaroGroup", "800001", "238514"},
        {"a member dissolves", "DismissVexaroGroup", "800001", "238514"},
        {"a stranger leaves", "QuitVexaroGroup", "800002", "561207"},
        {"the owner leaves", "QuitVexaroGroup", "800002", "238514"},
        {"no such group", "QuitVexaroGroup", "999", "238514"},
        {"no such group dissolved", "DismissVexaroGroup", "999", "238514"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // All actions get the same headers, so a dissolve or a leave also carries the fields of a
        // rename. If a refusal failed to hold, the new name or category would show in the
        // comparison below.
        const auto refused = contacts(
            r.action,
            {{"groupId", r.groupId}, {"newGroupName", "改名"}, {"category", "黄金首饰"}, {"info", ""}},
            r.caller);
        EXPECT_EQ(refused.value("status", ""), "0");
        EXPECT_FALSE(refused.value("message", "").empty());
    }
    // 238514 is a member but not the owner of 800001, so the upload is refused and no portrait
    // address may be returned.
    const auto portrait = uploadGroupPortrait(port_, "800001", kGroupJpeg);
    EXPECT_EQ(portrait.value("status", ""), "0");
    EXPECT_FALSE(portrait.value("message", "").empty());
    EXPECT_FALSE(portrait.contains("HeadPortraitPath"));

    EXPECT_EQ(contacts("GetChatGroupInfo", {{"groupId", "800001"}}), before);
    // The owner's attempt to leave 800002 must not have dissolved it.
    EXPECT_EQ(contacts("GetChatGroupInfo", {{"groupId", "800002"}}).value("status", ""), "1");
    EXPECT_TRUE(changedGroups().empty());
}

// The owner of 800002 changes its texts and then its portrait, and both are read back from the
// group list, a different answer from the ones that made the changes.
TEST_F(MessagingContactsBackendTest, TheOwnersChangesReachTheGroupListAndTheMessagingService) {
    // Sent as the page sends its fields: an emptied name too.
    EXPECT_EQ(
        contacts("RefreshVexaroGroup",
                 {{"groupId", "800002"}, {"newGroupName", ""}, {"category", "黄金首饰"}, {"info", "新简介"}})
            .value("status", ""),
        "1");
    // Changing the details reports the group again with its members unchanged.
    EXPECT_EQ(changedGroups()["800002"], (std::vector<std::string>{"238514", "238601"}));
    const auto uploaded = uploadGroupPortrait(port_, "800002", kGroupJpeg);
    // Fatal, since the address read next exists only after a successful upload.
    ASSERT_EQ(uploaded.value("status", ""), "1");
    const std::string address = uploaded.value("HeadPortraitPath", "");
    // The optional result compares unequal when nothing is served, so this checks both that the
    // address works and that the bytes are the uploaded ones.
    EXPECT_EQ(served(address), kGroupJpeg);

    // The group list shows it all.
    const auto listed = wholeList("GetMyChatGroup")["userInfo"];
    const auto group = std::find_if(listed.begin(), listed.end(), [](const nlohmann::json& row) {
        return row.value("GroupId", "") == "800002";
    });
    // Fatal before the iterator is dereferenced.
    ASSERT_NE(group, listed.end());
    // The default "-" tells a missing field from an empty one: the name has to be present and
    // empty.
    EXPECT_EQ(group->value("GroupName", "-"), "");
    EXPECT_EQ(group->value("Category", ""), "黄金首饰");
    EXPECT_EQ(group->value("Info", ""), "新简介");
    EXPECT_EQ(group->value("GroupHeadPath", ""), address);
}

// Two ways for a group to disappear from the caller's list: 238514 leaves 800001, which goes on
// without that member, and dissolves its own 800002, which is gone for everybody.
TEST_F(MessagingContactsBackendTest, ALeavingMemberAndADissolvedGroupLeaveTheListsAndTheMessagingService) {
    EXPECT_EQ(contacts("QuitVexaroGroup", {{"groupId", "800001"}}).value("status", ""), "1");
    // The service gets the members who remain, so the one who left is no longer among them.
    EXPECT_EQ(changedGroups()["800001"], (std::vector<std::string>{"561207", "69135588"}));
    // The owner sees one member less.
    EXPECT_EQ(contacts("GetChatGroupInfo", {{"groupId", "800001"}}, "561207")["userInfo"].at(0).value(
                  "ItemCount", ""),
              "2");
    // Membership is checked anew each time, so leaving twice is refused.
    EXPECT_EQ(contacts("QuitVexaroGroup", {{"groupId", "800001"}}).value("status", ""), "0")
        << "gone already";

    EXPECT_EQ(contacts("DismissVexaroGroup", {{"groupId", "800002"}}).value("status", ""), "1");
    EXPECT_TRUE(changedGroups()["800002"].empty());
    // A dissolved group answers like an unknown id, even to its former owner.
    EXPECT_EQ(contacts("GetChatGroupInfo", {{"groupId", "800002"}}).value("status", ""), "0");
    const auto ids = column(wholeList("GetMyChatGroup"), "GroupId");
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "800001"), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "800002"), 0);
    ASSERT_TRUE(wholeList("GetMyChatGroup", "561207")["userInfo"].is_array()) << "the owner keeps the group";
    // 800001 still stands first in its owner's list, so the other member's leaving didn't remove
    // the group.
    EXPECT_EQ(column(wholeList("GetMyChatGroup", "561207"), "GroupId").front(), "800001");
}

}  // namespace
}  // namespace sandbox
