// The demo backend's applications of a seeker against the checked-in demo data: the applied
// positions, the resume-state lists, the interview details with refusal and evaluation, and the
// interview letters.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

using Values = std::vector<std::pair<std::string, std::string>>;

using testing::kCompany;
using testing::kNonce;
using testing::kSeeker;
// An application of the demo seeker that starts out as an open invitation. Tests refuse it,
// evaluate it and let its interview begin, so each needs it in its seeded state.
constexpr const char* kInvited = "810002";

class ResumeStateBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The password goes as `LoginPwd`, as the state lists, the refusal and the evaluation send it.
    nlohmann::json call(const std::string& action, const Values& values, const std::string& userId = kSeeker,
                        const char* passwordHeader = "LoginPwd") {
        // The name of the password header is a parameter because the actions differ: the details,
        // applied positions and letters are called with userPwd instead.
        httplib::Headers headers = {{"userId", requestForm(userId + "|" + kNonce)},
                                    {passwordHeader, requestForm("demo123")}};
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/MemberContacts/" + action, headers, "", "text/plain");
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    // In these tests type "3" lists all applications, "1" the viewed ones and "2" the interviews.
    // Pages count from 1.
    nlohmann::json states(const std::string& type, int page, int size = 10) {
        return call("GetEmploymentMessage",
                    {{"ResumeType", type}, {"PageIndex", std::to_string(page)}, {"PageSize", std::to_string(size)}});
    }

    nlohmann::json details(const std::string& positionId) {
        return call("GetPersonalResumeDetails", {{"ToUserId", kSeeker}, {"PositionId", positionId}}, kSeeker,
                    "userPwd");
    }

    // Asks the server again on each call, so the row shows the state after the latest change. The
    // page size of 100 puts all 12 applications on one page; a position that is not among them
    // gives null.
    nlohmann::json rowOf(const std::string& positionId) {
        const auto all = states("3", 1, 100);
        for (const auto& row : all["userInfo"])
            if (row["PositionId"] == positionId) return row;
        return nullptr;
    }
};

TEST_F(ResumeStateBackendTest, TheListsPageTheSeekersApplicationsByCode) {
    std::vector<nlohmann::json> all;
    for (int page = 1; page <= 3; ++page) {
        const auto answer = states("3", page, 5);
        ASSERT_EQ(answer["status"], "1");
        // Twelve applications at five per page make 5, 5 and 2.
        EXPECT_EQ(answer["userInfo"].size(), page < 3 ? 5u : 2u);
        for (const auto& row : answer["userInfo"]) all.push_back(row);
    }
    ASSERT_EQ(all.size(), 12u);
    std::set<std::string> positions;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& row = all[i];
        // Twelve rows must give twelve different ids, which shows that no row is repeated across a
        // page border.
        positions.insert(row["PositionId"].get<std::string>());
        EXPECT_FALSE(row["CompanyName"].get<std::string>().empty());
        EXPECT_FALSE(row["PostName"].get<std::string>().empty());
        EXPECT_NE(row["Payroll"].get<std::string>(), "");
        EXPECT_TRUE(served(row["Path"].get<std::string>()).has_value());
        // Newest operation first, written "yyyy/MM/dd HH:mm:ss".
        EXPECT_EQ(row["OperateDate"].get<std::string>().size(), 19u);
        // Comparing the strings is enough to compare the times, since the fields have fixed width
        // and run from year to second. Equal times are allowed.
        if (i > 0) EXPECT_GE(all[i - 1]["OperateDate"].get<std::string>(), row["OperateDate"].get<std::string>());
    }
    EXPECT_EQ(positions.size(), 12u);

    // Viewed lists what a company read and left there; invitations and answers are elsewhere.
    const auto viewed = states("1", 1, 100)["userInfo"];
    EXPECT_GE(viewed.size(), 4u);
    for (const auto& row : viewed) {
        // Two different codes share the same wording, so the text alone does not tell them apart.
        EXPECT_TRUE(row["Status"] == "2" || row["Status"] == "3") << row.dump();
        EXPECT_EQ(row["DisposeStatus"], "简历被查看");
    }
    const auto interviews = states("2", 1, 100)["userInfo"];
    EXPECT_GE(interviews.size(), 5u);
    std::set<std::string> days;
    for (const auto& row : interviews) {
        EXPECT_FALSE(row["InterViewTime"].get<std::string>().empty());
        // The first ten characters are the day, so several interviews on one day count once.
        days.insert(row["InterViewTime"].get<std::string>().substr(0, 10));
    }
    EXPECT_GE(days.size(), 3u);
    EXPECT_EQ(states("9", 1)["status"], "0");
    EXPECT_EQ(states("3", 0)["status"], "0");
    // Page 4 would begin at row 16 of 12: past the end is an empty list, whereas page 0 is
    // refused.
    EXPECT_EQ(states("3", 4, 5)["userInfo"].size(), 0u);
}

