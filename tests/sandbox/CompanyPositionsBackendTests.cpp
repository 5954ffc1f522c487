// The demo backend's side of a company's own positions and of its company information.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;
using Values = std::vector<std::pair<std::string, std::string>>;

using testing::kCompany;
using testing::kNonce;
using testing::kSeeker;
// Used where an action must fail because the position belongs to another company; a seeker can
// still open it afterwards.
constexpr const char* kOthersPosition = "810101";  // posted by 562310

// The posting form's headers of a complete position.
Values formValues() {
    // The order matters: tests change PostName as entry 0 and Hiring as entry 3.
    // AcademicRequirements and PostEmail are empty and the form is still accepted, so they are
    // optional. The $@$ in JobDescription stands for a line break and is read back as one.
    return {{"PostName", "古法金工艺师"},   {"PostType", "黄金工艺"},          {"JobType", "全职"},
            {"Hiring", "2"},                {"Payroll", "8000-12000元/月"},   {"Welfare", "五险一金,包住"},
            {"ExperienceYear", "3-4年"},    {"AcademicRequirements", ""},     {"PostEmail", ""},
            {"PostPhone", "0755123、139"},  {"JobDescription", "锤揲$@$錾刻"}, {"Requirements", "细心"},
            {"PostCity", "广东-深圳-罗湖区 水贝一路"}, {"Latitude", "22.584150"}, {"Longitude", "114.131480"}};
}

// Drives a company's own positions through their life: listing with filters, closing and opening,
// refreshing, deleting, posting and changing. It also reads the company information record. After
// an action a test looks at the result from outside, through the company's list with row() or as a
// seeker with seekersPage(). The clock is now_, and moving it before a refresh or a post puts the
// position on top of the newest-first list.
class CompanyPositionsBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    void prepare(DemoBackend& demo) override {
        demo.setClock([this] { return now_.load(); });
    }

    // Calls go to the center root as the demo company by default. Passing kSeeker signs in a user
    // of the wrong kind with the same password.
    nlohmann::json call(const std::string& action, const Values& values, const std::string& userId = kCompany) {
        httplib::Headers headers = {{"userId", requestForm(userId + "|" + kNonce)},
                                    {"userPwd", requestForm("demo123")}};
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/center/api/" + action, headers, "", "text/plain");
        // No reply and an unreadable reply both turn into JSON null.
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }
    // Empty strings switch a filter off. The page size 200 is the largest the tests see accepted,
    // as 201 is refused, and it holds all 100 positions.
    nlohmann::json offers(const std::string& jobType = "", const std::string& state = "",
                          const std::string& userId = kCompany) {
        return call("MemberContacts/GetJobOffers",
                    {{"JobType", jobType}, {"PostStatus", state}, {"OperateType", "more"}, {"CreateDateTime", ""},
                     {"PageIndex", "1"}, {"PageSize", "200"}},
                    userId);
    }
    // The company's row with that id, or null.
    nlohmann::json row(const std::string& id) {
        // The answer is kept in a named value because the loop walks a part of it; a temporary
        // could be gone before the loop reads its rows.
        const nlohmann::json list = offers();
        for (const auto& item : list["userInfo"])
            if (item["ID"] == id) return item;
        return nullptr;
    }
    // Reads the position as the demo seeker. Status "1" means seekers can still open it, "0" that
    // it is gone for them.
    nlohmann::json seekersPage(const std::string& id) {
        return call("MemberContacts/GetPositionDetails", {{"PositionManagementId", id}, {"IsAdd", "1"}}, kSeeker);
    }

    std::atomic<int64_t> now_{1796000000000};
};

