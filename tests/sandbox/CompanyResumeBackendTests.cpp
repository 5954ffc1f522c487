// The demo backend's side of a company's candidates against the checked-in demo data: the talent
// pool, a resume as the company reads it, the moves between the application states as both
// sides then see them, invitations, letters, collecting and the positions to invite to.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "sandbox/DemoData.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::kCompany;
using testing::kCompanyVisitor;
using testing::kSeeker;
using CandidateValues = std::vector<std::pair<std::string, std::string>>;

// Shared by the company visitor and the seeker visitor in these tests; the demo accounts use
// demo123.
constexpr const char* kPoolVisitorPassword = "908172k";
// A signed-in seeker who is neither the demo seeker nor the owner of the hidden number, used to
// show that the number stays hidden from seekers too.
constexpr const char* kSeekerVisitor = "69135588";
// A pool seeker who hides the phone number.
constexpr const char* kSecretSeeker = "238605";
// The demo seeker's applications to the demo company: invited for today, viewed, and a position
// it never applied to.
constexpr const char* kSeekerInvited = "810002";
// Starts in state 2, so it can be marked unsuitable or be invited by letter.
constexpr const char* kSeekerViewed = "810034";
// Stands for "no application": the resume reads as state 0 here until an invitation creates a row.
constexpr const char* kNeverApplied = "810001";

// One application flattened from the file: who applied, to which position, and the state from 1 to
// 9 as a number.
struct SeededApplication {
    std::string userId;
    std::string positionId;
    int status = 0;
};

// The pool's applications as applications.json seeds them.
std::vector<SeededApplication> seededApplications() {
    std::ifstream in(kqx::testing::demoDataFolder() + "/applications.json");
    const auto file = nlohmann::json::parse(in, nullptr, false);
    // The file groups items under each user. Flattening copies the UserId into each item's entry
    // and turns the textual Status into an int.
    std::vector<SeededApplication> out;
    for (const auto& entry : file["applications"])
        for (const auto& item : entry["items"])
            out.push_back(
                {entry["UserId"], item["PositionId"], std::stoi(item["Status"].get<std::string>())});
    return out;
}

// Follows candidates as a company handles them and checks that the seeker sees the same. The usual
// path is to read a state, perform a move, an invitation or a letter as the company, and then read
// the resume, the seeker's list, the course or the position counts again. States are numbers from
// 1 to 9, with 0 for a resume without an application. Reading a resume as the company turns state
// 1 into 2, so the order of reads matters. Time comes from now_.
class CompanyResumeBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }

    // Actions of MemberContacts only; tests that need the home root use signedInCall directly and
    // must encode the values themselves.
    nlohmann::json call(const std::string& action, const CandidateValues& values,
                        const std::string& userId = kCompany, const std::string& password = "demo123") {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
        return signedInCall("center", "MemberContacts/" + action, headers, userId, password);
    }

    // positionId "0" or "" reads the resume alone; a real id reads the application to it. isShow
    // "0" leaves the interviews out. The caller can be replaced to see what another user gets.
    nlohmann::json resume(const std::string& userId, const std::string& positionId, const char* isShow = "1",
                          const std::string& caller = kCompany, const std::string& password = "demo123") {
        return call("GetCompanyResumeDetails",
                    {{"ToUserId", userId}, {"IsAdd", "1"}, {"PositionId", positionId}, {"IsShow", isShow}},
                    caller, password);
    }

    // This is a real read by the company, so it changes an unread application from 1 to 2 and
    // lowers the position's NewCount. "?" appears when the record has no Status.
    std::string stateOf(const std::string& userId, const std::string& positionId) {
        return resume(userId, positionId)["userInfo"].back().value("Status", "?");
    }

    // Works for the actions that need only a candidate and a position: CompanyOffer,
    // EliminateResumes and ResumePending. The seeker's id goes in toEmployId.
    nlohmann::json move(const char* action, const std::string& userId, const std::string& positionId) {
        return call(action, {{"PositionId", positionId}, {"toEmployId", userId}});
    }

    // The demo seeker's row of its resume-state list for the position.
    nlohmann::json seekerRow(const std::string& positionId, const char* type = "3") {
        // The list is read as the seeker. Type "3" is the default; "2" is used to find an
        // invitation. Without a row for the position the result is null.
        const auto rows =
            call("GetEmploymentMessage", {{"ResumeType", type}, {"PageIndex", "1"}, {"PageSize", "100"}},
                 kSeeker)["userInfo"];
        for (const auto& row : rows)
            if (row["PositionId"] == positionId) return row;
        return nullptr;
    }

    // The course is listed newest first, so entry 0 is the latest step. It is read as the demo
    // seeker, even for another candidate's course.
    std::string latestStep(const std::string& userId, const std::string& positionId) {
        return call("GetResumeCourse", {{"ToUserId", userId}, {"PositionId", positionId}},
                    kSeeker)["userInfo"][0]
            .value("OperationName", "");
    }

    // The company's position as the invitation form offers it for this candidate. Its IsInvite is
    // the text "True" or "False", unlike the boolean in a resume. Null if the position is not
    // listed.
    nlohmann::json offer(const std::string& userId, const std::string& positionId) {
        const auto offers = call("GetInviteJobOffers", {{"ToUserId", userId},
                                                        {"OperateType", "more"},
                                                        {"CreateDateTime", ""},
                                                        {"PageIndex", "1"},
                                                        {"PageSize", "200"}});
        for (const auto& item : offers["userInfo"])
            if (item["ID"] == positionId) return item;
        return nullptr;
    }

    // The company's own row of the position, used for NewCount; null when the position is not
    // among its 200 first rows.
    nlohmann::json positionCounts(const std::string& positionId) {
        const auto offers = call("GetJobOffers", {{"JobType", ""},
                                                  {"PostStatus", ""},
                                                  {"OperateType", "more"},
                                                  {"CreateDateTime", ""},
                                                  {"PageIndex", "1"},
                                                  {"PageSize", "200"}});
        for (const auto& item : offers["userInfo"])
            if (item["ID"] == positionId) return item;
        return nullptr;
    }

    std::atomic<int64_t> now_{1796000000000};
};

