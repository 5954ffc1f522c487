/*
 * Runs the scanner screen in a window and feeds it pictures through the shared camera or the photo
 * picker. Results arrive at scanResultWithArray, where a recording subclass keeps them for the
 * tests to count. A camera picture with a code gives one report and stops the scan, while a chosen
 * photo gives a report even when it holds no code. Screen and timers move on when the driver
 * settles, so the checks come after a settle.
 */
#include "platform/device/QRScannerViewController.h"

#include <gtest/gtest.h>

#include "platform/device/Camera.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/device/QRScannerView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/ScannerTesting.h"
#include "tests/support/SettingsOverride.h"

using device::Camera;
using device::QRScanResult;
using kqx::testing::qrCodeImage;

namespace {

// A scanner that keeps what it is told.
class RecordingScanner : public device::QRScannerViewController {
  public:
    std::vector<std::vector<QRScanResult>> reports;
    // Keeps one entry per call, so the tests can tell no report from a report with nothing in it.
    // The base method is not called.
    void scanResultWithArray(const std::vector<QRScanResult>& results) override {
        reports.push_back(results);
    }
};

class QRScannerViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->setRootViewController(
            ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>()));
        driver.settle();
        // Pushed on top of a plain root controller, so that the torch test can pop it and see it
        // leave the screen.
        driver.navigationController()->pushViewController(scanner, false);
        driver.settle();
    }

    void show(const std::shared_ptr<const ui::Image>& picture) { kqx::testing::cameraSees(driver, picture); }

    void addPhoto(const std::string& name, const std::shared_ptr<const ui::Image>& image) {
        ASSERT_TRUE(kqx::testing::addLibraryPhoto(name, image)) << name;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    ui::testing::Driver driver;
    std::shared_ptr<RecordingScanner> scanner = std::make_shared<RecordingScanner>();
};

TEST_F(QRScannerViewControllerTest, ACodeBeforeTheCameraIsReportedOnceAndScanningStops) {
    ASSERT_TRUE(scanner->isScanning());
    auto code = qrCodeImage("https://example.com/job/42");
    show(code);
    ASSERT_EQ(scanner->reports.size(), 1u);
    ASSERT_EQ(scanner->reports[0].size(), 1u);
    EXPECT_EQ(scanner->reports[0][0].text, "https://example.com/job/42");
    EXPECT_EQ(scanner->reports[0][0].codeType, "QR-Code");
    // The very object the camera was given, not a copy: the pointers are compared.
    EXPECT_EQ(scanner->reports[0][0].image, code) << "results carry their picture unless told otherwise";
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_EQ(scanner->previewView()->image(), code) << "the preview shows what the camera sees";

    // Scanning on, the code still in front is not read again; a new picture is.
    scanner->reStartDevice();
    // A full second with the same code in view gives the scanner time to read it again, which it
    // must not do.
    driver.settle(1);
    EXPECT_EQ(scanner->reports.size(), 1u);
    show(qrCodeImage("second"));
    ASSERT_EQ(scanner->reports.size(), 2u);
    EXPECT_EQ(scanner->reports[1][0].text, "second");
}

TEST_F(QRScannerViewControllerTest, PicturesWithoutACodeAreNoResult) {
    show(ui::Image::withColor(ui::Color::white(), {300, 300}));
    show(Camera::shared().takePicture());
    // Null takes the handed picture away, so the camera falls back to its own. That one must hold
    // no code either.
    Camera::shared().setImage(nullptr);
    driver.settle(1);
    EXPECT_TRUE(scanner->reports.empty());
    EXPECT_TRUE(scanner->isScanning());
    EXPECT_TRUE(scanner->scannerView()->isAnimating());
}

