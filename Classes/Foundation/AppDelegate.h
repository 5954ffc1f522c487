#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

#include "im/kit/core/VXIM.h"
#include "platform/ui/Application.h"

namespace ui {
class Window;
}
namespace net {
class Reachability;
}
struct KQAccount;

// The app's application delegate: the launch sequence (outside services, the messaging kit,
// notification registration, the version check, the window and the first screen), the
// automatic login with the stored account, and for the rest of the process the icon badge,
// the push token and payload hand-over, the network notice and the forced sign-out when the
// same user signs in on another device. Main thread, except onVXIMReceiveMessage.
class AppDelegate : public ui::ApplicationDelegate,
                    public VXIMConnectionStatusDelegate,
                    public VXIMReceiveMessageDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
  public:
    // How long the launch image stays before the window shows (blocking, as on the phone).
    // Only the real clock waits; under the test clock the launch goes straight on.
    static constexpr double kLaunchImageSeconds = 1.0;
    static constexpr const char* kNotFirstLaunchKey = "notFirstLaunch";
    static constexpr const char* kAppScheme = "kqx";
    // The messaging app key; the setting "vexaro.appKey" overrides it.
    static constexpr const char* kIMAppKey = "k7tq2mzr9hvy4";
    static constexpr const char* kNoNetworkText = "无网络链接，请检查您的网络设置";
    static constexpr const char* kAutoLoginText = "自动登录中";
    static constexpr const char* kAutoLoginFailedText = "自动登陆失败";
    static constexpr int kStatusLoginElsewhere = 6;

    AppDelegate();
    ~AppDelegate() override;

    [[nodiscard]] std::shared_ptr<ui::Window> window() const { return window_; }
    [[nodiscard]] net::Reachability* hostReach() const { return hostReach_; }

    // --- Application events
    bool didFinishLaunchingWithOptions(ui::Application& app, const ui::LaunchOptions& options) override;
    void didRegisterUserNotificationSettings(ui::Application& app) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& app,
                                                          const std::string& token) override;
    void didReceiveRemoteNotification(ui::Application& app,
                                      const std::map<std::string, std::any>& payload) override;
    void didReceiveLocalNotification(ui::Application& app,
                                     const std::map<std::string, std::any>& notification) override;
    bool openURL(ui::Application& app, const std::string& url, const std::string& sourceApplication) override;
    bool handleOpenURL(ui::Application& app, const std::string& url) override;
    void didEnterBackground(ui::Application& app) override;
    void willEnterForeground(ui::Application& app) override;
    void didReceiveMemoryWarning(ui::Application& app) override;

    // --- Messaging kit
    void onVXIMConnectionStatusChanged(int status) override;
    void onVXIMReceiveMessage(const std::shared_ptr<VXMessage>& message, int left) override;

    // --- Network
    void updateInterfaceWithReachability(const net::Reachability& reachability);

    // The push tag of a short version: "v" and the version with every "." as "_".
    [[nodiscard]] static std::string pushTagForVersion(const std::string& shortVersion);
    // A device token as the messaging client wants it: without "<", ">" and blanks.
    [[nodiscard]] static std::string deviceTokenText(const std::string& token);

  private:
    void startOutsideServices(const ui::LaunchOptions& options);
    void showFirstScreen();
    void autoLogin(const KQAccount& stored);
    void forceSignOut();
    void setIconBadge();

    std::shared_ptr<ui::Window> window_;
    net::Reachability* hostReach_ = nullptr;
};
