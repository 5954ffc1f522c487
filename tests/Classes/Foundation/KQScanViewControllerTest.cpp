/*
 * Runs the scan screen against a simulated camera and photo library and checks where a code's text
 * ends up. The fixture pushes the screen over a plain root and collects what its callback
 * delivers. A readable result reaches that list and pops the screen, while an unreadable one shows
 * a message and scanning goes on. Some tests hand results straight to the screen, which allows
 * cases a picture can't easily produce. The last tests fix the look and its dependence on the
 * screen size.
 */
#include "Classes/Foundation/KQScanViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/Camera.h"
#include "platform/device/QRScannerView.h"
#include "platform/device/SystemSound.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/ScannerTesting.h"

namespace {

using device::Camera;
using device::QRScanResult;
using kqx::testing::qrCodeImage;
using kqx::testing::SettingsOverride;

class KQScanViewControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        root = show(std::make_shared<ui::ViewController>());
        open();
    }

    // The callback is set before the push, so a code seen as soon as the camera starts can't be
    // missed. The wait gives scanning time to start. Tests call this again when they need a screen
    // built under other conditions.
    void open() {
        screen = std::make_shared<KQScanViewController>();
        screen->setScanResultCallback([this](const std::string& text) { scanned.push_back(text); });
        push(screen);
        driver.settle(1);
    }

    void cameraSees(const std::shared_ptr<const ui::Image>& picture) {
        kqx::testing::cameraSees(driver, picture);
    }

    void addPhoto(const std::string& name, const std::shared_ptr<const ui::Image>& image) {
        ASSERT_TRUE(kqx::testing::addLibraryPhoto(name, image)) << name;
    }

    std::shared_ptr<ui::ViewController> topScreen() {
        return driver.navigationController()->topViewController();
    }

    // Lies under the scan screen, so finding it on top proves that the scan screen was popped.
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<KQScanViewController> screen;
    // Gets one entry per callback call. Comparing the whole list therefore also catches a result
    // that is delivered twice.
    std::vector<std::string> scanned;
};

TEST_F(KQScanViewControllerTest, ACodeReachesTheCallbackWithVibrationAndSoundThenTheScreenPops) {
    EXPECT_EQ(topScreen(), screen);
    EXPECT_TRUE(screen->isScanning());
    cameraSees(qrCodeImage("https://jobs.example.com/post/7?from=扫码"));
    ASSERT_EQ(scanned, (std::vector<std::string>{"https://jobs.example.com/post/7?from=扫码"}));
    // The list is in playing order: the vibration comes before the sound.
    EXPECT_EQ(device::SystemSound::playedSoundIDs(),
              (std::vector<device::SystemSoundID>{device::kSystemSoundVibrate,
                                                  device::QRScannerViewController::kScanSoundID}));
    EXPECT_FALSE(screen->capturesImage()) << "results never carry a picture";
    driver.settle(1);
    EXPECT_EQ(topScreen(), root);
    EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_F(KQScanViewControllerTest, ACodesTextIsLoggedEscaped) {
    ::testing::internal::CaptureStderr();
    // Skips the camera and passes in a text with a line break and a terminal sequence that clears
    // the display. Written raw, it could start a false log line or wipe the output.
    screen->scanResultWithArray({QRScanResult{.text = "line\n\x1b[2Jforged"}});
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find('\x1b'), std::string::npos) << logged;
    EXPECT_EQ(logged.find("line\nforged"), std::string::npos) << logged;
    EXPECT_NE(logged.find("scanResult:"), std::string::npos) << logged;
    // The one line break is the end of the log entry itself; the code's text must add none.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
}

TEST_F(KQScanViewControllerTest, NothingReadableSaysSoAndScanningGoesOn) {
    struct Case {
        const char* name;
        std::vector<QRScanResult> results;
    } cases[] = {
        {"no code", {}},
        {"a code with empty text", {{"", nullptr, "QR-Code"}}},
        {"the first code without text", {{"", nullptr, "QR-Code"}, {"second", nullptr, "QR-Code"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scanning is stopped by hand first, so finding it active afterwards shows that the failed
        // result restarted it. The third case has a readable second code and fails all the same,
        // because only the first one decides.
        screen->stopScan();
        screen->scanResultWithArray(c.results);
        EXPECT_TRUE(hudShows(KQScanViewController::kFailed));
        EXPECT_TRUE(screen->isScanning());
        EXPECT_EQ(topScreen(), screen);
        // Each case expects the same message, so the old one needs time to go before the next case
        // looks for it.
        driver.settle(2);
    }
    EXPECT_TRUE(scanned.empty());
    EXPECT_TRUE(device::SystemSound::playedSounds().empty());

    // A real scan at the end shows that the camera is truly read again and that the failures have
    // not used up the callback.
    cameraSees(qrCodeImage("still scanning"));
    EXPECT_EQ(scanned, (std::vector<std::string>{"still scanning"}));
}

TEST_F(KQScanViewControllerTest, APhotoWithoutACodeFailsAndOneWithACodeIsTheResult) {
    // The camera has been shown no code in this test, so its picture serves as a photo without
    // one.
    addPhoto("desk.png", Camera::shared().takePicture());
    addPhoto("poster.png", qrCodeImage("海报上的二维码"));

    ASSERT_TRUE(driver.tap(screen->btnPhoto()));
    driver.settle(1);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("desk.png", true)));
    // Long enough for the photo to be read and short enough for the message to be still visible.
    // The longer wait further down lets it go before the second attempt.
    driver.settle(0.5);
    EXPECT_TRUE(hudShows(KQScanViewController::kFailed));
    EXPECT_EQ(topScreen(), screen);
    EXPECT_TRUE(screen->isScanning());
    driver.settle(2);

    ASSERT_TRUE(driver.tap(screen->btnPhoto()));
    driver.settle(1);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("poster.png", true)));
    driver.settle(1);
    // Only the poster's text is listed, so the failed photo never reached the callback.
    EXPECT_EQ(scanned, (std::vector<std::string>{"海报上的二维码"}));
    EXPECT_EQ(topScreen(), root);
}

