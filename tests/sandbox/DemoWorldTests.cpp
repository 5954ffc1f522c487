// The demo world as a newcomer judges it: each record of sandbox/data read against itself and
// against the other files that speak of the same person, status or day.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

nlohmann::json demoFile(const std::string& name) {
    std::ifstream in(kqx::testing::demoDataFolder() + "/" + name);
    return nlohmann::json::parse(in);
}

bool among(const std::string& value, const std::vector<std::string>& options) {
    return std::find(options.begin(), options.end(), value) != options.end();
}

// "yyyy-MM" as months since year 0.
int month(const std::string& yearMonth) {
    return std::stoi(yearMonth.substr(0, 4)) * 12 + std::stoi(yearMonth.substr(5, 2)) - 1;
}

// The resume forms' choices, as the app offers them.
const std::vector<std::string> kWorkYears = {"在读学生", "应届毕业生", "1年",   "2年",
                                             "3-4年",    "5-7年",      "8-9年", "10年以上"};
const std::vector<std::string> kEducation = {"初中", "高中", "中技", "中专", "大专",
                                             "本科", "硕士", "MBA",  "博士", "其他"};
const std::vector<std::string> kJobStatus = {"目前正在找工作", "半年内无换工作计划", "一年内无换工作计划",
                                             "观望有好的机会再考虑", "我暂时不想找工作"};
const std::vector<std::string> kMarital = {"已婚", "未婚", "保密"};
const std::vector<std::string> kCardTypes = {"身份证", "护照", "军人证", "香港身份证", "其他"};
const std::vector<std::string> kJobTypes = {"全职", "兼职", "实习"};
const std::vector<std::string> kDutyTimes = {"即时", "一周以内", "一个月内", "1-3个月", "三个月之后", "待定"};
struct PayRange {
    const char* text;
    long low, high;
};
const PayRange kPayRanges[] = {
    {"1500元以下", 0, 1499},         {"1500-2999元", 1500, 2999},        {"3000-4999元", 3000, 4999},
    {"5000-7999元", 5000, 7999},     {"8000-9999元", 8000, 9999},        {"10000-14999元", 10000, 14999},
    {"15000-19999元", 15000, 19999}, {"20000-29999元", 20000, 29999},    {"30000-49999元", 30000, 49999},
    {"50000-99999元", 50000, 99999}, {"100000元以上", 100000, 100000000}};

// The level a school entry gives, read from the kind of school and the length of its course;
// nullopt for a course that gives none.
std::optional<std::string> schoolLevel(const nlohmann::json& entry, bool afterBachelor) {
    const std::string school = entry.value("EducationalInstitutions", "");
    const int years = (month(entry.value("EndTime", "")) - month(entry.value("StartTime", "")) + 6) / 12;
    auto holds = [&](const char* part) { return school.find(part) != std::string::npos; };
    if (holds("培训")) return std::nullopt;
    if (holds("技工学校") || holds("技师学院")) return "中技";
    if (holds("职业学校") || holds("职业中专") || holds("职业技术学校")) return "中专";
    if (holds("职业技术学院") || holds("职业学院")) return "大专";
    if (holds("大学") || holds("学院")) {
        if (afterBachelor && years <= 3) return "硕士";
        return years >= 4 ? "本科" : "大专";
    }
    return "unknown school " + school;
}

int rank(const std::string& level) {
    static const std::map<std::string, int> ranks = {{"初中", 0}, {"高中", 1}, {"中技", 2}, {"中专", 2},
                                                     {"大专", 3}, {"本科", 4}, {"硕士", 5}};
    auto found = ranks.find(level);
    return found == ranks.end() ? -1 : found->second;
}

std::string yearsText(int months) {
    const int years = months / 12;
    if (years < 2) return "1年";
    if (years < 3) return "2年";
    if (years < 5) return "3-4年";
    if (years < 8) return "5-7年";
    if (years < 10) return "8-9年";
    return "10年以上";
}

