// The demo backend's job search against the checked-in demo data, on a test clock.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

using sandbox::testing::dealWithData;
using sandbox::testing::requestForm;

using Values = std::vector<std::pair<std::string, std::string>>;

using testing::kCompany;
using testing::kNonce;
using testing::kSeeker;
// A day in the clock's unit, milliseconds. The LL makes the product 64-bit from the first factor,
// and the offsets need it: 60 days are 5,184,000,000 ms, more than 32 bits hold.
constexpr int64_t kDay = 24LL * 3600 * 1000;

// The sandbox's own local time (the services' zone), whatever zone the machine is set to.
int64_t localMillis(int year, int month, int day, int hour, int minute, int second) {
    // The braces zero the fields not set below, such as tm_isdst and tm_wday, which would
    // otherwise hold garbage.
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so December 2026 goes in as 126 and 11.
    // The day of the month needs no shift.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return sandbox::localCalendarMillis(local);
}

// The way back from localMillis, in the same zone. With year-first, zero-padded formats the texts
// sort as the times do, which is why the tests can compare dates as plain strings.
std::string localText(int64_t millis, const char* format) {
    return sandbox::localTimeText(millis, format);
}

// Low and high yuan of "a-b元/unit" and the unit; {-1, -1, ""} for "面议".
struct Pay {
    long low = -1;
    long high = -1;
    std::string unit;
};
// Cuts the text at "元": "3000-8000元/月" gives low 3000, high 8000 and the unit "/月". Text without
// "元" keeps the defaults, so callers recognise it by its empty unit.
Pay payOf(const std::string& payroll) {
    Pay pay;
    const auto yuan = payroll.find("元");
    if (yuan == std::string::npos) return pay;
    const std::string amount = payroll.substr(0, yuan);
    // Skips the whole character by its length in bytes; adding 1 would leave part of a multi-byte
    // character at the front of the unit.
    pay.unit = payroll.substr(yuan + std::string("元").size());
    // A single amount has no '-', so find gives npos: substr(0, npos) is the whole text, and npos
    // + 1 wraps to 0, which makes the next line read the whole text too. "200元/天" so becomes low
    // 200, high 200.
    pay.low = std::stol(amount.substr(0, amount.find('-')));
    pay.high = std::stol(amount.substr(amount.find('-') + 1));
    // The search takes a yearly pay as its monthly share.
    if (pay.unit == "/年") {
        // Whole-number division: 100000-150000 a year becomes 8333-12500 a month. Since the unit
        // changes as well, no caller sees "/年".
        pay.unit = "/月";
        pay.low /= 12;
        pay.high /= 12;
    }
    return pay;
}

// Runs the demo backend behind a loopback port and talks to it over HTTP as a client does.
// Expected values come from the demo data files or from the fields of the answers themselves, and
// time stands still unless a test moves now_.
class JobSearchBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    void prepare(DemoBackend& demo) override {
        // The lambda reads now_ each time the backend asks for the time, so a test that adds to
        // now_ moves the running backend along without starting it again.
        demo.setClock([this] { return now_.load(); });
    }

    // A call as the app makes it: every value in request form, the user id with a request id.
    nlohmann::json call(const std::string& root, const std::string& action, const Values& values,
                        const std::string& userId = kSeeker, const std::string& password = "demo123") {
        // All values of a call travel as headers, with an empty body. The user id is joined to the
        // nonce by '|' before it is put in request form.
        httplib::Headers headers = {{"userId", requestForm(userId + "|" + kNonce)}};
        // An empty password leaves the header out altogether, which is a different case from
        // sending a wrong one; the signed-out test uses both.
        if (!password.empty()) headers.emplace("userPwd", requestForm(password));
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        auto client = sandbox::testing::loopbackClient(port_);
        auto result = client.Post("/" + root + "/api/" + action, headers, "", "text/plain");
        // A failed connection gives a null JSON value, as does a body that doesn't decode.
        // Indexing a non-const null yields null again, so a check on "status" then fails with a
        // message instead of throwing.
        if (!result) return nullptr;
        return dealWithData(result->body).value_or(nullptr);
    }

    // The positions the demo data gives the user as favourites from the start (favourites.json).
    std::set<std::string> seededFavourites(const std::string& userId) {
        std::set<std::string> ids;
        // The parsed file must have a name of its own: looping straight over
        // demoFile(...)["favourites"] would leave the loop with a reference into a temporary that
        // is already gone.
        const nlohmann::json file = demoFile("favourites.json");
        for (const auto& seed : file["favourites"]) {
            if (seed["UserId"] == userId) ids.insert(seed["PositionId"].get<std::string>());
        }
        return ids;
    }
    // The expected IsCollect of an item. The backend writes the mark as the text "True" or
    // "False", not as a JSON boolean, so the comparison has to be with text.
    std::string seededMark(const std::string& userId, const nlohmann::json& item) {
        return seededFavourites(userId).count(item["ID"].get<std::string>()) ? "True" : "False";
    }
    // The positions applications.json has the user applied to.
    std::set<std::string> seededApplications(const std::string& userId) {
        // Applications are nested: an entry belongs to a user and holds a list of items. The set
        // merges the items of all the user's entries and drops repeats.
        std::set<std::string> ids;
        const nlohmann::json file = demoFile("applications.json");
        for (const auto& entry : file["applications"]) {
            if (entry["UserId"] != userId) continue;
            for (const auto& item : entry["items"]) ids.insert(item["PositionId"].get<std::string>());
        }
        return ids;
    }

    nlohmann::json search(const Values& values, const std::string& userId = kSeeker,
                          const std::string& password = "demo123") {
        // Sends just the values given and adds no paging or order of its own, so tests can see how
        // the backend treats missing and malformed ones.
        return call("center", "MemberContacts/SearchJobOffersMore", values, userId, password);
    }

    // Every item of a search, 100 to a page, each next page with the first answer's timeFlag.
    // Checks that Count agrees and that the pages hold no item twice.
    std::vector<nlohmann::json> everyItem(Values values, const std::string& userId = kSeeker,
                                          const std::string& password = "demo123") {
        // Asks for pages until one is refused, which is the page past the last: with 250 hits,
        // pages 1 to 3 bring items and page 4 ends the loop. The signed-in user matters, because
        // the marks on the items are that user's.
        std::vector<nlohmann::json> items;
        std::set<std::string> ids;
        std::string flag;
        long count = -1;
        // The upper bound keeps a backend that never refuses a page from hanging the test.
        for (int page = 1; page < 100; ++page) {
            // A fresh copy for each page. Headers may repeat a name, so adding to the same list
            // would send several PageIndex values at once; for the same reason callers must not
            // pass paging values themselves.
            Values request = values;
            request.insert(request.end(), {{"OperateType", "more"},
                                           {"CreateDateTime", flag},
                                           {"PageIndex", std::to_string(page)},
                                           {"PageSize", "100"}});
            auto answer = search(request, userId, password);
            EXPECT_TRUE(answer.is_object());
            if (!answer.is_object()) break;
            // Taken from the first answer even when that is a refusal, since an empty result
            // carries a Count of 0. An answer with no Count at all would throw here.
            if (count < 0) count = answer["Count"].get<long>();
            EXPECT_EQ(answer["Count"], count);
            // The end of the list and an empty result share the status and differ in the message,
            // so the count decides which message is right.
            if (answer["status"] != "1") {
                EXPECT_EQ(answer["message"], count == 0 ? "没有找到相关职位" : "没有更多数据了");
                break;
            }
            // Later answers carry newer flags. Keeping the first holds the pages to one point in
            // time, so the list can't shift between two requests.
            if (flag.empty()) flag = answer["timeFlag"].get<std::string>();
            EXPECT_LE(answer["userInfo"].size(), 100u);
            for (const auto& item : answer["userInfo"]) {
                // insert reports false for an id already seen, which catches an item repeated on
                // the same page or on a later one.
                EXPECT_TRUE(ids.insert(item["ID"].get<std::string>()).second) << item["ID"];
                items.push_back(item);
            }
        }
        // Catches pages that end too early or bring too much. If the first answer isn't an object,
        // count is still -1 and this fails as well.
        EXPECT_EQ(static_cast<long>(items.size()), count);
        return items;
    }

    static nlohmann::json demoFile(const std::string& name) {
        // A file that can't be opened reads as empty, and parsing that throws, so a wrong folder
        // stops the test instead of passing as empty data.
        std::ifstream in(kqx::testing::demoDataFolder() + "/" + name);
        return nlohmann::json::parse(in);
    }

    // The demo world starts at 10:00 local time on a fixed day.
    const int64_t start_ = localMillis(2026, 12, 14, 10, 0, 0);
    // Declared after start_ because members are initialised in that order. It is atomic so that
    // the test can move it while the backend's clock reads it.
    std::atomic<int64_t> now_{start_};
};