// The interviews' telephone numbers are written one way across the demo world, as the invitation
// form sends them (digits only): a mobile number, or a fixed line with its area code.
TEST(ResumeStateDemoData, InterviewPhonesAreWrittenAsTheInvitationFormSendsThem) {
    std::ifstream file(kqx::testing::demoDataFolder() + "/applications.json");
    const auto data = nlohmann::json::parse(file);
    // regex_match needs the whole number to fit: 1 and ten digits, or 0, two or three digits of
    // area code and seven or eight more. 075582345678 fits as 0, 755, 82345678; a dash or space
    // would not.
    const std::regex phone(R"(1\d{10}|0\d{2,3}\d{7,8})");
    size_t numbers = 0;
    for (const auto& seeker : data["applications"])
        for (const auto& item : seeker["items"]) {
            if (!item.contains("Interview")) continue;
            const std::string phones = item["Interview"].value("Phones", "");
            SCOPED_TRACE(item["PositionId"].get<std::string>() + ": " + phones);
            // Splits the list at each "、", which takes three bytes in UTF-8, so start has to
            // advance by its size and not by one. For "075582345678、13912345678" the pieces are
            // bytes 0 to 12 and 15 to 26; start then becomes 29, past the end, and the loop stops.
            size_t start = 0;
            while (start < phones.size()) {
                size_t end = phones.find("、", start);
                if (end == std::string::npos) end = phones.size();
                const std::string number = phones.substr(start, end - start);
                if (!number.empty()) {
                    EXPECT_TRUE(std::regex_match(number, phone)) << number;
                    ++numbers;
                }
                start = end + std::string("、").size();
            }
        }
    // Without this the test would pass on data that holds no interviews or no numbers at all.
    EXPECT_GT(numbers, 10u);
}

TEST_F(ResumeStateBackendTest, AnInvitationIsRefusedOnce) {
    const auto invited = details(kInvited);
    ASSERT_EQ(invited["status"], "1");
    const auto& record = invited["userInfo"][0];
    EXPECT_EQ(record["InterViewContactPhone"], "075582345678、13912345678");
    EXPECT_FALSE(record["InterViewAddress"].get<std::string>().empty());
    // Fetched after details(), so this is the flag as it stands once the invitation has been
    // opened.
    EXPECT_EQ(rowOf(kInvited)["PersonalUnreadStatus"], false);

    const auto refused = call("RefuseInterview", {{"PositionId", kInvited}});
    EXPECT_EQ(refused["status"], "1");
    EXPECT_EQ(refused["message"], "已拒绝该面试");
    EXPECT_EQ(rowOf(kInvited)["Status"], "5");
    // The first refusal moved the status from "4" to "5", so there is no open invitation left to
    // refuse.
    EXPECT_EQ(call("RefuseInterview", {{"PositionId", kInvited}})["status"], "0");
    // Not an invitation, or not the caller's.
    EXPECT_EQ(call("RefuseInterview", {{"PositionId", "810025"}})["status"], "0");
    EXPECT_EQ(call("RefuseInterview", {{"PositionId", "810001"}})["status"], "0");
}

// On the demo's clock: an invitation reads as such until its interview begins, then as over, and
// can no longer be refused.
class ResumeStateOnTheClockTest : public ResumeStateBackendTest {
  protected:
    // The callback reads now_ at each call instead of keeping a copy, so a test moves the demo's
    // clock just by storing a new time. It holds a pointer to the fixture, which must outlive the
    // demo's use of it.
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }
    // Atomic because the test writes it while the server's handlers read it on other threads. It
    // starts at 09:00, five and a half hours before the interview.
    std::atomic<int64_t> now_{*localMillis("2026-12-14 09:00:00")};
};

// Nothing is sent to end the interview: status and wording have to follow from the clock whenever
// the row is read.
TEST_F(ResumeStateOnTheClockTest, AnInvitationEndsWhenItsInterviewBegins) {
    const int64_t interview = *localMillis("2026-12-14 14:30:00");
    ASSERT_EQ(rowOf(kInvited)["InterViewTime"], "2026/12/14 14:30:00");
    // One second before the start it is still an invitation. At the exact start, further down, it
    // is already over, so the boundary belongs to the ended side.
    now_ = interview - 1000;
    EXPECT_EQ(rowOf(kInvited)["DisposeStatus"], "邀请面试");
    EXPECT_EQ(rowOf(kInvited)["Status"], "4");
    now_ = interview;
    EXPECT_EQ(rowOf(kInvited)["DisposeStatus"], "面试已结束");
    // The code the app offers a refusal for is gone with it.
    EXPECT_EQ(rowOf(kInvited)["Status"], "10");
    EXPECT_EQ(call("RefuseInterview", {{"PositionId", kInvited}})["status"], "0");
    // The late refusal must not leave a "5" behind.
    EXPECT_EQ(rowOf(kInvited)["Status"], "10");
    // One still ahead is refused as before.
    EXPECT_EQ(call("RefuseInterview", {{"PositionId", "810038"}})["status"], "1");
}

