#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VXMessage;
class VXUserInfo;
class VXVoIPBaseViewController;
class VXVoIPCallMessage;
namespace base {
class Queue;
class DelayedCall;
}  // namespace base
namespace ui {
class NavigationController;
}

// Answers the call hub's look-ups of a caller's or callee's name and portrait.
class VXVoIPUserInfoProvider {
  public:
    using VoIPUserInfoCompletion = std::function<void(std::shared_ptr<VXUserInfo>)>;
    virtual ~VXVoIPUserInfoProvider() = default;
    virtual void getVoIPUserInfoWithUserId(const std::string& userId, VoIPUserInfoCompletion completion) = 0;
};

// Posted every time isRunning is set, even to the value it has; the object is the new value
// (owned bool). Posted on the thread that set it.
inline constexpr const char* kVoIPRunningStateNotification = "kVoIPRunningStateNotification";
// Posted on the main thread for a received acceptance or finish that the hub took; the object
// is the content, owned as std::shared_ptr<VXMessageContent>.
inline constexpr const char* kReceivedVoIPCallStateNotification = "kReceivedVoIPCallStateNotification";
// Posted when the provider answers a look-up made for a call, on the provider's thread; the
// object is its answer, owned as std::shared_ptr<VXUserInfo> (empty for none).
inline constexpr const char* kVXVoIPUserinfoNofification = "kVXVoIPUserinfoNofification";

// The process-wide hub of one-to-one voice calls: it keeps the credentials the facade hands
// it, registers the three call contents with the client library, takes them out of the
// receive path and turns them into call screens and state notifications, lays the call screens
// over the whole app and takes them away, switches the audio route, and owns the serial queue
// on which the screens run their signalling and media steps.
//
// It takes a call content only from the party it concerns: an invitation only when its fromId
// is its sender and its toId the signed-in user, and only while no call screen is up and no
// invitation waits for its screen; an acceptance only from the callee of the outgoing call on
// screen; a finish only from the other party of the call on screen or of the waiting
// invitation. Any other call content is consumed and changes nothing.
//
// filterAndDispatchVoIPMessage may run on any thread (the kit's receive thread); screens are
// presented and dismissed on the main thread. Thread-safe otherwise.
class VXVoIPMessageCenter {
  public:
    // Make the incoming and the outgoing call screen. Until they are set, or when they give
    // nullptr, the hub logs that there is no call screen and shows nothing.
    using IncomingScreenMaker = std::function<std::shared_ptr<VXVoIPBaseViewController>(
        const std::string& callerId, const std::optional<std::string>& name,
        const std::optional<std::string>& portraitUri, const std::shared_ptr<VXVoIPCallMessage>& invitation)>;
    using OutgoingScreenMaker = std::function<std::shared_ptr<VXVoIPBaseViewController>(
        const std::string& calleeId, const std::optional<std::string>& name,
        const std::optional<std::string>& portraitUri)>;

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
    void setCallScreenMakers(IncomingScreenMaker incoming, OutgoingScreenMaker outgoing);

    // true for exactly the three call contents (consumed, whether taken or not); false for any
    // other message and for none.
    bool filterAndDispatchVoIPMessage(const std::shared_ptr<VXMessage>& message);
    // The same, telling a call content the hub took from one it refused (from someone other
    // than the call's peer, or one call too many), so that only a taken one raises a notice.
    enum class Filtered { NotACallContent, Taken, Refused };
    Filtered filterVoIPMessage(const std::shared_ptr<VXMessage>& message);
    // Main thread: asks for the callee's info and presents the outgoing screen; nothing while
    // a call screen is up or an invitation waits for its screen.
    void startOutgoingVoIPCallWithCallId(const std::string& calleeId);

    // The loudspeaker (playback) or the earpiece (play and record), for the session and the
    // voice engine alike.
    void speakerStatusDidChangeWithEnableSpeaker(bool enableSpeaker);

    // Main thread. Wraps the screen in a navigation controller without a bar, lays it over
    // the key window's root screen with a push from the top, and sets isRunning.
    void presentVoIPViewController(const std::shared_ptr<VXVoIPBaseViewController>& screen);
    // Main thread. Takes the call screens away with a push from the bottom when they are up;
    // clears isRunning in every case.
    void dismissVoIPViewController();
    // The navigation controller that hosts the call screens while they are up.
    [[nodiscard]] std::shared_ptr<ui::NavigationController> VoIPViewController() const;

    // The serial queue "com.vexaro.voip.sub.queue" of the screens' signalling and media steps.
    [[nodiscard]] base::Queue& voipSubQueue() const;

    // Whether a call screen is up or an acceptance arrived (and no dismissal since).
    [[nodiscard]] bool isRunning() const;
    // From a taken invitation until a taken finish; dismissal leaves it.
    [[nodiscard]] bool shouldShowIncomingCall() const;
    // The last party the hub asked its provider about, and its answer ("" / nullptr before).
    [[nodiscard]] std::string lastLookedUpUserId() const;
    [[nodiscard]] std::shared_ptr<VXUserInfo> lastLookedUpUserInfo() const;

    VXVoIPMessageCenter(const VXVoIPMessageCenter&) = delete;
    VXVoIPMessageCenter& operator=(const VXVoIPMessageCenter&) = delete;

  private:
    VXVoIPMessageCenter();
    void reset();
    void setRunning(bool running);
    void lookUp(const std::string& userId);
    bool takeInvitation(const VXMessage& message, const std::shared_ptr<VXVoIPCallMessage>& call);
    void showArmedInvitation(const std::shared_ptr<VXVoIPCallMessage>& call);
    void presentCallScreen(const std::shared_ptr<VXVoIPBaseViewController>& screen, bool outgoing);

    std::shared_ptr<base::Queue> voipSubQueue_;  // made once, kept across resets
    mutable std::mutex mutex_;
    // Guarded by mutex_.
    std::string appKey_;
    std::string token_;
    std::string userId_;
    std::weak_ptr<VXVoIPUserInfoProvider> provider_;
    IncomingScreenMaker makeIncomingScreen_;
    OutgoingScreenMaker makeOutgoingScreen_;
    bool running_ = false;
    bool shouldShowIncomingCall_ = false;
    std::string lastLookedUpUserId_;
    std::shared_ptr<VXUserInfo> lastLookedUpUserInfo_;
    // The other party of the call screens on show ("" when none is up), and whether they
    // began as an outgoing call.
    std::string screenPartyId_;
    bool screenIsOutgoing_ = false;
    // The caller of the invitation whose screen waits for its delay ("" when none waits).
    std::string armedCallerId_;
    std::shared_ptr<base::DelayedCall> armedDelay_;
    // Main thread only.
    std::shared_ptr<ui::NavigationController> voipViewController_;
};
