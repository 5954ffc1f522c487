#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/device/ImagePickerController.h"

namespace ui {
class Image;
class View;
class ViewController;
}  // namespace ui

// The photo-source chooser of every screen that uploads an image: a dimming cover over the
// last full-screen window with a white sheet, 160 points high, sliding up from below; on it
// the take-photo button (the camera when there is one, else the photo library), the album
// button (the photo library, images only) and the close button; a tap on the cover closes it.
// A picture picked in the picker (the edited square, or the whole picture when editing is
// off) goes to `picked` with its upload file name, then the chooser closes and the picker is
// dismissed; a cancelled picker only goes.
//
// The screen keeps the chooser; it holds the screen weakly. Main thread only.
class KQPhotoChooser : public device::ImagePickerControllerDelegate,
                       public std::enable_shared_from_this<KQPhotoChooser> {
  public:
    static constexpr double kSheetHeight = 160;
    static constexpr double kAnimation = 0.3;
    static constexpr const char* kTakePhotoTitle = "拍照";
    static constexpr const char* kAlbumTitle = "从手机相册选择";

    using Picked = std::function<void(std::shared_ptr<const ui::Image> image, const std::string& fileName)>;

    static std::shared_ptr<KQPhotoChooser> make(ui::ViewController& screen, Picked picked);

    // setupChoosePhoto, then the sheet slides up.
    void open();
    // tap:: the cover fades out and the sheet slides down; then the cover leaves the window.
    void close();
    void takePhotoes();
    void choosePhotoes();
    // Whether the pickers offer the square crop (on by default: portraits and logos); a
    // document is taken whole.
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    [[nodiscard]] bool allowsEditing() const { return allowsEditing_; }

    // "icon" + the current local time as "yyyyMMddHHmmss" + ".jpeg".
    [[nodiscard]] static std::string portraitFileName();
    // The same name without the extension (a group's portrait is sent so).
    [[nodiscard]] static std::string iconName();

    [[nodiscard]] std::shared_ptr<ui::View> coverView() const { return coverView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> showView() const { return showView_.lock(); }

    void imagePickerControllerDidFinishPickingMediaWithInfo(device::ImagePickerController& picker,
                                                            const device::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(device::ImagePickerController& picker) override;

    KQPhotoChooser(std::weak_ptr<ui::ViewController> screen, Picked picked);

  private:
    void setupChoosePhoto();
    void present(device::ImagePickerSourceType source);

    std::weak_ptr<ui::ViewController> screen_;
    Picked picked_;
    std::weak_ptr<ui::View> coverView_;
    std::weak_ptr<ui::View> showView_;
    bool allowsEditing_ = true;
};

// The portrait and logo upload (MemberContacts/UpdateHeadPortraitV2): the picture scaled to
// fill and centre-cropped to 150 x 150 pixels, JPEG at quality 0.5, as the part "image" named
// fileName; headers userId, userPwd and type (the account's UserType). While it runs the HUD
// says "正在上传". On status "1" "上传成功" shows, the answer's top-level HeadPortraitPath becomes
// the account's (the one read when the upload began, written back only while it is still the
// stored one: an answer after a sign-out writes nothing), then `stored` runs with that address;
// a refusal shows its message, a transport failure the no-network notice, nothing changes and
// `failed` runs (a screen that showed the picture at once puts the old one back).
namespace KQPortraitUpload {

constexpr double kSide = 150;
constexpr double kQuality = 0.5;

// The part's bytes: nullopt when the picture cannot be scaled or encoded.
[[nodiscard]] std::optional<std::string> portraitData(const ui::Image& image);

// Where a portrait goes: the action's service, controller and headers (the signed-in ones and
// the action's own).
struct Destination {
    KQService service = KQService::Center;
    std::string controller;
    KQRequestHeaders headers;
};
// The upload under every portrait action, a call of screen's: the HUD says "正在上传" (shown at
// once, on the main thread), the picture is scaled and encoded on a global queue and sent as
// the part "image" named fileName to the destination's "UpdateHeadPortraitV2". On the main
// queue the HUD goes; status "1" runs `accepted` with the answer; a refusal shows its message,
// a transport failure the no-network notice, a picture that cannot be encoded "图片无法上传"
// (and nothing is sent), and `failed` runs. Exactly one of the two runs, whether the screen
// lives or not: hold it weakly.
void upload(ui::ViewController& screen, const std::shared_ptr<const ui::Image>& image,
            const std::string& fileName, Destination destination,
            std::function<void(const nlohmann::json& envelope)> accepted, std::function<void()> failed);
void savePortrait(ui::ViewController& screen, const std::shared_ptr<const ui::Image>& image,
                  const std::string& fileName, std::function<void(const std::string& headPortraitPath)> stored,
                  std::function<void()> failed = nullptr);

}  // namespace KQPortraitUpload