// Every resume tells one story: the choices are the forms', the level is the schools', the years
// are the jobs', the schools and jobs follow one another at ages people have, and the wished pay
// lies in the range the person chose.
TEST(DemoWorldTest, EachResumeAgreesWithItself) {
    const auto resumes = demoFile("resumes.json")["resumes"];
    // The world's present: the month the latest job ended.
    int present = 0;
    for (const auto& resume : resumes)
        for (const auto& job : resume["workExperienceInfo"])
            present = std::max(present, month(job["EndTime"]));
    ASSERT_GT(present, 0);
    for (const auto& resume : resumes) {
        const std::string id = resume.value("UserId", "");
        const auto& personal = resume["personal"];
        const auto& objective = resume["objective"];
        SCOPED_TRACE(id + " " + personal.value("RealName", ""));
        const std::string level = personal.value("EducationalBackground", "");
        const std::string years = personal.value("WorkYears", "");
        EXPECT_TRUE(among(years, kWorkYears)) << years;
        EXPECT_TRUE(among(level, kEducation)) << level;
        EXPECT_TRUE(among(personal.value("JobStatus", ""), kJobStatus)) << personal.value("JobStatus", "");
        EXPECT_TRUE(among(personal.value("MaritalStatus", ""), kMarital));
        EXPECT_TRUE(among(personal.value("CardType", ""), kCardTypes));
        EXPECT_TRUE(among(objective.value("JobType", ""), kJobTypes)) << objective.value("JobType", "");
        EXPECT_TRUE(among(objective.value("DutyTime", ""), kDutyTimes)) << objective.value("DutyTime", "");

        const int born = month(personal.value("Birthday", "").substr(0, 7));
        std::string reached;
        bool bachelor = false;
        int schoolEnd = 0, lastEnd = 0;
        for (const auto& school : resume["educationInfo"]) {
            const int start = month(school["StartTime"]), end = month(school["EndTime"]);
            SCOPED_TRACE(school.value("EducationalInstitutions", ""));
            EXPECT_LT(start, end);
            EXPECT_GE(start, lastEnd) << "schools one after another";
            lastEnd = end;
            const auto given = schoolLevel(school, bachelor);
            if (!given) continue;
            const int age = (start - born) / 12;
            if (rank(*given) == 2) EXPECT_TRUE(age >= 14 && age <= 17) << age;
            if (rank(*given) == 3 || rank(*given) == 4) EXPECT_TRUE(age >= 17 && age <= 21) << age;
            if (rank(*given) == 5) EXPECT_TRUE(age >= 21 && age <= 26) << age;
            bachelor = bachelor || *given == "本科";
            if (rank(*given) > rank(reached)) reached = *given;
            schoolEnd = std::max(schoolEnd, end);
        }
        if (reached.empty())
            EXPECT_LE(rank(level), 2) << "a level no school of the resume gives: " << level;
        else
            EXPECT_EQ(level, reached);

        int worked = 0, jobEnd = 0;
        for (const auto& job : resume["workExperienceInfo"]) {
            const int start = month(job["StartTime"]), end = month(job["EndTime"]);
            SCOPED_TRACE(job.value("ExperienceCompany", ""));
            EXPECT_LT(start, end);
            EXPECT_GE(start, std::max(jobEnd, schoolEnd)) << "a job after school and after the one before";
            EXPECT_GE((start - born) / 12, 16);
            EXPECT_NE(job.value("ExperienceContent", ""), "");
            jobEnd = end;
            worked += end - start;
        }
        if (schoolEnd > present) {
            EXPECT_EQ(years, "在读学生");
        } else if (worked == 0) {
            EXPECT_EQ(years, "应届毕业生");
            EXPECT_EQ(schoolEnd / 12, present / 12) << "graduated this year";
        } else {
            EXPECT_EQ(years, yearsText(worked)) << worked << " months";
        }

        // The wished monthly pay within the range of the personal information.
        const std::string wished = objective.value("Salary", "");
        const std::string range = personal.value("Salary", "");
        const auto* chosen = std::find_if(std::begin(kPayRanges), std::end(kPayRanges),
                                          [&](const PayRange& r) { return range == r.text; });
        if (wished == "面议") {
            EXPECT_EQ(range, "面议");
        } else if (!wished.ends_with("元/月") || chosen == std::end(kPayRanges)) {
            ADD_FAILURE() << "a monthly pay within a range of the form: " << wished << ", " << range;
        } else {
            const long pay = std::stol(wished);
            EXPECT_TRUE(pay >= chosen->low && pay <= chosen->high) << wished << " in " << range;
        }
        // Two introductions, each saying its own, or none at all.
        const std::string introduction = personal.value("SelfIntroduction", "");
        if (!introduction.empty()) EXPECT_NE(introduction, objective.value("SelfIntroduction", ""));
    }
}