// Takes the expected numbers from the seed file and compares them with the answers, so the counts
// need no constants here. It also opens one unread resume and checks the interview days.
TEST_F(CompanyResumeBackendTest, ThePoolAppliesToTheCompanyInEveryStateAndItsCountsFollow) {
    const auto seeded = seededApplications();
    std::set<std::string> seekers;
    std::map<int, int> byState;
    std::map<std::string, int> unread;
    for (const auto& application : seeded) {
        // The demo seeker has applications of its own; leaving them out keeps the tallies to the
        // 40 pool seekers.
        if (application.userId == kSeeker) continue;
        seekers.insert(application.userId);
        ++byState[application.status];
        // Counts unread applications for each position, to be compared with NewCount.
        if (application.status == 1) ++unread[application.positionId];
    }
    EXPECT_EQ(seekers.size(), 40u);
    for (int state = 1; state <= 9; ++state) EXPECT_GT(byState[state], 0) << state;
    // A band of 8 to 12 lets the seed change a little without breaking the test.
    EXPECT_GE(byState[1], 8);
    EXPECT_LE(byState[1], 12);

    // A position's unread resumes are its NewCount; opening one marks it viewed.
    ASSERT_FALSE(unread.empty());
    // The map is ordered, so this is the position with the smallest id among those with unread
    // resumes, the same one in each run.
    const std::string position = unread.begin()->first;
    // Must be read before stateOf() below, which opens a resume and so lowers the count.
    EXPECT_EQ(positionCounts(position)["NewCount"], std::to_string(unread.begin()->second));
    std::string reader;
    for (const auto& application : seeded)
        if (application.positionId == position && application.status == 1) reader = application.userId;
    // The seed says 1, yet 2 is right: the read itself marks the resume as viewed before it
    // answers.
    EXPECT_EQ(stateOf(reader, position), "2");
    // Exactly one less than before, for the one resume just opened.
    EXPECT_EQ(positionCounts(position)["NewCount"], std::to_string(unread.begin()->second - 1));
    EXPECT_EQ(latestStep(reader, position), "简历被查看");

    // Interviews lie from three days before today to five after.
    const int64_t day = 24LL * 60 * 60 * 1000;
    const int64_t today = dayAt(now_, 0, "00:00:00");
    for (const auto& application : seeded) {
        // States 1, 2, 3 and 7 are skipped; 4, 5, 6, 8 and 9 each must have one interview.
        if (application.userId == kSeeker || application.status < 4 || application.status == 7) continue;
        const auto interviews =
            resume(application.userId, application.positionId)["userInfo"].back()["intervieInfo"];
        ASSERT_EQ(interviews.size(), 1u) << application.userId << " " << application.positionId;
        // The company's form of the time ends with the minutes, so ":00" is added to give the
        // parser its seconds.
        const auto when = localMillis(interviews[0]["InterViewTime"].get<std::string>() + ":00");
        ASSERT_TRUE(when.has_value());
        EXPECT_GE(*when, today - 3 * day);
        // The upper bound is open: today + 6 days is midnight after the fifth day, so an interview
        // late on that day still passes.
        EXPECT_LT(*when, today + 6 * day);
    }
}

// Reads one resume in five ways: the personal data must stay the same while the state and the
// interviews follow the position and IsShow.
TEST_F(CompanyResumeBackendTest, AResumeReadsAloneOrAsTheApplicationToAPosition) {
    // The state and the number of interviews expected for a position and an IsShow value.
    struct Case {
        const char* name;
        const char* positionId;
        const char* isShow;
        const char* status;
        size_t interviews;
    };
    const Case cases[] = {
        {"no position: the resume alone", "0", "1", "0", 0},
        {"an empty position: the same", "", "1", "0", 0},
        {"the invitation with its interview", kSeekerInvited, "1", "4", 1},
        {"the invitation without asking for interviews", kSeekerInvited, "0", "4", 0},
        {"a position never applied to", kNeverApplied, "1", "0", 0},
    };
    // UserId and ToUserId both name the seeker in each case, with or without a position.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = resume(kSeeker, c.positionId, c.isShow);
        ASSERT_EQ(answer["status"], "1");
        const auto& record = answer["userInfo"].back();
        EXPECT_EQ(record["Status"], c.status);
        EXPECT_EQ(record["UserId"], kSeeker);
        EXPECT_EQ(record["ToUserId"], kSeeker);
        EXPECT_EQ(record["RealName"], "林晓雨");
        EXPECT_EQ(record["intervieInfo"].size(), c.interviews);
        EXPECT_FALSE(record["workExperienceInfo"].empty());
        EXPECT_TRUE(served(record["Path"].get<std::string>()));
    }
    const auto invited = resume(kSeeker, kSeekerInvited)["userInfo"].back();
    EXPECT_EQ(invited["PositionId"], kSeekerInvited);
    EXPECT_EQ(invited["DisposeStatus"], "已邀请面试");
    // A JSON boolean here, while the offered positions carry the same fact as text.
    EXPECT_EQ(invited["IsInvite"], true);
    EXPECT_FALSE(invited["PostName"].get<std::string>().empty());
    const auto& interview = invited["intervieInfo"][0];
    EXPECT_EQ(interview["InterViewContactPhone"], "075582345678、13912345678");
    EXPECT_EQ(interview["InterViewContact"], "王经理");
    // Empty means that the company has not evaluated this interview, which is different from a
    // score of zero.
    EXPECT_EQ(interview["EnterpriseScore"], "");

    // Another company's position, or no such resume.
    EXPECT_EQ(resume(kSeeker, "810150")["status"], "0");
    // There is no user 99, so even a request without a position is refused.
    EXPECT_EQ(resume("99", "0")["status"], "0");
    // The owner previews the own resume, by either action.
    EXPECT_EQ(resume(kSeeker, "0", "0", kSeeker)["userInfo"].back()["Phone"], "13800138000");
    // signedInCall takes finished headers, so the id is encoded here; call() would have done it.
    const auto own = signedInCall("home", "HomeContacts/GetClientCVInformation",
                                  {{"ClientUserId", testing::requestForm(kSeeker)}}, kSeeker);
    EXPECT_EQ(own["userInfo"].back()["Phone"], "13800138000");
}

// A resume tells one story wherever it shows (the search row's introduction, the details' work
// and education): a student or a fresh graduate lists no work and claims none, everyone else
// lists some.
TEST_F(CompanyResumeBackendTest, EachPoolResumeAgreesWithItselfAboutWork) {
    // Counts the students and fresh graduates met, so that the check at the end can prove the loop
    // tested some.
    int students = 0;
    // Ids 238601 to 238640 are the 40 pool seekers. Position "0" reads the resume alone and
    // touches no application.
    for (int id = 238601; id <= 238640; ++id) {
        SCOPED_TRACE(id);
        const auto answer = resume(std::to_string(id), "0", "0");
        ASSERT_EQ(answer["status"], "1");
        const auto& record = answer["userInfo"].back();
        const std::string years = record.value("WorkYears", "");
        const bool student = years == "在读学生" || years == "应届毕业生";
        // Checks both directions at once: a student with work fails, and so does anyone else
        // without it.
        EXPECT_EQ(record["workExperienceInfo"].empty(), student) << years;
        if (!student) continue;
        ++students;
        for (const char* key : {"SelfIntroduction", "ObjSelfIntroduction"}) {
            const std::string text = record.value(key, "");
            // "经验" means experience. The text of someone who lists no work must not claim it in
            // either field.
            EXPECT_EQ(text.find("经验"), std::string::npos) << key << ": " << text;
        }
    }
    // Without at least one such resume the text checks above would pass without having looked at
    // anything.
    EXPECT_GT(students, 0);
    // The fresh graduate the company's walk opens: no work, and the one school it attended.
    const auto graduate = resume("238626", "0", "0")["userInfo"].back();
    EXPECT_EQ(graduate["WorkYears"], "应届毕业生");
    EXPECT_TRUE(graduate["workExperienceInfo"].empty());
    ASSERT_EQ(graduate["educationInfo"].size(), 1u);
    EXPECT_EQ(graduate["educationInfo"][0]["EducationalInstitutions"], "上海建桥学院");
}