TEST_F(JobSearchBackendTest, HotNamesClassesAndSortOrders) {
    auto answer = call("center", "MemberContacts/GetpPopularAndJobClass", {});
    ASSERT_EQ(answer["status"], "1");
    // The hot names and the classes sit together in the last entry of userInfo. This is a
    // reference into answer, which therefore has to stay alive and unchanged while entry is used.
    const auto& entry = answer["userInfo"].back();
    ASSERT_FALSE(entry["popularJob"].empty());
    for (const auto& hot : entry["popularJob"]) EXPECT_FALSE(hot["name"].get<std::string>().empty());
    const auto& classes = entry["jobtypeList"];
    EXPECT_GE(classes.size(), 18u);
    EXPECT_LE(classes.size(), 22u);
    std::map<std::size_t, int> classesBySubclassCount;
    for (const auto& jobClass : classes) {
        EXPECT_FALSE(jobClass["name"].get<std::string>().empty());
        // Tallies the classes by how many subclasses they have. Looking up a size that doesn't
        // occur gives 0, so the two checks after the loop fail cleanly when such a class is
        // missing.
        ++classesBySubclassCount[jobClass["jobtype"].size()];
        for (const auto& sub : jobClass["jobtype"]) EXPECT_FALSE(sub["name"].get<std::string>().empty());
    }
    // Exactly one class has seven subclasses and exactly one has none, so the demo data keeps both
    // a filled and an empty list for a client to show.
    EXPECT_EQ(classesBySubclassCount[7], 1);
    EXPECT_EQ(classesBySubclassCount[0], 1);

    // Every hot name finds positions.
    for (const auto& hot : entry["popularJob"]) {
        SCOPED_TRACE(hot["name"].get<std::string>());
        auto found =
            search({{"PostName", hot["name"].get<std::string>()}, {"PageIndex", "1"}, {"PageSize", "20"}});
        EXPECT_EQ(found["status"], "1");
    }

    auto orders = call("center", "MemberContacts/GetSmartsort", {});
    ASSERT_EQ(orders["status"], "1");
    ASSERT_EQ(orders["userInfo"].size(), 4u);
    // The name is delivered in KeyUrl and the number in KeyValue. Collecting them in a map makes
    // the order of the entries irrelevant; with the size check above, a repeated number would
    // leave fewer than four names and fail. The numbers are the SearchType values used in
    // OrdersAndDistances.
    std::map<std::string, std::string> names;
    for (const auto& order : orders["userInfo"])
        names[order["KeyValue"].get<std::string>()] = order["KeyUrl"].get<std::string>();
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"1", "智能排序"}, {"2", "距离最近"}, {"3", "最新发布"}, {"4", "薪资最高"}}));
}