TEST_F(QRScannerViewControllerTest, AChosenPhotoIsReadAndWhatItHoldsReported) {
    addPhoto("code.png", qrCodeImage("from the library"));
    // The counterpart without a code, for the second half of the test.
    addPhoto("plain.png", ui::Image::withColor(ui::Color::white(), {100, 100}));

    scanner->openLocalPhoto();
    driver.settle(1);
    // Otherwise a code before the camera could be reported while the user is still choosing a
    // photo.
    EXPECT_FALSE(scanner->isScanning()) << "scanning pauses under the picker";
    ASSERT_TRUE(driver.hasText(device::PhotoLibrary::kAllPhotosTitle));
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("code.png", true)));
    driver.settle(1);
    ASSERT_EQ(scanner->reports.size(), 1u);
    ASSERT_EQ(scanner->reports[0].size(), 1u);
    EXPECT_EQ(scanner->reports[0][0].text, "from the library");
    // The picker has closed by the time the result is in.
    EXPECT_EQ(scanner->presentedViewController(), nullptr);

    scanner->openLocalPhoto();
    driver.settle(1);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("plain.png", true)));
    driver.settle(1);
    ASSERT_EQ(scanner->reports.size(), 2u);
    // The user picked this photo and needs an answer, unlike a camera picture without a code,
    // which passes silently.
    EXPECT_TRUE(scanner->reports[1].empty()) << "a photo without a code reports an empty array";
    // Scanning does not start again by itself after a chosen photo, whether or not it held a code.
    EXPECT_FALSE(scanner->isScanning());
}

TEST_F(QRScannerViewControllerTest, CancellingThePickerScansOn) {
    scanner->openLocalPhoto();
    driver.settle(1);
    ASSERT_TRUE(driver.tapText(device::PhotoPickerViewController::kCancelTitle));
    driver.settle(1);
    EXPECT_EQ(scanner->presentedViewController(), nullptr);
    EXPECT_TRUE(scanner->reports.empty());
    // Cancelling is the way back to scanning without a call to reStartDevice; the code shown next
    // proves that pictures are really being read again.
    EXPECT_TRUE(scanner->isScanning());
    show(qrCodeImage("after the picker"));
    ASSERT_EQ(scanner->reports.size(), 1u);
}

TEST_F(QRScannerViewControllerTest, AnEmptyLibrarySaysSo) {
    // A library of its own without pictures (a fresh home would show the demo albums).
    kqx::testing::SettingsOverride settings(R"({"device.photoLibraryFolder": "Pictures/None"})");
    scanner->openLocalPhoto();
    driver.settle(1);
    EXPECT_TRUE(driver.hasText(device::PhotoPickerViewController::kEmptyText));
}

TEST_F(QRScannerViewControllerTest, TheTorchGoesOutWithTheScreen) {
    scanner->changeTorch();
    EXPECT_TRUE(scanner->isTorchOn());
    // The torch belongs to the shared camera, so it would stay lit after the screen is gone unless
    // the scanner turned it off on leaving.
    EXPECT_TRUE(Camera::shared().isTorchOn());
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_FALSE(Camera::shared().isTorchOn());
    EXPECT_FALSE(scanner->isScanning());
}

TEST_F(QRScannerViewControllerTest, TheViewfinderFollowsItsStyle) {
    auto view = scanner->scannerView();
    ASSERT_NE(view, nullptr);
    const ui::Rect b = view->bounds();
    // The rectangle is a square between the side margins. In a view 320 wide, a margin of 60 would
    // give a side of 200, with its middle raised above the view's middle by centerUpOffset.
    const ui::Rect r = view->scanRect();
    EXPECT_EQ(r.x(), scanner->style.sideMargin);
    EXPECT_EQ(r.width(), b.width() - 2 * scanner->style.sideMargin);
    EXPECT_EQ(r.height(), r.width());
    EXPECT_EQ(r.midY(), b.midY() - scanner->style.centerUpOffset);
    // The moving line stays inside the rectangle as it goes.
    for (int step = 0; step < 8; ++step) {
        // Eight steps of a quarter second follow the line for two seconds, so it is caught at
        // several heights.
        driver.settle(0.25);
        // The line's bounds are in its own coordinates and must be converted to the scanner
        // view's, the ones scanRect uses, before they can be compared.
        const auto line =
            view->animationView()->convertRectToView(view->animationView()->bounds(), view.get());
        // The small allowance is for rounding in the conversion.
        EXPECT_LE(line.maxY(), r.maxY() + 0.001);
    }
}

}  // namespace
