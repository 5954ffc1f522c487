/*
 * Runs a picker around one root screen, the camera's or the photo library's, and reports its
 * outcome to the delegate. viewDidLoad() chooses the screen, so the source type has to be set
 * before the view loads. Both screens refer to the picker weakly and end in finishWithImage() or
 * cancel(). These share finished_, which lets only the first outcome through, so one picker object
 * serves for one choice.
 */
#include "platform/device/ImagePickerController.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Settings.h"
#include "platform/device/Camera.h"
#include "platform/device/PhotoPickerViewController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace device {
namespace {

// The camera's screen: the picture in front of the lens, the shutter and the cancel item.
class CameraScreen : public ui::ViewController {
  public:
    // The picker is given this screen as its root; a strong pointer back would risk a cycle that
    // keeps both alive.
    explicit CameraScreen(std::weak_ptr<ImagePickerController> picker) : picker_(std::move(picker)) {}
    std::string className() const override { return "ImagePickerCameraScreen"; }

    void viewDidLoad() override {
        setTitle("相机");
        auto root = view();
        root->setBackgroundColor(ui::Color::black());
        const ui::Rect bounds = root->bounds();
        auto preview = std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, bounds.width(), bounds.height() - 100));
        preview->setAccessibilityLabel("cameraPreview");
        preview->setContentMode(ui::ContentMode::ScaleAspectFit);
        preview->setImage(Camera::shared().currentFrame());
        preview->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
        root->addSubview(preview);
        // The preview leaves the bottom 100 points free: the button starts 85 above the edge and
        // is 70 high, leaving 15 above and below it. The corner radius of 35, half its side, makes
        // it round.
        auto shutter = std::make_shared<ui::Button>(ui::Rect::make(bounds.width() / 2 - 35, bounds.height() - 85, 70, 70));
        shutter->setTitle(ImagePickerController::kShutterTitle);
        shutter->setTitleColor(ui::Color::black());
        shutter->setBackgroundColor(ui::Color::white());
        shutter->layer().cornerRadius = 35;
        shutter->setAutoresizingMask(ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleLeftMargin |
                                     ui::AutoresizingFlexibleRightMargin);
        std::weak_ptr<ImagePickerController> picker = picker_;
        shutter->addTarget(this, ui::ControlEventTouchUpInside, [picker](ui::Control&) {
            if (auto owner = picker.lock()) owner->finishWithImage(Camera::shared().takePicture());
        });
        root->addSubview(shutter);
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle(
            ImagePickerController::kCancelTitle, [picker](ui::BarButtonItem&) {
                if (auto owner = picker.lock()) owner->cancel();
            }));
    }

  private:
    std::weak_ptr<ImagePickerController> picker_;
};

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type == ImagePickerSourceType::Camera) return base::Settings::boolean(kCameraAvailableSetting, true);
    return true;
}

std::shared_ptr<const ui::Image> ImagePickerController::centreSquare(const ui::Image& image) {
    const int width = image.pixelWidth(), height = image.pixelHeight();
    const int side = std::min(width, height);
    if (side <= 0) return nullptr;
    // A picture of 1000 by 600 pixels gives a side of 600 cut at x = 200, y = 0. The division is
    // between integers, so an odd surplus rounds down and the cut stays on whole pixels.
    auto square = image.cropped(ui::Rect::make((width - side) / 2, (height - side) / 2, side, side));
    return square ? square->withScale(image.scale()) : nullptr;
}

void ImagePickerController::viewDidLoad() {
    NavigationController::viewDidLoad();
    // shared_from_this() needs the picker to be owned by a shared_ptr before its view loads.
    std::weak_ptr<ImagePickerController> weak =
        std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (sourceType_ == ImagePickerSourceType::Camera && isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
        setViewControllers({std::make_shared<CameraScreen>(weak)}, false);
        return;
    }
    auto library = std::make_shared<PhotoPickerViewController>(
        [weak](std::shared_ptr<const ui::Image> image, std::optional<PhotoAsset>) {
            auto self = weak.lock();
            if (!self) return;
            // From the library, a null image means that nothing was chosen.
            if (image)
                self->finishWithImage(std::move(image));
            else
                self->cancel();
        });
    library->setDismissesWhenFinished(false);
    setViewControllers({library}, false);
}

void ImagePickerController::finishWithImage(std::shared_ptr<const ui::Image> image) {
    if (finished_) return;
    // This must precede setting finished_: cancel() returns at once when the flag is set, and the
    // delegate would then hear nothing.
    if (!image) {
        cancel();
        return;
    }
    // Set before the delegate is called, so that a call back into the picker from there cannot
    // report a second outcome.
    finished_ = true;
    ImagePickerInfo info;
    info.originalImage = image;
    // editedImage stays null when editing is off, and also when centreSquare() has no square to
    // give, so a delegate must be ready for null.
    if (allowsEditing_) info.editedImage = centreSquare(*image);
    if (auto delegate = delegate_.lock()) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel() {
    if (finished_) return;
    // The picker counts as finished even if the delegate is already gone.
    finished_ = true;
    if (auto delegate = delegate_.lock()) delegate->imagePickerControllerDidCancel(*this);
}

}  // namespace device
