#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/KeyDispatch.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Window;
class Application;
class KeyInput;

using LaunchOptions = std::map<std::string, std::any>;
// The launch options' entries for a launch from a notification: the local notification (its
// user info dictionary) and the remote notification's payload.
inline constexpr const char* kLaunchOptionsLocalNotificationKey = "localNotification";
inline constexpr const char* kLaunchOptionsRemoteNotificationKey = "remoteNotification";

// The app's answers to the application's events; all are optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application& app, const LaunchOptions& options) { return true; }
    virtual void didRegisterUserNotificationSettings(Application& app) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const std::string& token) {}
    virtual void didFailToRegisterForRemoteNotifications(Application& app, const std::string& error) {}
    virtual void didReceiveRemoteNotification(Application& app, const std::map<std::string, std::any>& payload) {}
    virtual void didReceiveLocalNotification(Application& app, const std::map<std::string, std::any>& notification) {}
    virtual bool openURL(Application& app, const std::string& url, const std::string& sourceApplication) { return false; }
    virtual bool handleOpenURL(Application& app, const std::string& url) { return false; }
    virtual void willResignActive(Application& app) {}
    virtual void didEnterBackground(Application& app) {}
    virtual void willEnterForeground(Application& app) {}
    virtual void didBecomeActive(Application& app) {}
    virtual void willTerminate(Application& app) {}
    virtual void didReceiveMemoryWarning(Application& app) {}
};

enum class ApplicationState { Active, Inactive, Background };

// Notification names posted by the application (base::NotificationCenter).
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
// Posted before and after the status bar changes its height; userInfo "newStatusBarFrame" and
// "statusBarFrame" (ui::Rect, screen coordinates) respectively.
inline constexpr const char* kApplicationWillChangeStatusBarFrameNotification =
    "ApplicationWillChangeStatusBarFrameNotification";
inline constexpr const char* kApplicationDidChangeStatusBarFrameNotification =
    "ApplicationDidChangeStatusBarFrameNotification";

// The process's application object: its windows, the key window, the icon badge, the URLs
// it was asked to open and the delegate's events.
class Application {
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // Windows in the order they were made visible; the key window is the one that last
    // became key.
    std::vector<Window*> windows() const;
    Window* keyWindow() const { return keyWindow_; }
    // "The last full-screen window, else the key window": where HUDs and pickers go.
    Window* lastWindow() const;
    void registerWindow(Window* window);
    void unregisterWindow(Window* window);
    void setKeyWindow(Window* window);

    // --- Input, as the system hands it to the app (the desktop shell, the test driver): the
    // application hands each touch, wheel turn and key to a window, the window hit-tests it and
    // the first responder edits. Points are window points: every window fills the screen.
    // The windows on screen, back to front: the key window (unless hidden), then the alert
    // window while something is up in it; withKeyboards, each followed by its keyboard's window
    // while that shows (Window::keyboardWindow).
    std::vector<Window*> screenWindows(bool withKeyboards = false) const;
    // The window a touch at a point goes to: the front-most on screen whose hit test finds a view
    // there (the alert window, while up, takes every touch; a keyboard the ones inside it).
    Window* windowForTouchAt(Point point) const;
    // The view a finger put down at a point would land on: the hit test of the window the touch
    // goes to. With keyboardBlocks, none where the keyboard's panel takes the touch (a person
    // cannot reach what it covers); without, the panel is looked through to the window beneath.
    std::shared_ptr<View> viewForTouchAt(Point point, bool keyboardBlocks) const;
    // Whether a tap at the centre of the view's shown part would land on it or on a view inside
    // it (viewForTouchAt): the one rule of the keys' taps, Tab's order and the test driver.
    bool tapWouldLandIn(const View& view, bool keyboardBlocks) const;
    // The window keys and text go to: the front-most on screen. While an alert or an action
    // sheet is up that is the alert window, whose alerts have no fields: keys reach nothing,
    // and nothing under it either.
    Window* focusWindow() const;
    // The focus window's first responder when it is a text input that keys reach (keyResponder:
    // none under an alert controller), else nullptr: what typing edits.
    KeyInput* focusedInput() const;
    // A finger's phase at a point. A touch goes to the window found for it when it began, until
    // it ends or is cancelled. False when it began where no window takes it, or for a later
    // phase of a touch that is not down.
    bool sendTouch(int id, TouchPhase phase, Point point);
    // The mouse wheel turned by notches at a point (Window::turnWheel) in the window a touch
    // there would go to; inside the keyboard it moves nothing. False when nothing took the turn.
    bool sendWheel(Point point, int notches);
    // One keystroke's text ("\n": the return key) for the focus window's first responder. False
    // when that is no text input.
    bool sendText(const std::string& text);
    // A key with modifiers in the focus window (dispatchKey).
    bool sendKey(Key key, unsigned modifiers = 0);

