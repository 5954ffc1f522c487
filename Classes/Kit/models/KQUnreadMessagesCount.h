#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The process-wide keeper of the unread counts behind the tab badges and the app-icon badge.
// Four counts arrive as texts holding integers (set by the screens that poll the backend and by
// remote notifications); the messaging library's unread count of private and group conversations
// is read afresh for every badge. A missing count counts as 0.
//
// Setters are called on the main thread by their screens and call the change block synchronously
// on the caller's thread; the block moves to the main queue itself. The counts survive sign-out:
// only the screens' next polls set them anew.
class KQUnreadMessagesCount {
  public:
    static KQUnreadMessagesCount& shareInstance();

    void setRecruitCount(std::optional<std::string> recruitCount);
    void setChatCount(std::optional<std::string> chatCount);
    void setDynamicCount(std::optional<std::string> dynamicCount);
    void setMyCount(std::optional<std::string> myCount);
    [[nodiscard]] const std::optional<std::string>& recruitCount() const { return recruitCount_; }
    [[nodiscard]] const std::optional<std::string>& chatCount() const { return chatCount_; }
    [[nodiscard]] const std::optional<std::string>& dynamicCount() const { return dynamicCount_; }
    [[nodiscard]] const std::optional<std::string>& myCount() const { return myCount_; }

    // The search tab shows a dot ("."), never a number; "0" hides the badge.
    [[nodiscard]] std::string recruitBadgeValue() const;
    // The feed tab likewise.
    [[nodiscard]] std::string dynamicBadgeValue() const;
    // The app's chat count plus the messaging library's unread messages; "0" when the sum is 0 or
    // below.
    [[nodiscard]] std::string chatBadgeValue() const;
    // The plain sum of the four counts and the messaging library's unread messages, no floor, no
    // cap.
    [[nodiscard]] int64_t appIconBadgeNumber() const;

    // Redraws the badges without changing a count.
    void needsUpdateUnreadMessagesCount();
    // A remote notification's payload: "businesskey" {"myself": n, "chat": m} raises the
    // personal-centre and chat counts. Calls the change block three times (two setters, then once
    // more), also for a payload without counts.
    void updateUnreadMessagesCountWithNotificationDictionary(const nlohmann::json& userInfo);

    // Only the last block installed is kept; each new tab bar replaces it.
    void setUpdateUnreadMessagesCountBlock(std::function<void()> block);
    [[nodiscard]] const std::function<void()>& updateUnreadMessagesCountBlock() const { return block_; }

    // Where the application's icon badge number goes; the app shell installs it with its window.
    void setAppIconBadgeSink(std::function<void(int64_t)> sink);
    // "Setting the icon badge": appIconBadgeNumber() becomes the application's icon badge and the
    // push service's badge.
    void updateAppIconBadge();

    KQUnreadMessagesCount(const KQUnreadMessagesCount&) = delete;
    KQUnreadMessagesCount& operator=(const KQUnreadMessagesCount&) = delete;

  private:
    KQUnreadMessagesCount() = default;
    void callBlock() const;
    [[nodiscard]] static int imUnreadCount();

    std::optional<std::string> recruitCount_;
    std::optional<std::string> chatCount_;
    std::optional<std::string> dynamicCount_;
    std::optional<std::string> myCount_;
    std::function<void()> block_;
    std::function<void(int64_t)> appIconBadgeSink_;
};