TEST_F(CompanyPositionsBackendTest, CompanyInformationIsTheCallersWholeRecord) {
    const auto answer = call("MemberContacts/GetCompanyInfo", {});
    ASSERT_EQ(answer["status"], "1");
    ASSERT_EQ(answer["userInfo"].size(), 1u);
    const auto& record = answer["userInfo"].back();
    // The key list fixes the shape of the record; a key must be present even when its value is
    // empty.
    for (const char* key :
         {"BusinessLicenseStatus", "CompanyName", "Website", "CompanyId", "CreateDateTime", "Tel", "City", "HeadMan",
          "TaxRegistrationStatus", "Fax", "Path", "Address", "Longitude", "Province", "District",
          "CompanyInformation", "ThreeCardAll", "Email", "CompanyType", "CompanySize", "CompanyIdea",
          "OrganizationCodeStatus", "Latitude", "IsSecrecy"}) {
        EXPECT_TRUE(record.contains(key)) << key;
    }
    EXPECT_EQ(record["CompanyId"], kCompany);
    EXPECT_EQ(record["Address"], "广东-深圳-罗湖区 水贝珠宝产业园B座8楼");
    // The three certificate states differ in the demo record, 2, 1 and 0, so a mix-up between the
    // fields would show here.
    EXPECT_EQ(record["BusinessLicenseStatus"], "2");
    EXPECT_EQ(record["TaxRegistrationStatus"], "1");
    EXPECT_EQ(record["OrganizationCodeStatus"], "0");

    const auto seeker = call("MemberContacts/GetCompanyInfo", {}, kSeeker);
    EXPECT_EQ(seeker["status"], "0");
    EXPECT_FALSE(seeker["message"].get<std::string>().empty());
}

TEST_F(CompanyPositionsBackendTest, TheListIsTheCallersOwnNewestFirstWithItsFilters) {
    const auto all = offers();
    ASSERT_EQ(all["status"], "1");
    const auto& items = all["userInfo"];
    // All positions of the company, open and closed; later tests count from this 100.
    ASSERT_EQ(items.size(), 100u);
    std::set<std::string> kinds, states, units;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].dump());
        for (const char* key : {"ID", "JobType", "PostName", "PostType", "Hiring", "Payroll", "Welfare",
                                "ExperienceYear", "PostEmail", "PostPhone", "JobDescription", "Requirements",
                                "PostStatus", "AcademicRequirements", "CompanyName", "CompanyType", "CompanySize",
                                "CreateDateTime", "timeFlag", "DeliveryCount", "ReadCount", "PostCity", "Longitude",
                                "Latitude", "NewCount"}) {
            EXPECT_TRUE(items[i].contains(key)) << key;
        }
        EXPECT_EQ(items[i]["CompanyName"], "深圳金辉珠宝有限公司");
        // CreateDateTime is compared as text with the row before it, and equal times are allowed.
        // Row 0 has no row before it.
        if (i > 0) EXPECT_GE(items[i - 1]["CreateDateTime"], items[i]["CreateDateTime"]);
        kinds.insert(items[i]["JobType"]);
        states.insert(items[i]["PostStatus"]);
        const std::string pay = items[i]["Payroll"];
        // Keeps the text from 元 on: "8000-12000元/月" gives "元/月". "面议" contains no 元, so find would
        // return npos and substr would throw; that value is therefore kept whole.
        units.insert(pay == "面议" ? pay : pay.substr(pay.find("元")));
    }
    // Comparing whole sets proves both that each kind occurs in the demo data and that no other
    // kind does.
    EXPECT_EQ(kinds, (std::set<std::string>{"全职", "兼职", "实习"}));
    EXPECT_EQ(states, (std::set<std::string>{"1", "2"}));
    EXPECT_TRUE(units.count("元/月") && units.count("元/年") && units.count("面议"));
    // The newest position is the demo's most read one, with unopened resumes.
    EXPECT_EQ(items[0]["ID"], "810026");
    EXPECT_EQ(items[0]["NewCount"], "3");

    // Two filter values to send, then the field to look at in the returned rows and the value it
    // must have.
    struct Case {
        const char* jobType;
        const char* state;
        const char* key;
        const char* value;
    };
    // One filter by kind, one by state, and one with both set, where the state is what is
    // compared.
    for (const Case& c : {Case{"实习", "", "JobType", "实习"}, Case{"", "2", "PostStatus", "2"},
                          Case{"全职", "1", "PostStatus", "1"}}) {
        const auto kept = offers(c.jobType, c.state);
        ASSERT_EQ(kept["status"], "1");
        // Fewer rows than the unfiltered list shows that the filter removed something; the loop
        // then shows that what stayed matches it.
        EXPECT_LT(kept["userInfo"].size(), items.size());
        for (const auto& item : kept["userInfo"]) EXPECT_EQ(item[c.key], c.value) << item.dump();
    }
    // Nothing to show is a refusal with an empty list.
    const auto none = offers("兼职", "2");
    EXPECT_EQ(none["status"], "0");
    EXPECT_TRUE(none["userInfo"].empty());

    EXPECT_EQ(offers("", "", kSeeker)["status"], "0");
    // One above the accepted page size of 200 is refused as a whole, not cut down to 200.
    EXPECT_EQ(call("MemberContacts/GetJobOffers", {{"PageIndex", "1"}, {"PageSize", "201"}})["status"], "0");
}

