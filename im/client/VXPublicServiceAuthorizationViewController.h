#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The consent page a public-service web page presents before the user's public details go
// to the service: the service's portrait and name on green, the permission, and the two
// buttons. Either button dismisses the page and then calls completion once (true: confirmed).
class VXPublicServiceAuthorizationViewController : public ui::ViewController {
  public:
    static constexpr const char* kTipFormat = "该网页由%@开发，向其提供以下权限即可继续操作";
    static constexpr const char* kPermissionText = "获取你的公开信息（昵称，头像等)";
    static constexpr const char* kConfirmTitle = "确认登陆";
    static constexpr const char* kCancelTitle = "取消登陆";

    VXPublicServiceAuthorizationViewController(std::string serviceName, std::string serviceProtialUrl,
                                               std::function<void(bool agreed)> comletion);
    std::string className() const override { return "VXPublicServiceAuthorizationViewController"; }

    [[nodiscard]] const std::string& serviceName() const { return serviceName_; }
    [[nodiscard]] const std::string& serviceProtialUrl() const { return serviceProtialUrl_; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> protialView() const { return protialView_; }
    [[nodiscard]] std::shared_ptr<ui::Label> tipLabel() const { return tipLabel_; }
    [[nodiscard]] std::shared_ptr<ui::Button> confirmButton() const { return confirmButton_; }
    [[nodiscard]] std::shared_ptr<ui::Button> cancelButton() const { return cancelButton_; }

    void viewDidLoad() override;
    void onConfirmed();
    void onCanceled();

  private:
    void finish(bool agreed);
    void loadPortrait();

    std::function<void(bool)> completion_;
    std::string serviceName_;
    std::string serviceProtialUrl_;
    std::shared_ptr<ui::ImageView> protialView_;
    std::shared_ptr<ui::Label> tipLabel_;
    std::shared_ptr<ui::Button> confirmButton_;
    std::shared_ptr<ui::Button> cancelButton_;
};
