#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

class VXMessage;
class VXMessageContent;
class VXImageMessage;
class VXUserInfo;
struct VXGroup;

namespace base {
class Queue;
}

// Told of every change of the messaging connection (6: the same user signed in on another
// device), on the thread that reported it.
class VXIMConnectionStatusDelegate {
  public:
    virtual ~VXIMConnectionStatusDelegate() = default;
    virtual void onVXIMConnectionStatusChanged(int status) = 0;
};

// Told of every received message on the kit's receiving thread (not the main thread); left
// is how many messages of the same batch are still to come (0 for the last).
class VXIMReceiveMessageDelegate {
  public:
    virtual ~VXIMReceiveMessageDelegate() = default;
    virtual void onVXIMReceiveMessage(const std::shared_ptr<VXMessage>& message, int left) = 0;
    // true: the app shows the notice of this message itself and the kit posts none.
    virtual bool onVXIMCustomLocalNotification(const std::shared_ptr<VXMessage>& message,
                                               const std::optional<std::string>& senderName) {
        return false;
    }
    // true: the app plays its own sound for this message and the kit plays none.
    virtual bool onVXIMCustomAlertSound(const std::shared_ptr<VXMessage>& message) { return false; }
};

// The app's providers of user and group names and portraits. Each answers through its
// completion, on any thread, later or at once; nullptr when it knows nothing (what a
// provider that does not override a lookup answers).
class VXIMUserInfoDataSource {
  public:
    using Completion = std::function<void(std::shared_ptr<VXUserInfo>)>;
    virtual ~VXIMUserInfoDataSource() = default;
    virtual void getUserInfoWithUserId(const std::string& userId, Completion completion) { completion(nullptr); }
};
class VXIMGroupInfoDataSource {
  public:
    using Completion = std::function<void(std::shared_ptr<VXGroup>)>;
    virtual ~VXIMGroupInfoDataSource() = default;
    virtual void getGroupInfoWithGroupId(const std::string& groupId, Completion completion) { completion(nullptr); }
};
// A member's name and portrait as the group shows them.
class VXIMGroupUserInfoDataSource {
  public:
    using Completion = std::function<void(std::shared_ptr<VXUserInfo>)>;
    virtual ~VXIMGroupUserInfoDataSource() = default;
    virtual void getUserInfoWithUserId(const std::string& userId, const std::string& groupId,
                                       Completion completion) {
        completion(nullptr);
    }
};

// Posted on the default center with the received message as its (owned) object and
// {"left": int}: every received message the call hub does not take in the background.
inline constexpr const char* kVXKitDispatchMessageNotification = "VXKitDispatchMessageNotification";
// Posted with the status as its (owned, int) object and no user info; -1 and 11 wait 3 s for
// the client's own re-check.
inline constexpr const char* kVXKitDispatchConnectionStatusChangedNotification =
    "VXKitDispatchConnectionStatusChangedNotification";
// Each phase of a send through the facade: the begin phase with the new message as object
// (owned; none when the library refused) and no user info; progress, success and error with
// no object and the phase's values (see VXIMSending.cpp).
inline constexpr const char* kVXKitSendingMessageNotification = "VXKitSendingMessageNotification";
// Posted once a refresh put a user, a group member or a group into the kit's caches, so that
// visible cells can show the new name or portrait. No object; user info {"userId": text} for a
// user, {"userId", "groupId"} for a member, {"groupId"} for a group.
inline constexpr const char* kVXKitUserInfoRefreshedNotification = "VXKitUserInfoRefreshedNotification";
inline constexpr const char* kVXKitGroupUserInfoRefreshedNotification = "VXKitGroupUserInfoRefreshedNotification";
inline constexpr const char* kVXKitGroupInfoRefreshedNotification = "VXKitGroupInfoRefreshedNotification";
// The user default holding disableMessageAlertSound across restarts (true: no sound).
inline constexpr const char* kVXMessageBeepDefaultsKey = "vxMessageBeep";

