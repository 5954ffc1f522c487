/*
 * Runs the app's launch and then routes system, messaging and network events to the parts that
 * handle them. didFinishLaunchingWithOptions starts the outside kits, sets up messaging, creates
 * the window, picks the first screen and starts watching the network; later steps use the window,
 * so that order matters. With a stored account, the entrance screen shows while autoLogin asks the
 * server, and success swaps the window's root for the tab bar. Remote, local and launch payloads
 * pass through toJson before the kits see them. Unread counts and the icon badge go through the
 * shared KQUnreadMessagesCount.
 */
#include "Classes/Foundation/AppDelegate.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Foundation/KQEntranceViewController.h"
#include "Classes/Foundation/KQLoginRequest.h"
#include "Classes/Foundation/KQPageViews.h"
#include "Classes/Foundation/KQSignOut.h"
#include "Classes/Foundation/KQVersionsUpdateUtil.h"
#include "Classes/Foundation/WelcomePageViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "im/client/VXIMClient.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/device/SystemSound.h"
#include "platform/kits/Analytics.h"
#include "platform/kits/BugReport.h"
#include "platform/kits/HotPatch.h"
#include "platform/kits/KitKeys.h"
#include "platform/kits/Push.h"
#include "platform/kits/PushRegistration.h"
#include "platform/kits/Share.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

constexpr unsigned kAlertBadgeSound = 7;
constexpr int kVibrateSound = 4095;
constexpr int kNewMessageSound = 1007;

std::string shortVersion() {
    return base::Settings::string("app.shortVersion");
}

// Declared ahead because the two overloads call each other: a map converts its values here, and a
// value that is itself a map goes back to the map overload, to whatever depth the payload nests.
nlohmann::json toJson(const std::any& value);

nlohmann::json toJson(const std::map<std::string, std::any>& values) {
    auto object = nlohmann::json::object();
    for (const auto& [key, value] : values) object[key] = toJson(value);
    return object;
}

