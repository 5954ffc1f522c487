#include "Classes/Kit/models/KQUnreadMessagesCount.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "im/client/VXIMClient.h"
#include "platform/base/Reset.h"
#include "platform/base/Text.h"
#include "platform/kits/Push.h"

namespace {

// The conversation types whose unread messages count towards the chat badge: private and group.
const std::vector<int> kCountedConversationTypes = {1, 3};

int32_t intValue(const std::optional<std::string>& count) {
    return count ? base::text::intValue(*count) : 0;
}

int64_t integerValue(const std::optional<std::string>& count) {
    return count ? base::text::longLongValue(*count) : 0;
}

// A payload number: JSON numbers and numeric texts alike, anything else 0.
int64_t payloadInteger(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (!(value == value)) return 0;
        return static_cast<int64_t>(std::clamp(value, -9.2e18, 9.2e18));
    }
    if (it->is_string()) return base::text::longLongValue(it->get_ref<const std::string&>());
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    return 0;
}

// Counts come from outside; a sum past the type's range sticks at its end instead of wrapping.
int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

}  // namespace

KQUnreadMessagesCount& KQUnreadMessagesCount::shareInstance() {
    static KQUnreadMessagesCount* instance = [] {
        auto* keeper = new KQUnreadMessagesCount();
        base::registerReset([keeper] {
            keeper->recruitCount_.reset();
            keeper->chatCount_.reset();
            keeper->dynamicCount_.reset();
            keeper->myCount_.reset();
            keeper->block_ = nullptr;
            keeper->appIconBadgeSink_ = nullptr;
        });
        return keeper;
    }();
    return *instance;
}

void KQUnreadMessagesCount::setRecruitCount(std::optional<std::string> recruitCount) {
    recruitCount_ = std::move(recruitCount);
    callBlock();
}

void KQUnreadMessagesCount::setChatCount(std::optional<std::string> chatCount) {
    chatCount_ = std::move(chatCount);
    callBlock();
}

void KQUnreadMessagesCount::setDynamicCount(std::optional<std::string> dynamicCount) {
    dynamicCount_ = std::move(dynamicCount);
    callBlock();
}

void KQUnreadMessagesCount::setMyCount(std::optional<std::string> myCount) {
    myCount_ = std::move(myCount);
    callBlock();
}

std::string KQUnreadMessagesCount::recruitBadgeValue() const {
    return intValue(recruitCount_) != 0 ? "." : "0";
}

std::string KQUnreadMessagesCount::dynamicBadgeValue() const {
    return intValue(dynamicCount_) != 0 ? "." : "0";
}

std::string KQUnreadMessagesCount::chatBadgeValue() const {
    const int64_t sum = int64_t{intValue(chatCount_)} + imUnreadCount();
    if (sum <= 0) return "0";
    return std::to_string(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

int64_t KQUnreadMessagesCount::appIconBadgeNumber() const {
    return int64_t{intValue(recruitCount_)} + intValue(chatCount_) + intValue(dynamicCount_) +
           intValue(myCount_) + imUnreadCount();
}

void KQUnreadMessagesCount::needsUpdateUnreadMessagesCount() {
    callBlock();
}

void KQUnreadMessagesCount::updateUnreadMessagesCountWithNotificationDictionary(
    const nlohmann::json& userInfo) {
    int64_t myself = 0;
    int64_t chat = 0;
    if (userInfo.is_object()) {
        const auto business = userInfo.find("businesskey");
        if (business != userInfo.end() && business->is_object()) {
            myself = payloadInteger(*business, "myself");
            chat = payloadInteger(*business, "chat");
        }
    }
    setMyCount(std::to_string(saturatingAdd(integerValue(myCount_), myself)));
    setChatCount(std::to_string(saturatingAdd(integerValue(chatCount_), chat)));
    callBlock();
}

void KQUnreadMessagesCount::setUpdateUnreadMessagesCountBlock(std::function<void()> block) {
    block_ = std::move(block);
}

void KQUnreadMessagesCount::setAppIconBadgeSink(std::function<void(int64_t)> sink) {
    appIconBadgeSink_ = std::move(sink);
}

void KQUnreadMessagesCount::updateAppIconBadge() {
    const int64_t number = appIconBadgeNumber();
    if (appIconBadgeSink_) appIconBadgeSink_(number);
    kits::Push::shared().setBadge(static_cast<int>(
        std::clamp<int64_t>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void KQUnreadMessagesCount::callBlock() const {
    // A copy, so that a block installing its successor does not destroy itself while running.
    if (const auto block = block_) block();
}

int KQUnreadMessagesCount::imUnreadCount() {
    return VXIMClient::sharedVXIMClient().getUnreadCount(kCountedConversationTypes);
}