// Runs the refusals first and shows that they changed nothing, then performs each action on an own
// position and reads the list again.
TEST_F(CompanyPositionsBackendTest, RowActionsChangeOnlyTheCallersOwnPositions) {
    struct Case {
        const char* name;
        const char* action;
        Values values;
        const char* status;
    };
    // Each row breaks one rule: the position belongs to someone else, the state is neither "1" nor
    // "2", the id is missing, or no such position exists.
    const Case refused[] = {
        {"close another's", "MemberContacts/StopOrOpenJobOffers", {{"ID", kOthersPosition}, {"PostStatus", "2"}}, "0"},
        {"unknown state", "MemberContacts/StopOrOpenJobOffers", {{"ID", "810026"}, {"PostStatus", "3"}}, "0"},
        {"no id", "MemberContacts/StopOrOpenJobOffers", {{"PostStatus", "2"}}, "0"},
        {"refresh another's", "MemberContacts/UpdateJobUp", {{"PositionManagementId", kOthersPosition}}, "0"},
        {"delete another's", "MemberContacts/DeleteJobOffers", {{"ID", kOthersPosition}}, "0"},
        {"delete nothing", "MemberContacts/DeleteJobOffers", {{"ID", "999999"}}, "0"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const auto answer = call(c.action, c.values);
        EXPECT_EQ(answer["status"], c.status);
        // A refusal must carry a message for the user; its wording is left open here.
        EXPECT_FALSE(answer["message"].get<std::string>().empty());
    }
    // The other company's position is still there for a seeker after the refused close and delete,
    // and the own position is still open.
    EXPECT_EQ(seekersPage(kOthersPosition)["status"], "1");
    EXPECT_EQ(row("810026")["PostStatus"], "1");

    // Closing and opening use one action with PostStatus "2" and "1". The position is opened again
    // so that the rest of the test starts from the seeded state.
    EXPECT_EQ(call("MemberContacts/StopOrOpenJobOffers", {{"ID", "810026"}, {"PostStatus", "2"}})["status"], "1");
    EXPECT_EQ(row("810026")["PostStatus"], "2");
    EXPECT_EQ(call("MemberContacts/StopOrOpenJobOffers", {{"ID", "810026"}, {"PostStatus", "1"}})["status"], "1");
    EXPECT_EQ(row("810026")["PostStatus"], "1");

    // A refreshed position is published now: first in the list.
    now_ += 60 * 60 * 1000;
    EXPECT_EQ(call("MemberContacts/UpdateJobUp", {{"PositionManagementId", "810100"}})["status"], "1");
    // The clock has moved an hour, so the refreshed position has a later date than the others and
    // must be at index 0.
    EXPECT_EQ(offers()["userInfo"][0]["ID"], "810100");

    EXPECT_EQ(call("MemberContacts/DeleteJobOffers", {{"ID", "810100"}})["status"], "1");
    // row() gives null for an id that is not in the list, which is how a deletion shows. The list
    // then has 100 - 1 = 99 rows.
    EXPECT_TRUE(row("810100").is_null());
    EXPECT_EQ(offers()["userInfo"].size(), 99u);
    EXPECT_EQ(seekersPage("810100")["status"], "0");
}

// The refused forms come first and must leave the list at 100 rows. Then one position is posted,
// read by both sides and changed.
TEST_F(CompanyPositionsBackendTest, PostingAndChangingCheckTheFormAndReachTheSeekers) {
    // Each required value missing, or a head count that is no whole number, is refused.
    for (const char* key : {"PostName", "PostType", "JobType", "Hiring", "Payroll", "Welfare", "ExperienceYear",
                            "PostPhone", "JobDescription", "Requirements", "PostCity", "Latitude", "Longitude"}) {
        SCOPED_TRACE(key);
        // A fresh copy for each key, so one value is missing at a time; the loop binds by
        // reference to clear it inside that copy.
        Values values = formValues();
        for (auto& [name, value] : values)
            if (name == key) value.clear();
        EXPECT_EQ(call("MemberContactsV12/AddJobOffers", values)["status"], "0");
    }
    for (const char* hiring : {"-1", "2.5", "两"}) {
        Values values = formValues();
        // Entry 3 of the form is Hiring. A sign, a fraction and a written number must each be
        // refused.
        values[3].second = hiring;
        EXPECT_EQ(call("MemberContactsV12/AddJobOffers", values)["status"], "0") << hiring;
    }
    EXPECT_EQ(call("MemberContactsV12/AddJobOffers", formValues(), kSeeker)["status"], "0");
    // Still 100 rows: none of the refused posts was stored.
    EXPECT_EQ(offers()["userInfo"].size(), 100u);

    // One minute later than the seeded moment, so that the new position sorts before the others.
    now_ += 60 * 1000;
    const auto added = call("MemberContactsV12/AddJobOffers", formValues());
    ASSERT_EQ(added["status"], "1");
    const auto first = offers()["userInfo"][0];
    EXPECT_EQ(first["PostName"], "古法金工艺师");
    EXPECT_EQ(first["PostType"], "黄金工艺");
    EXPECT_EQ(first["PostCity"], "广东-深圳-罗湖区 水贝一路");
    EXPECT_EQ(first["Hiring"], "2");
    EXPECT_EQ(first["PostStatus"], "1");
    // A position just posted is open and has no unread resumes yet.
    EXPECT_EQ(first["NewCount"], "0");
    // The form sent "锤揲$@$錾刻"; the marker comes back as a line break.
    EXPECT_EQ(first["JobDescription"], "锤揲\n錾刻");
    // The form did not name an id, so the backend chose one; it is needed for the change below.
    const std::string id = first["ID"];
    EXPECT_EQ(seekersPage(id)["status"], "1");

    Values changed = formValues();
    changed[0].second = "古法金大师";
    // A change sends the whole form again plus the ID that tells which position it is for.
    changed.emplace_back("ID", id);
    EXPECT_EQ(call("MemberContactsV12/UpdateJobOffers", changed)["status"], "1");
    EXPECT_EQ(row(id)["PostName"], "古法金大师");

    // A complete form with another company's position id fails on ownership alone.
    Values others = formValues();
    others.emplace_back("ID", kOthersPosition);
    EXPECT_EQ(call("MemberContactsV12/UpdateJobOffers", others)["status"], "0");
    // A refused change leaves the position as it was.
    Values incomplete = changed;
    // The name is emptied while the id stays valid; the old name read afterwards shows that the
    // change was not half applied.
    incomplete[0].second = "";
    EXPECT_EQ(call("MemberContactsV12/UpdateJobOffers", incomplete)["status"], "0");
    EXPECT_EQ(row(id)["PostName"], "古法金大师");
}

}  // namespace
}  // namespace sandbox
