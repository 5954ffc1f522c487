// The demo backend's side of the community's rewards: the gold-coin and experience histories, the
// lottery (its prizes, the draw, the caller's wins), the recommendation activity and the rules of
// an activity. The data is rewards.json's:
//
//   levelThresholds  the experience each level starts at (level n: index n - 1); a level's
//                    `nextExpNums` is where the next one starts
//   gold, experience by user id: {"GoldType" | "OperateType", "InOrOut"} and when: "hoursAgo" (a
//                    fraction too) before the demo world started, or "daysAgo" whole days before
//                    its day at the local "time" ("HH:mm:ss"), as what a person does daily falls at
//                    the hours people keep; their sums are the accounts' Wealth and Experience
//   lottery          "drawSeed" seeds the draws, "drawsPerDay" the draws a user may make a day,
//                    "prizes" with their "Weight", "wins" the older wins by user id, timed as the
//                    histories are
//   recommendation   the activity's id, time text, prize pictures, top three and the standing of
//                    the users taking part
//   rules            {"ActivityID", "Title", "Content"}; -1 is the lottery's
//
// Only the signed-in caller draws and reads its own histories and wins, newest first. The
// histories page as the app asks (lower-camel `pageIndex` and `pageSize`, at most kMaxPageSize a
// page) and carry the caller's head fields; `count` is the whole history's length.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/DemoData.h"
#include "sandbox/Paging.h"
#include "sandbox/RecordFields.h"

