#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/QRScannerViewController.h"

namespace ui {
class Button;
class Label;
class View;
}  // namespace ui

// The QR code scan screen in the app's look: the title, a hint above the viewfinder and a
// bar with the photo and torch buttons. The first code with text goes to
// scanResultCallback (after a vibration and the scanner's sound) and the screen pops itself;
// nothing readable says "识别失败" and scanning goes on. Results never carry a picture.
class KQScanViewController : public device::QRScannerViewController {
  public:
    static constexpr const char* kTitle = "扫描二维码";
    static constexpr const char* kHint = "将取景框对准二维码即可自动扫描";
    static constexpr const char* kFailed = "识别失败";
    static constexpr const char* kPhotoPermissionNotice = "      请到设置->隐私中开启本程序相册权限     ";

    std::string className() const override { return "KQScanViewController"; }

    using ScanResultCallback = std::function<void(const std::string& text)>;
    [[nodiscard]] const ScanResultCallback& scanResultCallback() const { return scanResultCallback_; }
    void setScanResultCallback(ScanResultCallback callback) { scanResultCallback_ = std::move(callback); }

    std::shared_ptr<ui::Label> topTitle() const { return topTitle_; }
    std::shared_ptr<ui::View> bottomItemsView() const { return bottomItemsView_; }
    std::shared_ptr<ui::Button> btnPhoto() const { return btnPhoto_; }
    std::shared_ptr<ui::Button> btnFlash() const { return btnFlash_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Results never carry a picture, whatever the scanner asks for.
    void setNeedCaptureImage(bool) override {}
    void scanResultWithArray(const std::vector<device::QRScanResult>& results) override;

    void drawTitle();
    void drawBottomItems();
    void openOrCloseFlash();
    void openPhoto();
    static void showError(const std::string& text);

  private:
    ScanResultCallback scanResultCallback_;
    std::shared_ptr<ui::Label> topTitle_;
    std::shared_ptr<ui::View> bottomItemsView_;
    std::shared_ptr<ui::Button> btnPhoto_;
    std::shared_ptr<ui::Button> btnFlash_;
};