// Payloads reach the app as the platform's loose dictionaries; the keeper and the kits read
// JSON. Values of other types are left out rather than guessed at.
nlohmann::json toJson(const std::any& value) {
    // any_cast matches the exact stored type and converts nothing, so an int is caught by the int
    // line alone. A type missing from this list, such as float, ends as null, and inside a map its
    // key stays with that null value.
    if (auto* v = std::any_cast<std::string>(&value)) return *v;
    // A null pointer becomes an empty string, because building a std::string from null is
    // undefined.
    if (auto* v = std::any_cast<const char*>(&value)) return std::string(*v ? *v : "");
    if (auto* v = std::any_cast<int>(&value)) return *v;
    if (auto* v = std::any_cast<int64_t>(&value)) return *v;
    if (auto* v = std::any_cast<double>(&value)) return *v;
    if (auto* v = std::any_cast<bool>(&value)) return *v;
    if (auto* v = std::any_cast<nlohmann::json>(&value)) return *v;
    if (auto* v = std::any_cast<std::map<std::string, std::any>>(&value)) return toJson(*v);
    return nullptr;
}

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // The reachability observer captures a raw this, so it must be gone before the object is.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& app, const ui::LaunchOptions& options) {
    startOutsideServices(options);

    auto& im = VXIM::sharedVXIM();
    im.initWithAppKey(base::Settings::string("vexaro.appKey", kIMAppKey));
    // A launch from a notification is reported like the notification itself.
    VXIMClient::sharedVXIMClient().recordLaunchOptionsEvent(toJson(options));
    im.setGlobalConversationAvatarStyle(1);
    im.setGlobalMessageAvatarStyle(1);

    // The remote registration follows in didRegisterUserNotificationSettings.
    app.registerUserNotificationSettings(kAlertBadgeSound);

    // shared_from_this needs this object to be owned by a shared_ptr already; otherwise it throws
    // here. The kit is handed weak pointers, so these registrations do not keep the delegate
    // alive.
    im.setConnectionStatusDelegate(std::weak_ptr<VXIMConnectionStatusDelegate>(shared_from_this()));
    im.setReceiveMessageDelegate(std::weak_ptr<VXIMReceiveMessageDelegate>(shared_from_this()));
    // The installed messaging service answers the kit's user and group lookups.
    const auto chat = KQChatService::installed();
    im.setUserInfoDataSource(chat);
    im.setGroupInfoDataSource(chat);

    KQVersionsUpdateUtil::shareInstance().checkVersionsUpdate();

    // Must exist before showFirstScreen, which sets its root controller, and before the first
    // network check, which shows its notice on it.
    window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window_->setBackgroundColor(ui::Color::white());
    // The sink captures nothing, so it stays valid however long the shared counter keeps it.
    KQUnreadMessagesCount::shareInstance().setAppIconBadgeSink(
        [](int64_t badge) { ui::Application::shared().setApplicationIconBadgeNumber(badge); });

    showFirstScreen();

    // The observer is added before the notifier starts, so that a change reported right after the
    // start is not missed.
    auto& reachability = net::Reachability::shared();
    base::NotificationCenter::defaultCenter().addObserver(
        this, net::kReachabilityChangedNotification, [this](const base::Notification&) {
            // The watcher is process-wide; the notification's object is always it.
            updateInterfaceWithReachability(net::Reachability::shared());
        });
    // A plain pointer to the process-wide watcher, which this object does not own or delete.
    hostReach_ = &reachability;
    reachability.startNotifier();
    // Checks the status once by hand, so that a launch already offline shows the notice without
    // waiting for a change.
    updateInterfaceWithReachability(reachability);

    if (!base::Clock::isManual()) {
        // Blocks the main thread, so work queued on it meanwhile, such as the badge update from
        // onVXIMReceiveMessage, waits.
        std::this_thread::sleep_for(std::chrono::duration<double>(kLaunchImageSeconds));
    }
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::startOutsideServices(const ui::LaunchOptions& options) {
    namespace keys = kits::keys;
    auto& hotPatch = kits::HotPatch::shared();
    hotPatch.start(keys::hotPatchAppKey());
    hotPatch.sync();

    auto& analytics = kits::Analytics::shared();
    analytics.start(keys::analyticsAppKey());
    analytics.setLogEnabled(false);
    analytics.setAppVersion(shortVersion());
    KQPageViews::install();

    auto& share = kits::Share::shared();
    share.setAppKey(keys::shareAppKey());
    share.hideWhenNotInstalled({kits::ShareTarget::Weibo, kits::ShareTarget::QQ, kits::ShareTarget::Qzone,
                                kits::ShareTarget::WechatSession, kits::ShareTarget::WechatTimeline,
                                kits::ShareTarget::WechatFavorite});
    share.configureQQ(keys::qqAppId(), keys::qqAppKey(), keys::productWebAddress());
    share.configureWechat(keys::wechatAppId(), keys::wechatAppSecret(), keys::productWebAddress());
    share.configureWeibo(keys::weiboAppKey(), keys::weiboAppSecret(), keys::weiboRedirectUrl());

    kits::BugReport::shared().start(keys::bugReportAppKey(), false);

    auto& push = kits::PushRegistration::shared();
    push.registerForRemoteNotificationTypes(
        kits::PushNotificationTypeAlert | kits::PushNotificationTypeBadge | kits::PushNotificationTypeSound);
    push.setupWithOption(toJson(options), keys::pushAppKey());
    push.setLogEnabled(false);
    // The version tag passes through the kit's filter before it is set; version 2.3.1 asks for the
    // tag "v2_3_1".
    push.setTags(kits::PushRegistration::filterValidTags({pushTagForVersion(shortVersion())}), nullptr);
}

