/*
 * Routes input, lifecycle events and URLs between the system side and the app's windows and
 * delegate. Touches, wheel turns and keys all pick their window from screenWindows(), searched or
 * read from the front. Lifecycle methods change the state and tell the delegate first, then the
 * notification observers. Windows are held as raw pointers, so each must be unregistered before it
 * is destroyed.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Reset.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/KeyboardWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() {
    // The object is never deleted, and a reset clears its fields in place, so references from
    // shared() stay valid.
    static Application* app = [] {
        auto* a = new Application;
        base::registerReset([a] { a->reset(); });
        return a;
    }();
    return *app;
}

// Puts the fields back to their initial values without calling the delegate or posting
// notifications. Windows are only forgotten here, not destroyed.
void Application::reset() {
    delegate_.reset();
    windows_.clear();
    keyWindow_ = nullptr;
    badge_ = 0;
    openedURLs_.clear();
    state_ = ApplicationState::Inactive;
    notificationTypes_ = 0;
    remoteRegistered_ = false;
    terminateRequested_ = false;
    backgroundTasks_.clear();
    nextBackgroundTask_ = 1;
    touchWindows_.clear();
    onTerminate = nullptr;
    idleTimerDisabled = false;
    statusBarStyle = StatusBarStyle::Default;
    statusBarHidden = false;
    statusBarHeight_ = kStatusBarHeight;
}

Rect Application::statusBarFrame() const {
    return Rect::make(0, 0, Screen::main().bounds().width(), statusBarHeight_);
}

void Application::setStatusBarHeight(double height) {
    // During the first notification statusBarHeight() still gives the old value and only the
    // userInfo has the new frame: going from 20 to 40, observers read 20 from the application and
    // 40 from the frame. By the second, both say 40.
    if (height == statusBarHeight_) return;
    auto& center = base::NotificationCenter::defaultCenter();
    const Rect newFrame = Rect::make(0, 0, Screen::main().bounds().width(), height);
    center.post(kApplicationWillChangeStatusBarFrameNotification, nullptr, {{"newStatusBarFrame", newFrame}});
    statusBarHeight_ = height;
    center.post(kApplicationDidChangeStatusBarFrameNotification, nullptr, {{"statusBarFrame", newFrame}});
}

std::vector<Window*> Application::windows() const { return windows_; }

// Searches from the window registered last. The fallback may be a hidden key window, or nullptr
// when there is none.
Window* Application::lastWindow() const {
    const Rect screen = Screen::main().bounds();
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->frame() == screen) return *it;
    }
    return keyWindow_;
}

// With a keyboard showing in the key window and an alert up, the list is key window, keyboard,
// alert window. Other registered windows are left out. Callers rely on this order, as they take
// the front-most from the end.
std::vector<Window*> Application::screenWindows(bool withKeyboards) const {
    std::vector<Window*> shown;
    const auto add = [&](Window* window) {
        shown.push_back(window);
        if (auto* keyboard = window->keyboardWindow(); keyboard && withKeyboards) shown.push_back(keyboard);
    };
    if (keyWindow_ && !keyWindow_->isHidden()) add(keyWindow_);
    if (auto alerts = AlertWindow::showing()) add(alerts.get());
    return shown;
}

Window* Application::windowForTouchAt(Point point) const {
    const auto windows = screenWindows(true);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if ((*it)->hitTest(point)) return *it;
    return nullptr;
}

// keyboardBlocks acts twice: it puts the keyboard windows in the list, and it turns a hit in one
// of them into nullptr. Without it they are not in the list, so the search reaches the window
// beneath.
std::shared_ptr<View> Application::viewForTouchAt(Point point, bool keyboardBlocks) const {
    const auto windows = screenWindows(keyboardBlocks);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto hit = (*it)->hitTest(point))
            return keyboardBlocks && dynamic_cast<KeyboardWindow*>(*it) ? nullptr : hit;
    return nullptr;
}

// Only the centre counts: a sibling covering that point makes this false even if the view's edges
// are free. A view with no shown part has no point to tap.
bool Application::tapWouldLandIn(const View& view, bool keyboardBlocks) const {
    const Rect shown = view.shownRectInWindow();
    if (shown.isEmpty()) return false;
    auto hit = viewForTouchAt({shown.midX(), shown.midY()}, keyboardBlocks);
    return hit && hit->isDescendantOf(&view);
}

// Leaves the keyboard windows out, so an open keyboard never takes the focus from the window being
// typed into.
Window* Application::focusWindow() const {
    const auto windows = screenWindows();
    return windows.empty() ? nullptr : windows.back();
}

// The hit test is done only when the touch begins; later phases look the window up by id, so a
// finger that slides elsewhere keeps its window. Only a weak pointer is stored, and a window that
// has gone makes the later phases return false.
bool Application::sendTouch(int id, TouchPhase phase, Point point) {
    std::shared_ptr<View> window;  // kept while it handles the touch
    if (phase == TouchPhase::Began) {
        Window* found = windowForTouchAt(point);
        if (!found) return false;
        window = found->shared_from_this();
        touchWindows_[id] = window;
    } else {
        auto it = touchWindows_.find(id);
        if (it == touchWindows_.end()) return false;
        window = it->second.lock();
        // Erased before the window handles the touch, while the iterator is still good, and also
        // when the window no longer exists.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touchWindows_.erase(it);
        if (!window) return false;
    }
    // The cast holds because touchWindows_ is filled only from Window pointers.
    auto& target = static_cast<Window&>(*window);
    switch (phase) {
        case TouchPhase::Began:
            target.touchBegan(id, point);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            target.touchMoved(id, point);
            break;
        case TouchPhase::Ended:
            target.touchEnded(id, point);
            break;
        case TouchPhase::Cancelled:
            target.touchCancelled(id);
            break;
    }
    return true;
}

bool Application::sendWheel(Point point, int notches) {
    Window* window = windowForTouchAt(point);
    if (!window || notches == 0) return false;
    // Holds the window in case handling the turn releases its last other owner.
    std::shared_ptr<View> keep = window->shared_from_this();
    return window->turnWheel(point, notches);
}

KeyInput* Application::focusedInput() const {
    Window* window = focusWindow();
    // The cast gives nullptr both for no responder and for one that takes no text.
    return window ? dynamic_cast<KeyInput*>(keyResponder(*window)) : nullptr;
}

bool Application::sendText(const std::string& text) {
    KeyInput* input = focusedInput();
    if (!input) return false;
    input->insertText(text);
    return true;
}

bool Application::sendKey(Key key, unsigned modifiers) {
    Window* window = focusWindow();
    if (!window) return false;
    std::shared_ptr<View> keep = window->shared_from_this();
    return dispatchKey(*window, key, modifiers);
}

// A window already listed keeps its place, so becoming key again does not reorder windows_.
void Application::registerWindow(Window* window) {
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
}

void Application::unregisterWindow(Window* window) {
    std::erase(windows_, window);
    // The window registered last takes over: with A, B, C and C key, removing C makes B key.
    // Removing a window that is not key leaves the key window alone.
    if (keyWindow_ == window) keyWindow_ = windows_.empty() ? nullptr : windows_.back();
}

void Application::setKeyWindow(Window* window) {
    registerWindow(window);
    keyWindow_ = window;
}

namespace {
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}
}  // namespace

bool Application::canOpenURL(const std::string& url) const {
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https" || scheme == "tel" || scheme == "telprompt" || scheme == "sms" ||
           scheme == "mailto";
}

// Opening means recording the URL; a refused one leaves the list unchanged.
bool Application::openURL(const std::string& url) {
    if (!canOpenURL(url)) return false;
    openedURLs_.push_back(url);
    return true;
}

void Application::registerUserNotificationSettings(unsigned types) {
    // Stored before the delegate is told, so the callback can already read the new types.
    notificationTypes_ = types;
    if (delegate_) delegate_->didRegisterUserNotificationSettings(*this);
}

void Application::registerForRemoteNotifications() { remoteRegistered_ = true; }

// Does not end the process itself: the flag is set, then onTerminate decides, and without a
// handler the call simply returns.
void Application::terminate(int code) {
    terminateRequested_ = true;
    if (onTerminate) onTerminate(code);
}

// The delegate's launch call runs before the state becomes Active. Its false answer is only passed
// back to the caller; activation goes ahead all the same.
bool Application::launch(const LaunchOptions& options) {
    bool ok = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive(*this);
    base::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
    return ok;
}

// The resign calls run before the state changes, and the background calls already see Background.
void Application::enterBackground() {
    if (delegate_) delegate_->willResignActive(*this);
    base::NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->didEnterBackground(*this);
    base::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
}

// Passes through Inactive, so the willEnterForeground listeners do not yet see an active
// application.
void Application::enterForeground() {
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->willEnterForeground(*this);
    base::NotificationCenter::defaultCenter().post(kApplicationWillEnterForegroundNotification, this);
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->didBecomeActive(*this);
    base::NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
}

Application::BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    // Counting starts at 1, which keeps 0 free for kBackgroundTaskInvalid.
    const BackgroundTaskIdentifier identifier = nextBackgroundTask_++;
    backgroundTasks_.emplace(identifier, std::move(expirationHandler));
    return identifier;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    backgroundTasks_.erase(identifier);
}

bool Application::isBackgroundTaskRunning(BackgroundTaskIdentifier identifier) const {
    return backgroundTasks_.count(identifier) != 0;
}

void Application::expireBackgroundTasks() {
    // A handler may end its own task or begin others: work from a snapshot of the ids.
    std::vector<BackgroundTaskIdentifier> running;
    for (const auto& [identifier, handler] : backgroundTasks_) running.push_back(identifier);
    for (BackgroundTaskIdentifier identifier : running) {
        // Looked up again each time, since an earlier handler may have ended this task.
        auto it = backgroundTasks_.find(identifier);
        if (it == backgroundTasks_.end()) continue;
        // A copy, because a handler that ends its own task erases the map entry that holds it.
        auto handler = it->second;
        if (handler) handler();
    }
    // Only ids from the snapshot are dropped: if 1 and 2 were running and the handler of 1 began
    // 3, then 3 stays.
    for (BackgroundTaskIdentifier identifier : running) backgroundTasks_.erase(identifier);
}

void Application::receiveMemoryWarning() {
    if (delegate_) delegate_->didReceiveMemoryWarning(*this);
    base::NotificationCenter::defaultCenter().post(kApplicationDidReceiveMemoryWarningNotification, this);
}

void Application::receiveRemoteNotification(const std::map<std::string, std::any>& payload) {
    if (delegate_) delegate_->didReceiveRemoteNotification(*this, payload);
}

void Application::receiveLocalNotification(const std::map<std::string, std::any>& notification) {
    if (delegate_) delegate_->didReceiveLocalNotification(*this, notification);
}

void Application::receiveDeviceToken(const std::string& token) {
    if (delegate_) delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

// Without a delegate the answer is false. The URL is not added to openedURLs_, which lists only
// those the app itself opened.
bool Application::openURLFromOutside(const std::string& url, const std::string& sourceApplication) {
    return delegate_ && delegate_->openURL(*this, url, sourceApplication);
}

}  // namespace ui