// The messaging kit's facade, one per process. The app configures it once at launch (app key,
// avatar styles, delegates, data sources), connects through it, and logs it out whenever its
// account goes. It is the client library's receive and connection-status delegate: it relays
// both as notifications, forwards them to the app's delegates and decides on the new-message
// sound (foreground) or the local notification (background).
//
// Settings are set by the app on the main thread before it connects; the receive path runs on
// the engine's receiving thread and reads them there.
class VXIM : public VXIMClientReceiveMessageDelegate,
             public VXConnectionStatusChangeDelegate,
             public VXVoIPUserInfoProvider {
  public:
    using ConnectSuccess = std::function<void(const std::string& userId)>;
    using ConnectError = std::function<void(int code)>;
    using TokenIncorrect = std::function<void()>;
    using SendSuccess = std::function<void(int64_t messageId)>;
    using SendError = std::function<void(int errorCode, int64_t messageId)>;
    using SendProgress = std::function<void(int progress, int64_t messageId)>;

    static VXIM& sharedVXIM();
    // The same instance as a shared pointer (the library holds its delegates weakly).
    static std::shared_ptr<VXIM> sharedPointer();
    // The serial queue "com.vexaro.refreshConversationList" on which the conversation list
    // reloads its rows.
    static base::Queue& refreshConversationListQueue();

    // Starts the library and the call hub with the messaging app key, becomes the library's
    // delegate and follows the app's background and foreground moves. A second call with the
    // same key only logs a warning.
    void initWithAppKey(const std::string& appKey);
    [[nodiscard]] std::string appKey() const;

    // Connects with the token. Absent handlers are skipped; exactly one given handler runs.
    void connectWithToken(const std::string& token, ConnectSuccess success, ConnectError error,
                          TokenIncorrect tokenIncorrect);
    // keepPush: push notifications keep arriving.
    void disconnect(bool keepPush);
    void disconnect() { disconnect(true); }
    // Ends the signed-in account's connection without push delivery.
    void logout();
    // How many times logout was asked for since the process (or the test) began.
    [[nodiscard]] int logoutCount() const;
    void registerMessageType(const VXMessageContentClass& contentClass);
    [[nodiscard]] int getConnectionStatus() const;

    // The app tells the kit what it learnt of a name or portrait; each posts its refresh
    // notification above once the cache holds it. Null infos or empty ids are ignored.
    void refreshUserInfoCache(const std::shared_ptr<VXUserInfo>& userInfo, const std::string& userId);
    // Many at once (a friends list): every entry is in the cache before the first notification,
    // which then goes out per user in the given order; one wait for the cache, not one per user.
    void refreshUserInfoCaches(const std::vector<std::pair<std::shared_ptr<VXUserInfo>, std::string>>& users);
    void refreshGroupInfoCache(const std::shared_ptr<VXGroup>& group, const std::string& groupId);
    void refreshGroupUserInfoCache(const std::shared_ptr<VXUserInfo>& userInfo, const std::string& userId,
                                   const std::string& groupId);
    void clearUserInfoCache();
    void clearGroupInfoCache();

    // The library's sends, each phase posted as kVXKitSendingMessageNotification. Absent
    // handlers are skipped.
    std::shared_ptr<VXMessage> sendMessage(unsigned conversationType, const std::string& targetId,
                                           const std::shared_ptr<VXMessageContent>& content,
                                           const std::optional<std::string>& pushContent,
                                           const std::optional<std::string>& pushData, SendSuccess success,
                                           SendError error);
    std::shared_ptr<VXMessage> sendImageMessage(unsigned conversationType, const std::string& targetId,
                                                const std::shared_ptr<VXImageMessage>& content,
                                                const std::optional<std::string>& pushContent,
                                                const std::optional<std::string>& pushData, SendProgress progress,
                                                SendSuccess success, SendError error);

    void startVoIPCallWithTargetId(const std::string& userId);
    // The call hub's look-up: the cached info at once, else the app's data source (which then
    // answers), else no answer.
    void getVoIPUserInfoWithUserId(const std::string& userId, VoIPUserInfoCompletion completion) override;

    // Recomputes isNotificationQuiet from the library's quiet hours (on every background and
    // foreground move).
    void resetNotificationQuietStatus();
    // Whether now (a time of day, seconds since midnight) lies in the quiet hours starting at
    // start ("HH:mm:ss") and lasting spanMinutes, both ends included, across midnight too.
    [[nodiscard]] static bool isQuietTime(const std::optional<std::string>& start, int spanMinutes,
                                          int secondsOfDay);

    // The library's callbacks.
    void onReceived(const std::shared_ptr<VXMessage>& message, int left, const std::any& object) override;
    void onReceived(const std::shared_ptr<VXMessage>& message, int left) { onReceived(message, left, {}); }
    void onConnectionStatusChanged(int status) override;
    // The delayed half of the status relay (main thread).
    void delayNotifyUnConnectedStatus();

    // --- Delegates and data sources, all held weakly.
    void setConnectionStatusDelegate(std::weak_ptr<VXIMConnectionStatusDelegate> delegate);
    [[nodiscard]] std::shared_ptr<VXIMConnectionStatusDelegate> connectionStatusDelegate() const;
    void setReceiveMessageDelegate(std::weak_ptr<VXIMReceiveMessageDelegate> delegate);
    [[nodiscard]] std::shared_ptr<VXIMReceiveMessageDelegate> receiveMessageDelegate() const;
    void setUserInfoDataSource(std::weak_ptr<VXIMUserInfoDataSource> dataSource);
    [[nodiscard]] std::shared_ptr<VXIMUserInfoDataSource> userInfoDataSource() const;
    void setGroupInfoDataSource(std::weak_ptr<VXIMGroupInfoDataSource> dataSource);
    [[nodiscard]] std::shared_ptr<VXIMGroupInfoDataSource> groupInfoDataSource() const;
    void setGroupUserInfoDataSource(std::weak_ptr<VXIMGroupUserInfoDataSource> dataSource);
    [[nodiscard]] std::shared_ptr<VXIMGroupUserInfoDataSource> groupUserInfoDataSource() const;

    // --- Settings
    [[nodiscard]] bool disableMessageNotificaiton() const;
    void setDisableMessageNotificaiton(bool disable);
    // Kept in the user default "vxMessageBeep" (written and synchronised at once).
    [[nodiscard]] bool disableMessageAlertSound() const;
    void setDisableMessageAlertSound(bool disable);
    [[nodiscard]] bool enableTypingStatus() const;
    void setEnableTypingStatus(bool enable);
    [[nodiscard]] bool enableReadReceipt() const;
    void setEnableReadReceipt(bool enable);
    [[nodiscard]] bool showUnkownMessage() const;
    void setShowUnkownMessage(bool show);
    [[nodiscard]] bool showUnkownMessageNotificaiton() const;
    void setShowUnkownMessageNotificaiton(bool show);
    // The library's; a non-null value is also put into the user cache under its id.
    [[nodiscard]] std::shared_ptr<VXUserInfo> currentUserInfo() const;
    void setCurrentUserInfo(const std::shared_ptr<VXUserInfo>& userInfo);
    [[nodiscard]] bool enableMessageAttachUserInfo() const;
    void setEnableMessageAttachUserInfo(bool enable);
    // Seconds, 5 to 60; other values are ignored.
    [[nodiscard]] unsigned maxVoiceDuration() const;
    void setMaxVoiceDuration(unsigned seconds);
    [[nodiscard]] ui::Color globalNavigationBarTintColor() const;
    void setGlobalNavigationBarTintColor(ui::Color color);
    // 0 rectangle with rounded corners, 1 circle.
    void setGlobalConversationAvatarStyle(int style);
    [[nodiscard]] int globalConversationAvatarStyle() const;
    // Heights under 36 become 36.
    [[nodiscard]] ui::Size globalConversationPortraitSize() const;
    void setGlobalConversationPortraitSize(ui::Size size);
    void setGlobalMessageAvatarStyle(int style);
    [[nodiscard]] int globalMessageAvatarStyle() const;
    [[nodiscard]] ui::Size globalMessagePortraitSize() const;
    void setGlobalMessagePortraitSize(ui::Size size);
    [[nodiscard]] double portraitImageViewCornerRadius() const;
    void setPortraitImageViewCornerRadius(double radius);
    [[nodiscard]] bool isNotificationQuiet() const;

    VXIM(const VXIM&) = delete;
    VXIM& operator=(const VXIM&) = delete;
    ~VXIM() override;

  private:
    VXIM();
    void reset();
    void postStatus(int status);
    void raiseAlert(const std::shared_ptr<VXMessage>& message, bool alert);
    void postBackgroundCallNotice(const std::shared_ptr<VXMessage>& message);
    void postNotice(const std::shared_ptr<VXMessage>& message, const std::optional<base::UserInfo>& userInfo);
    void postSendPhase(const std::shared_ptr<VXMessage>& message, base::UserInfo phase);

    mutable std::mutex mutex_;
    std::string appKey_;
    std::weak_ptr<VXIMConnectionStatusDelegate> connectionStatusDelegate_;
    std::weak_ptr<VXIMReceiveMessageDelegate> receiveMessageDelegate_;
    std::weak_ptr<VXIMUserInfoDataSource> userInfoDataSource_;
    std::weak_ptr<VXIMGroupInfoDataSource> groupInfoDataSource_;
    std::weak_ptr<VXIMGroupUserInfoDataSource> groupUserInfoDataSource_;
    bool disableMessageNotificaiton_ = false;
    // Read from the user defaults at first use after start (or a restart).
    mutable std::optional<bool> disableMessageAlertSound_;
    bool enableTypingStatus_ = false;
    bool enableReadReceipt_ = false;
    bool showUnkownMessage_ = false;
    bool showUnkownMessageNotificaiton_ = false;
    bool enableMessageAttachUserInfo_ = false;
    unsigned maxVoiceDuration_ = 60;
    ui::Color navigationBarTintColor_ = ui::Color::white();
    int conversationAvatarStyle_ = 0;
    ui::Size conversationPortraitSize_{46, 46};
    int messageAvatarStyle_ = 0;
    ui::Size messagePortraitSize_{46, 46};
    double portraitCornerRadius_ = 4.0;
    bool isNotificationQuiet_ = false;
    bool observingApplication_ = false;
    int logoutCount_ = 0;
};
