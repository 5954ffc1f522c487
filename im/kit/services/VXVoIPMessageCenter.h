#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class VXMessage;
class VXUserInfo;

// Answers the call hub's look-ups of a caller's or callee's name and portrait.
class VXVoIPUserInfoProvider {
  public:
    using VoIPUserInfoCompletion = std::function<void(std::shared_ptr<VXUserInfo>)>;
    virtual ~VXVoIPUserInfoProvider() = default;
    virtual void getVoIPUserInfoWithUserId(const std::string& userId, VoIPUserInfoCompletion completion) = 0;
};

// Posted whenever isRunning changes; the object is the new value (owned bool).
inline constexpr const char* kVoIPRunningStateNotification = "kVoIPRunningStateNotification";

// The process-wide hub of one-to-one voice calls: it keeps the credentials the facade hands
// it, registers the three call contents with the client library, takes them out of the
// receive path and starts outgoing calls. The call screens are not part of the app yet: an
// invitation or an outgoing call asks the provider for the other party and logs that no call
// screen can be shown. Thread-safe.
class VXVoIPMessageCenter {
  public:
    static VXVoIPMessageCenter& sharedInstance();

    void setCurrentAppKey(const std::string& appKey);
    void setToken(const std::string& token);
    void setCurrentUserId(const std::string& userId);
    [[nodiscard]] std::string currentAppKey() const;
    [[nodiscard]] std::string token() const;
    [[nodiscard]] std::string currentUserId() const;

    // Registers the call, finish and accept contents, in that order.
    void registerVoIPMessage();
    // Held weakly.
    void setUserInfoProvider(std::weak_ptr<VXVoIPUserInfoProvider> provider);
    [[nodiscard]] std::shared_ptr<VXVoIPUserInfoProvider> userInfoProvider() const;

    // true for exactly the three call contents, which the hub handles; false for any other
    // message and for none.
    bool filterAndDispatchVoIPMessage(const std::shared_ptr<VXMessage>& message);
    void startOutgoingVoIPCallWithCallId(const std::string& calleeId);

    // Whether a call is running (an acceptance arrived and no finish yet).
    [[nodiscard]] bool isRunning() const;
    // The last party the hub asked its provider about, and its answer ("" / nullptr before).
    [[nodiscard]] std::string lastLookedUpUserId() const;
    [[nodiscard]] std::shared_ptr<VXUserInfo> lastLookedUpUserInfo() const;

    VXVoIPMessageCenter(const VXVoIPMessageCenter&) = delete;
    VXVoIPMessageCenter& operator=(const VXVoIPMessageCenter&) = delete;

  private:
    VXVoIPMessageCenter() = default;
    void reset();
    void setRunning(bool running);
    void lookUp(const std::string& userId, const char* what);

    mutable std::mutex mutex_;
    std::string appKey_;
    std::string token_;
    std::string userId_;
    std::weak_ptr<VXVoIPUserInfoProvider> provider_;
    bool running_ = false;
    std::string lastLookedUpUserId_;
    std::shared_ptr<VXUserInfo> lastLookedUpUserInfo_;
};