// Chooses between the entrance and the welcome pages by a stored flag, which this method reads but
// does not set. The device identifier is synced on the welcome path alone.
void AppDelegate::showFirstScreen() {
    auto& defaults = base::UserDefaults::standard();
    if (defaults.boolForKey(kNotFirstLaunchKey)) {
        auto navigation = KQCustormNavigationController::withRootViewController(
            std::make_shared<KQEntranceViewController>());
        window_->setRootViewController(navigation);
        // Comes after setRootViewController because autoLogin reads the root back from the window
        // to put its progress message on it. Without a stored account the entrance simply stays.
        if (auto stored = KQAccountTool::account()) autoLogin(*stored);
        return;
    }
    KQDeviceIdentifier::syncDeviceIdentifier();
    window_->setRootViewController(std::make_shared<WelcomePageViewController>());
}

// Signs in with the stored account while the entrance screen stays underneath. The caller's
// account is a local that may be gone when the answer comes, so the answer handler captures a
// copy; the screen and the window are captured weakly and checked again before use.
void AppDelegate::autoLogin(const KQAccount& stored) {
    auto navigation = window_->rootViewController();
    std::weak_ptr<ui::ViewController> weakNavigation = navigation;
    std::weak_ptr<ui::Window> weakWindow = window_;
    KQProgressHUD::showMessage(kAutoLoginText, navigation->view().get());
    auto hideHud = [weakNavigation] {
        if (auto screen = weakNavigation.lock()) KQProgressHUD::hideHUDForView(screen->view().get());
    };
    // The stored password is in request form already: sent as it is, never ciphered twice.
    KQLoginRequest::post(
        stored.UserId, KQRequestForm(stored.passwd),
        [stored, hideHud, weakWindow](const KQLoginRequest::Outcome& outcome) {
            // Runs before the root is replaced, while the screen carrying the message is still the
            // window's root.
            hideHud();
            if (!outcome.account) {
                // Only a refusal costs the stored sign-in: an answer that does not decode (a
                // portal's page, a damaged or hostile answer) keeps it for the next launch.
                if (!outcome.status.empty()) KQAccountTool::removeAccount();
                KQProgressHUD::showError(kAutoLoginFailedText);
                return;
            }
            KQAccount renewed = *outcome.account;
            // Either side is enough: an account stored as a visitor stays one even when the answer
            // says false.
            renewed.visitor = renewed.visitor || stored.visitor;
            KQAccountTool::saveAccount(renewed);
            // Messaging connects with the token this login issued; an answer without one
            // leaves the stored token in use.
            KQAccount connecting = renewed;
            // Token is optional, and an empty string counts as missing just like an unset one. The
            // fallback goes into this copy, after renewed has been saved.
            if (!connecting.Token || connecting.Token->empty()) connecting.Token = stored.Token;
            KQChatService::connect(connecting);
            if (auto window = weakWindow.lock()) {
                window->setRootViewController(std::make_shared<KQCustormTabBarController>());
            }
        },
        [hideHud] {
            // A failed request leaves the stored account alone, so the next launch tries again,
            // and the user stays on the entrance screen.
            hideHud();
            KQProgressHUD::showNotNetWork();
        });
}

void AppDelegate::onVXIMConnectionStatusChanged(int status) {
    // Other status values are ignored here.
    if (status == kStatusLoginElsewhere) forceSignOut();
}

void AppDelegate::forceSignOut() {
    // The button only closes the alert: the sign-out does not wait for it.
    ui::AlertView::make("提示", "您的帐号在别的设备上登录，您被迫下线！", {}, "知道了")->show();
    // The status delegate is registered before the window is created, so a status can arrive while
    // there is no window to sign out from.
    if (window_) KQSignOut::signOut(window_.get());
}