// A person or company has one name, signature, level and gender wherever the data speaks of it,
// and a mention names the user it links by that name.
TEST(DemoWorldTest, EachUserIsOneAcrossTheFiles) {
    const auto accounts = demoFile("accounts.json")["accounts"];
    const auto community = demoFile("community.json");
    const auto users = demoFile("contacts.json")["users"];
    const auto companies = demoFile("companies.json")["companies"];
    std::map<std::string, std::string> names, signatures, levels;
    for (const auto& account : accounts) {
        const auto& record = account["record"];
        const std::string id = record["UserId"];
        names[id] = record["LoginName"];
        signatures[id] = record["Signature"];
        levels[id] = record["LevelId"];
    }
    for (const auto& company : companies) names.emplace(company["CompanyId"], company["CompanyName"]);
    std::map<std::string, std::string> levelIds = {{"新手", "1"},     {"珠宝爱好者", "2"}, {"银匠学徒", "3"},
                                                   {"铜牌商家", "4"}, {"银牌商家", "5"},   {"金牌商家", "6"}};
    for (const auto& person : community["people"]) {
        const std::string id = person["UserId"];
        SCOPED_TRACE(id);
        names[id] = person["UserName"];
        EXPECT_FALSE(person.value("Signature", "").empty());
        signatures[id] = person.value("Signature", "");
        ASSERT_TRUE(levelIds.count(person.value("LevelName", ""))) << person.value("LevelName", "");
        levels[id] = levelIds[person.value("LevelName", "")];
    }
    for (const auto& user : users) {
        const std::string id = user["UserId"];
        SCOPED_TRACE(id);
        if (!names.count(id)) {
            names[id] = user["UserName"];
            continue;
        }
        EXPECT_EQ(user["UserName"], names[id]);
        if (signatures.count(id)) EXPECT_EQ(user["Signature"], signatures[id]);
        if (levels.count(id)) EXPECT_EQ(user["LevelId"], levels[id]);
    }

    // One level per author, the one its records give; a mention shows the name of the user.
    static const std::regex mention(R"(@([^@(\s]+)(\([^()]*\))*\((\d+)\))");
    auto checkMentions = [&](const std::string& text) {
        for (std::sregex_iterator it(text.begin(), text.end(), mention), end; it != end; ++it) {
            const std::string id = (*it)[3];
            ASSERT_TRUE(names.count(id)) << id;
            EXPECT_EQ((*it)[1].str(), names[id]) << text;
        }
    };
    for (const auto& status : community["statuses"]) {
        const std::string author = status["UserId"];
        SCOPED_TRACE(status.value("ID", ""));
        if (levels.count(author)) EXPECT_EQ(status["LevelId"], levels[author]);
        EXPECT_EQ(levelIds[status.value("LevelName", "")], status["LevelId"]);
        checkMentions(status.value("DynamicConyent", ""));
        const double postedMinutesAgo = status["HoursAgo"].get<double>() * 60;
        for (const auto& comment : status["comments"]) {
            checkMentions(comment.value("Content", ""));
            EXPECT_LT(comment["MinutesAgo"].get<double>(), postedMinutesAgo) << "a comment after its status";
        }
        if (status.value("generatedComments", 0) > 0) EXPECT_GE(status["commentTexts"].size(), 10u);
    }
}