// Reads the hidden number's owner as a company, another company and another seeker, by both
// actions that give a resume, and then looks at the home tab.
TEST_F(CompanyResumeBackendTest, AHiddenPhoneReachesNoCompanyAndNoVisitor) {
    struct Caller {
        const char* userId;
        const char* password;
    };
    for (const Caller& caller : {Caller{kCompany, "demo123"}, Caller{kCompanyVisitor, kPoolVisitorPassword},
                                 Caller{kSeekerVisitor, kPoolVisitorPassword}}) {
        SCOPED_TRACE(caller.userId);
        const auto answer = resume(kSecretSeeker, "0", "0", caller.userId, caller.password);
        ASSERT_EQ(answer["status"], "1");
        const auto& record = answer["userInfo"].back();
        EXPECT_EQ(record["IsSecrecy"], true);
        // The key must be missing altogether. An empty or masked Phone would fail here as well.
        EXPECT_FALSE(record.contains("Phone"));
        EXPECT_FALSE(record["RealName"].get<std::string>().empty());
        const auto ad = signedInCall("home", "HomeContacts/GetClientCVInformation",
                                     {{"ClientUserId", testing::requestForm(kSecretSeeker)}}, caller.userId,
                                     caller.password);
        ASSERT_EQ(ad["status"], "1");
        EXPECT_FALSE(ad["userInfo"].back().contains("Phone"));
    }
    // A resume shown openly keeps its number.
    const auto open = resume("238601", "0", "0")["userInfo"].back();
    // The counterpart: IsSecrecy false goes with a filled Phone, so the number is not simply
    // dropped from all resumes.
    EXPECT_EQ(open["IsSecrecy"], false);
    EXPECT_FALSE(open.value("Phone", "").empty());

    // Nor do the popular talents.
    const auto home = signedInCall("home", "HomeContacts/GetCompanyHomeInfo", {}, kCompany);
    // Talents that do not hide their number are passed over here.
    for (const auto& talent : home["userInfo"].back()["popList"])
        if (talent.value("IsSecrecy", false)) EXPECT_FALSE(talent.contains("Phone")) << talent["UserId"];
    // Adds 1 for each talent with a hidden number. At least one is needed, or the loop above would
    // have checked nothing.
    size_t secret = 0;
    for (const auto& talent : home["userInfo"].back()["popList"]) secret += talent.value("IsSecrecy", false);
    EXPECT_GT(secret, 0u);
}

// Takes a fresh seeded application for each row of the table, performs the action and compares the
// new state, or the unchanged one after a refusal.
TEST_F(CompanyResumeBackendTest, EachActionMovesOnlyFromItsStates) {
    struct Case {
        const char* action;
        int from;
        int to;  // 0: refused
    };
    // CompanyOffer leads only from 4 to 6. EliminateResumes gives 7 from 1, 2 or 3, then 8 from 4
    // and 9 from 6, so the result tells how far the candidate came. ResumePending brings 7, 8 and
    // 9 back to 3.
    const Case cases[] = {
        {"CompanyOffer", 4, 6},     {"CompanyOffer", 2, 0},     {"CompanyOffer", 6, 0},
        {"EliminateResumes", 1, 7}, {"EliminateResumes", 2, 7}, {"EliminateResumes", 3, 7},
        {"EliminateResumes", 4, 8}, {"EliminateResumes", 6, 9}, {"EliminateResumes", 5, 0},
        {"EliminateResumes", 7, 0}, {"ResumePending", 7, 3},    {"ResumePending", 8, 3},
        {"ResumePending", 9, 3},    {"ResumePending", 3, 0},    {"ResumePending", 4, 0},
    };
    auto seeded = seededApplications();
    // Applications already used by a row are no longer in their seeded state, so they must not be
    // picked again.
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
        // Points into seeded, which stays unchanged during the loop, so the pointer remains valid.
        const SeededApplication* pick = nullptr;
        for (const auto& application : seeded)
            if (application.userId != kSeeker && application.status == c.from &&
                !used.count({application.userId, application.positionId})) {
                pick = &application;
                break;
            }
        // Fails if the seed has too few applications in a state: a state named in several rows
        // needs as many of them.
        ASSERT_NE(pick, nullptr);
        used.insert({pick->userId, pick->positionId});
        const auto answer = move(c.action, pick->userId, pick->positionId);
        if (c.to == 0) {
            EXPECT_EQ(answer["status"], "0");
            EXPECT_FALSE(answer["message"].get<std::string>().empty());
            // State 1 is left out because stateOf() opens the resume and would itself turn 1 into
            // 2.
            if (c.from != 1) EXPECT_EQ(stateOf(pick->userId, pick->positionId), std::to_string(c.from));
            continue;
        }
        EXPECT_EQ(answer["status"], "1");
        EXPECT_EQ(stateOf(pick->userId, pick->positionId), std::to_string(c.to));
    }
    // No application, another company's position, a seeker's call.
    EXPECT_EQ(move("EliminateResumes", kSeeker, kNeverApplied)["status"], "0");
    // Position 810150 belongs to another company, so the demo company may not move candidates
    // there.
    EXPECT_EQ(move("EliminateResumes", kSeeker, "810150")["status"], "0");
    // The application exists and is in a fitting state; the refusal comes from the caller being a
    // seeker.
    EXPECT_EQ(
        call("EliminateResumes", {{"PositionId", kSeekerViewed}, {"toEmployId", kSeeker}}, kSeeker)["status"],
        "0");
}

