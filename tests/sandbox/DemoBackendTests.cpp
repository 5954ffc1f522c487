/*
 * Runs the demo backend from a folder of JSON files and checks what it answers and which data it
 * refuses. The server tests load a folder, install the backend into a server, start it on a local
 * port and post requests whose values travel encoded in the headers; the reply body is decoded
 * back to JSON. The load tests need no server and look at the error text and the account count.
 * Some tests use the checked-in demo data, others write a small folder of their own to set up one
 * particular case. The last test compares two demo files with each other and runs no backend.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/LoopbackClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

// The fields a successful login record must have. Just their presence is checked, and the names
// are case-sensitive, so "proportion" and "showInfo" keep their small first letters.
const char* const kAccountFields[] = {
    "HeadPortraitPath", "AttentionNum", "DynamicNum", "Experience", "FansNum",  "LevelId",
    "LevelName",        "LoginName",    "Signature",  "Token",      "UserId",   "UserType",
    "Wealth",           "Phone",        "Email",      "EmailState", "IsAccept", "IsAuthenticate",
    "CompanyName",      "proportion",   "showInfo",
};

void writeFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps line ends as written. The temporary stream closes at the end of the
    // statement, so the file is complete before anything loads it. The folder must already exist,
    // since ofstream does not create one.
    std::ofstream(path, std::ios::binary) << text;
}

// A test calls serve() once before any request; until then port_ is -1 and nothing is listening.
class DemoBackendTest : public ::testing::Test {
  protected:
    // The backend is installed before the server starts, so the routes exist when the port opens.
    // ASSERT leaves just this method on failure; the calling test goes on.
    void serve(const std::string& folder) {
        DemoBackend demo(folder);
        std::string error;
        ASSERT_TRUE(demo.load(&error)) << error;
        demo.install(server_);  // the server keeps what it needs after `demo` is gone
        port_ = server_.start();
        ASSERT_GT(port_, 0);
    }

    // The login as the app sends it: the name with a fresh request id, the password in request form.
    nlohmann::json login(const std::string& name, const std::optional<std::string>& password,
                         const std::string& nonce = "6F1C0A2B9D3E4F5061728394A5B6C7D8") {
        // The name and the request id are joined by "|" and encoded as one value, so the backend
        // has to split them again after decoding.
        httplib::Headers headers = {{"userId", requestForm(name + "|" + nonce)},
                                    {"Udid", requestForm("0F8A3C2E-1B4D-4E6F-8A9B-0C1D2E3F4A5B")}};
        // No password leaves the header out, while an empty one is still sent in encoded form. The
        // backend answers these differently: "0" for the missing header, "01" for an empty
        // password on a known account.
        if (password) headers.emplace("userPwd", requestForm(*password));
        return call("/center/api/LoginContacts/Login", headers);
    }

    // No response and a body that cannot be decoded both give a null JSON value. Reading "status"
    // from it yields null, so a comparison with the expected text fails instead of crashing the
    // test.
    nlohmann::json call(const std::string& path, const httplib::Headers& headers) {
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post(path, headers, "", "text/plain");
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    BackendServer server_{BackendServer::Options{}};
    int port_ = -1;
};

TEST_F(DemoBackendTest, LoginAnswersByAccountAndPassword) {
    serve(kqx::testing::demoDataFolder());
    struct Case {
        std::string name, password, status, userId, userType;
    };
    // "11" is a successful login, "00" a name that no account has, "01" a known account with the
    // wrong password. An account can have several login names: "jinhui" and "561207" both lead to
    // user 561207. The name is looked up first, so "nobody" gets "00" although the password
    // belongs to other accounts.
    const Case cases[] = {
        {"238514", "demo123", "11", "238514", "0"},
        {"13800138000", "demo123", "11", "238514", "0"},
        {"561207", "demo123", "11", "561207", "1"},
        {"jinhui", "demo123", "11", "561207", "1"},
        {"69135588", "908172k", "11", "69135588", "0"},
        {"91437669", "908172k", "11", "91437669", "1"},
        {"nobody", "demo123", "00", "", ""},
        {"", "demo123", "00", "", ""},
        {"238514", "demo124", "01", "", ""},
        {"69135588", "", "01", "", ""},
        {"林晓雨", "demo123", "00", "", ""},  // a display name is no login name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.password);
        auto answer = login(c.name, c.password);
        ASSERT_TRUE(answer.is_object());
        EXPECT_EQ(answer["status"], c.status);
        ASSERT_TRUE(answer["userInfo"].is_array());
        // A failed login still has userInfo as an array, just empty, together with a message.
        if (c.status != "11") {
            EXPECT_TRUE(answer["userInfo"].empty());
            EXPECT_FALSE(answer["message"].get<std::string>().empty());
            continue;
        }
        ASSERT_EQ(answer["userInfo"].size(), 1u);
        const auto& record = answer["userInfo"].back();
        for (const char* field : kAccountFields) EXPECT_TRUE(record.contains(field)) << field;
        EXPECT_EQ(record["UserId"], c.userId);
        EXPECT_EQ(record["UserType"], c.userType);
        EXPECT_FALSE(record["Token"].get<std::string>().empty());
        // The counts are JSON numbers, whereas UserId and UserType are compared as strings above.
        EXPECT_TRUE(record["AttentionNum"].is_number_integer());
        EXPECT_FALSE(record.contains("passwd"));  // the answer never carries a password
    }
}

TEST_F(DemoBackendTest, LoginWithoutReadablePasswordIsAnError) {
    serve(kqx::testing::demoDataFolder());
    // "0" marks a request that could not be read, as opposed to "01" for a password that was read
    // and is wrong.
    EXPECT_EQ(login("238514", std::nullopt)["status"], "0");
    // The name is encoded properly and the password is plain text, so the password alone causes
    // the refusal.
    httplib::Headers garbage = {{"userId", requestForm("238514|ABC")}, {"userPwd", "not-a-cipher"}};
    EXPECT_EQ(call("/center/api/LoginContacts/Login", garbage)["status"], "0");
    EXPECT_EQ(call("/center/api/LoginContacts/Login", {{"userPwd", requestForm("demo123")}})["status"], "0");
    EXPECT_EQ(login("238514", "demo123")["status"], "11");  // and the server still answers
}

TEST_F(DemoBackendTest, VersionCheckFindsNoUpdate) {
    serve(kqx::testing::demoDataFolder());
    auto answer = call("/home/api/HomeContacts/GetSysVersions",
                       {{"SystemType", requestForm("IOS")}, {"Version", requestForm("1")}});
    EXPECT_EQ(answer["status"], "1");
    ASSERT_EQ(answer["userInfo"].size(), 1u);
    // UpdateType is a number here, while the status is a string.
    EXPECT_EQ(answer["userInfo"].back()["UpdateType"], 0);
    EXPECT_EQ(answer["userInfo"].back()["URL"], "");
}

TEST_F(DemoBackendTest, PasswordsAreComparedInTheirRequestForm) {
    // The folder holds nothing but accounts.json, so this also shows that the other data files are
    // optional.
    const std::filesystem::path folder = kqx::testing::sandboxHome();
    // Once the JSON escapes are resolved, the stored password is say "hi"\now, the same text the
    // first login below sends.
    writeFile(folder / "accounts.json", R"({"accounts": [
        {"password": "say \"hi\"\\now", "record": {"UserId": "300001", "UserType": "0", "Token": "t"}}]})");
    serve(folder.string());
    EXPECT_EQ(login("300001", "say \"hi\"\\now")["status"], "11");
    // Both sides are compared after escaping, where a double quote becomes $Q$. A password typed
    // with $Q$ therefore equals the one stored with quotes.
    EXPECT_EQ(login("300001", "say $Q$hi$Q$\\now")["status"], "11");  // what the escaping makes of it anyway
    // Single quotes are not folded into double ones. The account exists, so the answer is "01" and
    // not "00".
    EXPECT_EQ(login("300001", "say 'hi'\\now")["status"], "01");
}

TEST_F(DemoBackendTest, CannedAnswersServeLaterActions) {
    const std::filesystem::path folder = kqx::testing::sandboxHome();
    // Real accounts are needed for the sign-in checks. copy_file throws if the target is already
    // there, so the home folder must start without one.
    std::filesystem::copy_file(std::filesystem::path(kqx::testing::demoDataFolder()) / "accounts.json",
                               folder / "accounts.json");
    // One entry requires a sign-in, one has no signedIn and is open to anyone, and one collides
    // with the real login. Entries name a controller and an action but no leading path part: the
    // first is called under /home and the second under /center.
    writeFile(folder / "answers.json", R"({"answers": [
        {"controller": "LotteryContacts", "action": "GetHomeAnnouncement", "signedIn": true,
         "answer": {"status": "1", "userInfo": [{"ID": "7", "Title": "公告", "Content": "第一行\n第二行"}]}},
        {"controller": "TestContacts", "action": "CannedOnly",
         "answer": {"status": "1", "userInfo": []}},
        {"controller": "LoginContacts", "action": "Login", "answer": {"status": "11", "userInfo": []}}
    ]})");
    serve(folder.string());

    const std::string path = "/home/api/LotteryContacts/GetHomeAnnouncement";
    // The part after "|" may vary: 32 letters here, "ABC" in the refused cases. Those are
    // therefore refused for their credentials, not for a short request id.
    auto signedIn = call(path, {{"userId", requestForm("238514|" + std::string(32, 'A'))},
                                {"userPwd", requestForm("demo123")}});
    EXPECT_EQ(signedIn["status"], "1");
    EXPECT_EQ(signedIn["userInfo"][0]["Content"], "第一行\n第二行");

    struct Refused {
        const char* why;
        httplib::Headers headers;
    };
    // All of these get the plain "0", not the login's "00" or "01". The last one pairs an existing
    // account with a password valid for a different account, so the check has to be made per
    // account.
    const Refused refused[] = {
        {"wrong password", {{"userId", requestForm("238514|ABC")}, {"userPwd", requestForm("nope")}}},
        {"no password", {{"userId", requestForm("238514|ABC")}}},
        {"no user", {{"userPwd", requestForm("demo123")}}},
        {"other user's password",
         {{"userId", requestForm("69135588|ABC")}, {"userPwd", requestForm("demo123")}}},
    };
    for (const auto& r : refused) EXPECT_EQ(call(path, r.headers)["status"], "0") << r.why;

    EXPECT_EQ(call("/center/api/TestContacts/CannedOnly", {})["status"], "1");
    // A canned answer never replaces an action with logic.
    EXPECT_EQ(login("nobody", "x")["status"], "00");
}

TEST(DemoBackendLoad, ReportsBadDataWithoutKeepingAny) {
    struct Case {
        const char* name;
        const char* accounts;  // nullptr: no file
        const char* answers;   // nullptr: no file
        const char* mentions;
    };
    // Each case breaks one thing, and the error must name the file, the field or the entry, with
    // entries counted from 0. The cases about answers use an empty accounts list, which is valid,
    // so the fault can only come from answers.json.
    const Case cases[] = {
        {"no accounts file", nullptr, nullptr, "accounts.json"},
        {"not JSON", "{\"accounts\": [", nullptr, "accounts.json"},
        {"no accounts array", R"({"people": []})", nullptr, "accounts.json"},
        {"no password", R"({"accounts": [{"record": {"UserId": "1"}}]})", nullptr, "account 0"},
        {"no user id", R"({"accounts": [{"password": "p", "record": {"UserId": ""}}]})", nullptr,
         "account 0"},
        {"numeric user id", R"({"accounts": [{"password": "p", "record": {"UserId": 5}}]})", nullptr,
         "account 0"},
        {"bad login names",
         R"({"accounts": [{"password": "p", "loginNames": [1], "record": {"UserId": "1"}}]})", nullptr,
         "loginNames"},
        {"answers not JSON", R"({"accounts": []})", "[", "answers.json"},
        {"answer without action", R"({"accounts": []})",
         R"({"answers": [{"controller": "A", "answer": {}}]})", "answer 0"},
        {"bad signedIn", R"({"accounts": []})",
         R"({"answers": [{"controller": "A", "action": "B", "answer": {}, "signedIn": "yes"}]})", "signedIn"},
    };
    for (const auto& c : cases) {
        // The case name becomes the folder name, so names must be unique; otherwise files left by
        // an earlier case would be loaded again.
        const auto folder = std::filesystem::path(kqx::testing::sandboxHome()) / c.name;
        std::filesystem::create_directories(folder);
        // A nullptr writes no file, which differs from writing an empty or broken one.
        if (c.accounts) writeFile(folder / "accounts.json", c.accounts);
        if (c.answers) writeFile(folder / "answers.json", c.answers);
        DemoBackend demo(folder.string());
        std::string error;
        EXPECT_FALSE(demo.load(&error)) << c.name;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(demo.accountCount(), 0u) << c.name;
    }
}

TEST(DemoBackendLoad, TheCheckedInDemoDataHasBothRolesAndBothVisitors) {
    DemoBackend demo(kqx::testing::demoDataFolder());
    std::string error;
    ASSERT_TRUE(demo.load(&error)) << error;
    // The seeker, the company and one visitor of each role. Adding an account to the demo data
    // means changing this number.
    EXPECT_EQ(demo.accountCount(), 4u);
}

// The demo seeker's centre shows counts that the community's own pages agree with.
// One world: the counts a demo account's record gives its centre are those its community page
// counts from the follows and statuses, for the company as for the seeker.
TEST(DemoBackendLoad, TheDemoAccountsFollowAndStatusCountsAreTheCommunitys) {
    const std::filesystem::path folder = kqx::testing::demoDataFolder();
    const auto accounts = nlohmann::json::parse(std::ifstream(folder / "accounts.json"));
    const auto community = nlohmann::json::parse(std::ifstream(folder / "community.json"));
    for (const char* userId : {"238514", "561207"}) {
        SCOPED_TRACE(userId);
        // Stays null when no account has this id, which the is_object check below turns into a
        // clear failure.
        nlohmann::json record;
        for (const auto& account : accounts["accounts"])
            if (account["record"]["UserId"] == userId) record = account["record"];
        ASSERT_TRUE(record.is_object());
        size_t statuses = 0;
        for (const auto& status : community["statuses"]) statuses += status["UserId"] == userId ? 1 : 0;
        // Sets count a person once even if the same follow is listed twice.
        std::set<std::string> followed, fans;
        for (const auto& follow : community["follows"]) {
            // UserId follows AttentionId. An entry with UserId A and AttentionId B adds B to those
            // A follows and A to the fans of B.
            if (follow["UserId"] == userId) followed.insert(follow["AttentionId"].get<std::string>());
            if (follow["AttentionId"] == userId) fans.insert(follow["UserId"].get<std::string>());
        }
        // The record must hold numbers: a JSON string "5" does not equal 5.
        EXPECT_EQ(record["AttentionNum"], followed.size());
        EXPECT_EQ(record["FansNum"], fans.size());
        EXPECT_EQ(record["DynamicNum"], statuses);
        // Two zeros would also agree, so the demo accounts must really have follows and fans.
        EXPECT_GT(followed.size(), 0u);
        EXPECT_GT(fans.size(), 0u);
        if (record["UserType"] == "0") EXPECT_FALSE(record["showInfo"].get<std::string>().empty());
    }
}

}  // namespace
}  // namespace sandbox