// A status shows what it speaks of: a piece of jewellery its words name is among its pictures
// (a bangle post over bangles, not over a ring), every picture is one of the demo photos, and it
// draws no more talk than its likes make believable (not 300 comments under 6 likes).
TEST(DemoWorldTest, EachStatusShowsWhatItSpeaksOf) {
    const std::filesystem::path photos = std::filesystem::path(kqx::testing::demoDataFolder()) / "photos";
    std::set<std::string> files;
    for (const auto& album : std::filesystem::directory_iterator(photos))
        for (const auto& photo : std::filesystem::directory_iterator(album.path()))
            files.insert(photo.path().filename().string());
    // The words that name a kind of piece, and the photos that show one.
    const struct {
        std::vector<std::string> words;
        std::string photo;
    } kinds[] = {{{"镯"}, "bangle_"}, {{"项链"}, "necklace_"}, {{"耳坠", "耳线", "耳环", "耳钉"}, "ear_"}, {{"戒"}, "ring_"}};
    const auto community = demoFile("community.json");
    for (const auto& status : community["statuses"]) {
        const std::string text = status["DynamicConyent"];
        SCOPED_TRACE(status.value("ID", "") + " " + text);
        const auto pictures = status.value("DynamicPic", std::vector<std::string>{});
        for (const auto& picture : pictures) EXPECT_TRUE(files.count(picture)) << picture;
        if (!pictures.empty()) {
            for (const auto& kind : kinds) {
                const bool named = std::any_of(kind.words.begin(), kind.words.end(),
                                               [&](const std::string& word) { return text.find(word) != std::string::npos; });
                const bool shown = std::any_of(pictures.begin(), pictures.end(),
                                               [&](const std::string& picture) { return picture.starts_with(kind.photo); });
                if (named) EXPECT_TRUE(shown) << "no " << kind.photo << " picture";
            }
        }
        const std::size_t comments = status["comments"].size() + status.value("generatedComments", 0u);
        const std::size_t likes = status["likers"].size();
        EXPECT_LE(comments, std::max<std::size_t>(12, 3 * likes)) << likes << " likes";
    }
}

// What the seeker did day by day: one sign-in and one login a day at most, at hours people keep,
// her postings where her statuses are, and her lottery wins on days she logged in, after the login.
TEST(DemoWorldTest, TheSeekersHistoriesKeepToTheDayAndToHerStatuses) {
    const auto rewards = demoFile("rewards.json");
    const auto community = demoFile("community.json");
    std::set<double> posted;
    for (const auto& status : community["statuses"])
        if (status["UserId"] == "238514") posted.insert(status["HoursAgo"].get<double>());
    struct History {
        const char* section;
        const char* kindKey;
        const char* daily;
    } const histories[] = {{"gold", "GoldType", "每日签到"}, {"experience", "OperateType", "每日登录"}};
    std::map<long, std::string> logins;  // daysAgo: time
    for (const auto& history : histories) {
        SCOPED_TRACE(history.section);
        std::map<long, int> dailies;
        std::set<double> postings;
        for (const auto& entry : rewards[history.section]["238514"]) {
            const std::string kind = entry[history.kindKey];
            if (entry.contains("daysAgo")) {
                const std::string time = entry["time"];
                EXPECT_GE(entry["daysAgo"].get<long>(), 1) << "a time of day only for the days before";
                EXPECT_TRUE(time >= "06:30:00" && time <= "23:30:00") << time;
                if (kind == history.daily)
                    EXPECT_EQ(++dailies[entry["daysAgo"].get<long>()], 1) << entry.dump();
                if (kind == "每日登录") logins[entry["daysAgo"].get<long>()] = time;
            }
            if (kind == "发布动态") postings.insert(entry["hoursAgo"].get<double>());
        }
        EXPECT_GT(dailies.size(), 20u);
        EXPECT_EQ(postings, posted);
    }
    for (const auto& win : rewards["lottery"]["wins"]["238514"]) {
        const std::string time = win["time"];
        EXPECT_TRUE(time >= "06:30:00" && time <= "23:30:00") << time;
        auto login = logins.find(win["daysAgo"].get<long>());
        if (login == logins.end())
            ADD_FAILURE() << "a win without a login that day: " << win.dump();
        else
            EXPECT_LT(login->second, time) << win.dump();
    }
}

