// The demo backend's feed, tags, comments and posting against the checked-in demo data, on a
// test clock.
#include <gtest/gtest.h>
#include <httplib.h>
#include <turbojpeg.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendText.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using sandbox::testing::kCompany;
using sandbox::testing::kSeeker;
using sandbox::testing::requestForm;
using FeedValues = std::vector<std::pair<std::string, std::string>>;

// The demo's tags: 热门 (1, forced), 珠宝资讯 (2), 招聘求职 (4), 设计灵感 (8), 门店活动 (16, which
// the seeker did not choose). Tag 1's statuses, newest first.
const std::vector<std::string> kHotFeed = {"9106", "9101", "9105", "9107", "9108", "9109"};

// The ids in the order of the answer, so that comparing them checks the sorting too. An answer
// that is no object, or whose userInfo is no list, gives an empty result.
std::vector<std::string> statusIds(const nlohmann::json& answer) {
    std::vector<std::string> ids;
    if (answer.is_object() && answer["userInfo"].is_array())
        for (const auto& status : answer["userInfo"]) ids.push_back(status["ID"]);
    return ids;
}

// Takes one tag list, not the whole answer, because a tag answer carries several lists side by
// side. The order is kept and compared.
std::vector<std::string> tagIds(const nlohmann::json& list) {
    std::vector<std::string> ids;
    for (const auto& tag : list) ids.push_back(tag["TagId"]);
    return ids;
}

// An even grey picture of 8 by 8 pixels, three bytes each, which is enough to be a real JPEG for
// the upload.
std::string smallJpeg() {
    std::vector<unsigned char> pixels(8 * 8 * 3, 200);
    tjhandle encoder = tjInitCompress();
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // With a null buffer TurboJPEG allocates the output itself, so it must go back through tjFree.
    // The pitch of 0 stands for tightly packed rows, here 8 * 3 = 24 bytes.
    tjCompress2(encoder, pixels.data(), 8, 0, 8, TJPF_RGB, &encoded, &size, TJSAMP_420, 80, 0);
    // Copied with its length, since JPEG data may hold zero bytes, and copied before the buffer is
    // freed.
    std::string jpeg(reinterpret_cast<char*>(encoded), size);
    tjFree(encoded);
    tjDestroy(encoder);
    return jpeg;
}

// The backend runs on a clock that the test moves by hand. It stands still between calls to
// advance, so a time in an answer can be compared exactly with now(), and a test decides which
// entries count as newer.
class CommunityFeedBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The clock reads the fixture's member at each call, so a later advance takes effect in the
    // running backend. The member is atomic because the backend reads it while the test's thread
    // may change it.
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }
    // Callers give only the last part of the action, and the controller name is put in front here.
    // Each value becomes an enciphered header.
    nlohmann::json act(const std::string& action, const FeedValues& values,
                       const std::string& userId = kSeeker) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        return signedInCall("community", "CommunityContacts/" + action, headers, userId);
    }
    // An empty anchor asks for the first page. That answer's timeFlag is then sent as the anchor,
    // with "more" for older pages and with "new" for what came after it.
    nlohmann::json page(const std::string& tag, const std::string& type, const std::string& anchor,
                        const std::string& index, const std::string& size = "10") {
        return act("GetAllDynamic", {{"DynamicTagId", tag},
                                     {"OperateType", type},
                                     {"CreateDateTime", anchor},
                                     {"PageIndex", index},
                                     {"PageSize", size}});
    }
    // A post carries its photos as multipart parts, so it builds the sign-in headers itself
    // instead of going through signedInCall. The text values still travel as enciphered headers
    // and only the photos are parts. Both a missing response and a body that cannot be decoded
    // come back as null.
    nlohmann::json post(const FeedValues& values, const httplib::MultipartFormDataItems& parts = {},
                        const std::string& userId = kSeeker) {
        // The user id and a request id are joined by "|" and enciphered together as one text.
        httplib::Headers headers = {{"userId", requestForm(userId + "|6F1C0A2B9D3E4F50")},
                                    {"userPwd", requestForm("demo123")}};
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/community/api/CommunityContacts/AddDynamicV2", headers, parts);
        if (!result) return nullptr;
        return sandbox::testing::dealWithData(result->body).value_or(nullptr);
    }
    // Gives the status object on success and the whole refused answer otherwise, with a page size
    // large enough to bring all comments.
    nlohmann::json status(const std::string& id, const std::string& userId = kSeeker) {
        auto answer = act("GetSingleDynamic", {{"dynamicId", id}, {"pageSize", "1000"}}, userId);
        return answer["status"] == "1" ? answer["userInfo"].back() : answer;
    }
    // The same text form the backend uses for its timeFlag, so the two compare as strings.
    std::string now() const { return localTimeText(now_.load()); }
    void advance(int64_t millis) { now_ += millis; }

    // Milliseconds, the unit advance adds.
    std::atomic<int64_t> now_{1796000000000};
};

