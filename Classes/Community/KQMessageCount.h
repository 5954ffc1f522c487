#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// What is new in the community for the signed-in user since the last visit of the feed: the
// one reader of GetMessageCount's answer, for the feed's poll and the message centre. A refused
// answer carries no counts: whoever shows them keeps what it shows.
struct KQMessageCount {
    static constexpr const char* kAction = "GetMessageCount";
    // The per-user defaults key of the last visit, and what one who never came is asked with.
    static constexpr const char* kLastOperateTimeKey = "KQDynamicLastOperateTime";
    static constexpr const char* kNeverVisited = "1970-01-01";

    int64_t newRemindCount = 0;
    int64_t newReviewCount = 0;
    int64_t newWatchTopCount = 0;
    int64_t newTotalCount = 0;
    int64_t NewDynamicTotalCount = 0;

    // The counts of an accepted answer (all 0 without userInfo); none for a refusal.
    [[nodiscard]] static std::optional<KQMessageCount> fromAnswer(const nlohmann::json& envelope);
    // The feed tab's count for the unread keeper: the new messages, one more when there are new
    // statuses, written in decimal.
    [[nodiscard]] std::string feedCount() const;

    // The signed-in account's lastOperateTime: the feed's last visit, else kNeverVisited.
    [[nodiscard]] static std::string lastOperateTime();
    // Asks for the counts of the signed-in account; counted runs on the main queue with an
    // accepted answer's counts, nothing runs on a refusal or a failure. Without an account
    // nothing is sent. The caller binds counted to its screen.
    static void request(std::function<void(const KQMessageCount&)> counted);
};