// The demo seeker applies as a designer would: about a dozen applications, all in design, each
// position once, published before she applied; she goes to one interview a day at most; and
// every letter she got is an invitation of hers at the letter's day and hour.
TEST(DemoWorldTest, TheSeekerAppliesAsADesignerWould) {
    const auto applications = demoFile("applications.json");
    std::map<std::string, nlohmann::json> positions;
    const auto positionFile = demoFile("positions.json");
    for (const auto& position : positionFile["positions"]) positions[position["ID"]] = position;
    std::map<std::string, nlohmann::json> hers;
    std::map<long, std::string> interviewDays;
    for (const auto& seeker : applications["applications"]) {
        if (seeker["UserId"] != "238514") continue;
        for (const auto& item : seeker["items"]) {
            const std::string id = item["PositionId"];
            SCOPED_TRACE(id);
            EXPECT_TRUE(hers.emplace(id, item).second) << "a second application to one position";
            ASSERT_TRUE(positions.count(id));
            EXPECT_EQ(positions[id]["JobClass"], "珠宝设计") << positions[id]["PostName"];
            EXPECT_GE(positions[id]["DaysAgo"].get<long>(), item["AppliedDaysAgo"].get<long>());
            // An interview she refused is none she goes to.
            if (!item.contains("Interview") || item["Status"] == "5") continue;
            const long day = item["Interview"]["DaysFromToday"];
            const auto [other, added] = interviewDays.emplace(day, id);
            EXPECT_TRUE(added) << "on the day of " << other->second << "'s interview";
        }
    }
    EXPECT_GE(hers.size(), 10u);
    EXPECT_LE(hers.size(), 15u);
    for (const auto& seeker : applications["letters"]) {
        for (const auto& letter : seeker["items"]) {
            const std::string id = letter["PositionId"];
            SCOPED_TRACE(id);
            ASSERT_TRUE(hers.count(id));
            const auto& item = hers[id];
            EXPECT_EQ(item["Status"], "4");
            EXPECT_EQ(item["Interview"]["DaysFromToday"], letter["InterviewDaysFromToday"]);
            EXPECT_EQ(item["Interview"]["Time"].get<std::string>().substr(0, 5), letter["InterviewTime"]);
        }
    }
}

// The day's login opens the seeker's experience of the day: what came the same day came after
// it, whatever the hour the demo starts. A seed some hours before the start lies on the start's
// day when the start is late enough: up to 24 of its hours, which a whole day's waking time holds
// (sandbox/Clock.h).
TEST(DemoWorldTest, TheDaysLoginComesFirstInItsDay) {
    constexpr double kSeedDay = 24;
    std::optional<double> login;
    std::vector<double> others;
    const auto rewards = demoFile("rewards.json");
    for (const auto& entry : rewards["experience"]["238514"]) {
        if (!entry.contains("hoursAgo")) continue;
        const double hours = entry["hoursAgo"];
        if (entry["OperateType"] == "每日登录")
            login = hours;
        else
            others.push_back(hours);
    }
    ASSERT_TRUE(login.has_value()) << "a login on the start's day";
    for (double hours : others)
        EXPECT_TRUE(hours < *login || hours > kSeedDay) << hours << " hours before the start, login at " << *login;
}