TEST_F(CommunityFeedBackendTest, PagesGoBackFromTheFirstAnchorWhileRefreshesTakeWhatIsNewer) {
    const auto first = page("1", "more", "", "1", "4");
    ASSERT_EQ(first["status"], "1") << first.dump();
    // Six statuses at four to a page: the first page holds the four newest, the second the
    // remaining two, and the third is empty.
    EXPECT_EQ(statusIds(first), std::vector<std::string>(kHotFeed.begin(), kHotFeed.begin() + 4));
    // Kept for the rest of the test. With a fresh anchor the status posted below would push
    // everything down by one, and page 2 would start with "9107", which page 1 has already shown.
    const std::string anchor = first["timeFlag"];
    EXPECT_EQ(anchor, now());

    // Nothing is newer than the anchor yet, and an empty result is answered with status "0", not
    // with an empty list.
    EXPECT_EQ(page("1", "new", anchor, "1")["status"], "0");
    // Without this step the new status would bear the same time as the anchor and would not be
    // newer than it.
    advance(5000);
    // The tag value is a mask: 3 = 1 + 2 puts the status into the feeds of tags 1 and 2, but not
    // into that of tag 4.
    const auto posted = post({{"DynamicContent", "新品上架"}, {"DynamicTagId", "3"}, {"BeRemindUserId", ""}});
    ASSERT_EQ(posted["status"], "1") << posted.dump();
    const auto refreshed = page("1", "new", anchor, "1");
    ASSERT_EQ(statusIds(refreshed).size(), 1u) << refreshed.dump();
    const std::string newId = statusIds(refreshed)[0];
    EXPECT_EQ(refreshed["userInfo"][0]["DynamicConyent"], "新品上架");
    // A refresh hands out a new time flag, the clock's present time, from which the next refresh
    // can go on.
    EXPECT_EQ(refreshed["timeFlag"], now());
    // It leads each of its tags' feeds, not the others.
    EXPECT_EQ(statusIds(page("2", "more", "", "1"))[0], newId);
    EXPECT_EQ(statusIds(page("4", "more", "", "1"))[0], "9106");

    // Older pages stay where the first anchor put them.
    EXPECT_EQ(statusIds(page("1", "more", anchor, "2", "4")),
              std::vector<std::string>(kHotFeed.begin() + 4, kHotFeed.end()));
    // Four to a page leave nothing for page 3 of the six older statuses. The status posted since
    // does not fill it either, being newer than the anchor.
    const auto past = page("1", "more", anchor, "3", "4");
    EXPECT_EQ(past["status"], "0");
    EXPECT_EQ(past["message"], "暂时没有新的动态");
}