TEST_F(JobSearchBackendTest, PositionsAreTheCompaniesOwnNearThemWithThreePayKinds) {
    const auto all = everyItem({});
    // Ties the search to the demo data: an unfiltered search has to bring as many positions as the
    // data has open.
    ASSERT_EQ(all.size(), openPositionIds().size());
    EXPECT_GE(all.size(), 200u);
    std::set<std::string> units;
    std::map<std::string, nlohmann::json> companies;
    const nlohmann::json companyFile = demoFile("companies.json");
    for (const auto& company : companyFile["companies"])
        companies[company["CompanyId"].get<std::string>()] = company;
    for (const auto& item : all) {
        SCOPED_TRACE(item.dump());
        const auto company = companies.find(item["FromCompanyId"].get<std::string>());
        // Has to be an ASSERT: the lines below dereference the iterator, which must not happen at
        // end().
        ASSERT_NE(company, companies.end());
        EXPECT_EQ(item["CompanyName"], company->second["CompanyName"]);
        EXPECT_EQ(item["DisplayTag"], company->second["DisplayTag"]);
        units.insert(payOf(item["Payroll"]).unit);
        // An area reads "province-city district", for example "广东-深圳 福田区". The place filters and
        // the distance test match on the '-' and the space.
        const std::string area = item["Area"];
        EXPECT_NE(area.find('-'), std::string::npos);
        EXPECT_NE(area.find(' '), std::string::npos);
        EXPECT_FALSE(item["Welfare"].get<std::string>().empty());
        // The rows write the city, the experience and the job type between slashes: none is
        // left empty, as the posting form never leaves them.
        EXPECT_FALSE(item["ExperienceYear"].get<std::string>().empty());
        EXPECT_FALSE(item["JobType"].get<std::string>().empty());
        // Ten characters are a date without a time, "2026-12-14". The tests that compare these
        // dates as strings rely on that shape.
        EXPECT_EQ(item["CreateDateTime"].get<std::string>().size(), 10u);
        // No place was sent with this search, so there is nothing to measure a distance from and
        // the field is absent, not empty or zero.
        EXPECT_FALSE(item.contains("distance"));
    }
    // The empty unit stands for "面议". Yearly pay can't show up as a unit of its own because payOf
    // turns it into "/月".
    EXPECT_EQ(units, (std::set<std::string>{"", "/月", "/天", "/小时"}));

    // Every company posts: the three of the demo about a hundred positions each, the others a few
    // of their trade; a search finds its open ones. A company's positions lie in its city, within
    // 40 km of it.
    std::set<std::string> posting;
    for (const auto& item : all) posting.insert(item["FromCompanyId"].get<std::string>());
    // Comparing sizes is enough, because the loop above has already found each posting id among
    // the companies.
    EXPECT_EQ(posting.size(), companies.size());
    for (const auto& [id, company] : companies) {
        SCOPED_TRACE(id);
        // Uses the company's name as keyword and its own position as the place, so the distances
        // in the answer are measured from the company. Keywords match titles too, hence the check
        // of FromCompanyId on each hit.
        const auto near = everyItem({{"PostName", company["CompanyName"].get<std::string>()},
                                     {"Latitude", company["Latitude"].get<std::string>()},
                                     {"Longitude", company["Longitude"].get<std::string>()}});
        // The demo companies have to reach 90 open positions and the rest 3; the exact number for
        // each is checked against the demo data just below.
        const bool demo = id == "561207" || id == "562310" || id == "563418";
        EXPECT_EQ(near.size(), openPositionIds(id).size());
        EXPECT_GE(near.size(), demo ? 90u : 3u);
        for (const auto& item : near) {
            EXPECT_EQ(item["FromCompanyId"], id);
            // The distance comes as text and must be turned into a number first: as strings, "5.0"
            // would not be less than "40.0".
            EXPECT_LT(std::stod(item["distance"].get<std::string>()), 40.0) << item["Area"];
        }
    }
}

