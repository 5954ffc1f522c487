/*
 * Signs in to the demo backend over loopback HTTP, edits the parts of a resume and reads them back
 * from the decoded JSON answers. Two seekers carry most of the work: one comes filled in from the
 * demo data and shows how a complete resume reads, the other starts with placeholders and takes
 * the edits. An edit is checked through the matching Get action, a new sign-in, or the full resume
 * that joins the parts. Tests that edit the second seeker count on that account being empty when
 * they begin. The last test does without the fixture and starts its own server on handwritten seed
 * data.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using testing::kSeeker;
// The seeker's visitor account: a person account with nothing filled in.
constexpr const char* kFreshSeeker = "69135588";
// This account's password differs from the one the other accounts here share, so call() has to
// choose by user id.
constexpr const char* kFreshPassword = "908172k";
using testing::kCompany;

using ValuesByName = std::map<std::string, std::string>;

// The seeker's resume editors as the demo data answers them.
class ResumeBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // A signed-in call of a centre action with the values in request form.
    nlohmann::json call(const std::string& action, const ValuesByName& values = {},
                        const std::string& userId = kSeeker) {
        // The values travel as headers, not in a body, and each goes through requestForm first.
        // The personal form holds Chinese text and a line break, and a raw line break would end
        // the header; the tests read both back unchanged.
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, testing::requestForm(value));
        const std::string password = userId == kFreshSeeker ? kFreshPassword : "demo123";
        return signedInCall("center", "MemberContacts/" + action, headers, userId, password);
    }
    nlohmann::json fresh(const std::string& action, const ValuesByName& values = {}) {
        return call(action, values, kFreshSeeker);
    }
    // Gives "(none)" for a key that is missing or not a string, which keeps that case apart from a
    // string that is present but empty. A check against "" therefore fails when the key is absent.
    // contains() has to come first, because operator[] on a const json must not be used with a
    // missing key.
    static std::string text(const nlohmann::json& record, const char* key) {
        return record.contains(key) && record[key].is_string() ? record[key].get<std::string>() : "(none)";
    }

    // Returns a new map on each call, so a test may erase or blank a value without affecting the
    // next one. Salary differs on purpose of comparison from the one in objective(): 5000-7999元
    // here against 60元/小时 there, which lets the full resume show whose salary it carries.
    static ValuesByName fullPersonal() {
        return {{"RealName", "周小舟"},
                {"Gender", "1"},
                {"Birthday", "1999-02-03"},
                {"Phone", "13700137000"},
                {"JobStatus", "目前正在找工作"},
                {"WorkYears", "1年"},
                {"Living", "广东省-广州市-番禺区"},
                {"CardType", "护照"},
                {"CardId", "E12345678"},
                {"Email", "zhou@example.com"},
                {"Salary", "5000-7999元"},
                {"NativeLand", "江西省-赣州市"},
                {"MaritalStatus", "保密"},
                {"SelfIntroduction", "一行\n两行"},
                {"EducationalBackground", "大专"},
                {"IsSecrecy", "1"}};
    }
    // Carries no ID, which is what adding needs; a test that updates has to put the stored ID in
    // itself.
    static ValuesByName objective() {
        return {{"JobType", "兼职"},    {"Area", "广东省-深圳市-福田区"},
                {"Position", "雕蜡师"}, {"Salary", "60元/小时"},
                {"DutyTime", "即时"},   {"SelfIntroduction", "周末可上班"}};
    }
};

// Reads the seeded resume section by section and changes nothing. The exact names and the counts
// of two education and three work entries come from the demo data, so editing that seeker's data
// means editing these expectations too.
TEST_F(ResumeBackendTest, TheDemoSeekerHasEveryPartOfTheResume) {
    auto info = call("GetUserInfo", {{"userType", "0"}});
    ASSERT_EQ(info["status"], "1");
    // Has to hold before back() is called, since back() on an empty array is undefined.
    ASSERT_EQ(info["userInfo"].size(), 1u);
    const auto& personal = info["userInfo"].back();
    for (const char* key : {"RealName", "Gender", "Birthday", "Phone", "NativeLand", "JobStatus", "Living",
                            "WorkYears", "EducationalBackground", "CardType", "CardId", "Email", "Salary",
                            "MaritalStatus", "SelfIntroduction"}) {
        SCOPED_TRACE(key);
        // The three checks rule out three different gaps: a blank string, the placeholder of an
        // unfilled account, and a key that is missing or not a string.
        EXPECT_FALSE(text(personal, key).empty());
        EXPECT_NE(text(personal, key), "未填写");
        EXPECT_NE(text(personal, key), "(none)");
    }
    EXPECT_EQ(personal["RealName"], "林晓雨");
    EXPECT_EQ(personal["Phone"], "13800138000");
    EXPECT_EQ(personal["IsSecrecy"], false);

    auto objective = call("GetCareerObjective");
    ASSERT_EQ(objective["status"], "1");
    const auto& intention = objective["userInfo"].back();
    EXPECT_FALSE(text(intention, "ID").empty());
    EXPECT_EQ(intention["Position"], "珠宝设计师");
    EXPECT_EQ(intention["Salary"], "8000元/月");

    auto education = call("GetVictoryEducation");
    EXPECT_EQ(education["status"], "1");
    ASSERT_EQ(education["userInfo"].size(), 2u);
    for (const auto& entry : education["userInfo"]) {
        EXPECT_EQ(entry["UserId"], kSeeker);
        EXPECT_EQ(text(entry, "StartTime").size(), 7u) << "yyyy-MM";
    }
    auto work = call("GetVictoryWorkExperience");
    EXPECT_EQ(work["status"], "1");
    EXPECT_EQ(work["userInfo"].size(), 3u);

    // The position classes: two levels, every class with its positions (which have none below).
    auto classes = call("GetpPopularAndJobClass");
    ASSERT_EQ(classes["status"], "1");
    const auto& tree = classes["userInfo"].back()["jobtypeList"];
    ASSERT_FALSE(tree.empty());
    // Guards against a hollow pass: if every class came with an empty position list, the inner
    // loop would never run and nothing below would fail.
    bool someLeaf = false;
    for (const auto& jobClass : tree) {
        ASSERT_TRUE(jobClass["jobtype"].is_array()) << jobClass.dump();
        for (const auto& position : jobClass["jobtype"]) {
            EXPECT_FALSE(position.contains("jobtype"));
            someLeaf = true;
        }
    }
    EXPECT_TRUE(someLeaf);
}

// Pins down how an unfilled account reads. Most personal values show a placeholder, three stay
// blank, and the other sections answer with status "0" although nothing went wrong, so a client
// has to treat that status as "nothing there" as well.
TEST_F(ResumeBackendTest, OtherSeekersStartEmpty) {
    auto info = fresh("GetUserInfo", {{"userType", "0"}});
    ASSERT_EQ(info["status"], "1");
    const auto& personal = info["userInfo"].back();
    for (const char* key :
         {"RealName", "Birthday", "NativeLand", "JobStatus", "Living", "WorkYears", "EducationalBackground",
          "CardType", "CardId", "Salary", "MaritalStatus", "Email"}) {
        EXPECT_EQ(text(personal, key), "未填写") << key;
    }
    // Never "未填写": the phone would fail the form's check, the gender and introduction show as they are.
    for (const char* key : {"Phone", "Gender", "SelfIntroduction"}) EXPECT_EQ(text(personal, key), "") << key;
    EXPECT_EQ(personal["IsSecrecy"], false);

    EXPECT_EQ(fresh("GetCareerObjective")["status"], "0");
    for (const char* list : {"GetVictoryEducation", "GetVictoryWorkExperience"}) {
        auto answer = fresh(list);
        EXPECT_EQ(answer["status"], "0") << list;
        EXPECT_FALSE(text(answer, "message").empty());
        // The list is still an array, not null or absent, so a reader can loop over it without
        // looking at the status first.
        EXPECT_EQ(answer["userInfo"], nlohmann::json::array()) << "the empty list comes with the failure";
    }
    // The seeker's resume is its own: the demo seeker's is untouched by looking.
    EXPECT_EQ(call("GetVictoryEducation")["userInfo"].size(), 2u);
}

// Runs all refusals before the first good save. The account is then still unfilled, so a refused
// call that stored even the name would show up at once.
TEST_F(ResumeBackendTest, PersonalInformationIsSavedForTheRunAndNeedsTheRequiredRows) {
    // Each required value, absent or empty, is refused and changes nothing.
    for (const char* key : {"RealName", "Gender", "Birthday", "JobStatus", "WorkYears", "Living",
                            "NativeLand", "EducationalBackground"}) {
        // Absent and empty are tried separately, as a header that is not sent and one with an
        // empty value reach the server differently. With eight keys that makes 16 refused calls.
        for (bool empty : {false, true}) {
            // Built anew each time so that exactly one value is wrong and the refusal can only be
            // due to that key.
            ValuesByName values = fullPersonal();
            if (empty)
                values[key] = "";
            else
                values.erase(key);
            auto refused = fresh("UpdatePersonalInfo", values);
            EXPECT_EQ(refused["status"], "0") << key;
            // The message has to contain the key itself, so the refusal is tied to the value left
            // out and not to some other check.
            EXPECT_NE(text(refused, "message").find(key), std::string::npos);
        }
    }
    // After the 16 refusals the name is still the placeholder, although 14 of those calls carried
    // a valid one.
    EXPECT_EQ(fresh("GetUserInfo")["userInfo"].back()["RealName"], "未填写");

    ASSERT_EQ(fresh("UpdatePersonalInfo", fullPersonal())["status"], "1");
    const auto personal = fresh("GetUserInfo")["userInfo"].back();
    for (const auto& [key, value] : fullPersonal()) {
        // It is sent as "1" but comes back as a JSON boolean, for which text() would give
        // "(none)"; it is compared separately after the loop.
        if (key == "IsSecrecy") continue;
        EXPECT_EQ(text(personal, key.c_str()), value) << key;
    }
    EXPECT_EQ(personal["IsSecrecy"], true);
    // The account's login name follows, as the app's stored account does, and the personal page
    // marks the gender saved.
    EXPECT_EQ(signedInCall("center", "LoginContacts/Login", {}, kFreshSeeker,
                           kFreshPassword)["userInfo"][0]["LoginName"],
              "周小舟");
    EXPECT_EQ(signedInCall("community", "CommunityContacts/GetMyDynamic",
                           {{"ToUserId", testing::requestForm(kFreshSeeker)}}, kFreshSeeker,
                           kFreshPassword)["gender"],
              "1");

    // The company has no resume.
    EXPECT_EQ(call("GetUserInfo", {}, kCompany)["status"], "0");
    // Sends a complete form, so a missing value cannot be the reason for the refusal; the account
    // is.
    EXPECT_EQ(call("UpdatePersonalInfo", fullPersonal(), kCompany)["status"], "0");
}

// Follows the single intention a seeker may have: refused while incomplete, added, updated by its
// id, then added again. The order matters, because the later steps use the id the first add
// produced and the last check depends on which write came last.
TEST_F(ResumeBackendTest, AnIntentionIsAddedOnceThenUpdatedByItsId) {
    EXPECT_EQ(fresh("UpdateCareerObjective",
                    [] {
                        auto v = objective();
                        v["ID"] = "81001";
                        return v;
                    }())["status"],
              "0")
        << "another seeker's intention";
    ValuesByName incomplete = objective();
    incomplete.erase("Position");
    EXPECT_EQ(fresh("AddCareerObjective", incomplete)["status"], "0");
    // Neither the update under a foreign id nor the incomplete add may have created an intention.
    EXPECT_EQ(fresh("GetCareerObjective")["status"], "0");

    ASSERT_EQ(fresh("AddCareerObjective", objective())["status"], "1");
    auto stored = fresh("GetCareerObjective");
    ASSERT_EQ(stored["status"], "1");
    // The id is assigned by the server and add is only checked for its status, so it is read back
    // from the stored record.
    const std::string id = text(stored["userInfo"].back(), "ID");
    EXPECT_FALSE(id.empty());
    for (const auto& [key, value] : objective())
        EXPECT_EQ(text(stored["userInfo"].back(), key.c_str()), value) << key;

    // The self-introduction is optional.
    ValuesByName changed = objective();
    changed["ID"] = id;
    // Differs from the 60元/小时 of objective(), which makes the effect of the second add visible at
    // the end.
    changed["Salary"] = "9000元/月";
    changed.erase("SelfIntroduction");
    ASSERT_EQ(fresh("UpdateCareerObjective", changed)["status"], "1");
    // Adding again keeps the one intention under its id.
    ASSERT_EQ(fresh("AddCareerObjective", objective())["status"], "1");
    auto again = fresh("GetCareerObjective");
    ASSERT_EQ(again["userInfo"].size(), 1u);
    EXPECT_EQ(again["userInfo"].back()["ID"], id);

    // Each case breaks one thing and leaves the rest valid. Appending a digit to the real id gives
    // one that cannot equal it, whatever the server assigned.
    const std::vector<std::pair<std::string, ValuesByName>> refusals = {
        {"unknown id",
         [&] {
             auto v = objective();
             v["ID"] = id + "9";
             return v;
         }()},
        {"no id", objective()},
        {"no salary",
         [&] {
             auto v = objective();
             v["ID"] = id;
             v.erase("Salary");
             return v;
         }()},
    };
    for (const auto& [name, values] : refusals) {
        auto refused = fresh("UpdateCareerObjective", values);
        EXPECT_EQ(refused["status"], "0") << name;
        EXPECT_FALSE(text(refused, "message").empty()) << name;
    }
    // The second add replaced the 9000元/月 of the update, so its own 60元/小时 is stored. The refused
    // update without a salary has not blanked it.
    EXPECT_EQ(fresh("GetCareerObjective")["userInfo"].back()["Salary"], "60元/小时");
}

// Runs the same script over both kinds of entry, since their actions differ only in the name after
// Add, Get, Update and Delete. Unlike the intention, a seeker can hold several entries, so the
// checks also make sure that an update or delete touches only the one with the given id.
TEST_F(ResumeBackendTest, EducationAndWorkEntriesAreAddedUpdatedAndDeletedByTheirIds) {
    // The name completes the action, as in "Add" + "VictoryEducation". The optional key is the one
    // value an add may lack; the work entry even sends it empty.
    struct Kind {
        const char* name;
        ValuesByName entry;
        const char* optional;
    } kinds[] = {
        {"VictoryEducation",
         {{"StartTime", "2019-09"},
          {"EndTime", "2022-06"},
          {"EducationalInstitutions", "广州番禺职业技术学院"},
          {"Specialty", "首饰设计"},
          {"SpecialtyDesc", "起版与镶嵌"}},
         "SpecialtyDesc"},
        {"VictoryWorkExperience",
         {{"StartTime", "2022-07"},
          {"EndTime", "2024-01"},
          {"ExperienceCompany", "深圳鑫雅首饰厂"},
          {"Position", "执模工"},
          {"ExperienceContent", ""}},
         "ExperienceContent"},
    };
    for (auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::string name = kind.name;
        for (const auto& [key, value] : kind.entry) {
            // Compares contents, as key is a std::string. Of the five values in each entry, four
            // are therefore tried as missing.
            if (key == kind.optional) continue;
            ValuesByName missing = kind.entry;
            missing.erase(key);
            EXPECT_EQ(fresh("Add" + name, missing)["status"], "0") << key;
        }
        ASSERT_EQ(fresh("Add" + name, kind.entry)["status"], "1");
        ValuesByName second = kind.entry;
        // Starts years before the first entry, yet is expected behind it. The steps below rely on
        // index 0 being the entry that was added first.
        second["StartTime"] = "2010-01";
        ASSERT_EQ(fresh("Add" + name, second)["status"], "1");

        auto list = fresh("Get" + name);
        ASSERT_EQ(list["status"], "1");
        ASSERT_EQ(list["userInfo"].size(), 2u);
        const auto first = list["userInfo"][0];
        for (const auto& [key, value] : kind.entry) EXPECT_EQ(text(first, key.c_str()), value) << key;
        const std::string id = text(first, "ID");
        const std::string otherId = text(list["userInfo"][1], "ID");
        EXPECT_NE(id, otherId);

        // Starts from the full entry because an update is refused when a required value is
        // missing; it does not merge single fields.
        ValuesByName update = kind.entry;
        update["ID"] = id;
        update["EndTime"] = "2025-12";
        ASSERT_EQ(fresh("Update" + name, update)["status"], "1");
        // Refusals change nothing: another seeker's id, an unknown one, none, a missing value.
        const std::string seekersId = text(call("Get" + name)["userInfo"][0], "ID");
        ValuesByName noStart = update;
        noStart.erase("StartTime");
        // Each map is sent to Delete as it is, and its ID, or the lack of one, is then put into an
        // otherwise valid update. That way the id alone decides both refusals.
        for (const ValuesByName& refused :
             {ValuesByName{{"ID", seekersId}}, ValuesByName{{"ID", "999999"}}, ValuesByName{}}) {
            EXPECT_EQ(fresh("Delete" + name, refused)["status"], "0");
            ValuesByName updateRefused = update;
            if (refused.empty())
                updateRefused.erase("ID");
            else
                updateRefused["ID"] = refused.at("ID");
            EXPECT_EQ(fresh("Update" + name, updateRefused)["status"], "0");
        }
        EXPECT_EQ(fresh("Update" + name, noStart)["status"], "0");
        // Fetched again after all refusals: still two entries, with the one good update in place
        // and its start unchanged.
        list = fresh("Get" + name);
        ASSERT_EQ(list["userInfo"].size(), 2u);
        EXPECT_EQ(list["userInfo"][0]["EndTime"], "2025-12");
        EXPECT_EQ(list["userInfo"][0]["StartTime"], kind.entry["StartTime"]);

        ASSERT_EQ(fresh("Delete" + name, {{"ID", id}})["status"], "1");
        EXPECT_EQ(fresh("Delete" + name, {{"ID", id}})["status"], "0") << "deleted already";
        list = fresh("Get" + name);
        ASSERT_EQ(list["userInfo"].size(), 1u);
        // The entry that is left has to be the other one, which shows that the delete went by id
        // and not by position.
        EXPECT_EQ(list["userInfo"][0]["ID"], otherId);
        EXPECT_EQ(call("Get" + name)["status"], "1") << "the demo seeker's entries stay";
    }
}

// Covers what leaves the editors: the signature, seen on the next sign-in, and the full resume,
// where personal data, intention and work entries meet in one record. Values with the same name in
// two parts are chosen to differ, so a mix-up is caught.
TEST_F(ResumeBackendTest, TheSignatureGoesIntoTheAccountAndTheFullResumeShowsEveryEdit) {
    // A missing signature is refused while an empty one is accepted further down, so the server
    // has to tell the two apart.
    EXPECT_EQ(call("UpdateUserSignature")["status"], "0") << "no signature sent";
    ASSERT_EQ(call("UpdateUserSignature", {{"Signature", "专注原创设计"}})["status"], "1");
    EXPECT_EQ(signedInCall("center", "LoginContacts/Login")["userInfo"][0]["Signature"], "专注原创设计");
    // A company has a signature too; an empty one clears it.
    ASSERT_EQ(call("UpdateUserSignature", {{"Signature", ""}}, kCompany)["status"], "1");
    EXPECT_EQ(signedInCall("center", "LoginContacts/Login", {}, kCompany)["userInfo"][0]["Signature"], "");

    ASSERT_EQ(fresh("UpdatePersonalInfo", fullPersonal())["status"], "1");
    ASSERT_EQ(fresh("AddCareerObjective", objective())["status"], "1");
    ASSERT_EQ(fresh("AddVictoryWorkExperience", {{"StartTime", "2022-07"},
                                                 {"EndTime", "2024-01"},
                                                 {"ExperienceCompany", "深圳鑫雅首饰厂"},
                                                 {"Position", "执模工"}})["status"],
              "1");
    // ClientUserId names whose resume is wanted and is separate from the account that signs in;
    // here no user id is passed for the sign-in.
    httplib::Headers client = {{"ClientUserId", testing::requestForm(kFreshSeeker)}};
    auto answer = signedInCall("home", "HomeContacts/GetClientCVInformation", client);
    ASSERT_EQ(answer["status"], "1");
    const auto& resume = answer["userInfo"].back();
    EXPECT_EQ(resume["UserId"], kFreshSeeker);
    EXPECT_EQ(resume["RealName"], "周小舟");
    EXPECT_EQ(resume["gender"], "1");
    // The gender is expected under both spellings, so dropping either key breaks this test.
    EXPECT_EQ(resume["Gender"], "1");
    EXPECT_EQ(resume["Salary"], "60元/小时") << "the resume's salary is the intention's";
    EXPECT_EQ(resume["Position"], "雕蜡师");
    EXPECT_EQ(resume["PostName"], "雕蜡师");
    // The intention's introduction gets a key of its own because the personal one already uses
    // SelfIntroduction.
    EXPECT_EQ(resume["ObjSelfIntroduction"], "周末可上班");
    EXPECT_EQ(resume["SelfIntroduction"], "一行\n两行");
    EXPECT_EQ(resume["educationInfo"], nlohmann::json::array());
    ASSERT_EQ(resume["workExperienceInfo"].size(), 1u);
    // The entry's own Position stays inside the entry: 执模工 here, while the resume's top level
    // shows the intention's 雕蜡师.
    EXPECT_EQ(resume["workExperienceInfo"][0]["Position"], "执模工");

    client = {{"ClientUserId", testing::requestForm(kCompany)}};
    EXPECT_EQ(signedInCall("home", "HomeContacts/GetClientCVInformation", client)["status"], "0");
}

// Bad seed entries must not stop the demo from loading; the usable rest has to survive. Only
// accounts.json comes from the demo data, and resumes.json is written here with a wrong shape at
// each level.
TEST(ResumeSeedsTest, SeedsOfTheWrongShapeAreSkippedAndEntriesWithoutIdsGetOne) {
    const std::filesystem::path folder = kqx::testing::sandboxHome();
    std::filesystem::copy_file(std::filesystem::path(kqx::testing::demoDataFolder()) / "accounts.json",
                               folder / "accounts.json");
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // load() reads the file. The first three elements lack a usable UserId; the fourth has one,
    // but only its work list is an array.
    std::ofstream(folder / "resumes.json", std::ios::binary) << R"({"resumes": [
        "not a resume", {"personal": {"RealName": "无人"}}, 7,
        {"UserId": "238514", "personal": ["not", "an", "object"], "objective": "none",
         "educationInfo": "none",
         "workExperienceInfo": [{"ExperienceCompany": "甲", "Position": "乙"}, 3, {"ID": "90", "Position": "丙"}]}
    ]})";
    // The order is fixed: load the data, install the demo on the server, then start it, as the
    // port is only known after start().
    DemoBackend demo(folder.string());
    std::string error;
    ASSERT_TRUE(demo.load(&error)) << error;
    BackendServer server{BackendServer::Options{}};
    demo.install(server);
    const int port = server.start();
    ASSERT_GT(port, 0);
    auto call = [&](const std::string& action) {
        auto client = sandbox::testing::loopbackClient(port);
        auto result = client.Post("/center/api/MemberContacts/" + action,
                                  {{"userId", testing::requestForm("238514|" + std::string(32, 'A'))},
                                   {"userPwd", testing::requestForm("demo123")}},
                                  "", "text/plain");
        // A failed request or an undecodable body becomes a null json. Indexing that yields null
        // again, so the expectations below fail instead of crashing.
        return result ? testing::dealWithData(result->body).value_or(nullptr) : nlohmann::json();
    };
    EXPECT_EQ(call("GetUserInfo")["userInfo"][0]["RealName"], "未填写");
    EXPECT_EQ(call("GetCareerObjective")["status"], "0");
    EXPECT_EQ(call("GetVictoryEducation")["userInfo"], nlohmann::json::array());
    auto work = call("GetVictoryWorkExperience")["userInfo"];
    // Three elements were seeded and the bare 3 is dropped, which leaves two in their original
    // order.
    ASSERT_EQ(work.size(), 2u);
    // The entry without an id stands before the one with "90" and still gets 90 + 1 = 91.
    // Numbering therefore has to look at the whole list first, or a new id could collide with a
    // later one.
    EXPECT_EQ(work[0]["ID"], "91") << "after the largest seeded id";
    EXPECT_EQ(work[1]["ID"], "90");
    server.stop();
}

}  // namespace
}  // namespace sandbox
