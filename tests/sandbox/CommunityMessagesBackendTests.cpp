/*
 * Checks the community's message lists over signed-in requests: comments, reminders and likes,
 * each split into what others sent the user and what the user gave. The helper all() walks a list
 * page by page on one anchor, and counts() asks how many entries are newer than a given time. The
 * tests compare the two, then act as the company or the seeker and look for the new entries. The
 * fixture's now_ is the demo's clock, and tests move it forward between actions so that the order
 * of entries is settled by time.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendText.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

using sandbox::testing::kCompany;
using sandbox::testing::kSeeker;
using sandbox::testing::requestForm;
using Values = std::vector<std::pair<std::string, std::string>>;

class CommunityMessagesBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The demo reads now_ each time it needs the time, so adding to it between two requests is
    // enough to make the second one later.
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }
    // Values go out as encoded headers. Tests pass kCompany to act as the other party, whose
    // actions then appear in the seeker's "other" lists.
    nlohmann::json act(const std::string& action, const Values& values, const std::string& userId = kSeeker) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        return signedInCall("community", "CommunityContacts/" + action, headers, userId);
    }
    // Every entry of a list, page by page of 20 on the first page's timeFlag.
    std::vector<nlohmann::json> all(const std::string& action, const std::string& typeKey, const std::string& type,
                                    const std::string& userId = kSeeker) {
        std::vector<nlohmann::json> entries;
        std::string anchor;
        // Nine pages of 20 bound the walk at 180 entries, so a list that never ended could not
        // hang the test. It normally stops at the first page whose status is not "1", and that
        // answer must carry a message.
        for (int page = 1; page < 10; ++page) {
            const auto answer = act(action,
                                    {{"OperateType", "more"},
                                     {"CreateDateTime", anchor},
                                     {"PageIndex", std::to_string(page)},
                                     {"PageSize", "20"},
                                     {typeKey, type}},
                                    userId);
            if (answer["status"] != "1") {
                EXPECT_FALSE(answer["message"].get<std::string>().empty());
                break;
            }
            // The anchor is taken once. Taking it from each page would let entries that arrive
            // during the walk shift the later pages, so that some came twice.
            if (page == 1) anchor = answer["timeFlag"];
            for (const auto& entry : answer["userInfo"]) entries.push_back(entry);
        }
        return entries;
    }
    nlohmann::json counts(const std::string& since) {
        // The counts stand in a single record, the last of userInfo.
        return act("GetMessageCount", {{"lastOperateTime", since}})["userInfo"].back();
    }
    std::atomic<int64_t> now_{1796000000000};
};

TEST_F(CommunityMessagesBackendTest, TheSeekerReceivesTheDemoNumbersOfEachList) {
    // The field others is the number of entries received, asked for with "other"; mine is the
    // number given, asked for with "owner". Any third word must be refused, as "everyone" shows.
    const struct {
        const char* action;
        const char* typeKey;
        size_t others;
        size_t mine;
    } lists[] = {
        {"GetDynamicReview", "reviewType", 23, 5},
        {"GetDynamicRemind", "remindType", 6, 2},
        {"GetDynamicWatch", "watchType", 12, 2},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.action);
        EXPECT_EQ(all(list.action, list.typeKey, "other").size(), list.others);
        EXPECT_EQ(all(list.action, list.typeKey, "owner").size(), list.mine);
        const auto refused = act(list.action, {{list.typeKey, "everyone"}});
        EXPECT_EQ(refused["status"], "0");
        EXPECT_FALSE(refused["message"].get<std::string>().empty());
    }
    // A date without a time of day is accepted, and one this early counts all entries. The total
    // is the sum of the three lists: 23 + 6 + 12 = 41.
    const auto all1970 = counts("1970-01-01");
    EXPECT_EQ(all1970["newReviewCount"], 23);
    EXPECT_EQ(all1970["newRemindCount"], 6);
    EXPECT_EQ(all1970["newWatchTopCount"], 12);
    EXPECT_EQ(all1970["newTotalCount"], 41);
}

TEST_F(CommunityMessagesBackendTest, AnswersCarryTheCommentTheyAnswerAndTokensOfBothIdLengths) {
    const auto received = all("GetDynamicReview", "reviewType", "other");
    size_t answers = 0;
    bool sixDigits = false, eightDigits = false;
    // The closing bracket directly after the digits makes the length exact: "@林晓雨(238514)" matches
    // six but not eight.
    static const std::regex six(R"(@[^@(]+\(\d{6}\))"), eight(R"(@[^@(]+\(\d{8}\))");
    for (const auto& entry : received) {
        const std::string content = entry["reviewContent"], other = entry["otherReviewContent"];
        EXPECT_NE(entry["fromUserId"], kSeeker);
        // An empty otherReviewContent marks a comment made directly on a status. Only 4 of the 23
        // received entries answer a comment, and these name the seeker in both texts.
        if (!other.empty()) {
            ++answers;
            // rfind with position 0 looks only at the start of the text, so this asks whether it
            // begins with the name.
            EXPECT_EQ(other.rfind("@林晓雨(238514):", 0), 0u) << other;
            EXPECT_EQ(content.rfind("回复@林晓雨(238514):", 0), 0u) << content;
        }
        sixDigits = sixDigits || std::regex_search(content, six);
        eightDigits = eightDigits || std::regex_search(content, eight);
    }
    EXPECT_EQ(answers, 4u);
    EXPECT_TRUE(sixDigits);
    EXPECT_TRUE(eightDigits);
    // Newest first, every record with its status.
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front()["dynamicOwnerName"].is_string(), true);
    for (const auto& entry : received) EXPECT_FALSE(entry["dynamicId"].get<std::string>().empty());
}

TEST_F(CommunityMessagesBackendTest, PagesStayOnTheFirstAnchorAndCountsFollowTheLastVisit) {
    const auto first = act("GetDynamicWatch", {{"OperateType", "more"},
                                               {"CreateDateTime", ""},
                                               {"PageIndex", "1"},
                                               {"PageSize", "5"},
                                               {"watchType", "other"}});
    ASSERT_EQ(first["status"], "1") << first.dump();
    EXPECT_EQ(first["userInfo"].size(), 5u);
    const std::string anchor = first["timeFlag"];
    const std::string visit = localTimeText(now_.load());
    EXPECT_EQ(counts(visit)["newTotalCount"], 0);

    // The actions below must be later than both the anchor and the visit, which were taken at the
    // same moment.
    now_ += 3000;
    // The company liked the seeker's status before: it likes it anew.
    ASSERT_EQ(act("WatchTopDynamic", {{"DynamicId", "9101"}, {"IsWatch", "True"}}, kCompany)["status"], "1");
    // The call with "True" comes first and the one with "False" second. Afterwards one new like is
    // counted, yet the whole list still has 12 entries, so the new like replaces the old one.
    ASSERT_EQ(act("WatchTopDynamic", {{"DynamicId", "9101"}, {"IsWatch", "False"}}, kCompany)["status"], "1");
    ASSERT_EQ(act("ReviewDynamic", {{"DynamicId", "9107"}, {"GainedKnowledge", "十点"}}, kCompany)["status"], "1");
    const auto since = counts(visit);
    EXPECT_EQ(since["newWatchTopCount"], 1);
    EXPECT_EQ(since["newReviewCount"], 1);
    EXPECT_EQ(since["newTotalCount"], 2);

    // The like given anew comes after the anchor: the third page of five holds what is left.
    const auto third = act("GetDynamicWatch", {{"OperateType", "more"},
                                               {"CreateDateTime", anchor},
                                               {"PageIndex", "3"},
                                               {"PageSize", "5"},
                                               {"watchType", "other"}});
    ASSERT_EQ(third["status"], "1");
    // Of the 12 likes one is now later than the anchor, which leaves 11: pages of 5, 5 and 1.
    EXPECT_EQ(third["userInfo"].size(), 1u);
    EXPECT_EQ(all("GetDynamicWatch", "watchType", "other").size(), 12u);
    EXPECT_EQ(act("GetDynamicWatch", {{"CreateDateTime", "yesterday"}, {"watchType", "other"}})["status"], "0");
}

TEST_F(CommunityMessagesBackendTest, AReplyWrittenHereListsTheCommentItAnswers) {
    const auto comment = act("ReviewDynamic", {{"DynamicId", "9105"}, {"GainedKnowledge", "学到了"}});
    ASSERT_EQ(comment["status"], "1") << comment.dump();
    now_ += 2000;
    // The comment's ID comes back as a number, while headers carry text, hence the conversion. The
    // reply is made two seconds later so that it is the newest entry.
    const auto reply = act("ReplyDynamic",
                           {{"DynamicId", "9105"},
                            {"ReviewId", std::to_string(comment["userInfo"].back()["ID"].get<long>())},
                            {"ReplyContent", "欢迎常来"}},
                           kCompany);
    ASSERT_EQ(reply["status"], "1") << reply.dump();
    const auto received = all("GetDynamicReview", "reviewType", "other");
    // 23 + 1: the reply is received, but the seeker's own comment is not, and raises the given
    // list from 5 to 6 instead.
    ASSERT_EQ(received.size(), 24u);
    EXPECT_EQ(received.front()["fromUserId"], kCompany);
    // The backend puts the "回复@name(id):" in front; the company sent only the words after it.
    EXPECT_EQ(received.front()["reviewContent"], "回复@林晓雨(238514):欢迎常来");
    EXPECT_EQ(received.front()["otherReviewContent"], "@林晓雨(238514):学到了");
    EXPECT_EQ(received.front()["dynamicId"], "9105");
    // The seeker's own comment is one she gave.
    const auto given = all("GetDynamicReview", "reviewType", "owner");
    ASSERT_EQ(given.size(), 6u);
    EXPECT_EQ(given.front()["reviewContent"], "学到了");
}

}  // namespace
}  // namespace sandbox