// One application goes from 2 to 7 and back to 3, and each move is checked from the seeker's side.
TEST_F(CompanyResumeBackendTest, AMoveReachesTheSeekersListAndCourse) {
    // Confirms the starting state, since the action would give another result from another state.
    ASSERT_EQ(seekerRow(kSeekerViewed)["Status"], "2");
    ASSERT_EQ(move("EliminateResumes", kSeeker, kSeekerViewed)["status"], "1");
    const auto row = seekerRow(kSeekerViewed);
    EXPECT_EQ(row["Status"], "7");
    EXPECT_EQ(row["DisposeStatus"], "不合适");
    // A move by the company marks the row as unread for the seeker, which is how the change gets
    // noticed.
    EXPECT_EQ(row["PersonalUnreadStatus"], true);
    EXPECT_EQ(latestStep(kSeeker, kSeekerViewed), "简历不合适");

    ASSERT_EQ(move("ResumePending", kSeeker, kSeekerViewed)["status"], "1");
    now_ += 60 * 1000;
    EXPECT_EQ(latestStep(kSeeker, kSeekerViewed), "返回待处理");
    const auto steps =
        call("GetResumeCourse", {{"ToUserId", kSeeker}, {"PositionId", kSeekerViewed}}, kSeeker)["userInfo"];
    // At least four steps: applied, viewed, marked unsuitable, returned. Earlier steps are kept
    // when the state changes.
    ASSERT_GE(steps.size(), 4u);
    // Newest first, so the last entry is where it began, the application itself.
    EXPECT_EQ(steps.back()["OperationName"], "投递简历");
}

// Invites a seeker who never applied, which creates the application directly in state 4, and then
// moves the interview to another time. Wrong forms come first and must leave no row behind.
TEST_F(CompanyResumeBackendTest, AnOverlayInvitationReachesTheSeekersInterviews) {
    // InterviewTime has to stay the last entry, because the bad-time case below replaces it
    // through back().
    const CandidateValues form = {{"ToUserId", kSeeker},
                                  {"PositionId", kNeverApplied},
                                  {"InterViewContact", "金辉珠宝"},
                                  {"InterViewContactPhone", "0755、13900139000"},
                                  {"InterViewAddress", "水贝一路"},
                                  {"InterviewTime", "2026-12-20 10:30"}};
    const auto offered = offer(kSeeker, kNeverApplied);
    EXPECT_EQ(offered["IsInvite"], "False");
    // The form starts from the position's numbers, address and mail as its company's page lists them.
    httplib::Headers page;
    for (const auto& [name, value] :
         CandidateValues{{"CompanyId", kCompany}, {"PageIndex", "1"}, {"PageSize", "200"}})
        page.emplace(name, testing::requestForm(value));
    const auto positions = signedInCall("home", "HomeContacts/GetClientJobOffers", page, kSeeker, "demo123");
    // Stays null if the position is not on the company's page, which the assertion after the loop
    // catches.
    nlohmann::json listed;
    for (const auto& item : positions["userInfo"])
        if (item["ID"] == kNeverApplied) listed = item;
    ASSERT_FALSE(listed.is_null());
    for (const char* key : {"PostPhone", "Address", "PostEmail"}) {
        EXPECT_FALSE(offered[key].get<std::string>().empty()) << key;
        // Both lists must give the same contact data; the check for empty values before it keeps
        // two blanks from counting as a match.
        EXPECT_EQ(offered[key], listed[key]) << key;
    }
    for (const auto& missing : {"InterViewContact", "InterviewTime"}) {
        SCOPED_TRACE(missing);
        // A copy for each missing value, so the two errors are tested apart and the good form
        // stays usable.
        auto without = form;
        for (auto& [name, value] : without)
            if (name == missing) value.clear();
        EXPECT_EQ(call("CompanyIntervie", without)["status"], "0");
    }
    auto badTime = form;
    // "Tomorrow morning" is filled in but is not a date, so this tests the format rather than a
    // missing value.
    badTime.back().second = "明天上午";
    EXPECT_EQ(call("CompanyIntervie", badTime)["status"], "0");
    // After three refused forms the seeker still has no row for the position.
    EXPECT_EQ(seekerRow(kNeverApplied), nullptr);

    ASSERT_EQ(call("CompanyIntervie", form)["status"], "1");
    // Type "2" is asked here, so the invitation must be in the seeker's list of that type.
    const auto row = seekerRow(kNeverApplied, "2");
    ASSERT_FALSE(row.is_null());
    EXPECT_EQ(row["Status"], "4");
    // Sent as "2026-12-20 10:30"; the seeker's list writes slashes and adds the seconds.
    EXPECT_EQ(row["InterViewTime"], "2026/12/20 10:30:00");
    EXPECT_EQ(row["InterViewAddress"], "水贝一路");
    EXPECT_EQ(offer(kSeeker, kNeverApplied)["IsInvite"], "True");
    // The same form a second time fails, because the candidate is now invited for this position.
    EXPECT_EQ(call("CompanyIntervie", form)["status"], "0");

    // Moved to another time, the seeker's details follow.
    ASSERT_EQ(call("UpdateInterviewTime", {{"toUserId", kSeeker},
                                           {"positionId", kNeverApplied},
                                           {"InterviewTime", "2026-12-21 15:00"}})["status"],
              "1");
    // The company reads the new time with dashes and minutes, the seeker's row with slashes and
    // seconds. Both must show the same moment.
    EXPECT_EQ(resume(kSeeker, kNeverApplied)["userInfo"].back()["intervieInfo"][0]["InterViewTime"],
              "2026-12-21 15:00");
    EXPECT_EQ(seekerRow(kNeverApplied)["InterViewTime"], "2026/12/21 15:00:00");
    EXPECT_EQ(latestStep(kSeeker, kNeverApplied), "修改面试时间");
    // Only an arranged interview moves.
    EXPECT_EQ(call("UpdateInterviewTime", {{"toUserId", kSeeker},
                                           {"positionId", kSeekerViewed},
                                           {"InterviewTime", "2026-12-21 15:00"}})["status"],
              "0");
}

// A letter is the second way to invite. It must appear among the seeker's letters and also move
// the application from state 2 to 4.
TEST_F(CompanyResumeBackendTest, ALetterReachesTheSeekersLetters) {
    // FromCompanyId must stay first, as the next case replaces it through front().
    const CandidateValues letter = {{"FromCompanyId", kCompany},
                                    {"ToUserId", kSeeker},
                                    {"InterviewTime", "2026-12-22 09:00"},
                                    {"PositionManagementId", kSeekerViewed}};
    auto fromAnother = letter;
    fromAnother.front().second = "562310";
    // The signed-in company is not the one named as sender, so the letter is refused.
    EXPECT_EQ(call("AddHRLetter", fromAnother)["status"], "0");
    ASSERT_EQ(call("AddHRLetter", letter)["status"], "1");
    const auto letters = call("GetHRLetter", {{"PageIndex", "1"}, {"PageSize", "20"}}, kSeeker)["userInfo"];
    ASSERT_FALSE(letters.empty());
    // The letters come with the newest first, and this one keeps the time as it was sent.
    EXPECT_EQ(letters[0]["InterviewTime"], "2026-12-22 09:00");
    EXPECT_EQ(letters[0]["UserName"], "林晓雨");
    EXPECT_EQ(letters[0]["CompanyName"], "深圳金辉珠宝有限公司");
    // The application was only viewed before, so the letter alone made it an invitation.
    EXPECT_EQ(seekerRow(kSeekerViewed)["Status"], "4");
    EXPECT_EQ(offer(kSeeker, kSeekerViewed)["IsInvite"], "True");
    EXPECT_FALSE(offer(kSeeker, kSeekerViewed)["Address"].get<std::string>().empty());
    EXPECT_EQ(call("AddHRLetter", letter)["status"], "0");
}