    int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int64_t badge) { badge_ = badge < 0 ? 0 : badge; }

    // Opening URLs: http, https, tel and telprompt can be opened; each opened URL is kept
    // in order for tests and the desktop shell. Returns whether it would open.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    ApplicationState applicationState() const { return state_; }
    bool idleTimerDisabled = false;
    StatusBarStyle statusBarStyle = StatusBarStyle::Default;
    bool statusBarHidden = false;
    // The status bar: 20 points high, 40 while a call runs in the background.
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kInCallStatusBarHeight = 40;
    [[nodiscard]] double statusBarHeight() const { return statusBarHeight_; }
    [[nodiscard]] Rect statusBarFrame() const;
    // Posts the will-change notification, changes the height, posts the did-change one; the
    // same height again posts nothing.
    void setStatusBarHeight(double height);

    // Notification registration (the push kit and the app ask for alert, badge and sound).
    void registerUserNotificationSettings(unsigned types);
    unsigned registeredNotificationTypes() const { return notificationTypes_; }
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return remoteRegistered_; }

    // exit(): the desktop shell ends its loop; tests see that it was asked.
    void terminate(int code);
    bool terminateRequested() const { return terminateRequested_; }
    std::function<void(int)> onTerminate;

    // Lifecycle events, as the system would send them (tests and the desktop shell).
    bool launch(const LaunchOptions& options = {});
    void enterBackground();
    void enterForeground();
    void receiveMemoryWarning();
    void receiveRemoteNotification(const std::map<std::string, std::any>& payload);
    void receiveLocalNotification(const std::map<std::string, std::any>& notification);
    void receiveDeviceToken(const std::string& token);
    bool openURLFromOutside(const std::string& url, const std::string& sourceApplication = {});

    // Background tasks: work the app asks to finish after it went to the background. Each
    // begun task must be ended; when the system's allowance runs out it calls the task's
    // expiration handler (which must end it) instead.
    using BackgroundTaskIdentifier = uint64_t;
    static constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    // Ending an unknown or already ended task does nothing.
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    [[nodiscard]] size_t backgroundTaskCount() const { return backgroundTasks_.size(); }
    [[nodiscard]] bool isBackgroundTaskRunning(BackgroundTaskIdentifier identifier) const;
    // The allowance ran out: every running task's expiration handler runs, then whatever a
    // handler left running is ended.
    void expireBackgroundTasks();

    void reset();

private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<Window*> windows_;
    Window* keyWindow_ = nullptr;
    int64_t badge_ = 0;
    double statusBarHeight_ = kStatusBarHeight;
    std::vector<std::string> openedURLs_;
    ApplicationState state_ = ApplicationState::Inactive;
    unsigned notificationTypes_ = 0;
    bool remoteRegistered_ = false;
    bool terminateRequested_ = false;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    // The window each touch that is down went to.
    std::map<int, std::weak_ptr<View>> touchWindows_;
    BackgroundTaskIdentifier nextBackgroundTask_ = 1;
};

}  // namespace ui
