/*
 * Dresses the base scanner in the app's style, lays its own controls over the camera view and
 * turns a scan into one callback. The style is set on load, while the bar and the hint are created
 * on the first appearance and kept in members that also mark them as drawn. A scan with text
 * reaches the callback and closes the screen; one without it shows an error and restarts the
 * scanner.
 */
#include "Classes/Foundation/KQScanViewController.h"

#include <cstdio>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kSmallScreenHeight = 568;

}  // namespace

void KQScanViewController::viewDidLoad() {
    QRScannerViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::black());

    style.centerUpOffset = 44;
    style.cornerStyle = device::ScanCornerStyle::On;
    style.frameLineWidth = 6;
    style.cornerWidth = 24;
    style.cornerHeight = 24;
    style.showsScanRect = true;
    style.animationStyle = device::ScanAnimationStyle::LineMove;
    style.animationImage = "qrcode_scan_part_net";
    style.sideMargin = 80;
}

// Runs again on each return to the screen, so both draw methods do nothing once their view exists.
// The hint is raised every time, as the bar or views added since could otherwise cover it.
void KQScanViewController::viewDidAppear(bool animated) {
    QRScannerViewController::viewDidAppear(animated);
    drawBottomItems();
    drawTitle();
    view()->bringSubviewToFront(topTitle_.get());
}

void KQScanViewController::drawTitle() {
    if (topTitle_) return;
    topTitle_ = std::make_shared<ui::Label>(ui::Rect::make(0, 0, 145, 60));
    const bool smallScreen = ui::Screen::main().bounds().height() <= kSmallScreenHeight;
    // The label is 60 high, so its top edge lies at 8 on a small screen (38 - 30) and at 20 on a
    // larger one (50 - 30).
    topTitle_->setCenter({view()->bounds().width() / 2, smallScreen ? 38.0 : 50.0});
    if (smallScreen) topTitle_->setFont(ui::Font::systemFont(14));
    topTitle_->setTextAlignment(ui::TextAlignment::Center);
    // Zero means no line limit, which lets the hint wrap within the 145 point width.
    topTitle_->setNumberOfLines(0);
    topTitle_->setText(kHint);
    topTitle_->setTextColor(ui::Color::white());
    view()->addSubview(topTitle_);
}

void KQScanViewController::drawBottomItems() {
    if (bottomItemsView_) return;
    const ui::Rect bounds = view()->bounds();
    // The bar is 100 high and starts 164 above the bottom edge, which leaves 64 free below it: in
    // a view 568 high it covers 404 to 504.
    bottomItemsView_ =
        std::make_shared<ui::View>(ui::Rect::make(0, bounds.maxY() - 164, bounds.width(), 100));
    bottomItemsView_->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.6));
    view()->addSubview(bottomItemsView_);

    const ui::Size size{65, 87};
    const double barWidth = bottomItemsView_->frame().width();
    const double barHeight = bottomItemsView_->frame().height();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // A null lock stays null through the cast, so the handlers' single check covers a screen that
    // is gone.
    auto self = [weakSelf] { return std::static_pointer_cast<KQScanViewController>(weakSelf.lock()); };

    btnPhoto_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, size.width, size.height));
    // The centres sit at one and two thirds of the bar: about 107 and 213 when it is 320 wide.
    btnPhoto_->setCenter({barWidth / 3, barHeight / 2});
    btnPhoto_->setImage(ui::Image::named("qrcode_scan_btn_photo_nor"), ui::ControlStateNormal);
    btnPhoto_->setImage(ui::Image::named("qrcode_scan_btn_photo_down"), ui::ControlStateHighlighted);
    btnPhoto_->setAccessibilityLabel("btnPhoto");
    btnPhoto_->addTarget(this, ui::ControlEventTouchUpInside, [self](ui::Control&) {
        if (auto screen = self()) screen->openPhoto();
    });

    btnFlash_ = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(0, 0, size.width, size.height));
    btnFlash_->setCenter({barWidth * 2 / 3, barHeight / 2});
    btnFlash_->setImage(ui::Image::named("qrcode_scan_btn_flash_nor"), ui::ControlStateNormal);
    btnFlash_->setAccessibilityLabel("btnFlash");
    btnFlash_->addTarget(this, ui::ControlEventTouchUpInside, [self](ui::Control&) {
        if (auto screen = self()) screen->openOrCloseFlash();
    });

    bottomItemsView_->addSubview(btnPhoto_);
    bottomItemsView_->addSubview(btnFlash_);
}

// The torch is switched before its state is read, so the image shows the new state. The button
// must already exist, that is, drawBottomItems has run.
void KQScanViewController::openOrCloseFlash() {
    changeTorch();
    btnFlash_->setImage(
        ui::Image::named(isTorchOn() ? "qrcode_scan_btn_flash_down" : "qrcode_scan_btn_flash_nor"),
        ui::ControlStateNormal);
}

void KQScanViewController::openPhoto() {
    if (device::PhotoLibrary::mayRead()) {
        openLocalPhoto();
    } else {
        showError(kPhotoPermissionNotice);
    }
}

void KQScanViewController::scanResultWithArray(const std::vector<device::QRScanResult>& results) {
    // A code's text is anyone's: escaped, it cannot steer the terminal or forge a log line.
    for (const auto& result : results)
        std::fprintf(stderr, "scanResult:%s\n", base::text::escapedForLog(result.text).c_str());
    // Only the first result decides; an empty list and an empty first text take the same failure
    // path.
    const std::string text = results.empty() ? std::string() : results.front().text;
    if (text.empty()) {
        showError(kFailed);
        reStartDevice();
        return;
    }
    systemVibrate();
    systemSound();
    // The callback runs before the pop, while this screen is still on the stack. Without a
    // callback the screen closes all the same.
    if (scanResultCallback_) scanResultCallback_(text);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void KQScanViewController::showError(const std::string& text) {
    KQProgressHUD::showError(text);
}
