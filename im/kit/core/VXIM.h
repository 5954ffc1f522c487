#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class VXMessage;
class VXUserInfo;
struct VXGroup;

// Told of every change of the messaging connection (6: the same user signed in on another
// device), on the main thread.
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
};

// The app's providers of user and group names and portraits. Each answers through its
// completion, on any thread, later or at once; nullptr when it knows nothing (what a
// provider that does not override a lookup answers).
class VXIMUserInfoDataSource {
  public:
    virtual ~VXIMUserInfoDataSource() = default;
    virtual void getUserInfoWithUserId(const std::string& userId,
                                       std::function<void(std::shared_ptr<VXUserInfo>)> completion) {
        completion(nullptr);
    }
};
class VXIMGroupInfoDataSource {
  public:
    virtual ~VXIMGroupInfoDataSource() = default;
    virtual void getGroupInfoWithGroupId(const std::string& groupId,
                                         std::function<void(std::shared_ptr<VXGroup>)> completion) {
        completion(nullptr);
    }
};
class VXIMGroupUserInfoDataSource {
  public:
    virtual ~VXIMGroupUserInfoDataSource() = default;
    virtual void getUserInfoWithUserId(const std::string& userId, const std::string& groupId,
                                       std::function<void(std::shared_ptr<VXUserInfo>)> completion) {
        completion(nullptr);
    }
};

// The messaging kit's facade, one per process. The app configures it once at launch (app key,
// avatar styles, delegates, data sources) and logs it out whenever its account goes.
//
// The kit's connection, screens and caches are not part of the app yet: the facade keeps
// what it is given, relays what the client library reports, and says in the log that
// nothing was started or ended. Thread-safe.
class VXIM {
  public:
    static VXIM& sharedVXIM();

    // Starts the kit with the messaging app key. Called once at launch; a second call with
    // the same key only logs a warning.
    void initWithAppKey(const std::string& appKey);
    [[nodiscard]] std::string appKey() const;

    // 0 rectangle with rounded corners, 1 circle.
    void setGlobalConversationAvatarStyle(int style);
    [[nodiscard]] int globalConversationAvatarStyle() const;
    void setGlobalMessageAvatarStyle(int style);
    [[nodiscard]] int globalMessageAvatarStyle() const;

    // All held weakly.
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

    // Ends the signed-in account's messaging connection without keeping push delivery. No
    // argument, no result, no failure.
    void logout();
    // How many times logout was asked for since the process (or the test) began.
    [[nodiscard]] int logoutCount() const;

    // The client library's reports. A status change goes to the connection-status delegate
    // at once on the caller's thread, and out as "VXKitDispatchConnectionStatusChangedNotification"
    // (object: nullptr, userInfo {"status": int}) unless it is -1 or 11, which wait for the
    // client's own re-check. A message goes to the receive delegate, then out as
    // "VXKitDispatchMessageNotification" (userInfo {"left": int}).
    void onConnectionStatusChanged(int status);
    void onReceived(const std::shared_ptr<VXMessage>& message, int left);

    VXIM(const VXIM&) = delete;
    VXIM& operator=(const VXIM&) = delete;

  private:
    VXIM() = default;
    void reset();

    mutable std::mutex mutex_;
    std::string appKey_;
    int conversationAvatarStyle_ = 0;
    int messageAvatarStyle_ = 0;
    std::weak_ptr<VXIMConnectionStatusDelegate> connectionStatusDelegate_;
    std::weak_ptr<VXIMReceiveMessageDelegate> receiveMessageDelegate_;
    std::weak_ptr<VXIMUserInfoDataSource> userInfoDataSource_;
    std::weak_ptr<VXIMGroupInfoDataSource> groupInfoDataSource_;
    std::weak_ptr<VXIMGroupUserInfoDataSource> groupUserInfoDataSource_;
    int logoutCount_ = 0;
};