// A company's positions as a job board shows them: every company of the recommended list is
// recruiting, and lists a title once (a second one says where or how it differs). The demo
// seeker's wish is offered in the city she wishes to work in.
TEST(DemoWorldTest, EveryCompanyRecruitsUnderTitlesOfItsOwn) {
    const auto companies = demoFile("companies.json")["companies"];
    const auto positions = demoFile("positions.json")["positions"];
    std::map<std::string, std::set<std::string>> titles;
    std::map<std::string, int> counts;
    for (const auto& position : positions) {
        const std::string company = position["CompanyId"], title = position["PostName"];
        SCOPED_TRACE(position.value("ID", "") + " " + title);
        ++counts[company];
        EXPECT_TRUE(titles[company].insert(title).second) << "a second " << title << " of " << company;
    }
    for (const auto& company : companies) {
        SCOPED_TRACE(company.value("CompanyName", ""));
        EXPECT_GE(counts[company["CompanyId"]], 3);
    }
    EXPECT_EQ(counts.size(), companies.size());

    const auto resumes = demoFile("resumes.json")["resumes"];
    for (const auto& resume : resumes) {
        if (resume["UserId"] != "238514") continue;
        const std::string wished = resume["objective"]["Position"];
        // "广东省-深圳市": the city without its "市".
        std::string city = resume["objective"]["Area"];
        city = city.substr(city.find('-') + 1);
        city = city.substr(0, city.rfind("市"));
        int inHerCity = 0;
        for (const auto& position : positions)
            if (position["PostName"].get<std::string>().find(wished) != std::string::npos &&
                position["Area"].get<std::string>().find("-" + city + " ") != std::string::npos)
                ++inHerCity;
        EXPECT_GE(inHerCity, 2) << wished << " in " << city;
    }
}

// A position asks for what its trade needs: the requirements name the education and the years
// the position states, and the rest of them is its trade's own, not one text with the title put
// in (a seller asked for accounting, an apprentice for years of the craft).
TEST(DemoWorldTest, EachPositionAsksWhatItsTradeNeeds) {
    const auto positions = demoFile("positions.json")["positions"];
    // Years as the requirements say them: at least the range's first number.
    const std::map<std::string, std::string> atLeast = {{"1年", "1年以上"},   {"2年", "2年以上"},
                                                        {"3-4年", "3年以上"}, {"5-7年", "5年以上"},
                                                        {"8-9年", "8年以上"}, {"10年以上", "10年以上"}};
    std::map<std::string, std::string> classOfLine;  // a requirement line after the first: its class
    for (const auto& position : positions) {
        const std::string title = position["PostName"], requirements = position["Requirements"];
        const std::string jobClass = position["JobClass"];
        SCOPED_TRACE(position.value("ID", "") + " " + title);
        std::vector<std::string> lines;
        for (std::size_t start = 0; start <= requirements.size();) {
            const std::size_t end = std::min(requirements.find('\n', start), requirements.size());
            lines.push_back(requirements.substr(start, end - start));
            start = end + 1;
        }
        ASSERT_GE(lines.size(), 3u) << requirements;
        EXPECT_EQ(requirements.find("有" + title + "经验者优先"), std::string::npos) << requirements;
        const std::string education = position["AcademicRequirements"], years = position["ExperienceYear"];
        if (!education.empty()) EXPECT_NE(lines[0].find(education), std::string::npos) << lines[0];
        if (atLeast.count(years)) EXPECT_NE(lines[0].find(atLeast.at(years)), std::string::npos) << lines[0];
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // "2. 熟悉…": the line without its number.
            const std::string line = lines[i].substr(lines[i].find(' ') + 1);
            if (line.find("岗位") != std::string::npos || line.find("到岗") != std::string::npos) continue;
            const auto [known, added] = classOfLine.emplace(line, jobClass);
            EXPECT_EQ(known->second, jobClass) << "a line of " << known->second << ": " << line;
        }
    }
}

// Who wrote in a conversation has read what came before: a seeded message older than another
// member's later one is delivered read, so that no unread badge stands over the reader's own
// reply. Chat rooms and public services keep no read state.
TEST(DemoWorldTest, WhoRepliedHasReadWhatCameBefore) {
    std::map<std::string, std::vector<nlohmann::json>> conversations;
    for (const char* file : {"messages.json", "conversations.json"}) {
        const auto seeds = demoFile(file);
        for (const auto& message : seeds["messages"]) {
            const int type = message["type"];
            const std::string from = message["from"], to = message["to"];
            if (type == 4 || type >= 7) continue;
            conversations[type == 1 ? std::min(from, to) + "|" + std::max(from, to) : std::to_string(type) + ":" + to]
                .push_back(message);
        }
    }
    ASSERT_GE(conversations.size(), 4u);
    for (const auto& [key, messages] : conversations) {
        SCOPED_TRACE(key);
        for (const auto& message : messages) {
            const bool answered = std::any_of(messages.begin(), messages.end(), [&](const nlohmann::json& later) {
                return later["from"] != message["from"] && later["minutesAgo"] < message["minutesAgo"];
            });
            if (answered) EXPECT_TRUE(message.value("read", false)) << message.dump().substr(0, 160);
        }
    }
}

