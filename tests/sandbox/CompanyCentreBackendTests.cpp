/*
 * Checks the member information and the counters of the company's and the seeker's personal
 * centres, and what changes them. One fixture asks for a record or its counts; a second, built on
 * it, fixes the demo's time and counts the rows of the lists behind the counters, page by page.
 * The tests read a state, act through the same interface the client uses, and read again,
 * expecting each place that shows a number to have moved alike. They cover resume deletions,
 * closed positions, applications, follows, statuses and an uploaded logo.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using testing::kCompany;
using testing::kCompanyVisitor;
// The visitor company signs in with a password of its own, so calls for it must pass this one and
// cannot rely on the one shared by the other two accounts.
constexpr const char* kVisitorPassword = "908172k";
using testing::kSeeker;

// The member information and the counts of the two personal centres, as the demo answers them.
class CompanyCentreBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    nlohmann::json memberInfo(const std::string& userId, const std::string& password, const char* type) {
        httplib::Headers values;
        // A null type leaves the header out altogether, which is not the same as sending it empty.
        // The refusal test depends on that, and counts() treats UserType alike.
        if (type) values.emplace("type", testing::requestForm(type));
        return signedInCall("center", "MemberContacts/GetMemberInfo", values, userId, password);
    }
    nlohmann::json counts(const std::string& userId, const std::string& password, const char* userType) {
        httplib::Headers values;
        if (userType) values.emplace("UserType", testing::requestForm(userType));
        return signedInCall("home", "HomeContacts/GetProportion", values, userId, password);
    }
    // Gives the part before the first '/', so "3/12" gives "3". Text without a '/' comes back
    // whole, since substr accepts npos as a length, and a missing key gives an empty string.
    static std::string number(const nlohmann::json& record, const char* key) {
        const std::string text = record.value(key, "");
        return text.substr(0, text.find('/'));
    }
};

TEST_F(CompanyCentreBackendTest, MemberInfoIsTheCallersWholeRecordTokenIncluded) {
    struct Case {
        const char* userId;
        const char* password;
        const char* type;
        const char* userType;
    };
    const Case cases[] = {
        {kCompany, "demo123", "1", "1"},
        {kCompanyVisitor, kVisitorPassword, "1", "1"},
        {kSeeker, "demo123", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userId);
        const auto answer = memberInfo(c.userId, c.password, c.type);
        ASSERT_EQ(answer["status"], "1");
        // Exactly one record: the caller's own, whose UserId and UserType are compared next.
        ASSERT_EQ(answer["userInfo"].size(), 1u);
        const auto& record = answer["userInfo"].back();
        EXPECT_EQ(record["UserId"], c.userId);
        EXPECT_EQ(record["UserType"], c.userType);
        EXPECT_TRUE(record.contains("Token"));
        for (const char* key :
             {"LoginName", "LevelId", "LevelName", "Wealth", "Experience", "AttentionNum", "FansNum",
              "DynamicNum", "HeadPortraitPath", "IsAuthenticate", "proportion", "showInfo"})
            EXPECT_TRUE(record.contains(key)) << key;
    }
}

// The completeness and its note follow the seeker's resume as it is: all of it filled at first,
// then missing what she deletes, in the login's answer as in the member information.
TEST_F(CompanyCentreBackendTest, ASeekersNoteSaysWhatHerResumeLacksNow) {
    // A lambda and not a stored value, because the record has to be asked for anew after each
    // deletion.
    auto record = [&] { return memberInfo(kSeeker, "demo123", "0")["userInfo"].back(); };
    EXPECT_EQ(record()["proportion"], "100");
    EXPECT_EQ(record()["showInfo"], "简历完整度100%：简历已完善，企业可以看到您的全部信息");
    // The deletions build on each other, so their order matters. Losing all work experience takes
    // 100 to 80, and losing education as well takes 80 to 65; the second note therefore names both
    // parts.
    const struct {
        const char* action;
        std::vector<const char*> ids;
        const char* proportion;
        const char* note;
    } deletions[] = {
        {"DeleteVictoryWorkExperience", {"83001", "83002", "83003"}, "80",
         "简历完整度80%：补充工作经历，完整度可达100%，更容易被企业看到"},
        {"DeleteVictoryEducation", {"82001", "82002"}, "65",
         "简历完整度65%：补充教育经历和工作经历，完整度可达100%，更容易被企业看到"},
    };
    for (const auto& deletion : deletions) {
        SCOPED_TRACE(deletion.action);
        // The score is checked only after the last id, when the whole section is gone. Nothing is
        // said about the score in between.
        for (const char* id : deletion.ids) {
            httplib::Headers values{{"ID", testing::requestForm(id)}};
            ASSERT_EQ(signedInCall("center", std::string("MemberContacts/") + deletion.action, values, kSeeker)["status"],
                      "1");
        }
        EXPECT_EQ(record()["proportion"], deletion.proportion);
        EXPECT_EQ(record()["showInfo"], deletion.note);
    }
    // The login must give the same note as the member information after both deletions, so it
    // cannot come from a copy made before them.
    EXPECT_EQ(signedInCall("center", "LoginContacts/Login")["userInfo"].back()["showInfo"], deletions[1].note);
    // A company's record keeps its own.
    EXPECT_EQ(memberInfo(kCompany, "demo123", "1")["userInfo"].back()["showInfo"], "企业认证已通过");
}

TEST_F(CompanyCentreBackendTest, RefusedWithoutItsHeaderOrTheRightPassword) {
    // The first of each pair leaves the header out with the right password, the second sends the
    // header with a wrong one, so each reason for refusal stands alone.
    EXPECT_EQ(memberInfo(kCompany, "demo123", nullptr)["status"], "0");
    EXPECT_EQ(memberInfo(kCompany, "wrong", "1")["status"], "0");
    EXPECT_EQ(counts(kCompany, "demo123", nullptr)["status"], "0");
    EXPECT_EQ(counts(kCompany, "wrong", "1")["status"], "0");
}

TEST_F(CompanyCentreBackendTest, ACompanysCountsComeFromItsPositionsAndShowTheBadge) {
    const auto answer = counts(kCompany, "demo123", "1");
    ASSERT_EQ(answer["status"], "1");
    const auto& record = answer["userInfo"].back();
    for (const char* key : {"WaitHandle", "Intervie", "ResumeBank"}) {
        SCOPED_TRACE(key);
        // These counters are texts of two parts around a '/'. Both the part before it and the part
        // after the last '/' must hold something.
        const std::string text = record.value(key, "");
        ASSERT_NE(text.find('/'), std::string::npos);
        EXPECT_FALSE(number(record, key).empty());
        EXPECT_NE(text.substr(text.rfind('/') + 1), "");
    }
    // The default is "0", so a missing MySelfCount fails here just as a zero does.
    EXPECT_NE(record.value("MySelfCount", "0"), "0");
    // The text begins with the number of positions: stoi below reads the leading digits and stops
    // at the first other character, so the words after the number do no harm.
    const std::string positions = record.value("Companynum", "");
    EXPECT_NE(positions.find("个职位"), std::string::npos);

    // Closing a position tells one fewer open.
    const int before = std::stoi(positions);
    // The demo company's newest position, open.
    ASSERT_EQ(
        signedInCall("center", "MemberContacts/StopOrOpenJobOffers",
                     {{"ID", testing::requestForm("810026")}, {"PostStatus", testing::requestForm("2")}},
                     kCompany)["status"],
        "1");
    // Asked for again, since the earlier answer is only a copy from before the position was
    // closed.
    const auto after = counts(kCompany, "demo123", "1")["userInfo"].back();
    EXPECT_EQ(std::stoi(after.value("Companynum", "")), before - 1);
}

TEST_F(CompanyCentreBackendTest, TheVisitorAndASeekerGetCountsOfTheirOwn) {
    const auto visitor = counts(kCompanyVisitor, kVisitorPassword, "1");
    ASSERT_EQ(visitor["status"], "1");
    // The default is empty here, so a missing field does not pass for a zero.
    EXPECT_EQ(visitor["userInfo"].back().value("MySelfCount", ""), "0");
    EXPECT_EQ(number(visitor["userInfo"].back(), "WaitHandle"), "0");

    const auto seeker = counts(kSeeker, "demo123", "0");
    ASSERT_EQ(seeker["status"], "1");
    EXPECT_NE(number(seeker["userInfo"].back(), "ResumeBank"), "0");
}

// The centres' counters, each the rows of the list it opens, on a clock of the test's: the
// company's pending resumes, interviews and resume bank, its resumes received today; the seeker's
// viewed, interviews and all. An application made now shows on both sides at once.
class CentreCountsTest : public CompanyCentreBackendTest {
  protected:
    // This clock never moves, so all that a test does happens on 17 December 2026. The tests below
    // look for that day as the prefix "2026/12/17" in the rows; change the date here and those
    // prefixes must change too.
    void prepare(DemoBackend& demo) override {
        demo.setClock([] { return *localMillis("2026-12-17 15:20:07"); });
    }
    using Values = std::vector<std::pair<std::string, std::string>>;
    // Every row of a list of the centre's, page after page.
    std::vector<nlohmann::json> rows(const std::string& action, Values values, const char* userId) {
        std::vector<nlohmann::json> all;
        // The walk ends at a refusal, at an answer without a list, or after a page of fewer than
        // 10 rows. With 23 rows it reads 10, 10 and 3 and stops; with 20 it asks for a third page
        // to learn that there is no more. Sixty pages, or 600 rows, are the limit.
        for (int page = 1; page <= 60; ++page) {
            httplib::Headers headers;
            for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
            headers.emplace("PageIndex", testing::requestForm(std::to_string(page)));
            headers.emplace("PageSize", testing::requestForm("10"));
            const auto answer = signedInCall("center", "MemberContacts/" + action, headers, userId);
            if (answer.value("status", "") != "1" || !answer["userInfo"].is_array()) break;
            for (const auto& row : answer["userInfo"]) all.push_back(row);
            if (answer["userInfo"].size() < 10) break;
        }
        return all;
    }
    // The type picks the list: "1" the pending resumes, "2" the interviews of the given day, "3"
    // the resume bank. The day is passed only for "2" and otherwise stays empty.
    long companyList(const char* type, const std::string& day = "") {
        return long(rows("GetRecruitmentMessage",
                         {{"CompanyId", kCompany}, {"ResumeType", type}, {"InterviewTime", day}}, kCompany)
                        .size());
    }
    // The types are "1" for viewed, "2" for interviews and "3" for all of the seeker's
    // applications.
    long seekerList(const char* type) {
        return long(rows("GetEmploymentMessage",
                         {{"ResumeType", type}, {"OperateType", "more"}, {"CreateDateTime", ""}}, kSeeker)
                        .size());
    }
    // Reads the counters as the centre shows them and turns their texts into numbers. The keys are
    // the same as in companyLists() and seekerLists(), so that whole maps can be compared.
    std::map<std::string, long> shown(const char* userId, const char* userType) {
        const auto record = counts(userId, "demo123", userType)["userInfo"].back();
        std::map<std::string, long> numbers;
        for (const char* key : {"WaitHandle", "Intervie", "ResumeBank"})
            numbers[key] = std::stol(number(record, key));
        const std::string employment = record.value("Employment", "");
        // The number stands inside a sentence, so reading starts at the first digit: "今日新增简历3份"
        // gives 3. A text without any digit throws, which gtest reports as a failure of the test.
        numbers["Employment"] = std::stol(employment.substr(employment.find_first_of("0123456789")));
        return numbers;
    }
    std::map<std::string, long> companyLists() {
        // Interviews can be listed only one day at a time here, so the company's days are fetched
        // first and the rows of each are added up.
        long interviews = 0;
        const auto days = signedInCall("center", "MemberContacts/GetInterviewTimesForCompany", {}, kCompany);
        for (const auto& day : days["userInfo"])
            interviews += companyList("2", day.value("InterViewTime", ""));
        // Received today is judged by CreateDate over the whole resume bank and not only over the
        // pending list. Each comparison adds 1 or 0.
        long today = 0;
        for (const auto& row :
             rows("GetRecruitmentMessage",
                  {{"CompanyId", kCompany}, {"ResumeType", "3"}, {"InterviewTime", ""}}, kCompany))
            today += row.value("CreateDate", "").starts_with("2026/12/17");
        return {{"WaitHandle", companyList("1")},
                {"Intervie", interviews},
                {"ResumeBank", companyList("3")},
                {"Employment", today}};
    }
    std::map<std::string, long> seekerLists() {
        // Asked for once and used twice: for the seeker both ResumeBank and Employment stand for
        // the complete list.
        const long all = seekerList("3");
        return {{"WaitHandle", seekerList("1")},
                {"Intervie", seekerList("2")},
                {"ResumeBank", all},
                {"Employment", all}};
    }
};

TEST_F(CentreCountsTest, EachCounterCountsTheRowsOfTheListItOpens) {
    // The lists are counted first and the map is kept, because it is also the starting point for
    // the numbers expected after the application.
    const auto company = companyLists();
    EXPECT_EQ(shown(kCompany, "1"), company);
    // The demo company received resumes this morning, and has more pending than unread.
    EXPECT_GT(company.at("Employment"), 0);
    const auto seeker = seekerLists();
    EXPECT_EQ(shown(kSeeker, "0"), seeker);

    // The seeker applies to an open position of the demo company it had not applied to: the
    // seeker's 全部 shows it at its top and counts it, the company's lists and counts have it as
    // new and received today.
    const std::string fresh = "810005";
    // The question without OperateType and CreateDateTime must find the same rows as seekerList(),
    // since the check after the application uses this shorter form.
    ASSERT_EQ(rows("GetEmploymentMessage", {{"ResumeType", "3"}}, kSeeker).size(),
              size_t(seeker.at("ResumeBank")));
    ASSERT_EQ(signedInCall("center", "MemberContacts/AddReceiveCV",
                           {{"ToCompanyId", testing::requestForm(kCompany)},
                            {"PositionManagementId", testing::requestForm(fresh)}},
                           kSeeker)["status"],
              "1");
    EXPECT_EQ(rows("GetEmploymentMessage", {{"ResumeType", "3"}}, kSeeker).front().value("PositionId", ""),
              fresh);
    // WaitHandle and Intervie stay as they were: the company has neither viewed the new
    // application nor set an interview for it.
    auto seekerAfter = seeker;
    seekerAfter["ResumeBank"] += 1;
    seekerAfter["Employment"] += 1;
    EXPECT_EQ(seekerLists(), seekerAfter);
    EXPECT_EQ(shown(kSeeker, "0"), seekerAfter);
    auto companyAfter = company;
    // Only Intervie is left out: a new application is pending, in the bank and received today, but
    // has no interview yet.
    for (const char* key : {"WaitHandle", "ResumeBank", "Employment"}) companyAfter[key] += 1;
    EXPECT_EQ(companyLists(), companyAfter);
    EXPECT_EQ(shown(kCompany, "1"), companyAfter);
}

// What a person counts on the pending list agrees with "今日新增简历n份" above it: the rows timed
// today (a row shows its last change) are the resumes received today, and each of those waits
// there.
TEST_F(CentreCountsTest, TheRowsOfTodayOnThePendingListAreTheResumesReceivedToday) {
    const auto pending = rows("GetRecruitmentMessage",
                              {{"CompanyId", kCompany}, {"ResumeType", "1"}, {"InterviewTime", ""}}, kCompany);
    long timedToday = 0;
    for (const auto& row : pending) {
        // The start of the row is enough to recognise it in a failure message, so the text is cut
        // at 200 bytes.
        SCOPED_TRACE(row.dump().substr(0, 200));
        const bool changedToday = row.value("UpdateDate", "").starts_with("2026/12/17");
        const bool received = row.value("CreateDate", "").starts_with("2026/12/17");
        // This holds in both directions: an older resume changed today would fail, and so would
        // one received today but timed otherwise.
        EXPECT_EQ(changedToday, received);
        timedToday += changedToday;
    }
    EXPECT_GT(timedToday, 0);
    // The right side counts over the resume bank, the left over the pending list. They can agree
    // only if none of today's resumes has left the pending list.
    EXPECT_EQ(timedToday, companyLists().at("Employment"));
    EXPECT_EQ(shown(kCompany, "1").at("Employment"), timedToday);
}

// The centre's counters are the community's: a follow and a status show at once in the member
// information, the login's record and the user's own page alike.
TEST_F(CompanyCentreBackendTest, FollowAndStatusCountsFollowTheCommunity) {
    // The headers are taken by value, so encoding them in place leaves the caller's alone. Callers
    // pass plain text; a value encoded beforehand would be encoded twice.
    auto community = [&](const std::string& action, httplib::Headers values, const char* userId) {
        for (auto& [name, value] : values) value = testing::requestForm(value);
        return signedInCall("community", "CommunityContacts/" + action, values, userId);
    };
    struct Counts {
        long follows, fans, statuses;
        // EXPECT_EQ needs this comparison; the default one compares all three numbers.
        bool operator==(const Counts&) const = default;
    };
    // Takes the three counts from the member information and requires the login's record and the
    // user's own page to give the same, so each call checks all three places. It signs in with the
    // common password and therefore does not suit the visitor company.
    auto read = [&](const char* userId, const char* type) {
        const auto record = memberInfo(userId, "demo123", type)["userInfo"].back();
        const Counts counts{record["AttentionNum"], record["FansNum"], record["DynamicNum"]};
        const auto login = signedInCall("center", "LoginContacts/Login", {}, userId)["userInfo"].back();
        EXPECT_EQ((Counts{login["AttentionNum"], login["FansNum"], login["DynamicNum"]}), counts) << userId;
        const auto page =
            community("GetMyDynamic", {{"ToUserId", userId}, {"pageIndex", "1"}, {"pageSize", "10"}}, userId);
        // The page has field names of its own, and its count is the number of all statuses, not of
        // the rows on this page.
        EXPECT_EQ((Counts{page["attentionNum"], page["fansNum"], page["count"]}), counts) << userId;
        return counts;
    };
    const Counts seeker = read(kSeeker, "0");
    const Counts company = read(kCompany, "1");
    // The seeker's starting numbers: 12 followed, 25 fans and 2 statuses. The checks below count
    // from them.
    EXPECT_EQ(seeker, (Counts{12, 25, 2}));

    // 563418 is a company the seeker does not follow yet.
    ASSERT_EQ(community("AddOrDelAttention", {{"AttentionId", "563418"}, {"AttentionType", "1"}},
                        kSeeker)["status"],
              "1");
    ASSERT_EQ(community("AddOrDelAttention", {{"AttentionId", kSeeker}, {"AttentionType", "1"}},
                        kCompany)["status"],
              "1");
    ASSERT_EQ(
        community("ForwardingDynamic", {{"DynamicId", "9102"}, {"DynamicTagId", "2"}}, kSeeker)["status"],
        "1");
    EXPECT_EQ(read(kSeeker, "0"), (Counts{seeker.follows + 1, seeker.fans + 1, seeker.statuses + 1}));
    // The company gains a follow but no fan, because the seeker's new follow went to 563418 and
    // not to it.
    EXPECT_EQ(read(kCompany, "1"), (Counts{company.follows + 1, company.fans, company.statuses}));

    // The first row of the seeker's own page supplies the status to delete. Its ID is text here
    // and goes back unchanged.
    const auto own =
        community("GetMyDynamic", {{"ToUserId", kSeeker}, {"pageIndex", "1"}, {"pageSize", "10"}},
                  kSeeker)["userInfo"][0];
    ASSERT_EQ(community("DelMyDynamic", {{"dynamicId", own["ID"].get<std::string>()}}, kSeeker)["status"],
              "1");
    ASSERT_EQ(community("AddOrDelAttention", {{"AttentionId", "563418"}, {"AttentionType", "0"}},
                        kSeeker)["status"],
              "1");
    // The seeker's follow and status are undone, but the company still follows her, so the extra
    // fan remains.
    EXPECT_EQ(read(kSeeker, "0"), (Counts{seeker.follows, seeker.fans + 1, seeker.statuses}));
}

TEST_F(CompanyCentreBackendTest, ACompanyLogoBecomesItsPortraitAndItsCompanyPicture) {
    // A JPEG's opening bytes and 100 bytes of filling, 104 in all. That is no real picture, but
    // enough to compare byte for byte with what is served later.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(100, 'x');
    // The sign-in headers are written out here because this request carries a file as a multipart
    // form, which the fixture's other calls do not.
    httplib::Headers headers = {{"userId", testing::requestForm(std::string(kCompany) + "|6F1C0A2B9D3E4F50")},
                                {"userPwd", testing::requestForm("demo123")},
                                {"type", testing::requestForm("1")}};
    auto client = sandbox::testing::loopbackClient(port_);
    auto result = client.Post(
        "/center/api/MemberContacts/UpdateHeadPortraitV2", headers,
        httplib::MultipartFormDataItems{{"image", jpeg, "icon20261214150000.jpeg", "image/jpeg"}});
    // The result is empty when no answer arrived at all, so it has to be checked before its body
    // is read.
    ASSERT_TRUE(result);
    // A body that cannot be decoded becomes a JSON null, and looking up status in it then fails
    // the test.
    const auto answer = testing::dealWithData(result->body).value_or(nullptr);
    ASSERT_EQ(answer["status"], "1");
    const std::string address = answer.value("HeadPortraitPath", "");
    ASSERT_FALSE(address.empty());
    // One upload must show in two records under the same address: HeadPortraitPath of the member
    // and Path of the company.
    EXPECT_EQ(memberInfo(kCompany, "demo123", "1")["userInfo"].back().value("HeadPortraitPath", ""), address);
    const auto company = signedInCall("center", "MemberContacts/GetCompanyInfo", {}, kCompany);
    EXPECT_EQ(company["userInfo"].back().value("Path", ""), address);
    // The address must lead to the very bytes sent, so the picture is neither re-encoded nor cut.
    EXPECT_EQ(served(address), jpeg);
}

}  // namespace
}  // namespace sandbox