// A candidate is invited for a position once, by the form or by a letter alike: a second
// invitation is refused with what became of the first, and changes nothing.
TEST_F(CompanyResumeBackendTest, ASecondInvitationForOnePositionSaysWhatBecameOfTheFirst) {
    // One application for each outcome: invited, interviewed, refused by the candidate, hired and
    // marked unsuitable. Each has its own message.
    const struct {
        const char* userId;
        const char* positionId;
        const char* message;
    } cases[] = {
        {kSeeker, kSeekerInvited, "已邀请该求职者参加此职位的面试，如需改期请修改面试时间"},
        {kSeeker, "810025", "该求职者已参加过此职位的面试"},
        {"238604", "810026", "该求职者已拒绝此职位的面试"},
        {"238605", "810026", "该求职者已被此职位录用"},
        {"238607", "810026", "该求职者已被标为不适合此职位"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.userId) + " " + c.positionId);
        // Read before the two attempts. If opening the resume changes its state, that has happened
        // by now and cannot look like an effect of the invitations.
        const auto before = resume(c.userId, c.positionId)["userInfo"].back();
        // The form is complete and its time lies ahead, so the earlier invitation is the only
        // reason left for a refusal.
        const auto form = call("CompanyIntervie", {{"ToUserId", c.userId},
                                                   {"PositionId", c.positionId},
                                                   {"InterViewContact", "王经理"},
                                                   {"InterViewContactPhone", "13900139000"},
                                                   {"InterViewAddress", "水贝一路"},
                                                   {"InterviewTime", "2026-12-22 10:30"}});
        EXPECT_EQ(form["status"], "0");
        EXPECT_EQ(form["message"], c.message);
        const auto letter = call("AddHRLetter", {{"FromCompanyId", kCompany},
                                                 {"ToUserId", c.userId},
                                                 {"InterviewTime", "2026-12-22 10:30"},
                                                 {"PositionManagementId", c.positionId}});
        EXPECT_EQ(letter["status"], "0");
        // The letter must give the same message as the form, word for word.
        EXPECT_EQ(letter["message"], c.message);
        const auto after = resume(c.userId, c.positionId)["userInfo"].back();
        EXPECT_EQ(after["Status"], before["Status"]);
        // Compares the whole interview list, so neither a second interview nor a changed time goes
        // unnoticed.
        EXPECT_EQ(after["intervieInfo"], before["intervieInfo"]);
    }
}