TEST_F(KQScanViewControllerTest, WithoutPhotoAccessTheNoticeShowsAndTheCameraScansOn) {
    // Held in a named local so that the override lives until the end of the test.
    SettingsOverride denied(R"({"device.photoLibraryAccess": "denied"})");
    ASSERT_TRUE(driver.tap(screen->btnPhoto()));
    driver.settle(0.2);
    // The spaces around the notice are part of the text and have to match.
    EXPECT_TRUE(hudShows("      请到设置->隐私中开启本程序相册权限     "));
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(screen->isScanning());
}

TEST_F(KQScanViewControllerTest, TheTorchButtonShowsTheTorchsState) {
    auto flash = screen->btnFlash();
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->imageForState(ui::ControlStateNormal)->name(), "qrcode_scan_btn_flash_nor");
    ASSERT_TRUE(driver.tap(flash));
    // The camera's own state is checked along with the picture, so a button that only changes its
    // image would fail.
    EXPECT_TRUE(Camera::shared().isTorchOn());
    EXPECT_EQ(flash->imageForState(ui::ControlStateNormal)->name(), "qrcode_scan_btn_flash_down");
    ASSERT_TRUE(driver.tap(flash));
    EXPECT_FALSE(Camera::shared().isTorchOn());
    EXPECT_EQ(flash->imageForState(ui::ControlStateNormal)->name(), "qrcode_scan_btn_flash_nor");
}

TEST_F(KQScanViewControllerTest, TheScreenHasTheAppsLook) {
    EXPECT_EQ(screen->title(), "扫描二维码");
    EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::black());
    const auto& style = screen->style;
    EXPECT_EQ(style.centerUpOffset, 44);
    EXPECT_EQ(style.cornerStyle, device::ScanCornerStyle::On);
    EXPECT_EQ(style.frameLineWidth, 6);
    EXPECT_EQ(style.cornerWidth, 24);
    EXPECT_EQ(style.cornerHeight, 24);
    EXPECT_TRUE(style.showsScanRect);
    EXPECT_EQ(style.animationStyle, device::ScanAnimationStyle::LineMove);
    EXPECT_EQ(style.animationImage, "qrcode_scan_part_net");
    EXPECT_EQ(style.sideMargin, 80);
    EXPECT_EQ(screen->scannerView()->animationView()->image()->name(), "qrcode_scan_part_net");

    const ui::Rect bounds = screen->view()->bounds();
    auto bar = screen->bottomItemsView();
    ASSERT_NE(bar, nullptr);
    // The bar starts 164 above the lower edge and is 100 high, which leaves 64 free below it. In a
    // view 667 high it runs from 503 to 603.
    EXPECT_EQ(bar->frame(), ui::Rect::make(0, bounds.maxY() - 164, bounds.width(), 100));
    EXPECT_EQ(bar->backgroundColor(), ui::Color::rgb(0, 0, 0, 0.6));
    auto photo = screen->btnPhoto();
    auto flash = screen->btnFlash();
    EXPECT_EQ(photo->frame().size, (ui::Size{65, 87}));
    // The buttons sit at one and two thirds of the width, 125 and 250 in a view 375 wide. The 50
    // is half the bar's height, so they are centred in it.
    EXPECT_EQ(photo->center(), (ui::Point{bounds.width() / 3, 50}));
    EXPECT_EQ(flash->center(), (ui::Point{bounds.width() * 2 / 3, 50}));
    EXPECT_EQ(photo->imageForState(ui::ControlStateNormal)->name(), "qrcode_scan_btn_photo_nor");
    EXPECT_EQ(photo->imageForState(ui::ControlStateHighlighted)->name(), "qrcode_scan_btn_photo_down");
    EXPECT_TRUE(driver.hasText(KQScanViewController::kHint)) << "the hint stays in front";
    // The last subview is drawn on top, so the hint must come after the scanner view and the bar.
    EXPECT_EQ(screen->view()->subviews().back(), screen->topTitle());
}

TEST_F(KQScanViewControllerTest, TheHintSitsHigherAndSmallerOnShortScreens) {
    struct Case {
        ui::Rect screenBounds;
        double centerY;
        double fontSize;
    } cases[] = {
        {ui::Rect::make(0, 0, 375, 667), 50, ui::Label().font().pointSize()},
        {ui::Rect::make(0, 0, 320, 568), 38, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenBounds.height());
        // The bounds change before a new screen is opened, because the hint is placed for the size
        // found then. The screen opened during setup is popped first, as it was built for the
        // earlier bounds.
        ui::Screen::main().setBounds(c.screenBounds);
        driver.navigationController()->popToRootViewControllerAnimated(false);
        driver.settle();
        open();
        auto hint = screen->topTitle();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->bounds().size, (ui::Size{145, 60}));
        // Half the width puts the hint at 187.5 on the wider screen and at 160 on the narrower
        // one.
        EXPECT_EQ(hint->center(), (ui::Point{screen->view()->bounds().width() / 2, c.centerY}));
        EXPECT_EQ(hint->font().pointSize(), c.fontSize);
        EXPECT_EQ(hint->text(), "将取景框对准二维码即可自动扫描");
        // Zero means no limit on lines, so the text can wrap within the 145 points of width.
        EXPECT_EQ(hint->numberOfLines(), 0);
        EXPECT_EQ(hint->textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(hint->textColor(), ui::Color::white());
    }
}

}  // namespace