TEST_F(CommunityFeedBackendTest, PagingValuesThatDoNotReadAreRefused) {
    // Each case sends one bad value and leaves out most of the others, so the message shows which
    // value was refused. Pages count from 1, which makes "0" as wrong as a text.
    const struct {
        FeedValues values;
        const char* message;
    } cases[] = {
        {{{"DynamicTagId", "1"}, {"CreateDateTime", "yesterday"}}, "时间标记有误"},
        {{{"DynamicTagId", "1"}, {"PageIndex", "0"}}, "分页参数有误"},
        {{{"DynamicTagId", "1"}, {"PageSize", "x"}}, "分页参数有误"},
        {{{"DynamicTagId", "-1"}}, "标签参数有误"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto answer = act("GetAllDynamic", c.values);
        EXPECT_EQ(answer["status"], "0");
        EXPECT_EQ(answer["message"], c.message);
    }
}

TEST_F(CommunityFeedBackendTest, TagsAreForcedChosenOrNotAndTheUnchosenMaskIsKeptPerUser) {
    auto tags = act("GetTagList", {});
    ASSERT_EQ(tags["status"], "1") << tags.dump();
    // Each tag stands in exactly one of the three lists: forced, chosen or not chosen. The
    // seeker's mask of unchosen tags starts as 16.
    EXPECT_EQ(tagIds(tags["forceDisplayTag"]), (std::vector<std::string>{"1"}));
    EXPECT_EQ(tagIds(tags["myTagInfo"]), (std::vector<std::string>{"2", "4", "8"}));
    EXPECT_EQ(tagIds(tags["otherTagInfo"]), (std::vector<std::string>{"16"}));
    EXPECT_EQ(tags["myTagInfo"][0]["TagName"], "珠宝资讯");
    EXPECT_EQ(tags["forceDisplayTag"][0]["IsForceDisplay"], "1");

    // A forced tag or an unknown bit cannot be left out.
    for (const char* refused : {"1", "32", "abc", "-2"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(act("EditMyTag", {{"TagId", refused}})["status"], "0");
    }
    // The mask names the tags left out, not the ones chosen: 6 = 2 + 4 drops these two. It
    // replaces the old mask as a whole, so 16, left out until now, becomes chosen.
    ASSERT_EQ(act("EditMyTag", {{"TagId", "6"}})["status"], "1");
    tags = act("GetTagList", {});
    EXPECT_EQ(tagIds(tags["myTagInfo"]), (std::vector<std::string>{"8", "16"}));
    EXPECT_EQ(tagIds(tags["otherTagInfo"]), (std::vector<std::string>{"2", "4"}));
    // This list puts the forced tag in front of the chosen ones, 1 before 8 and 16, and leaves out
    // the unchosen.
    EXPECT_EQ(tagIds(act("GetMyTagList", {})["myTagInfo"]), (std::vector<std::string>{"1", "8", "16"}));
    // Another user keeps every tag.
    EXPECT_EQ(tagIds(act("GetTagList", {}, kCompany)["myTagInfo"]),
              (std::vector<std::string>{"2", "4", "8", "16"}));
}

TEST_F(CommunityFeedBackendTest, CommentTimesComeShortForTheNarrowColumnBesideThem) {
    // Written at the test clock's present time, so it is sure to be of today and must show its
    // hour and minute.
    ASSERT_EQ(act("ReviewDynamic", {{"DynamicId", "9102"}, {"GainedKnowledge", "好看"}})["status"], "1");
    const auto comments = status("9102")["TOPReviewList"];
    ASSERT_GE(comments.size(), 2u);
    EXPECT_EQ(comments[0]["CreateDateTime"], localTimeText(now_.load(), "%H:%M"));
    // The four short forms: a time, the word for yesterday, month and day, or a year alone.
    // regex_match must cover the whole text, so a full date with time fails.
    static const std::regex shortForm(R"(\d\d:\d\d|昨天|\d\d-\d\d|\d{4})");
    static const std::regex timeOfDay(R"(\d\d:\d\d)");
    for (const auto& comment : comments) {
        const std::string shown = comment["CreateDateTime"];
        EXPECT_TRUE(std::regex_match(shown, shortForm)) << shown;
    }
    // A comment written more than a day ago comes as a day.
    const auto older = status("9109")["TOPReviewList"];
    ASSERT_FALSE(older.empty());
    EXPECT_TRUE(std::regex_match(older.back()["CreateDateTime"].get<std::string>(), shortForm));
    // The short form alone would also admit a time of day. This second check rules it out and
    // leaves only the forms that name a day or a year.
    EXPECT_FALSE(std::regex_match(older.back()["CreateDateTime"].get<std::string>(), timeOfDay));
}

TEST_F(CommunityFeedBackendTest, ACommentAndAReplyToItLeadTheStatusComments) {
    const auto comment = act("ReviewDynamic", {{"DynamicId", "9102"},
                                               {"GainedKnowledge", "手镯真好看"},
                                               {"DynamicType", "2"},
                                               {"SourceDynamicId", "9102"}});
    ASSERT_EQ(comment["status"], "1") << comment.dump();
    // The answer to a comment brings the new comment in the same shape as in the status's list, so
    // the two can be compared as whole objects.
    const auto written = comment["userInfo"].back();
    EXPECT_EQ(written["Content"], "@林晓雨(238514):手镯真好看");
    auto company = status("9102");
    // The demo status has twelve comments, and this is the thirteenth.
    EXPECT_EQ(company["ReviewCount"], 13);
    EXPECT_EQ(company["TOPReviewList"][0], written);

    // Makes the reply later than the comment it answers, so that newest first puts it on top
    // without a tie.
    advance(2000);
    // The comment's ID is a JSON number, but the values travel as text, hence the conversion. The
    // company answers here, so the reply starts with the company's name and then names the
    // commenter after "回复".
    const auto reply = act("ReplyDynamic",
                           {{"DynamicId", "9102"},
                            {"ReviewId", std::to_string(written["ID"].get<long>())},
                            {"ReplyContent", "欢迎到店"}},
                           kCompany);
    ASSERT_EQ(reply["status"], "1") << reply.dump();
    company = status("9102");
    EXPECT_EQ(company["TOPReviewList"][0]["Content"], "@金辉珠宝(561207):回复@林晓雨(238514):欢迎到店");
    EXPECT_EQ(company["TOPReviewList"][1], written);

    // An empty text, an unknown status, a ReviewId that is refused for this status and one that is
    // no number.
    const struct {
        const char* action;
        FeedValues values;
    } refused[] = {
        {"ReviewDynamic", {{"DynamicId", "9102"}, {"GainedKnowledge", ""}}},
        {"ReviewDynamic", {{"DynamicId", "1"}, {"GainedKnowledge", "x"}}},
        {"ReplyDynamic", {{"DynamicId", "9102"}, {"ReviewId", "12"}, {"ReplyContent", "x"}}},
        {"ReplyDynamic", {{"DynamicId", "9102"}, {"ReviewId", "x"}, {"ReplyContent", "x"}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(act(c.action, c.values)["status"], "0");
    }
    // Twelve from the demo data, one comment and one reply make 14. The four refused calls must
    // not have added to the count.
    EXPECT_EQ(status("9102")["ReviewCount"], 14);
}

TEST_F(CommunityFeedBackendTest, APostedStatusKeepsItsPhotosAndBadPostsLoseNothing) {
    const std::string jpeg = smallJpeg();
    // The tag mask of 2 puts the status into one feed only, and the mentioned users are given as
    // ids separated by commas.
    const auto answer =
        post({{"DynamicContent", "看看这枚戒指"}, {"DynamicTagId", "2"}, {"BeRemindUserId", "880101,561207"}},
             {{"StatusPhoto0", jpeg, "status0.jpeg", "image/jpeg"},
              {"StatusPhoto1", jpeg, "status1.jpeg", "image/jpeg"}});
    ASSERT_EQ(answer["status"], "1") << answer.dump();
    // The new status is read back as the first of its tag's feed, because it is the newest there.
    const auto posted = page("2", "more", "", "1")["userInfo"][0];
    EXPECT_EQ(posted["DynamicConyent"], "看看这枚戒指");
    EXPECT_EQ(posted["UserName"], "林晓雨");
    ASSERT_EQ(posted["DynamicPic"].size(), 2u);
    // The unscaled photo must come back byte for byte as uploaded, so the backend may not encode
    // it anew.
    EXPECT_EQ(served(posted["DynamicPic"][0]), jpeg);
    // The size suffix works on an uploaded photo just as on the demo's own pictures.
    EXPECT_TRUE(served(posted["DynamicPic"][1].get<std::string>() + "@4h_4w_1e_1c").has_value());

    // Each case is wrong in one way only, and the name goes into the trace to tell which one
    // failed.
    const struct {
        const char* name;
        FeedValues values;
        httplib::MultipartFormDataItems parts;
    } refused[] = {
        {"no text", {{"DynamicContent", ""}, {"DynamicTagId", "2"}}, {}},
        {"no tag", {{"DynamicContent", "x"}, {"DynamicTagId", "0"}}, {}},
        {"unknown tag", {{"DynamicContent", "x"}, {"DynamicTagId", "32"}}, {}},
        {"unknown mention", {{"DynamicContent", "x"}, {"DynamicTagId", "2"}, {"BeRemindUserId", "1,2"}}, {}},
        {"not a JPEG",
         {{"DynamicContent", "x"}, {"DynamicTagId", "2"}},
         {{"StatusPhoto0", "png", "a.png", "image/png"}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post(c.values, c.parts)["status"], "0");
    }
    // No refused post may leave a status behind. The good one still leads the feed, and the feed
    // holds three in all: this one and two from the demo data. The page size of 10 is above that,
    // so an extra status would show in the count.
    EXPECT_EQ(statusIds(page("2", "more", "", "1"))[0], posted["ID"]);
    EXPECT_EQ(statusIds(page("2", "more", "", "1")).size(), 3u);
}

TEST_F(CommunityFeedBackendTest, ARepostShowsTheSourceAndCountsOnTheRepostedStatus) {
    // Read beforehand, so that the check below tests the increase and does not depend on the
    // demo's number.
    const auto before = status("9103")["ForwardingCount"].get<long>();
    // A repost of a repost: DynamicId names the status that was tapped, itself a repost, and
    // SourceDynamicId the original behind it. The count goes up on the first, while the new status
    // shows the text of the second.
    const auto answer = act("ForwardingDynamic", {{"DynamicId", "9103"},
                                                  {"dynamicOwnerUserId", "880101"},
                                                  {"DynamicType", "2"},
                                                  {"SourceDynamicId", "9102"},
                                                  {"GainedKnowledge", "一起去看看"},
                                                  {"FromMsg", "m1"},
                                                  {"FromUserIdlist", "880101"},
                                                  {"BeRemindUserId", ""},
                                                  {"DynamicTagId", "2"}});
    ASSERT_EQ(answer["status"], "1") << answer.dump();
    EXPECT_EQ(status("9103")["ForwardingCount"], before + 1);
    const auto repost = page("2", "more", "", "1")["userInfo"][0];
    // The reposter's own words and the source's text stay in separate fields.
    EXPECT_EQ(repost["DynamicConyent"], "一起去看看");
    EXPECT_EQ(repost["SourceDynamicId"], "9102");
    EXPECT_TRUE(repost["ForwardingDynamicConyent"].get<std::string>().starts_with(
        "@金辉珠宝(561207):金辉珠宝新品发布"));
    EXPECT_EQ(repost["FromMsg"], "m1");
    EXPECT_EQ(repost["FromUserIdlist"], "880101");
    // A repost needs a tag just as a post does, so a mask of 0 is refused.
    EXPECT_EQ(act("ForwardingDynamic", {{"DynamicId", "9103"}, {"DynamicTagId", "0"}})["status"], "0");
}

TEST_F(CommunityFeedBackendTest, TheMessageCountNamesWhatCameSinceTheLastVisit) {
    // The numbers stand in the last entry of userInfo. The time goes out as text in the form of
    // now(), or as a date alone.
    auto counts = [&](const std::string& since) {
        return act("GetMessageCount", {{"lastOperateTime", since}})["userInfo"].back();
    };
    const auto all = counts("1970-01-01");
    // Lower bounds only, so more entries in the demo data do not break the test.
    EXPECT_GE(all["newReviewCount"], 3);
    EXPECT_GT(all["NewDynamicTotalCount"], 0);

    const std::string visit = now();
    EXPECT_EQ(counts(visit)["newTotalCount"], 0);
    // Puts the comment and the post below after the visit. At the same instant they would not
    // count as having come since.
    advance(3000);
    // A comment by the company on the seeker's own status makes one new review. The post after it
    // mentions the seeker, which makes one new reminder and also one new status.
    ASSERT_EQ(act("ReviewDynamic", {{"DynamicId", "9101"}, {"GainedKnowledge", "恭喜"}}, kCompany)["status"],
              "1");
    ASSERT_EQ(post({{"DynamicContent", "招人啦"}, {"DynamicTagId", "4"}, {"BeRemindUserId", kSeeker}}, {},
                   kCompany)["status"],
              "1");
    const auto since = counts(visit);
    EXPECT_EQ(since["newReviewCount"], 1);
    EXPECT_EQ(since["newRemindCount"], 1);
    // The total adds reviews and reminders, 1 + 1 = 2. The new status is counted apart, otherwise
    // this would be 3.
    EXPECT_EQ(since["newTotalCount"], 2);
    EXPECT_EQ(since["NewDynamicTotalCount"], 1);
    EXPECT_EQ(act("GetMessageCount", {{"lastOperateTime", "soon"}})["status"], "0");
}

TEST_F(CommunityFeedBackendTest, HomePagesCollectionsAndFriendsComeFromTheSameState) {
    // These names begin in lower case where other calls use capitals. HTTP header names ignore
    // case, so both reach the backend as the same value.
    auto home = act("GetMyDynamic", {{"ToUserId", kSeeker},
                                     {"operateType", "more"},
                                     {"createDateTime", ""},
                                     {"pageIndex", "1"},
                                     {"pageSize", "10"}});
    ASSERT_EQ(home["status"], "1") << home.dump();
    EXPECT_EQ(statusIds(home), (std::vector<std::string>{"9101", "9107"}));
    EXPECT_EQ(home["count"], 2);
    EXPECT_EQ(home["userName"], "林晓雨");
    EXPECT_EQ(home["isAttention"], "0");
    // Leaves out the operation type and the time, and must still be answered like a first page.
    const auto company =
        act("GetMyDynamic", {{"ToUserId", kCompany}, {"pageIndex", "1"}, {"pageSize", "10"}});
    EXPECT_EQ(company["isAttention"], "1");
    EXPECT_EQ(company["userName"], "金辉珠宝");
    EXPECT_EQ(act("GetMyDynamic", {{"ToUserId", "1"}})["status"], "0");

    auto collected =
        act("GetMyCollectDynamic",
            {{"OperateType", "more"}, {"CreateDateTime", ""}, {"PageIndex", "1"}, {"PageSize", "20"}});
    // The seeker's collection in the demo data. Removing one entry below must leave the other in
    // place.
    EXPECT_EQ(statusIds(collected), (std::vector<std::string>{"9106", "9104"}));
    ASSERT_EQ(act("DelCollectDynamic", {{"DynamicId", "9104"}})["status"], "1");
    EXPECT_EQ(statusIds(act("GetMyCollectDynamic", {{"PageIndex", "1"}, {"PageSize", "20"}})),
              (std::vector<std::string>{"9106"}));
    // The company has collected nothing, and an empty collection is answered with status "0", like
    // an empty feed.
    EXPECT_EQ(act("GetMyCollectDynamic", {{"PageIndex", "1"}}, kCompany)["status"], "0");

    // Returns the ids in the order of the answer, so the expected lists check the order as well.
    // The userType picks one of two lists, and the last check shows that another value is refused.
    auto friends = [&](const char* type) {
        std::vector<long> ids;
        const auto answer = act("GetMyFriendsUserInfo", {{"userType", type}, {"pageSize", "5000"}});
        for (const auto& user : answer["userInfo"]) ids.push_back(user["fansId"]);
        return ids;
    };
    // community.json's friends, then the other users the seeker follows.
    EXPECT_EQ(friends("0"), (std::vector<long>{880101, 880102, 880103, 880104, 238601, 238602, 238603, 238604,
                                               238605, 238606, 238607, 238608}));
    EXPECT_EQ(friends("1"), (std::vector<long>{561207, 562310, 563418, 564121, 564138, 564199, 564248}));
    EXPECT_EQ(act("GetMyFriendsUserInfo", {{"userType", "2"}})["status"], "0");
}

// A personal page marks a person by gender and anything else as a company: the gender is the one
// the person's resume states, else the one of the person's record, and every person of the demo
// world has one.
TEST_F(CommunityFeedBackendTest, APersonsPageCarriesTheGenderOfItsRecordsACompanysNone) {
    // Asks for the page as the seeker, whoever the page belongs to. The status check is an EXPECT,
    // since an ASSERT returns without a value and cannot stand in a lambda that returns one.
    auto gender = [&](const std::string& userId) {
        const auto page = act("GetMyDynamic", {{"ToUserId", userId}, {"pageIndex", "1"}, {"pageSize", "10"}});
        EXPECT_EQ(page["status"], "1") << userId;
        return page.value("gender", "absent");
    };
    const struct {
        const char* userId;
        const char* what;
        const char* gender;
    } cases[] = {
        {kSeeker, "the demo seeker, by her resume", "0"},
        {"238602", "a person of the community with a resume", "1"},
        {"880101", "a person of the community without one", "1"},
        {"880102", "another", "0"},
        {"880201", "a messaging contact only", "1"},
        {kCompany, "the demo company", ""},
        {"562310", "a company of companies.json", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gender(c.userId), c.gender);
    }

    // Reads the demo files directly, so a person added there later is checked without a change
    // here. A file that cannot be read makes the parse throw, which fails the test.
    const std::filesystem::path folder = kqx::testing::demoDataFolder();
    const auto community = nlohmann::json::parse(std::ifstream(folder / "community.json"));
    const auto contacts = nlohmann::json::parse(std::ifstream(folder / "contacts.json"));
    const auto companies = nlohmann::json::parse(std::ifstream(folder / "companies.json"));
    // Starts with two company ids given by hand and takes the rest from the file. A company
    // missing from this set would be tested as a person and fail for its empty gender.
    std::set<std::string> companyIds = {kCompany, "91437669"};
    for (const auto& company : companies["companies"])
        companyIds.insert(company["CompanyId"].get<std::string>());
    // A set, because the same id may stand in both files and needs to be asked only once.
    std::set<std::string> people;
    for (const auto& person : community["people"]) people.insert(person["UserId"].get<std::string>());
    for (const auto& user : contacts["users"]) people.insert(user["UserId"].get<std::string>());
    // The seeker visitor's account is shared and never shown as a person's page.
    people.erase("69135588");
    // Counts only the ids really tested, since companies among the contacts are skipped.
    size_t persons = 0;
    for (const auto& id : people) {
        if (companyIds.count(id)) continue;
        ++persons;
        const std::string shown = gender(id);
        EXPECT_TRUE(shown == "0" || shown == "1") << id << ": " << shown;
    }
    // Guards the loop itself: with empty or wrongly read lists it would check nobody and still
    // pass.
    EXPECT_GT(persons, 50u);
}

}  // namespace
}  // namespace sandbox
