#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

namespace device {

class ImagePickerController;

enum class ImagePickerSourceType { PhotoLibrary, Camera };

// What a picker hands over: the picture as taken or chosen and, when the picker allows
// editing, the edited one (the centred square of the picture).
struct ImagePickerInfo {
    std::shared_ptr<const ui::Image> originalImage;
    std::shared_ptr<const ui::Image> editedImage;
    std::string mediaType = ImagePickerMediaTypeImage;
    static constexpr const char* ImagePickerMediaTypeImage = "public.image";
};

class ImagePickerControllerDelegate {
  public:
    virtual ~ImagePickerControllerDelegate() = default;
    // The delegate dismisses the picker.
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                    const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

// The system's image picker, presented modally. The photo library is the folder of the photo
// library (PhotoLibrary.h) shown by PhotoPickerViewController; the camera shows what the Camera
// sees with a shutter button ("拍照") and "取消". Whether the device has a camera is the
// setting kCameraAvailableSetting (true when unset). The picker never dismisses itself: the
// delegate does, on either outcome. Main thread only.
class ImagePickerController : public ui::NavigationController {
  public:
    static constexpr const char* kCameraAvailableSetting = "device.cameraAvailable";
    static constexpr const char* kShutterTitle = "拍照";
    static constexpr const char* kCancelTitle = "取消";

    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    // The centred square of the image (side = the shorter side), at the image's scale.
    static std::shared_ptr<const ui::Image> centreSquare(const ui::Image& image);

    std::string className() const override { return "ImagePickerController"; }

    // Set before presenting. A camera asked for where there is none falls back to the library.
    void setSourceType(ImagePickerSourceType type) { sourceType_ = type; }
    [[nodiscard]] ImagePickerSourceType sourceType() const { return sourceType_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    [[nodiscard]] bool allowsEditing() const { return allowsEditing_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    [[nodiscard]] const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void viewDidLoad() override;

    // The source screen's outcomes (the shutter, a chosen picture, cancel).
    void finishWithImage(std::shared_ptr<const ui::Image> image);
    void cancel();

  private:
    ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    std::vector<std::string> mediaTypes_{ImagePickerInfo::ImagePickerMediaTypeImage};
    std::weak_ptr<ImagePickerControllerDelegate> delegate_;
    bool finished_ = false;
};

}  // namespace device