namespace sandbox {
namespace {

constexpr const char* kRewardsFile = "rewards.json";

using fields::number;
using fields::text;
using fields::textOrNumber;

const nlohmann::json& rewards(const Context& context) {
    static const nlohmann::json kNone = nlohmann::json::object();
    auto it = context.data.files.find(kRewardsFile);
    return it != context.data.files.end() && it->second.is_object() ? it->second : kNone;
}

// rewards.json's section[key] (a user's history, say), or an empty array.
const nlohmann::json& listIn(const nlohmann::json& section, const std::string& key) {
    static const nlohmann::json kEmpty = nlohmann::json::array();
    if (!section.is_object()) return kEmpty;
    auto it = section.find(key);
    return it != section.end() && it->is_array() ? *it : kEmpty;
}

const nlohmann::json& section(const Context& context, const char* key) {
    static const nlohmann::json kNone = nlohmann::json::object();
    const auto& file = rewards(context);
    auto it = file.find(key);
    return it != file.end() ? *it : kNone;
}

// When a record of the data happened: "daysAgo" at its "time", else "hoursAgo".
int64_t seededAt(const Context& context, const nlohmann::json& record) {
    if (record.contains("daysAgo"))
        return daysBeforeStart(context.data.clock, number(record, "daysAgo"), text(record, "time"));
    return context.data.clock.hoursBeforeStart(fields::decimal(record, "hoursAgo"));
}

// The records of a user's list in rewards.json, newest first, each with its moment.
std::vector<std::pair<int64_t, const nlohmann::json*>> seededNewestFirst(const Context& context,
                                                                         const nlohmann::json& list) {
    std::vector<std::pair<int64_t, const nlohmann::json*>> records;
    for (const auto& record : list)
        if (record.is_object()) records.push_back({seededAt(context, record), &record});
    std::stable_sort(records.begin(), records.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    return records;
}

// The histories and the wins: `pageIndex` and `pageSize` (1 and 10 when absent, larger sizes cut to
// kMaxPageSize), with `count`.
constexpr PagePolicy kRewardsPaging{.lowerCamelPagingKeys = true, .pageSize = 10, .countKey = "count"};

// The head fields both histories carry beside their rows.
nlohmann::json historyHead(const Context& context) {
    const auto& record = context.account->record;
    return {{"headPortraitPath", portraitAddress(context, context.account->userId())},
            {"userName", textOrNumber(record, "LoginName")},
            {"levelId", textOrNumber(record, "LevelId")},
            {"levelName", textOrNumber(record, "LevelName")}};
}

// A history of rewards.json's section for the caller, its kind under kindKey, as a page.
nlohmann::json history(const Context& context, const char* sectionKey, const char* kindKey) {
    std::vector<nlohmann::json> rows;
    for (const auto& [at, entry] :
         seededNewestFirst(context, listIn(section(context, sectionKey), context.account->userId())))
        rows.push_back({{"CreateDateTime", timeFlagText(at)},
                        {kindKey, text(*entry, kindKey)},
                        {"InOrOut", text(*entry, "InOrOut")}});
    const AskedPage asked(context.request, kRewardsPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    nlohmann::json answer = envelope("1", "", asked.page->cut(rows));
    answer.update(historyHead(context));
    asked.page->answerCount(answer, rows.size());
    return answer;
}

// MemberContacts/GetMyGoldInfo
nlohmann::json goldInfo(const Context& context) {
    nlohmann::json answer = history(context, "gold", "GoldType");
    answer["goldNums"] = textOrNumber(context.account->record, "Wealth");
    return answer;
}

// Where the level after the caller's starts.
long nextLevelExperience(const Context& context) {
    const auto& thresholds = section(context, "levelThresholds");
    const long level = number(context.account->record, "LevelId");
    if (!thresholds.is_array() || thresholds.empty()) return 0;
    const auto index = static_cast<std::size_t>(std::clamp(level, 1L, long(thresholds.size())));
    const auto& next = index < thresholds.size() ? thresholds[index] : thresholds.back();
    return next.is_number_integer() ? next.get<long>() : 0;
}

// MemberContacts/GetMyExperienceInfo
nlohmann::json experienceInfo(const Context& context) {
    nlohmann::json answer = history(context, "experience", "OperateType");
    answer["expNums"] = textOrNumber(context.account->record, "Experience");
    answer["nextExpNums"] = std::to_string(nextLevelExperience(context));
    return answer;
}

// --- The lottery

const nlohmann::json& prizes(const Context& context) {
    return listIn(section(context, "lottery"), "prizes");
}

// LotteryContacts/GetLotteryPrizeList: the prizes with their pictures on this server.
nlohmann::json prizeList(const Context& context) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& prize : prizes(context)) {
        if (!prize.is_object()) continue;
        list.push_back({{"ID", textOrNumber(prize, "ID")},
                        {"PrizeName", text(prize, "PrizeName")},
                        {"MaterialURL", webAddress(context.request, text(prize, "MaterialURL"))}});
    }
    return envelope("1", "", list);
}

DemoData::LotteryState& lotteryState(const Context& context) {
    auto& state = context.data.lottery;
    if (!state.seeded) {
        state.seeded = true;
        state.generator.seed(static_cast<std::uint32_t>(number(section(context, "lottery"), "drawSeed")));
    }
    return state;
}

// A prize picked by the weights of the data; nullptr when no prize has a weight.
const nlohmann::json* drawPrize(const Context& context, DemoData::LotteryState& state) {
    long total = 0;
    for (const auto& prize : prizes(context)) total += std::max(0L, number(prize, "Weight"));
    if (total <= 0) return nullptr;
    long ticket = static_cast<long>(state.generator() % static_cast<std::uint32_t>(total));
    for (const auto& prize : prizes(context)) {
        ticket -= std::max(0L, number(prize, "Weight"));
        if (ticket < 0) return &prize;
    }
    return nullptr;
}

// LotteryContacts/StartSweepstakes: the caller's draw, at most "drawsPerDay" a day (by the demo
// world's local date); the win is recorded with a claim number and a winning code.
nlohmann::json startSweepstakes(const Context& context) {
    auto& state = lotteryState(context);
    const std::string userId = context.account->userId();
    const int64_t now = context.data.clock.now();
    const std::string day = timeFlagText(now).substr(0, 10);
    const long perDay = std::max(0L, number(section(context, "lottery"), "drawsPerDay"));
    int& drawn = state.drawsByDay[userId][day];
    if (drawn >= perDay)
        return envelope("0", "今天的" + std::to_string(perDay) + "次抽奖机会已用完，明天再来吧");
    const nlohmann::json* prize = drawPrize(context, state);
    if (!prize) return envelope("0", "奖品已抽完，敬请期待下次活动");
    ++drawn;
    const long id = state.nextWinId++;
    const std::string code = "KQ" + std::to_string(20000000 + id % 80000000);
    state.wins[userId].push_back({{"WinningDateTime", timeFlagText(now)},
                                  {"PrizeName", text(*prize, "PrizeName")},
                                  {"WinningCode", code},
                                  {"Num", textOrNumber(*prize, "Num")},
                                  {"Unit", text(*prize, "Unit")},
                                  {"IsHandOut", "False"}});
    return envelope(
        "1", "恭喜中奖",
        nlohmann::json::array({{{"ID", std::to_string(id)},
                                {"PrizeName", text(*prize, "PrizeName")},
                                {"Num", textOrNumber(*prize, "Num")},
                                {"Unit", text(*prize, "Unit")},
                                {"MeedURL", webAddress(context.request, text(*prize, "MaterialURL"))}}}));
}

// LotteryContacts/GetMyWinningDetails: the caller's wins, newest first: those drawn here, then
// the older ones of the data.
nlohmann::json winningDetails(const Context& context) {
    const std::string userId = context.account->userId();
    std::vector<nlohmann::json> rows;
    if (auto drawn = context.data.lottery.wins.find(userId); drawn != context.data.lottery.wins.end())
        rows.assign(drawn->second.rbegin(), drawn->second.rend());
    const auto& lottery = section(context, "lottery");
    const auto olderWins = lottery.is_object() ? lottery.find("wins") : lottery.end();
    for (const auto& [at, win] : seededNewestFirst(
             context, olderWins != lottery.end() ? listIn(*olderWins, userId) : listIn({}, userId)))
        rows.push_back({{"WinningDateTime", timeFlagText(at)},
                        {"PrizeName", text(*win, "PrizeName")},
                        {"WinningCode", text(*win, "WinningCode")},
                        {"Num", textOrNumber(*win, "Num")},
                        {"Unit", text(*win, "Unit")},
                        {"IsHandOut", text(*win, "IsHandOut")}});
    const AskedPage asked(context.request, kRewardsPaging);
    if (!asked.page) return envelope("0", asked.refusal);
    nlohmann::json answer = envelope("1", "", asked.page->cut(rows));
    asked.page->answerCount(answer, rows.size());
    return answer;
}

// --- The recommendation activity and the rules

// LotteryContacts/GetRecommendedInfo: the activity, and the caller's standing in it (a caller
// who is not signed in, or not taking part, stands nowhere yet).
nlohmann::json recommendedInfo(const Context& context) {
    const auto& activity = section(context, "recommendation");
    if (!activity.is_object()) return envelope("0", "暂无推荐活动");
    Account* caller = context.data.signedIn(context.request);
    nlohmann::json standing = {{"SelfSeq", "-"}, {"SelfRecommendCount", "0"}, {"SelfWinnersNum", "0"}};
    if (caller) {
        auto users = activity.find("standing");
        if (users != activity.end() && users->is_object()) {
            auto own = users->find(caller->userId());
            if (own != users->end() && own->is_object()) standing.update(*own);
        }
    }
    nlohmann::json pictures = nlohmann::json::array();
    for (const auto& path : listIn(activity, "prizes"))
        if (path.is_string())
            pictures.push_back({{"MeedURL", webAddress(context.request, path.get<std::string>())}});
    nlohmann::json record = {{"ActivityID", textOrNumber(activity, "ActivityID")},
                             {"NowTime", text(activity, "NowTime")},
                             {"activityPrizeInfoList", pictures},
                             {"top3ActivityWinnersList", listIn(activity, "top3")}};
    record.update(standing);
    return envelope("1", "", nlohmann::json::array({record}));
}

// LotteryContacts/GetActivityRuleDetails: the rules of `activityID` (-1: the lottery's).
nlohmann::json activityRules(const Context& context) {
    const std::string wanted = context.request.value("activityID");
    for (const auto& rules : listIn(rewards(context), "rules")) {
        if (!rules.is_object() || textOrNumber(rules, "ActivityID") != wanted) continue;
        return envelope(
            "1", "",
            nlohmann::json::array({{{"Title", text(rules, "Title")}, {"Content", text(rules, "Content")}}}));
    }
    return envelope("0", "活动不存在");
}

constexpr Endpoint kRewardsEndpoints[] = {
    {"MemberContacts", "GetMyGoldInfo", Access::SignedIn, &goldInfo},
    {"MemberContacts", "GetMyExperienceInfo", Access::SignedIn, &experienceInfo},
    {"LotteryContacts", "GetLotteryPrizeList", Access::Open, &prizeList},
    {"LotteryContacts", "StartSweepstakes", Access::SignedIn, &startSweepstakes},
    {"LotteryContacts", "GetMyWinningDetails", Access::SignedIn, &winningDetails},
    {"LotteryContacts", "GetRecommendedInfo", Access::Open, &recommendedInfo},
    {"LotteryContacts", "GetActivityRuleDetails", Access::Open, &activityRules},
};

}  // namespace

EndpointTable rewardsEndpoints() {
    return kRewardsEndpoints;
}

}  // namespace sandbox
