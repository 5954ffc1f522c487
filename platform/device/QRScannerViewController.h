#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device/QRScannerStyle.h"
#include "platform/device/SystemSound.h"
#include "platform/ui/ViewController.h"

namespace base {
class Timer;
}
namespace ui {
class Image;
class ImageView;
}  // namespace ui

namespace device {

class QRScannerView;

// One code the scanner read.
struct QRScanResult {
    std::string text;
    // The picture it was read from, when the scanner captures pictures with its results.
    std::shared_ptr<const ui::Image> image;
    std::string codeType;
};

// The system's QR code scanner screen, for apps to extend: the camera's picture under a
// viewfinder (QRScannerStyle, read when the view first appears), codes read from what the
// camera sees, a torch and the photo library's picker. While it scans, every new picture of
// the camera is read; the first one holding codes stops the scanning and reports them to
// scanResultWithArray. A photo chosen from the library is reported the same way, with no code
// as an empty array. A subclass decides what comes next: reStartDevice() scans on. A picture
// is read once: after a restart, codes still in front of the camera are reported again only
// when the camera's picture changes. Main thread only.
class QRScannerViewController : public ui::ViewController {
  public:
    // How often the preview follows the camera and a new picture is read, in seconds.
    static constexpr double kFrameInterval = 0.05;
    // The scanner's own sound for a code found.
    static constexpr SystemSoundID kScanSoundID = kSystemSoundScanned;

    QRScannerViewController();
    ~QRScannerViewController() override;
    std::string className() const override { return "QRScannerViewController"; }

    QRScannerStyle style;
    // Whether results should carry the picture they were read from; handed to
    // setNeedCaptureImage whenever scanning starts.
    bool isNeedScanImage = true;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void setNeedCaptureImage(bool needCaptureImage) { captureImage_ = needCaptureImage; }
    [[nodiscard]] bool capturesImage() const { return captureImage_; }
    // The codes of one reading, on the main thread; scanning has stopped.
    virtual void scanResultWithArray(const std::vector<QRScanResult>& results) {}

    // Scans again (after a result, or after stopScan).
    void reStartDevice();
    void stopScan();
    [[nodiscard]] bool isScanning() const { return scanning_; }

    void setTorch(bool on);
    void changeTorch() { setTorch(!isTorchOn()); }
    [[nodiscard]] bool isTorchOn() const;

    // The photo library's picker, over this screen; scanning pauses while it shows. A chosen
    // photo's codes come to scanResultWithArray; cancelling scans on.
    void openLocalPhoto();
    // Reads a picture as a chosen photo is read and reports what it holds.
    void recognizeImage(const std::shared_ptr<const ui::Image>& image);

    static void systemVibrate();
    static void systemSound();

    std::shared_ptr<ui::ImageView> previewView() const { return preview_; }
    std::shared_ptr<QRScannerView> scannerView() const { return scanner_; }

  private:
    void buildViews();
    void startTimer();
    void stopTimer();
    void tick();
    void report(std::vector<QRScanResult> results);
    std::vector<QRScanResult> read(const std::shared_ptr<const ui::Image>& picture) const;

    std::shared_ptr<ui::ImageView> preview_;
    std::shared_ptr<QRScannerView> scanner_;
    std::shared_ptr<base::Timer> timer_;
    // The last camera picture read, so that a picture standing still is read once.
    std::shared_ptr<const ui::Image> lastRead_;
    bool scanning_ = false;
    bool captureImage_ = false;
    bool pickingPhoto_ = false;
};

}  // namespace device
