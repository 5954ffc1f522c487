/*
 * Runs a code scanning screen from one repeating timer that lives from viewDidAppear to
 * viewWillDisappear. Each tick shows the camera's current picture and, while scanning_ is set,
 * passes a picture not yet read through read and, if it holds codes, report. report stops the
 * scanning and then calls scanResultWithArray, where a subclass may restart it. A photo from the
 * picker takes the same way through read and report without touching the camera.
 */
#include "platform/device/QRScannerViewController.h"

#include "platform/base/Clock.h"
#include "platform/base/Timer.h"
#include "platform/device/Camera.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/device/QRCodeReader.h"
#include "platform/device/QRScannerView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace device {

QRScannerViewController::QRScannerViewController() = default;

QRScannerViewController::~QRScannerViewController() {
    // The callback holds the screen only weakly, but the repeating timer itself still has to be
    // ended.
    stopTimer();
}

void QRScannerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    buildViews();
}

void QRScannerViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    startTimer();
    // Back from the photo picker, the chosen photo decides whether scanning goes on.
    if (!pickingPhoto_) reStartDevice();
}

void QRScannerViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    stopScan();
    stopTimer();
    // Leaving the screen by any route switches the torch off, the photo picker included if it
    // makes this view disappear.
    setTorch(false);
}

void QRScannerViewController::buildViews() {
    // preview_ marks the views as built, so they survive later appearances. The viewfinder copies
    // style here; changes to style after that do not reach it.
    if (preview_) return;
    const ui::Rect bounds = view()->bounds();
    preview_ = std::make_shared<ui::ImageView>(bounds);
    preview_->setContentMode(ui::ContentMode::ScaleAspectFill);
    preview_->setClipsToBounds(true);
    preview_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    preview_->setImage(Camera::shared().currentFrame());
    // Indexes 0 and 1 put the preview and the viewfinder beneath subviews that a subclass has
    // already added.
    view()->insertSubview(preview_, 0);
    scanner_ = QRScannerView::make(bounds, style);
    scanner_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    view()->insertSubview(scanner_, 1);
}

void QRScannerViewController::startTimer() {
    if (timer_) return;
    // A strong reference would form a cycle: the screen owns the timer, and the timer owns this
    // callback.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    timer_ = base::Timer::scheduled(kFrameInterval, true, [weakSelf](base::Timer&) {
        if (auto self = std::static_pointer_cast<QRScannerViewController>(weakSelf.lock())) self->tick();
    });
}

void QRScannerViewController::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void QRScannerViewController::reStartDevice() {
    if (!preview_) return;  // no camera before the screen is on
    scanning_ = true;
    // Goes through the virtual method so that an override sees each start; the default stores the
    // flag that read uses.
    setNeedCaptureImage(isNeedScanImage);
    scanner_->startAnimating();
    // Puts the animation in place now instead of at the next tick.
    scanner_->updateAnimation(base::Clock::uptime());
}

void QRScannerViewController::stopScan() {
    scanning_ = false;
    if (scanner_) scanner_->stopAnimating();
}

void QRScannerViewController::tick() {
    auto picture = Camera::shared().currentFrame();
    if (preview_) preview_->setImage(picture);
    // The preview above keeps following the camera while scanning is stopped.
    if (!scanning_) return;
    scanner_->updateAnimation(base::Clock::uptime());
    // Compares identity, not pixels. Because lastRead_ keeps the old picture alive, a new one
    // cannot appear at the same address.
    if (!picture || picture == lastRead_) return;
    // Remembered before the result is known, so a picture without codes is not decoded again on
    // each tick.
    lastRead_ = picture;
    auto results = read(picture);
    if (!results.empty()) report(std::move(results));
}

std::vector<QRScanResult> QRScannerViewController::read(
    const std::shared_ptr<const ui::Image>& picture) const {
    std::vector<QRScanResult> results;
    if (!picture) return results;
    // With captureImage_ on, the codes of one picture share that picture.
    for (const DecodedCode& code : QRCodeReader::decode(*picture))
        results.push_back({code.text, captureImage_ ? picture : nullptr, code.type});
    return results;
}

void QRScannerViewController::report(std::vector<QRScanResult> results) {
    // Must come before the callback; otherwise it would undo a reStartDevice() made there.
    stopScan();
    scanResultWithArray(results);
}

void QRScannerViewController::setTorch(bool on) {
    Camera::shared().setTorchOn(on);
}

bool QRScannerViewController::isTorchOn() const {
    return Camera::shared().isTorchOn();
}

void QRScannerViewController::openLocalPhoto() {
    // Ignores a second request while the picker is still open.
    if (pickingPhoto_) return;
    pickingPhoto_ = true;
    stopScan();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    PhotoPickerViewController::presentFrom(
        shared_from_this(), [weakSelf](std::shared_ptr<const ui::Image> image, std::optional<PhotoAsset>) {
            auto self = std::static_pointer_cast<QRScannerViewController>(weakSelf.lock());
            if (!self) return;
            // Cleared for both outcomes, so the picker can be opened again.
            self->pickingPhoto_ = false;
            if (image) {
                self->recognizeImage(image);
            } else {
                self->reStartDevice();
            }
        });
}

void QRScannerViewController::recognizeImage(const std::shared_ptr<const ui::Image>& image) {
    // Reports even an empty list, unlike tick, so the subclass learns that the photo held no code.
    report(read(image));
}

void QRScannerViewController::systemVibrate() {
    SystemSound::vibrate();
}

void QRScannerViewController::systemSound() {
    SystemSound::playSystemSound(kScanSoundID);
}

}  // namespace device