// Acts on the call whose left is 0, so calls arriving with left 2, 1 and 0 cause one badge and
// count update instead of three.
void AppDelegate::onVXIMReceiveMessage(const std::shared_ptr<VXMessage>&, int left) {
    // The kit's receiving thread: nothing is touched here.
    if (left != 0) return;
    // Held weakly because the delegate may be destroyed before the queued task runs; the task then
    // does nothing.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    base::mainQueue().async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->setIconBadge();
        KQUnreadMessagesCount::shareInstance().needsUpdateUnreadMessagesCount();
    });
}

void AppDelegate::setIconBadge() {
    KQUnreadMessagesCount::shareInstance().updateAppIconBadge();
}

void AppDelegate::updateInterfaceWithReachability(const net::Reachability& reachability) {
    // Speaks up when the network is lost; its return passes without a message.
    if (reachability.currentStatus() != net::NetworkStatus::NotReachable) return;
    // On the app's own window, which at launch is not key yet.
    KQProgressHUD::showError(kNoNetworkText, window_.get());
}

void AppDelegate::didRegisterUserNotificationSettings(ui::Application& app) {
    // The middle step of the registration: launch asks for the notification settings, their answer
    // leads here, and the device token then arrives in
    // didRegisterForRemoteNotificationsWithDeviceToken.
    app.registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&,
                                                                   const std::string& token) {
    // The two receivers get different forms: messaging takes the stripped text, the push kit the
    // token as it came.
    VXIMClient::sharedVXIMClient().setDeviceToken(deviceTokenText(token));
    kits::Push::shared().registerDeviceToken(token);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application&,
                                               const std::map<std::string, std::any>& payload) {
    // Converted once, so the unread counter, the messaging client and the push kit all read the
    // same payload.
    const auto json = toJson(payload);
    KQUnreadMessagesCount::shareInstance().updateUnreadMessagesCountWithNotificationDictionary(json);
    VXIMClient::sharedVXIMClient().recordRemoteNotificationEvent(json);
    kits::PushRegistration::shared().handleRemoteNotification(json);
}

void AppDelegate::didReceiveLocalNotification(ui::Application&,
                                              const std::map<std::string, std::any>& notification) {
    VXIMClient::sharedVXIMClient().recordLocalNotificationEvent(toJson(notification));
    device::SystemSound::playSystemSound(kVibrateSound);
    device::SystemSound::playSystemSound(kNewMessageSound);
    setIconBadge();
}

bool AppDelegate::openURL(ui::Application&, const std::string& url, const std::string&) {
    // A link in the app's own scheme is reported as handled without further action; other links
    // are left to the share kit, whose answer is returned.
    if (schemeOf(url) == kAppScheme) return true;
    return kits::Share::shared().handleOpenURL(url);
}

bool AppDelegate::handleOpenURL(ui::Application& app, const std::string& url) {
    // Passes an empty source application, which openURL does not read.
    return openURL(app, url, {});
}

void AppDelegate::didEnterBackground(ui::Application&) {
    // Brings the icon up to date as the user leaves for the home screen, where the badge is seen.
    setIconBadge();
}

void AppDelegate::willEnterForeground(ui::Application&) {
    KQUnreadMessagesCount::shareInstance().needsUpdateUnreadMessagesCount();
}

void AppDelegate::didReceiveMemoryWarning(ui::Application&) {
    auto& loader = ui::ImageLoader::shared();
    // Cancelling comes first, since a load still running could otherwise put its image back into
    // the memory just cleared.
    loader.cancelAll();
    loader.clearMemory();
}

// Each dot is replaced, so "2.3.1" gives "v2_3_1"; an empty version gives just "v".
std::string AppDelegate::pushTagForVersion(const std::string& version) {
    std::string tag = "v" + version;
    std::replace(tag.begin(), tag.end(), '.', '_');
    return tag;
}

// For example "<ab12 cd34>" gives "ab12cd34". Other characters keep their order and case, and a
// token without these marks comes back unchanged.
std::string AppDelegate::deviceTokenText(const std::string& token) {
    std::string text;
    for (char c : token) {
        if (c != '<' && c != '>' && c != ' ') text += c;
    }
    return text;
}