TEST_F(ResumeStateBackendTest, EachSideEvaluatesAnInterviewOnce) {
    // The tests below change entries by index: 1 is the position, 2 the seeker's score and 3 the
    // seeker's text. Reordering this list would make them alter the wrong value.
    const Values seeker = {{"toEmployId", kSeeker}, {"PositionId", kInvited}, {"PersonalScore", "7"},
                           {"PersonalEvaluation", "很专业"}, {"EnterpriseScore", ""}, {"EnterprisesEvaluation", ""}};
    Values empty = seeker;
    empty[3].second = "";
    // A score without text is refused and does not use up the one evaluation, as the complete one
    // succeeds right after.
    EXPECT_EQ(call("RecruitmentAppraiseMark", empty)["status"], "0");
    const auto evaluated = call("RecruitmentAppraiseMark", seeker);
    EXPECT_EQ(evaluated["status"], "1");
    EXPECT_EQ(evaluated["message"], "评价成功");
    EXPECT_EQ(call("RecruitmentAppraiseMark", seeker)["message"], "您已评价过该面试");
    const auto record = details(kInvited)["userInfo"][0];
    EXPECT_EQ(record["PersonalScore"], "7");
    EXPECT_EQ(record["PersonalEvaluation"], "很专业");

    const Values company = {{"toEmployId", kSeeker}, {"PositionId", kInvited}, {"PersonalScore", ""},
                            {"PersonalEvaluation", ""}, {"EnterpriseScore", "8"}, {"EnterprisesEvaluation", "准时"}};
    // The company fills the Enterprise pair and leaves the Personal one empty. It is accepted
    // although the seeker has evaluated already, so the once-only rule counts per side.
    EXPECT_EQ(call("RecruitmentAppraiseMark", company, kCompany)["status"], "1");
    EXPECT_EQ(call("RecruitmentAppraiseMark", company, kCompany)["status"], "0");
    // Only the seeker evaluates their own interview.
    Values other = seeker;
    other[1].second = "810173";
    // The company signs in but sends the seeker's pair of values, so the account and the filled
    // side do not match.
    EXPECT_EQ(call("RecruitmentAppraiseMark", other, kCompany)["status"], "0");
    Values bad = other;
    bad[2].second = "11";
    // Uses a position that has not been evaluated, unlike kInvited. The refusal is thus about the
    // score of 11 and not about a second evaluation.
    EXPECT_EQ(call("RecruitmentAppraiseMark", bad)["message"], "评分有误");
}

TEST_F(ResumeStateBackendTest, DetailsNeedTheCallersOwnApplication) {
    // The position is the caller's own, but ToUserId names someone else; that alone is enough for
    // a refusal.
    EXPECT_EQ(call("GetPersonalResumeDetails", {{"ToUserId", "700001"}, {"PositionId", kInvited}}, kSeeker,
                   "userPwd")["status"],
              "0");
    EXPECT_EQ(details("810001")["status"], "0");
    // An application without an interview: an empty address.
    const auto sent = details("810396");
    ASSERT_EQ(sent["status"], "1");
    // The key is present with an empty string, so a reader need not handle a missing address.
    EXPECT_EQ(sent["userInfo"][0]["InterViewAddress"], "");
}

TEST_F(ResumeStateBackendTest, AppliedPositionsAndLettersComeAsTheirListsRead) {
    // One set of paging values serves both actions below; index 2 is the page number that the
    // second request changes.
    const Values first = {{"OperateType", "more"}, {"CreateDateTime", ""}, {"PageIndex", "1"}, {"PageSize", "8"}};
    const auto page1 = call("MyReceiveCV", first, kSeeker, "userPwd");
    ASSERT_EQ(page1["status"], "1");
    EXPECT_EQ(page1["userInfo"].size(), 8u);
    for (const auto& item : page1["userInfo"]) {
        EXPECT_EQ(item["IsApply"], "True");
        // Sixteen characters, three fewer than in the state lists: the length of a time without
        // its seconds.
        EXPECT_EQ(item["ApplyCreateDateTime"].get<std::string>().size(), 16u);
    }
    Values second = first;
    second[2].second = "2";
    // Eight on the first page and four here make the same 12 applications that the state lists
    // count.
    EXPECT_EQ(call("MyReceiveCV", second, kSeeker, "userPwd")["userInfo"].size(), 4u);

    const auto letters = call("GetHRLetter", first, kSeeker, "userPwd");
    ASSERT_EQ(letters["status"], "1");
    ASSERT_EQ(letters["userInfo"].size(), 3u);
    for (const auto& letter : letters["userInfo"]) {
        for (const char* key : {"InterviewTime", "Address", "CompanyName", "PostPhone", "CreateDateTime", "PostName",
                                "UserName"})
            EXPECT_FALSE(letter[key].get<std::string>().empty()) << key;
    }
}

}  // namespace
}  // namespace sandbox