// No interview is arranged for a time gone by: neither a new invitation (the overlay form's, the
// letter's) nor a new time for an arranged one. A refused time changes nothing; the minute that
// is running still counts as now.
TEST_F(CompanyResumeBackendTest, AnInterviewIsNeverArrangedForATimeGone) {
    // Writes a moment to the minute in the form the actions accept. The seconds are dropped, so
    // the text names the start of that minute.
    const auto minutes = [](int64_t at) { return localTimeText(at, "%Y-%m-%d %H:%M"); };
    const int64_t now = now_;
    // 1796000000000 leaves 20,000 ms when divided by 60,000, so the minute began 20 seconds before
    // now. On an exact minute the last check below could not tell "this minute" from "now".
    ASSERT_GT(now % 60000, 0);  // the running minute began before now
    struct Case {
        const char* action;
        // InterviewTime is left out here and appended for each attempt, so one row serves the
        // past, the unreal and the present time.
        CandidateValues values;  // InterviewTime follows
        std::string position;
    };
    // The three ways to set a time, each on a position of its own. The accepted time at the end of
    // one row therefore does not disturb the next.
    const Case cases[] = {
        {"CompanyIntervie",
         {{"ToUserId", kSeeker},
          {"PositionId", kNeverApplied},
          {"InterViewContact", "金辉珠宝"},
          {"InterViewContactPhone", "13900139000"},
          {"InterViewAddress", "水贝一路"}},
         kNeverApplied},
        {"AddHRLetter",
         {{"FromCompanyId", kCompany}, {"ToUserId", kSeeker}, {"PositionManagementId", kSeekerViewed}},
         kSeekerViewed},
        {"UpdateInterviewTime", {{"toUserId", kSeeker}, {"positionId", kSeekerInvited}}, kSeekerInvited},
    };
    // The nearest one is 60 seconds back; cut to its minute it lies 80 seconds before now, just
    // outside the running minute.
    const std::pair<const char*, int64_t> gone[] = {
        {"yesterday", now - 24 * 3600 * 1000},
        {"an hour ago", now - 3600 * 1000},
        {"the minute before", now - 60 * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // For the position never applied to this is null, so an unchanged row there means that no
        // application was created.
        const auto before = seekerRow(c.position);
        for (const auto& [when, at] : gone) {
            SCOPED_TRACE(when);
            auto values = c.values;
            values.emplace_back("InterviewTime", minutes(at));
            const auto answer = call(c.action, values);
            EXPECT_EQ(answer["status"], "0");
            EXPECT_EQ(answer["message"], "面试时间不能早于当前时间");
            EXPECT_EQ(seekerRow(c.position), before);
        }
        // Nor for a day its month does not have, which would roll over into the next month.
        auto unreal = c.values;
        // The year is far ahead, so the time cannot be refused as past. The date itself is wrong,
        // and the message differs accordingly.
        unreal.emplace_back("InterviewTime", "2099-02-31 10:00");
        const auto refused = call(c.action, unreal);
        EXPECT_EQ(refused["status"], "0");
        EXPECT_EQ(refused["message"], "面试时间格式有误");
        EXPECT_EQ(seekerRow(c.position), before);
        auto values = c.values;
        // This text lies 20 seconds before now and is accepted all the same, because the
        // comparison goes by minutes.
        values.emplace_back("InterviewTime", minutes(now));
        EXPECT_EQ(call(c.action, values)["status"], "1");
        // The seconds are written as a fixed 00, since the stored time was sent without them.
        EXPECT_EQ(seekerRow(c.position)["InterViewTime"], localTimeText(now, "%Y/%m/%d %H:%M:00"));
    }
}

// The company sends its half with the seeker's fields empty; those empty values must not erase
// what the seeker wrote earlier.
TEST_F(CompanyResumeBackendTest, BothHalvesOfAnEvaluationAreKept) {
    // The seeker evaluated this past interview; the company adds its half.
    const char* past = "810025";
    ASSERT_EQ(call("RecruitmentAppraiseMark", {{"toEmployId", kSeeker},
                                               {"PositionId", past},
                                               {"EnterpriseScore", "7"},
                                               {"EnterprisesEvaluation", "沟通顺畅"},
                                               {"PersonalScore", ""},
                                               {"PersonalEvaluation", ""}})["status"],
              "1");
    // The company reads its own score and text back from the interview inside the resume.
    const auto interview = resume(kSeeker, past)["userInfo"].back()["intervieInfo"][0];
    EXPECT_EQ(interview["EnterpriseScore"], "7");
    EXPECT_EQ(interview["EnterprisesEvaluation"], "沟通顺畅");
    const auto seekers =
        call("GetPersonalResumeDetails", {{"ToUserId", kSeeker}, {"PositionId", past}}, kSeeker);
    // The seeker's score was already 7 before this call. It equals the company's score by chance
    // of the data, so the text on the next line is the clearer proof.
    EXPECT_EQ(seekers["userInfo"][0]["PersonalScore"], "7");
    EXPECT_EQ(seekers["userInfo"][0]["PersonalEvaluation"], "面试官很专业，流程清楚，环境也不错。");
    // A past interview is no longer refused.
    EXPECT_EQ(call("RefuseInterview", {{"PositionId", past}}, kSeeker)["status"], "0");
}

// The reverse of the test before: here the company has evaluated and the seeker has not.
TEST_F(CompanyResumeBackendTest, TheDemoSeekerHasAPastInterviewTheCompanyEvaluated) {
    const char* evaluated = "810063";
    const auto interviews = resume(kSeeker, evaluated)["userInfo"].back()["intervieInfo"];
    ASSERT_EQ(interviews.size(), 1u);
    EXPECT_EQ(interviews[0]["EnterpriseScore"], "8");
    EXPECT_FALSE(interviews[0]["EnterprisesEvaluation"].get<std::string>().empty());
    // The seeker reads the same interview, not yet evaluated from its side.
    const auto seekers =
        call("GetPersonalResumeDetails", {{"ToUserId", kSeeker}, {"PositionId", evaluated}}, kSeeker);
    ASSERT_EQ(seekers["status"], "1");
    // Present but empty, so the seeker's side can tell that its evaluation is still to come.
    EXPECT_EQ(seekers["userInfo"][0]["PersonalScore"], "");
    EXPECT_EQ(seekers["userInfo"][0]["InterViewContactPhone"], "075582345678");
}

// The second attempt of the same company is refused, while another company may still collect the
// same resume.
TEST_F(CompanyResumeBackendTest, AResumeIsCollectedOncePerCompany) {
    EXPECT_EQ(call("CollectionCVInfos", {{"CollectionUserId", "238601"}})["status"], "1");
    const auto again = call("CollectionCVInfos", {{"CollectionUserId", "238601"}});
    EXPECT_EQ(again["status"], "0");
    EXPECT_FALSE(again["message"].get<std::string>().empty());
    // Runs after the demo company has collected this resume, which shows that the rule holds for
    // each company by itself.
    EXPECT_EQ(call("CollectionCVInfos", {{"CollectionUserId", "238601"}}, kCompanyVisitor,
                   kPoolVisitorPassword)["status"],
              "1");
    // An unknown resume and a seeker as caller are both refused.
    EXPECT_EQ(call("CollectionCVInfos", {{"CollectionUserId", "99"}})["status"], "0");
    EXPECT_EQ(call("CollectionCVInfos", {{"CollectionUserId", "238601"}}, kSeeker)["status"], "0");
}

// Every page of a company list, asked 10 at a time until a page comes back short.
std::vector<nlohmann::json> allPagesOf(const std::function<nlohmann::json(int)>& page, int& pages) {
    std::vector<nlohmann::json> rows;
    // The limit of 50 ends the loop even if pages never come back short. The counter is the
    // caller's variable and keeps the number of the last page asked.
    for (pages = 1; pages < 50; ++pages) {
        const auto answer = page(pages);
        EXPECT_EQ(answer["status"], "1");
        for (const auto& row : answer["userInfo"]) rows.push_back(row);
        // Fewer than 10 rows mean the last page. A list of 23 is read as 10, 10 and 3, and leaves
        // pages at 3.
        if (answer["userInfo"].size() < 10) break;
    }
    return rows;
}

// Reads the same candidates as one full list, as the pending ones and day by day, and checks that
// the numbers fit together. Then it opens one unread resume and looks at its row again.
TEST_F(CompanyResumeBackendTest, ReceivedResumesPageAsPendingAllAndByInterviewDay) {
    const auto list = [&](const char* type, const std::string& day) {
        // The inner function keeps its own copies of type and day, because it is called after the
        // outer one has returned.
        return [this, type, day](int page) {
            return call("GetRecruitmentMessage", {{"CompanyId", kCompany},
                                                  {"InterviewTime", day},
                                                  {"ResumeType", type},
                                                  {"PageIndex", std::to_string(page)},
                                                  {"PageSize", "10"}});
        };
    };
    int pages = 0;
    const auto all = allPagesOf(list("3", ""), pages);
    EXPECT_GT(all.size(), 20u);
    const auto pending = allPagesOf(list("1", ""), pages);
    EXPECT_GT(pending.size(), 10u);
    // Speaks of the pending list, the last one read: it has more than 10 rows and so needs a
    // second page.
    EXPECT_GE(pages, 2);

    // Fixed widths and the order from year to second make text comparison the same as comparison
    // in time, which the ordering checks below depend on.
    const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
    std::set<std::string> seen;
    std::map<std::string, int> byState;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& row = all[i];
        SCOPED_TRACE(row.dump());
        for (const char* key : {"RealName", "Gender", "NativeLand", "WorkYears", "EducationalBackground",
                                "PostName", "Path", "Salary", "CreateDate", "Status", "DisposeStatus", "row",
                                "UpdateDate", "Age", "PositionId", "ID", "ToUserId"})
            EXPECT_TRUE(row[key].is_string()) << key;
        EXPECT_TRUE(row["EnterpriseUnreadStatus"].is_boolean());
        EXPECT_TRUE(std::regex_match(row["UpdateDate"].get<std::string>(), stamp));
        if (i > 0)
            EXPECT_GE(all[i - 1]["UpdateDate"].get<std::string>(), row["UpdateDate"].get<std::string>());
        // insert() reports false for a pair already seen. A candidate may appear for several
        // positions, but only once for each.
        EXPECT_TRUE(
            seen.insert(row["ToUserId"].get<std::string>() + "/" + row["PositionId"].get<std::string>())
                .second);
        // The right side is a comparison, so this checks both ways: unread exactly when the state
        // is 1.
        EXPECT_EQ(row["EnterpriseUnreadStatus"], row["Status"] == "1");
        ++byState[row["Status"]];
    }
    for (int state = 1; state <= 9; ++state) EXPECT_GT(byState[std::to_string(state)], 0) << state;
    // Pending means the states 1, 2 and 3, and their sum must give the length of the separately
    // read list.
    EXPECT_EQ(pending.size(), size_t(byState["1"] + byState["2"] + byState["3"]));

    // Days in order, each with its invited candidates; one day pages.
    const auto days = call("GetInterviewTimesForCompany", {{"CompanyId", kCompany}});
    ASSERT_EQ(days["status"], "1");
    ASSERT_GE(days["userInfo"].size(), 3u);
    // Month, day and hour may have one digit here, unlike in the rows, and the three groups take
    // the date apart.
    const std::regex dayText(R"((\d{4})/(\d{1,2})/(\d{1,2}) \d{1,2}:\d{2}:\d{2})");
    std::string previous;
    std::size_t invited = 0;
    bool aDayPages = false;
    for (const auto& day : days["userInfo"]) {
        const std::string text = day["InterViewTime"];
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, dayText)) << text;
        char key[16];
        // Pads the parts so that text sorts by date: "2026/9/30" becomes 20260930 and comes before
        // 20261001, while the raw texts would sort the other way.
        std::snprintf(key, sizeof key, "%04d%02d%02d", std::stoi(parts[1]), std::stoi(parts[2]),
                      std::stoi(parts[3]));
        // Strictly smaller, so the days rise and none appears twice. The empty start value lets
        // the first day pass.
        EXPECT_LT(previous, key);
        previous = key;
        // The day's text goes back to the backend just as it was received; the list must accept
        // its own form.
        const auto rows = allPagesOf(list("2", text), pages);
        EXPECT_FALSE(rows.empty()) << text;
        // A day's rows tell their interview's time, on that day, and come in its order.
        std::string earlier;
        for (const auto& row : rows) {
            EXPECT_EQ(row["Status"], "4");
            const std::string at = row["UpdateDate"];
            char day[16];
            // The rows write the date with padded parts, so the day is brought into that form
            // before the first 10 characters are compared.
            std::snprintf(day, sizeof day, "%04d/%02d/%02d", std::stoi(parts[1]), std::stoi(parts[2]),
                          std::stoi(parts[3]));
            EXPECT_EQ(at.substr(0, 10), day) << at;
            // Equal times are allowed, as two interviews may start together; the empty start value
            // passes the first row.
            EXPECT_LE(earlier, at);
            earlier = at;
        }
        // First and last must differ when there are several rows, otherwise the order check could
        // pass on times that are all equal.
        if (rows.size() > 1) EXPECT_LT(rows.front()["UpdateDate"], rows.back()["UpdateDate"]) << text;
        invited += rows.size();
        // Remembers whether at least one day was longer than a page of 10, so that paging within a
        // day is really exercised.
        aDayPages = aDayPages || rows.size() > 10;
    }
    EXPECT_TRUE(aDayPages);
    // The days together hold as many rows as there are applications in state 4, so none is missing
    // from its day or counted twice.
    EXPECT_EQ(invited, size_t(byState["4"]));

    // An unread resume opened is read from then on, changed at that moment.
    const auto unread =
        std::find_if(all.begin(), all.end(), [](const auto& row) { return row["Status"] == "1"; });
    ASSERT_NE(unread, all.end());
    // The value "2" comes from the read itself, which marks the resume as viewed.
    EXPECT_EQ(stateOf((*unread)["ToUserId"], (*unread)["PositionId"]), "2");
    // Fetched anew, because all still holds the rows from before the read. The row found in it
    // serves to look up the same candidate and position.
    const auto again = allPagesOf(list("3", ""), pages);
    const auto opened = std::find_if(again.begin(), again.end(), [&](const auto& row) {
        return row["ToUserId"] == (*unread)["ToUserId"] && row["PositionId"] == (*unread)["PositionId"];
    });
    ASSERT_NE(opened, again.end());
    EXPECT_EQ((*opened)["EnterpriseUnreadStatus"], false);
    EXPECT_EQ((*opened)["DisposeStatus"], "已查看");
    // The time of the change is the clock's present moment, with seconds, and not the time of the
    // application.
    EXPECT_EQ((*opened)["UpdateDate"], localTimeText(now_, "%Y/%m/%d %H:%M:%S"));
}

