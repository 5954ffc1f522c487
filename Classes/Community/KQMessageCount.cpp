/*
 * Reads the counts of new community messages from a backend answer and asks for them on behalf of
 * the signed-in account. A request carries the account's headers plus the time of its last visit,
 * and its answer goes through fromAnswer before the caller sees it.
 */
#include "Classes/Community/KQMessageCount.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"

std::optional<KQMessageCount> KQMessageCount::fromAnswer(const nlohmann::json& envelope) {
    if (!KQBackendRequest::accepted(envelope)) return std::nullopt;
    const nlohmann::json record = KQBackendRequest::lastUserInfo(envelope);
    // Each value is taken as text and then parsed. The results fill the struct by position, so
    // this order must match the order of its fields.
    auto count = [&](const char* key) { return base::text::longLongValue(KQBackendRequest::text(record, key)); };
    return KQMessageCount{count("newRemindCount"), count("newReviewCount"), count("newWatchTopCount"),
                          count("newTotalCount"), count("NewDynamicTotalCount")};
}

std::string KQMessageCount::feedCount() const {
    // With 4 new messages, 7 new statuses give "5" and none give "4": the statuses add one however
    // many there are.
    return std::to_string(NewDynamicTotalCount != 0 ? newTotalCount + 1 : newTotalCount);
}

std::string KQMessageCount::lastOperateTime() {
    auto account = KQAccountTool::account();
    if (!account) return kNeverVisited;
    // Every user has a separate defaults suite, so accounts sharing a device keep their own last
    // visit.
    return base::UserDefaults::suite(account->UserId)->stringForKey(kLastOperateTimeKey).value_or(kNeverVisited);
}

void KQMessageCount::request(std::function<void(const KQMessageCount&)> counted) {
    auto account = KQAccountTool::account();
    if (!account) return;
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("lastOperateTime", lastOperateTime());
    KQBackendRequest::post(
        KQService::Community, "CommunityContacts", kAction, headers,
        [counted = std::move(counted)](const nlohmann::json& envelope) {
            if (auto counts = fromAnswer(envelope); counts && counted) counted(*counts);
        },
        nullptr);
}