TEST_F(JobSearchBackendTest, EachFilterKeepsWhatItNamesAndOnlyThat) {
    // Builds the rule for a window of days. From 2026-12-14, recent(3) keeps dates from
    // "2026-12-11" on, that day included. The inner lambda holds its own copy of the date because
    // it outlives this call.
    const auto recent = [this](int days) {
        const std::string earliest = localText(now_ - days * kDay, "%Y-%m-%d");
        return [earliest](const nlohmann::json& item) { return item["CreateDateTime"] >= earliest; };
    };
    // A pay range is kept when it overlaps the one asked for, ends included: for 3000-8000, a pay
    // of 7000-9000 stays, 8000-10000 stays through the shared 8000, and 9000-12000 goes. "面议" has
    // no unit and is left out.
    const auto monthlyIn = [](long low, long high) {
        return [=](const nlohmann::json& item) {
            const Pay pay = payOf(item["Payroll"]);
            return pay.unit == "/月" && pay.low <= high && pay.high >= low;
        };
    };
    // Matches bytes exactly, upper and lower case included. The inner lambda copies the key as a
    // pointer, which is fine for string literals; a pointer into a temporary string would dangle.
    const auto contains = [](const char* key, std::string part) {
        return [=](const nlohmann::json& item) {
            return item[key].get<std::string>().find(part) != std::string::npos;
        };
    };
    const auto equals = [](const char* key, std::string value) {
        return [=](const nlohmann::json& item) { return item[key] == value; };
    };
    // "-1" switches a kind of pay off. Monthly pay isn't mentioned here, so it stays on with no
    // limit on the amount.
    const Values onlyMonthly = {{"DayPayroll", "-1"}, {"HourPayroll", "-1"}};
    // One search and the rule its result must follow. The rule looks just at fields the items
    // show, so it checks the backend's filter without sharing code with it.
    struct Case {
        const char* name;
        Values values;
        std::function<bool(const nlohmann::json&)> keeps;
    };
    // Each request differs from the wording of its rule where the backend has to interpret: "3d建模"
    // must find the stored "3D建模师", and "深圳市" the area "广东-深圳 ". The trailing space in such a rule
    // marks the end of the city name.
    const Case cases[] = {
        {"keyword in the title", {{"PostName", "设计师"}}, contains("PostName", "设计师")},
        {"Latin letters in any case", {{"PostName", "3d建模"}}, contains("PostName", "3D建模师")},
        {"keyword in the company name", {{"PostName", "铂雅"}}, equals("FromCompanyId", "562310")},
        {"city", {{"PostCity", "深圳"}}, contains("Area", "广东-深圳 ")},
        {"city with 市", {{"PostCity", "深圳市"}}, contains("Area", "广东-深圳 ")},
        {"province", {{"PostCity", "广东省"}}, contains("Area", "广东-")},
        {"district", {{"PostCity", "福田区"}}, contains("Area", "广东-深圳 福田区")},
        {"three days", {{"RecentlyTime", "3"}}, recent(3)},
        {"a week", {{"RecentlyTime", "7"}}, recent(7)},
        {"two months", {{"RecentlyTime", "60"}}, recent(60)},
        {"working years", {{"ExperienceYear", "1年"}}, equals("ExperienceYear", "1年")},
        {"education", {{"AcademicRequirements", "本科"}}, equals("AcademicRequirements", "本科")},
        {"kind of work", {{"JobType", "兼职"}}, equals("JobType", "兼职")},
        {"company nature", {{"CompanyType", "三资企业"}}, equals("CompanyType", "三资企业")},
        {"company scale", {{"CompanySize", "1-20人"}}, equals("CompanySize", "1-20人")},
        {"monthly 3000-8000 only",
         {{"MonPayroll", "3000-8000"}, {"DayPayroll", "-1"}, {"HourPayroll", "-1"}},
         monthlyIn(3000, 8000)},
        {"monthly any amount only", onlyMonthly,
         [](const nlohmann::json& item) {
             const std::string unit = payOf(item["Payroll"]).unit;
             // Without an amount asked for, "面议" stays in the result, unlike in the 3000-8000
             // case, where it can't be shown to overlap. Yearly pay counts as monthly here through
             // payOf.
             return unit == "/月" || item["Payroll"] == "面议";
         }},
        {"daily 80-150 only",
         {{"MonPayroll", "-1"}, {"DayPayroll", "80-150"}, {"HourPayroll", "-1"}},
         [](const nlohmann::json& item) {
             const Pay pay = payOf(item["Payroll"]);
             // The same overlap rule as for monthly pay: 150-200 a day still matches 80-150.
             return pay.unit == "/天" && pay.low <= 150 && pay.high >= 80;
         }},
        {"hourly off",
         {{"HourPayroll", "-1"}},
         [](const nlohmann::json& item) { return payOf(item["Payroll"]).unit != "/小时"; }},
        {"two filters at once",
         {{"PostCity", "上海"}, {"JobType", "全职"}},
         [](const nlohmann::json& item) {
             // rfind with position 0 tests whether the text starts with "上海-", so the province has
             // to match and not some later part of the area.
             return item["Area"].get<std::string>().rfind("上海-", 0) == 0 && item["JobType"] == "全职";
         }},
    };
    const auto all = everyItem({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kept = everyItem(c.values);
        // With the next line this makes sure the case proves something: the filter must keep some
        // positions and drop some, so one that is ignored or matches nothing fails even before the
        // rule is applied.
        EXPECT_FALSE(kept.empty());
        EXPECT_LT(kept.size(), all.size());
        std::set<std::string> keptIds;
        for (const auto& item : kept) keptIds.insert(item["ID"].get<std::string>());
        // Exactly the positions the rule keeps: none kept wrongly, none left out.
        for (const auto& item : all) {
            // Runs over the unfiltered list and compares both ways: an item must be in the kept
            // set exactly when its rule says so.
            EXPECT_EQ(keptIds.count(item["ID"].get<std::string>()) == 1, c.keeps(item)) << item.dump();
        }
    }

    // Narrower windows keep fewer; all pay kinds off keep nothing.
    EXPECT_LT(everyItem({{"RecentlyTime", "3"}}).size(), everyItem({{"RecentlyTime", "15"}}).size());
    // Needs positions older than 60 days in the demo data; without them the widest window would
    // filter nothing.
    EXPECT_LT(everyItem({{"RecentlyTime", "60"}}).size(), all.size());
    // With all three kinds off, "面议" goes too, although it stays while monthly pay alone is on.
    // The result is an ordinary empty one, with a Count of 0 and not a complaint about the pay
    // values.
    auto none = search({{"MonPayroll", "-1"}, {"DayPayroll", "-1"}, {"HourPayroll", "-1"}});
    EXPECT_EQ(none["status"], "0");
    EXPECT_EQ(none["Count"], 0);
    EXPECT_EQ(none["message"], "没有找到相关职位");
}

TEST_F(JobSearchBackendTest, ValuesThatDoNotReadAreRefusedWithAReason) {
    // The values fail in different ways: "150-80" has the right shape but its ends reversed, a
    // latitude without a longitude is half a place, an hour of -1 sits in an otherwise well-formed
    // time, and pages count from 1.
    const std::pair<Values, const char*> cases[] = {
        {{{"MonPayroll", "3000"}}, "薪资条件有误"},
        {{{"DayPayroll", "150-80"}}, "薪资条件有误"},
        {{{"RecentlyTime", "week"}}, "发布时间有误"},
        {{{"Latitude", "north"}, {"Longitude", "114.1"}}, "位置信息有误"},
        {{{"Latitude", "22.5"}}, "位置信息有误"},
        {{{"CreateDateTime", "yesterday"}}, "时间标记有误"},
        {{{"CreateDateTime", "2026-12-14 -1:00:00"}}, "时间标记有误"},
        {{{"PageIndex", "0"}}, "分页参数有误"},
        {{{"PageSize", "x"}}, "分页参数有误"},
    };
    for (const auto& [values, message] : cases) {
        // Names the case by its first pair, so each list of values needs at least one entry.
        SCOPED_TRACE(values.front().first + "=" + values.front().second);
        auto answer = search(values);
        EXPECT_EQ(answer["status"], "0");
        // The exact message matters: an empty search result has status "0" as well, and the text
        // alone tells it from a bad value.
        EXPECT_EQ(answer["message"], message);
    }
}

TEST_F(JobSearchBackendTest, PagesFollowTheTimeFlagAndNewOnlyGivesWhatCameAfterIt) {
    auto first =
        search({{"OperateType", "more"}, {"CreateDateTime", ""}, {"PageIndex", "1"}, {"PageSize", "20"}});
    ASSERT_EQ(first["status"], "1");
    // The total number of hits, not the size of this page; the paging sums below are built on it.
    const long count = first["Count"];
    EXPECT_EQ(first["userInfo"].size(), 20u);
    // The flag is the backend's own time when it answers, to the second, which here is the start
    // of the demo world because the clock hasn't moved yet.
    EXPECT_EQ(first["timeFlag"], localText(start_, "%Y-%m-%d %H:%M:%S"));

    // The clock moves on; the pages still count back from the first answer's flag.
    now_ += 90 * 60 * 1000;
    const std::string flag = first["timeFlag"];
    // Rounds up: 205 hits give 224 / 20 = 11 pages, while 200 give 219 / 20 = 10, without an empty
    // extra page.
    const long lastPage = (count + 19) / 20;
    auto last = search({{"OperateType", "more"},
                        {"CreateDateTime", flag},
                        {"PageIndex", std::to_string(lastPage)},
                        {"PageSize", "20"}});
    ASSERT_EQ(last["status"], "1");
    // What the full pages before leave over: for 205 hits 205 - 200 = 5, and for 200 hits a full
    // 20.
    EXPECT_EQ(last["userInfo"].size(), static_cast<std::size_t>(count - (lastPage - 1) * 20));
    // The answer is stamped with the moved clock, 11:30, although its items were paged by the
    // older flag. A client that took over this flag would page from a different point.
    EXPECT_EQ(last["timeFlag"], localText(now_, "%Y-%m-%d %H:%M:%S"));
    auto beyond = search({{"OperateType", "more"},
                          {"CreateDateTime", flag},
                          {"PageIndex", std::to_string(lastPage + 1)},
                          {"PageSize", "20"}});
    EXPECT_EQ(beyond["status"], "0");
    EXPECT_EQ(beyond["message"], "没有更多数据了");
    // The refusal past the end still tells the total, which everyItem relies on when it compares
    // Count before looking at the status.
    EXPECT_EQ(beyond["Count"], count);
    // "new" has a single page, so a second one is refused whatever the flag.
    EXPECT_EQ(search({{"OperateType", "new"}, {"CreateDateTime", flag}, {"PageIndex", "2"}})["status"], "0");

    // A flag 15 days back splits the positions: "more" pages through the older ones, "new" gives
    // the newer, all of them on its one page.
    const int64_t daysBack = start_ - 15 * kDay;
    // 2026-11-29 10:00:00. The date alone is kept as well, since that is all the items show.
    const std::string older = localText(daysBack, "%Y-%m-%d %H:%M:%S");
    const std::string olderDate = localText(daysBack, "%Y-%m-%d");
    std::vector<nlohmann::json> before;
    for (int page = 1;; ++page) {
        auto answer = search({{"OperateType", "more"},
                              {"CreateDateTime", older},
                              {"PageIndex", std::to_string(page)},
                              {"PageSize", "200"}});
        // Count stays the total of the whole search although the flag leaves out the newer
        // positions. It is checked on the closing refusal too, hence before the break.
        EXPECT_EQ(answer["Count"], count);
        if (answer["status"] != "1") break;
        // The loop has no end of its own, so this stops it should the pages never run out.
        ASSERT_LT(page, 10);
        for (const auto& item : answer["userInfo"]) before.push_back(item);
    }
    auto after =
        search({{"OperateType", "new"}, {"CreateDateTime", older}, {"PageIndex", "1"}, {"PageSize", "200"}});
    ASSERT_EQ(after["status"], "1");
    // A page that isn't full shows that the limit of 200 cut nothing off; otherwise the sum below
    // could not be trusted to cover all the newer positions.
    ASSERT_LT(after["userInfo"].size(), 200u);
    EXPECT_FALSE(before.empty());
    // Together the two sides must make up the total, so a position missing at the split or given
    // on both sides upsets the sum.
    EXPECT_EQ(static_cast<long>(before.size() + after["userInfo"].size()), count);
    // Both checks allow the flag's own date: items show no time, and a position of that day
    // belongs to either side depending on whether it came before or after 10:00.
    for (const auto& item : before) EXPECT_LE(item["CreateDateTime"], olderDate);
    for (const auto& item : after["userInfo"]) EXPECT_GE(item["CreateDateTime"], olderDate);
}

TEST_F(JobSearchBackendTest, OrdersAndDistances) {
    // At the Shenzhen company.
    const Values here = {{"Latitude", "22.584150"}, {"Longitude", "114.131480"}};
    // Compared as numbers, because as text "10.2" would come before "9.5". These helpers answer
    // whether two neighbours may stand in this order, ties included; being non-strict, they are
    // not fit for std::sort.
    const auto byDistance = [](const nlohmann::json& a, const nlohmann::json& b) {
        return std::stod(a["distance"].get<std::string>()) <= std::stod(b["distance"].get<std::string>());
    };
    const auto byDate = [](const nlohmann::json& a, const nlohmann::json& b) {
        return a["CreateDateTime"] >= b["CreateDateTime"];
    };
    // Authenticated companies first, then the newest.
    const auto smartOrder = [&](const nlohmann::json& a, const nlohmann::json& b) {
        // Authentication decides when just one of the two has it, and the date when both or
        // neither do.
        const bool aTagged = a["DisplayTag"] == "认证企业", bTagged = b["DisplayTag"] == "认证企业";
        return aTagged != bTagged ? aTagged : byDate(a, b);
    };
    // Brings the upper end of each pay to a month of 22 days or 176 hours: 200 a day counts as
    // 4400 and 30 an hour as 5280. "面议" gets -1 and so belongs after all real amounts.
    const auto monthlyTop = [](const nlohmann::json& item) {
        const Pay pay = payOf(item["Payroll"]);
        return pay.unit == "/月"     ? pay.high
               : pay.unit == "/天"   ? pay.high * 22
               : pay.unit == "/小时" ? pay.high * 176
                                     : -1;
    };
    // distances tells whether the items must carry a distance, which depends on a place being sent
    // and not on the order asked for.
    struct Case {
        const char* name;
        Values values;
        bool distances;
        std::function<bool(const nlohmann::json&, const nlohmann::json&)> inOrder;
    };
    const Case cases[] = {
        {"nearest first", {{"SearchType", "2"}, here[0], here[1]}, true, byDistance},
        {"newest first", {{"SearchType", "3"}}, false, byDate},
        {"best paid first",
         {{"SearchType", "4"}},
         false,
         [&](const nlohmann::json& a, const nlohmann::json& b) { return monthlyTop(a) >= monthlyTop(b); }},
        {"authenticated companies first, then the newest", {{"SearchType", "1"}}, false, smartOrder},
        {"nearby keeps the order and adds distances", {here[0], here[1]}, true, smartOrder},
        {"nearest without a place is the default order", {{"SearchType", "2"}}, false, smartOrder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = everyItem(c.values);
        // None of these searches filters, so an order that drops positions fails here. It also
        // gives the comparison of neighbours enough to work on.
        ASSERT_GE(items.size(), 200u);
        for (std::size_t i = 0; i < items.size(); ++i) {
            ASSERT_EQ(items[i].contains("distance"), c.distances) << items[i].dump();
            // Comparing neighbours is enough to prove the whole order. As everyItem joins the
            // pages, the step from one page to the next is covered too.
            if (i > 0)
                ASSERT_TRUE(c.inOrder(items[i - 1], items[i])) << items[i - 1].dump() << items[i].dump();
        }
    }
    const auto nearest = everyItem({{"SearchType", "2"}, here[0], here[1]});
    // Checks the distances against geography: seen from Shenzhen, the nearest position is in that
    // city and the farthest in Beijing.
    EXPECT_EQ(nearest.front()["Area"].get<std::string>().rfind("广东-深圳 ", 0), 0u);
    EXPECT_EQ(nearest.back()["Area"].get<std::string>().rfind("北京-北京 ", 0), 0u);
}

TEST_F(JobSearchBackendTest, CollectedAndAppliedPositionsAreKeptPerUser) {
    const auto all = everyItem({});
    ASSERT_GE(all.size(), 4u);
    std::vector<std::string> ids, companies;
    for (const auto& item : all) {
        // ids and companies run in parallel: companies[i] posted ids[i]. The applications below
        // need matching pairs.
        ids.push_back(item["ID"].get<std::string>());
        companies.push_back(item["FromCompanyId"].get<std::string>());
        // Before the test changes anything, both marks must equal what the demo data gives the
        // seeker.
        EXPECT_EQ(item["IsCollect"], seededMark(kSeeker, item));
        EXPECT_EQ(item["IsApply"],
                  seededApplications(kSeeker).count(item["ID"].get<std::string>()) ? "True" : "False");
    }
    // Takes one id or several joined by commas, and hands back the whole answer so callers can
    // check status or message.
    const auto collect = [&](const std::string& list, const std::string& user, const std::string& password) {
        return call("center", "MemberContacts/CollectionJobs", {{"PositionManagementId", list}}, user,
                    password);
    };
    // The two lists are matched entry by entry, so they need equal lengths and the company at each
    // place must be the one that posted the position there.
    const auto apply = [&](const std::string& companyList, const std::string& list, const std::string& user,
                           const std::string& password) {
        return call("center", "MemberContacts/AddReceiveCV",
                    {{"ToCompanyId", companyList}, {"PositionManagementId", list}}, user, password);
    };

    // Refused lists keep nothing, not even their good ids.
    const std::pair<nlohmann::json, const char*> refused[] = {
        {collect("", kSeeker, "demo123"), "请选择您要收藏的职位"},
        {collect(ids[0] + ",999999", kSeeker, "demo123"), "职位不存在或已下架"},
        {apply("", "", kSeeker, "demo123"), "请选择您要申请的职位"},
        {apply(companies[0], ids[0] + "," + ids[1], kSeeker, "demo123"), "申请的职位与企业不符"},
        {apply(companies[0] + ",1", ids[0] + "," + ids[1], kSeeker, "demo123"), "申请的职位与企业不符"},
        {apply(companies[0], "999999", kSeeker, "demo123"), "职位不存在或已下架"},
    };
    // The calls themselves ran while the array was being filled, in the order written; this loop
    // just looks at their answers.
    for (const auto& [answer, message] : refused) {
        SCOPED_TRACE(message);
        EXPECT_EQ(answer["status"], "0");
        EXPECT_EQ(answer["message"], message);
    }

    // The seeker collects two at once and one of them again; applies to two at once.
    EXPECT_EQ(collect(ids[0] + "," + ids[1], kSeeker, "demo123")["message"], "收藏成功");
    // Collecting a position again counts as success and must not remove the mark; the expected set
    // below still holds it.
    EXPECT_EQ(collect(ids[1], kSeeker, "demo123")["status"], "1");
    EXPECT_EQ(apply(companies[1] + "," + companies[2], ids[1] + "," + ids[2], kSeeker, "demo123")["message"],
              "申请成功");
    // The company account collects another.
    EXPECT_EQ(collect(ids[3], kCompany, "demo123")["status"], "1");

    // Starts from the demo data and adds what this test did. As a set it is right even when one of
    // the new ids was a favourite already.
    std::set<std::string> seekerCollected = seededFavourites(kSeeker);
    seekerCollected.insert({ids[0], ids[1]});
    std::set<std::string> seekerApplied = seededApplications(kSeeker);
    seekerApplied.insert({ids[1], ids[2]});
    const std::map<std::string, std::pair<std::set<std::string>, std::set<std::string>>> expected = {
        {kSeeker, {seekerCollected, seekerApplied}},
        {kCompany, {{ids[3]}, {}}},
        {"69135588", {{}, {}}},  // the seekers' visitor account
    };
    // Signs in as each user in turn and rebuilds both sets from the marks on the full search, so a
    // mark that leaks to another account shows up as an extra id there.
    for (const auto& [user, marks] : expected) {
        SCOPED_TRACE(user);
        std::set<std::string> collected, applied;
        // The visitor account has a password of its own, unlike the other two.
        for (const auto& item : everyItem({}, user, user == "69135588" ? "908172k" : "demo123")) {
            if (item["IsCollect"] == "True") collected.insert(item["ID"].get<std::string>());
            if (item["IsApply"] == "True") applied.insert(item["ID"].get<std::string>());
        }
        EXPECT_EQ(collected, marks.first);
        EXPECT_EQ(applied, marks.second);
    }
}

TEST_F(JobSearchBackendTest, NewPositionsAreCountedFromTheTimeSent) {
    // The days the open positions were published on, as the search shows them: a closed
    // position is news to nobody.
    std::vector<std::string> days;
    for (const auto& item : everyItem({})) days.push_back(item["CreateDateTime"].get<std::string>());
    // Counts by date from the start of the demo world and not from now_, so moving the clock below
    // doesn't change the expected numbers. 0 days back is the start's own date.
    const auto publishedSince = [&](int daysBack) {
        const std::string first = localText(start_ - daysBack * kDay, "%Y-%m-%d");
        return std::count_if(days.begin(), days.end(), [&](const std::string& day) { return day >= first; });
    };
    // The tab is shown a day after the start: nothing is newer than that.
    now_ += kDay;
    // The start appears twice: with its time nothing is newer, while its date alone reaches back
    // to midnight and takes in what was published that morning.
    const std::pair<std::string, long> cases[] = {
        {"1970-01-01", static_cast<long>(days.size())},
        {localText(now_, "%Y-%m-%d %H:%M:%S"), 0},
        // Nothing of the demo world was published after it started.
        {localText(start_, "%Y-%m-%d %H:%M:%S"), 0},
        // A date alone is its midnight.
        {localText(start_, "%Y-%m-%d"), publishedSince(0)},
        {localText(start_ - 3 * kDay, "%Y-%m-%d"), publishedSince(3)},
        {localText(start_ - 10 * kDay, "%Y-%m-%d"), publishedSince(10)},
    };
    for (const auto& [since, count] : cases) {
        SCOPED_TRACE(since);
        auto answer =
            call("community", "CommunityContacts/NewMessageRemind", {{"lastOperateTimeForRecruit", since}});
        ASSERT_EQ(answer["status"], "1");
        // The count is a JSON number in the last entry of userInfo, unlike jobCount in the company
        // list, which is text.
        EXPECT_EQ(answer["userInfo"].back()["NewPositionTotalCount"], count);
    }
    // These two keep the cases above meaningful: something must be newer than three days, and
    // something older than ten.
    EXPECT_GT(publishedSince(3), 0);
    EXPECT_LT(publishedSince(10), static_cast<long>(days.size()));
    auto bad =
        call("community", "CommunityContacts/NewMessageRemind", {{"lastOperateTimeForRecruit", "上周"}});
    EXPECT_EQ(bad["status"], "0");
    EXPECT_EQ(bad["message"], "时间格式有误");
}

// A closed position leaves every list where seekers and visitors discover positions, and the
// counts of them; what a seeker already holds keeps it, its page still opens, and the company's
// own list shows it closed. Opened again, it is found again.
TEST_F(JobSearchBackendTest, AClosedPositionIsNoLongerOfferedButStaysWhereItIsHeld) {
    // The demo company's polisher: among the newest, the demo seeker's favourite from the start.
    const std::string held = "810026";
    // Both must hold at the start; otherwise the position's absence from the lists, or its place
    // among the favourites, would say nothing about closing it.
    ASSERT_EQ(openPositionIds(kCompany).count(held), 1u);
    ASSERT_EQ(seededFavourites(kSeeker).count(held), 1u);
    const auto center = [&](const std::string& action, const Values& values,
                            const std::string& userId = kSeeker) {
        return call("center", "MemberContacts/" + action, values, userId);
    };
    // One page large enough to hold the lists checked here, so a position that is missing is
    // really left out and not just on a later page.
    const Values firstPage = {{"PageIndex", "1"}, {"PageSize", "200"}};
    // The application and the invitation have to come before the closing, because a closed
    // position takes no new application.
    ASSERT_EQ(call("center", "MemberContacts/AddReceiveCV",
                   {{"ToCompanyId", kCompany}, {"PositionManagementId", held}})["status"],
              "1");
    // Sent by the company account. It is what the checks of the letter and of the interview
    // further down find, set for 10:00 two days after the start.
    ASSERT_EQ(center("AddHRLetter",
                     {{"FromCompanyId", kCompany},
                      {"ToUserId", kSeeker},
                      {"PositionManagementId", held},
                      {"InterviewTime", localText(start_ + 2 * kDay, "%Y-%m-%d 10:00")}},
                     kCompany)["status"],
              "1");
    // "2" closes the position and "1" opens it, in the name of its company. Returning a bool
    // leaves the ASSERT to the test body, since that macro can't be used in a lambda that returns
    // a value.
    const auto setState = [&](const char* state) {
        return center("StopOrOpenJobOffers", {{"ID", held}, {"PostStatus", state}}, kCompany)["status"] ==
               "1";
    };
    ASSERT_TRUE(setState("2"));

    // The ids a list gives, from the items where `key` names them.
    const auto idsOf = [](const nlohmann::json& items, const char* key) {
        // An answer without a list gives an empty set, which the callers' checks then report. An
        // item lacking the key adds an empty id, and that fails the comparison with the open ids.
        std::set<std::string> ids;
        if (items.is_array())
            for (const auto& item : items) ids.insert(item.value(key, ""));
        return ids;
    };
    std::set<std::string> everyId;
    for (const auto& item : everyItem({})) everyId.insert(item["ID"].get<std::string>());
    struct Offered {
        const char* list;
        std::set<std::string> ids;
    };
    // The requests run as the array is filled, while the position is closed. Just the first entry
    // comes from all pages; the rest are one page each.
    const Offered offered[] = {
        {"the search", everyId},
        {"the search by its name",
         idsOf(search({{"PostName", "抛光工"}, firstPage[0], firstPage[1]})["userInfo"], "ID")},
        {"nearby", idsOf(search({{"SearchType", "2"},
                                 {"Latitude", "22.547406"},
                                 {"Longitude", "113.971569"},
                                 firstPage[0],
                                 firstPage[1]})["userInfo"],
                         "ID")},
        {"the company's page", idsOf(call("home", "HomeContacts/GetClientJobOffers",
                                          {{"CompanyId", kCompany}, firstPage[0], firstPage[1]})["userInfo"],
                                     "ID")},
        {"the seeker's home",
         idsOf(call("home", "HomeContacts/GetPersonalHomeInfo", {})["userInfo"].back()["popList"], "ID")},
    };
    // openPositionIds still includes the position closed here, so it is taken out by hand; the
    // company's jobCount below is lowered by 1 for the same reason.
    auto open = openPositionIds();
    open.erase(held);
    for (const auto& [list, ids] : offered) {
        SCOPED_TRACE(list);
        EXPECT_FALSE(ids.empty());
        EXPECT_EQ(ids.count(held), 0u);
        // Goes beyond the one position: no list may offer any id that isn't open.
        for (const auto& id : ids) EXPECT_EQ(open.count(id), 1u) << id;
    }
    // The search must give all the open positions, where the other lists may give a part of them.
    EXPECT_EQ(everyId, open);
    // The counts are of open positions too.
    const auto remind = call("community", "CommunityContacts/NewMessageRemind",
                             {{"lastOperateTimeForRecruit", "1970-01-01"}});
    EXPECT_EQ(remind["userInfo"].back()["NewPositionTotalCount"], open.size());
    const auto companies =
        call("home", "HomeContacts/ExcellentEnterpriseMore",
             {{"OperateType", "more"}, {"CreateDateTime", ""}, firstPage[0], firstPage[1]});
    ASSERT_EQ(companies["status"], "1");
    EXPECT_EQ(companies["userInfo"][0]["userId"], kCompany);
    // jobCount is text, so the expected number is turned into text as well.
    EXPECT_EQ(companies["userInfo"][0]["jobCount"], std::to_string(openPositionIds(kCompany).size() - 1));

    // What the seeker holds keeps it: the favourite, the application and its interview, the letter.
    const auto letters = center("GetHRLetter", firstPage);
    ASSERT_EQ(letters["status"], "1");
    // The letter just sent comes first in the list and still names the closed position.
    EXPECT_EQ(letters["userInfo"][0]["PostName"], "抛光工");
    Values interviews = firstPage;
    interviews.emplace_back("ResumeType", "2");
    // Here the sets need just contain the position; other entries from the demo data may be there
    // too. The interviews name it under PositionId, as their ID is not the position's.
    const Offered kept[] = {
        {"the favourites", idsOf(center("MyCollectionJobs", firstPage)["userInfo"], "ID")},
        {"the applications", idsOf(center("MyReceiveCV", firstPage)["userInfo"], "ID")},
        {"the interviews", idsOf(center("GetEmploymentMessage", interviews)["userInfo"], "PositionId")},
        {"its page", idsOf(center("GetPositionDetails", {{"PositionManagementId", held}})["userInfo"], "ID")},
    };
    for (const auto& [list, ids] : kept) EXPECT_EQ(ids.count(held), 1u) << list;

    // The company manages it among its own, closed.
    const auto own =
        center("GetJobOffers", {{"JobType", ""}, {"PostStatus", ""}, firstPage[0], firstPage[1]}, kCompany);
    bool listedClosed = false;
    // Id and state must match on the same item; |= keeps an earlier hit when later items don't
    // match.
    for (const auto& item : own["userInfo"]) listedClosed |= item["ID"] == held && item["PostStatus"] == "2";
    EXPECT_TRUE(listedClosed);

    // Opening it again undoes the effect on the search without any further step.
    ASSERT_TRUE(setState("1"));
    EXPECT_EQ(
        idsOf(search({{"PostName", "抛光工"}, firstPage[0], firstPage[1]})["userInfo"], "ID").count(held),
        1u);
}

// A position its company closed takes no new application, from a favourite or a details page
// opened before, and says why; one made before it closed stands, and applying again to that changes
// nothing. A list holding a closed position keeps none of its ids.
TEST_F(JobSearchBackendTest, AClosedPositionTakesNoNewApplication) {
    const std::string closed = "810007";  // the demo company's telephone sales, closed from the start
    const std::string held = "810026";    // its polisher, applied to before it closes
    const std::string open = "810001";
    // If the demo data changed either state, the refusals below would no longer show what they are
    // meant to.
    ASSERT_EQ(openPositionIds(kCompany).count(closed), 0u);
    ASSERT_EQ(openPositionIds(kCompany).count(open), 1u);
    // Repeats the company once for each position, one more than there are commas: "810001,810007"
    // gives two. A shorter list would be refused as not matching, before showing anything about
    // closed positions.
    const auto apply = [&](const std::string& ids) {
        std::string companies;
        for (size_t i = 0; i <= size_t(std::count(ids.begin(), ids.end(), ',')); ++i)
            companies += std::string(i ? "," : "") + kCompany;
        return call("center", "MemberContacts/AddReceiveCV",
                    {{"ToCompanyId", companies}, {"PositionManagementId", ids}});
    };
    // Reads the applications back from the seeker's own list, so the comparisons rest on what was
    // stored and not on what the apply call answered.
    const auto applied = [&] {
        std::set<std::string> ids;
        const auto answer =
            call("center", "MemberContacts/MyReceiveCV", {{"PageIndex", "1"}, {"PageSize", "200"}});
        for (const auto& item : answer["userInfo"]) ids.insert(item.value("ID", ""));
        return ids;
    };
    ASSERT_EQ(apply(held)["status"], "1");
    ASSERT_EQ(call("center", "MemberContacts/StopOrOpenJobOffers", {{"ID", held}, {"PostStatus", "2"}},
                   kCompany)["status"],
              "1");
    // Taken after applying to the held position and closing it, so it holds that application
    // beside those of the demo data.
    const auto before = applied();
    ASSERT_EQ(before.count(held), 1u);
    // The mixed list is the telling case: its first position is open and would be accepted alone.
    // The last case applies again to what was applied to before the closing, and succeeds.
    const struct {
        std::string ids;
        const char* status;
    } cases[] = {{closed, "0"}, {open + "," + closed, "0"}, {held, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        const auto answer = apply(c.ids);
        EXPECT_EQ(answer["status"], c.status);
        if (std::string(c.status) == "0") EXPECT_EQ(answer["message"], "该职位已停止招聘，不能再申请");
        // Compared after each case, so an open id kept from the refused list, or a lost
        // application, is blamed on the right one.
        EXPECT_EQ(applied(), before);
    }
}

TEST_F(JobSearchBackendTest, SignedOutCallsAreRefusedAndChangeNothing) {
    // The first part of each path is the service root and the rest the action, split below because
    // call puts "/api/" between them. Reading and changing actions are both listed.
    const std::pair<const char*, Values> actions[] = {
        {"center/MemberContacts/GetpPopularAndJobClass", {}},
        {"center/MemberContacts/SearchJobOffersMore", {}},
        {"center/MemberContacts/GetSmartsort", {}},
        {"center/MemberContacts/CollectionJobs", {{"PositionManagementId", "810001"}}},
        {"center/MemberContacts/AddReceiveCV",
         {{"ToCompanyId", "561207"}, {"PositionManagementId", "810001"}}},
        {"community/CommunityContacts/NewMessageRemind", {{"lastOperateTimeForRecruit", "1970-01-01"}}},
    };
    for (const auto& [path, values] : actions) {
        const std::string action(path);
        const std::string root = action.substr(0, action.find('/'));
        const std::string rest = action.substr(action.find('/') + 1);
        // A wrong password, and then none: for the empty string, call sends no password header at
        // all.
        for (const char* password : {"wrong1", ""}) {
            SCOPED_TRACE(action + " with password \"" + password + "\"");
            auto answer = call(root, rest, values, kSeeker, password);
            EXPECT_EQ(answer["status"], "0");
            EXPECT_EQ(answer["message"], "用户验证失败");
        }
    }
    // Signed in properly again, the seeker's marks on these positions must still be those of the
    // demo data, which shows that the refused collecting and applying left no trace on them.
    for (const auto& item : everyItem({{"PostName", "微镶工"}})) {
        EXPECT_EQ(item["IsCollect"], seededMark(kSeeker, item));
        EXPECT_EQ(item["IsApply"],
                  seededApplications(kSeeker).count(item["ID"].get<std::string>()) ? "True" : "False");
    }
}

}  // namespace
}  // namespace sandbox