// The messaging world's rooms, groups and people as people made them: each room and group has
// a name and an introduction of its own, and the numbers of the people the address book matches
// are no run of consecutive numbers.
TEST(DemoWorldTest, RoomsGroupsAndNumbersAreEachTheirOwn) {
    struct Source {
        const char* file;
        const char* list;
        const char* name;
        const char* introduction;
    } const sources[] = {{"chatrooms.json", "rooms", "RoomName", "Info"},
                         {"chatgroups.json", "groups", "GroupName", "Info"}};
    for (const auto& source : sources) {
        SCOPED_TRACE(source.file);
        std::set<std::string> names, introductions;
        const auto entries = demoFile(source.file)[source.list];
        for (const auto& entry : entries) {
            const std::string name = entry[source.name], introduction = entry[source.introduction];
            EXPECT_TRUE(names.insert(name).second) << name;
            EXPECT_TRUE(introductions.insert(introduction).second) << introduction;
            // "黄金行情聊天室2群": a copy numbered rather than named.
            const std::string_view end = "群";
            EXPECT_FALSE(name.ends_with(end) && name.size() > end.size() &&
                         std::isdigit(static_cast<unsigned char>(name[name.size() - end.size() - 1])))
                << name;
        }
    }
    std::vector<long long> phones;
    const auto users = demoFile("contacts.json")["users"];
    for (const auto& user : users)
        if (user.contains("Phone")) phones.push_back(std::stoll(user["Phone"].get<std::string>()));
    ASSERT_GT(phones.size(), 10u);
    std::sort(phones.begin(), phones.end());
    for (std::size_t i = 1; i < phones.size(); ++i) EXPECT_GT(phones[i] - phones[i - 1], 1000) << phones[i];
}

// One portrait per person wherever it shows: an account names its portrait in its record (the
// one the login, chats and the community give), a file that is there; every portrait file is
// someone's: an account's that names it, a group's, or that of the person or company of its id.
TEST(DemoWorldTest, EveryPortraitIsSomeonesAndEveryAccountNamesItsOwn) {
    const std::filesystem::path folder = std::filesystem::path(kqx::testing::demoDataFolder()) / "web";
    std::set<std::string> named;
    const auto accounts = demoFile("accounts.json")["accounts"];
    for (const auto& account : accounts) {
        const auto& record = account["record"];
        const std::string id = record["UserId"], path = record.value("HeadPortraitPath", "");
        SCOPED_TRACE(id);
        const std::string own = "Portraits/" + id + ".png";
        if (std::filesystem::exists(folder / own)) EXPECT_EQ(path, own);
        if (path.empty()) continue;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / path)) << path;
        named.insert(path);
    }
    const auto groups = demoFile("chatgroups.json")["groups"];
    for (const auto& group : groups)
        if (!group.value("Portrait", "").empty()) named.insert(group["Portrait"].get<std::string>());
    std::set<std::string> people;
    const auto collect = [&](const nlohmann::json& list, const char* key) {
        for (const auto& entry : list) people.insert(entry[key].get<std::string>());
    };
    collect(demoFile("resumes.json")["resumes"], "UserId");
    collect(demoFile("contacts.json")["users"], "UserId");
    collect(demoFile("community.json")["people"], "UserId");
    collect(demoFile("companies.json")["companies"], "CompanyId");
    for (const auto& file : std::filesystem::directory_iterator(folder / "Portraits")) {
        const std::string path = "Portraits/" + file.path().filename().string();
        EXPECT_TRUE(named.count(path) || people.count(file.path().stem().string())) << path << " is nobody's";
    }
}

}  // namespace
}  // namespace sandbox