TEST_F(CompanyResumeBackendTest, ReceivedResumeListsRefuseWhatTheyCannotAnswer) {
    struct Case {
        const char* name;
        CandidateValues values;
        std::string caller;
        std::string password;
    };
    // Each row has one flaw: the type, the interview day, the page number, the company or the
    // caller. In the fourth row the caller is a real company that asks for another one's list.
    const Case cases[] = {
        {"unknown list", {{"ResumeType", "4"}}, kCompany, "demo123"},
        {"unreadable interview day", {{"ResumeType", "2"}, {"InterviewTime", "下周一"}}, kCompany, "demo123"},
        {"bad page", {{"ResumeType", "3"}, {"PageIndex", "0"}}, kCompany, "demo123"},
        {"another company's list",
         {{"ResumeType", "3"}, {"CompanyId", kCompanyVisitor}},
         kCompany,
         "demo123"},
        {"a seeker", {{"ResumeType", "3"}}, kSeeker, "demo123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = call("GetRecruitmentMessage", c.values, c.caller, c.password);
        EXPECT_EQ(answer["status"], "0");
        EXPECT_FALSE(answer["message"].get<std::string>().empty());
    }
    // The list of interview days is refused to a seeker as well.
    EXPECT_EQ(call("GetInterviewTimesForCompany", {}, kSeeker)["status"], "0");
}

// An anchored list of the company's candidates, asked page by page under one time flag.
struct AnchoredList {
    // The rows of all pages in the order they were received.
    std::vector<nlohmann::json> rows;
    // Taken from the first page and sent with each later one, which holds the list still while it
    // is read.
    std::string timeFlag;
    // The total that the first page reported; it must equal the number of rows collected.
    std::size_t count = 0;
};

// First reads complete lists and their filters, then adds an application and checks what the old
// flag shows: the new row under "new", the old rows under "more".
TEST_F(CompanyResumeBackendTest, AnchoredCandidateListsPageFilterAndGiveWhatCameAfterTheirFlag) {
    // A position with more than 20 applications, enough for a second page of 20.
    constexpr const char* kCrowded = "810021";
    const auto page = [this](const char* action, CandidateValues values, const std::string& type,
                             const std::string& flag, int index, const char* size) {
        // values is a copy of the caller's filters, so the paging headers are added without
        // changing the original.
        values.insert(values.end(), {{"OperateType", type},
                                     {"CreateDateTime", flag},
                                     {"PageIndex", std::to_string(index)},
                                     {"PageSize", size}});
        return call(action, values);
    };
    const auto everything = [&](const char* action, const CandidateValues& values, const char* size) {
        AnchoredList list;
        // An empty flag starts a new list. The answer brings the flag and the total used for the
        // remaining pages.
        const auto first = page(action, values, "more", "", 1, size);
        list.timeFlag = first.value("timeFlag", "");
        list.count = first.value("Count", 0u);
        for (int index = 1; index < 30; ++index) {
            // Page 1 is already at hand and is used again instead of being requested twice; the
            // others carry its flag.
            const auto answer = index == 1 ? first : page(action, values, "more", list.timeFlag, index, size);
            // A page past the end is answered with a refusal, which ends the loop. The limit of 30
            // guards against a list that never ends.
            if (answer["status"] != "1") break;
            for (const auto& row : answer["userInfo"]) list.rows.push_back(row);
        }
        // Checked for each list read this way, filtered ones included: the pages must add up to
        // the reported total.
        EXPECT_EQ(list.rows.size(), list.count) << action;
        return list;
    };

    // One position's resumes: more than a page of 20, then the end.
    const auto position = everything("GetResumePersonalInfo", {{"PositionManagementId", kCrowded}}, "20");
    EXPECT_GT(position.count, 20u);
    for (const auto& row : position.rows) EXPECT_EQ(row["PositionId"], kCrowded);
    // Page 3 of 20 starts at row 41. It is refused, so the list, which has more than 20 rows, ends
    // within page 2.
    const auto beyond = page("GetResumePersonalInfo", {{"PositionManagementId", kCrowded}}, "more",
                             position.timeFlag, 3, "20");
    EXPECT_EQ(beyond["status"], "0");
    EXPECT_EQ(beyond["message"], "没有更多数据了");

    // Invited candidates, each with its interview, and every filter keeps to its value.
    const auto invited = everything("MyInviteJobOffers", {}, "10");
    EXPECT_GT(invited.count, 10u);
    for (const auto& row : invited.rows) {
        EXPECT_EQ(row["Status"], "4");
        // State 4 goes with exactly one interview in each row of this list.
        EXPECT_EQ(row["intervieInfo"].size(), 1u);
        EXPECT_FALSE(row["workExperienceInfo"].is_null());
    }
    const auto received = everything("CompanyResumesReceived", {}, "20");
    // Received resumes include more than the invited ones, so the two lists are not the same
    // query.
    EXPECT_GT(received.count, invited.count);
    struct FilterCase {
        const char* action;
        const char* header;
        const char* value;
        // Null when the filter is checked by the shrunken count alone and no row field is
        // compared, as for JobType.
        const char* field;
    };
    const FilterCase filters[] = {
        {"MyInviteJobOffers", "PositionManagementId", kCrowded, "PositionId"},
        {"MyInviteJobOffers", "Gender", "0", "Gender"},
        {"MyInviteJobOffers", "Gender", "1", "Gender"},
        {"MyInviteJobOffers", "JobType", "全职", nullptr},
        {"CompanyResumesReceived", "WorkYears", "1年", "WorkYears"},
        {"CompanyResumesReceived", "Gender", "1", "Gender"},
        {"CompanyResumesReceived", "PositionManagementId", kCrowded, "PositionId"},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(std::string(f.action) + " " + f.header + "=" + f.value);
        const auto list = everything(f.action, {{f.header, f.value}}, "20");
        EXPECT_GT(list.count, 0u);
        // Compared with the unfiltered total of the same action. A filter that was ignored would
        // give the full count and fail.
        EXPECT_LT(list.count, std::string(f.action) == "MyInviteJobOffers" ? invited.count : received.count);
        if (f.field)
            for (const auto& row : list.rows) EXPECT_EQ(row[f.field], f.value);
    }

    // An application made after the flag is "new" to it and stays off the flag's pages.
    now_ += 60 * 1000;
    // The clock is a minute further, so this invitation creates an application later than
    // position.timeFlag. Candidate 238640 had none there before, as the single new row shows.
    ASSERT_EQ(call("CompanyIntervie", {{"ToUserId", "238640"},
                                       {"PositionId", kCrowded},
                                       {"InterViewContact", "王经理"},
                                       {"InterViewContactPhone", "075582345678"},
                                       {"InterViewAddress", "水贝"},
                                       {"InterviewTime", "2026-12-20 10:00"}})["status"],
              "1");
    // Asked with page index 2, and the one new row still arrives: it is the flag that decides what
    // counts as new.
    const auto fresh = page("GetResumePersonalInfo", {{"PositionManagementId", kCrowded}}, "new",
                            position.timeFlag, 2, "20");
    ASSERT_EQ(fresh["status"], "1");
    ASSERT_EQ(fresh["userInfo"].size(), 1u);
    EXPECT_EQ(fresh["userInfo"][0]["ToUserId"], "238640");
    // Count covers the whole list with the new application, although only one row is returned.
    EXPECT_EQ(fresh["Count"], position.count + 1);
    const auto old = page("GetResumePersonalInfo", {{"PositionManagementId", kCrowded}}, "more",
                          position.timeFlag, 1, "20");
    // Under the old flag page 1 begins with the same row as before, so a reader who is paging does
    // not see rows shift.
    EXPECT_EQ(old["userInfo"][0], position.rows[0]);
}

TEST_F(CompanyResumeBackendTest, AnchoredCandidateListsRefuseWhatTheyCannotAnswer) {
    struct Case {
        const char* name;
        const char* action;
        CandidateValues values;
        std::string caller;
        // The exact text expected together with a Count of 0, or null when only a message of some
        // kind is required.
        const char* message;
    };
    // Rows with a text are proper questions that find nothing. Those with null cannot be answered
    // at all: a foreign position, an unreadable flag or a seeker as caller.
    const Case cases[] = {
        {"a position without applications",
         "GetResumePersonalInfo",
         {{"PositionManagementId", "810003"}},
         kCompany,
         "没有找到简历哦"},
        {"another company's position",
         "GetResumePersonalInfo",
         {{"PositionManagementId", "810500"}},
         kCompany,
         nullptr},
        {"an unreadable flag", "CompanyResumesReceived", {{"CreateDateTime", "昨天"}}, kCompany, nullptr},
        {"a filter nothing passes",
         "CompanyResumesReceived",
         {{"WorkYears", "99年"}},
         kCompany,
         "暂时没有找到简历哦"},
        {"no invitation of that gender", "MyInviteJobOffers", {{"Gender", "2"}}, kCompany, "没有邀请面试哦"},
        {"a seeker", "MyInviteJobOffers", {}, kSeeker, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = call(c.action, c.values, c.caller);
        EXPECT_EQ(answer["status"], "0");
        if (c.message) {
            EXPECT_EQ(answer["message"], c.message);
            // An empty result is a refusal too, but it still reports its total as the number 0.
            EXPECT_EQ(answer["Count"], 0);
        } else {
            EXPECT_FALSE(answer["message"].get<std::string>().empty());
        }
    }
}

}  // namespace
}  // namespace sandbox
