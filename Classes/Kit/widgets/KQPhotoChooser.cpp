/*
 * Offers picture sources on a sliding sheet, takes one picture through the system picker and hands
 * it to a callback; separate functions scale, encode and send a portrait. A sheet button leads
 * through present() to the picker, which answers the chooser as its delegate. The window owns the
 * cover and the cover owns the sheet, while the chooser holds both weakly, so it must cope with
 * either being gone. The two halves are not joined here: the callback receives the image and file
 * name that savePortrait and upload take as arguments.
 */
#include "Classes/Kit/widgets/KQPhotoChooser.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "Classes/Kit/categories/UIImage+Extension.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Date.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// A sheet button: its picture when the bundle has it, else its title in a bordered frame.
std::shared_ptr<ui::Button> sheetButton(const ui::Rect& frame, const char* image, const std::string& title,
                                        const std::string& outlet) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setAccessibilityLabel(outlet);
    button->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0));
    if (auto picture = ui::Image::named(image)) {
        button->setImage(picture, ui::ControlStateNormal);
    } else {
        button->setTitle(title);
        button->setTitleColor(ui::Color::rgb255(51, 51, 51));
        // size() counts bytes, not characters: in UTF-8 "×" is 2 bytes and gets 18 points with no
        // border, while "拍照" is 6 bytes and gets 16 points with the thin rounded border below.
        button->titleLabel()->setFont(ui::Font::systemFont(title.size() > 3 ? 16 : 18));
        if (title.size() > 3) {
            button->layer().borderWidth = 0.5;
            button->layer().borderColor = ui::Color::rgb255(200, 200, 200);
            button->layer().cornerRadius = 4;
        }
    }
    return button;
}

}  // namespace

KQPhotoChooser::KQPhotoChooser(std::weak_ptr<ui::ViewController> screen, Picked picked)
    : screen_(std::move(screen)), picked_(std::move(picked)) {}

std::shared_ptr<KQPhotoChooser> KQPhotoChooser::make(ui::ViewController& screen, Picked picked) {
    // The screen must already be owned by a shared_ptr, or the weak reference is empty and
    // present() shows no picker. The chooser is made shared too, because its button closures and
    // the picker's delegate rely on weak_from_this().
    return std::make_shared<KQPhotoChooser>(screen.weak_from_this(), std::move(picked));
}

std::string KQPhotoChooser::iconName() {
    // The name is only as fine as one second, so two calls within the same second give the same
    // name.
    return "icon" + base::dates::format(base::Date::now(), "yyyyMMddHHmmss");
}

std::string KQPhotoChooser::portraitFileName() {
    return iconName() + ".jpeg";
}

void KQPhotoChooser::setupChoosePhoto() {
    // A second open() replaces the earlier cover instead of stacking another dimming layer over
    // it.
    if (auto old = coverView()) old->removeFromSuperview();
    ui::Window* window = Extension::lastWindow();
    if (!window) return;
    const ui::Rect bounds = window->bounds();
    auto cover = std::make_shared<ui::View>(bounds);
    cover->setAccessibilityLabel("coverView");
    cover->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.5));
    // The closures live in the views, which the window owns. Holding the chooser weakly lets it
    // die with its screen even while the sheet is still up; a touch then does nothing.
    std::weak_ptr<KQPhotoChooser> weak = weak_from_this();
    cover->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->close();
    }));
    // The sheet starts out of sight, 49 points below the bottom edge. On a window 667 points high
    // it begins at y = 716, and open() slides it up to 667 - 160 = 507.
    auto sheet = std::make_shared<ui::View>(ui::Rect::make(0, bounds.height() + 49, bounds.width(), kSheetHeight));
    sheet->setAccessibilityLabel("showView");
    sheet->setBackgroundColor(ui::Color::white());
    cover->addSubview(sheet);
    const double width = bounds.width();
    // Half of the leftover width goes on each side: a 375 point window puts the 220 point button
    // at x = 77.5.
    auto take = sheetButton(ui::Rect::make((width - 220) / 2, 40, 220, 40), "t17.png", kTakePhotoTitle, "takePhoto");
    take->addTarget(sheet.get(), ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->takePhotoes();
    });
    auto album = sheetButton(ui::Rect::make((width - 220) / 2, 95, 220, 40), "t19.png", kAlbumTitle, "choosePhoto");
    album->addTarget(sheet.get(), ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->choosePhotoes();
    });
    auto shut = sheetButton(ui::Rect::make(width - 25, 5, 20, 20), "t18.png", "×", "closeSheet");
    shut->addTarget(sheet.get(), ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->close();
    });
    sheet->addSubview(take);
    sheet->addSubview(album);
    sheet->addSubview(shut);
    // From here the window keeps the cover alive. The two members set next are weak, so without
    // this call both views would die when the method returns.
    window->addSubview(cover);
    coverView_ = cover;
    showView_ = sheet;
}

void KQPhotoChooser::open() {
    setupChoosePhoto();
    auto cover = coverView();
    auto sheet = showView();
    if (!cover || !sheet) return;
    const double height = cover->bounds().height();
    ui::View::animate(kAnimation, [sheet, height] {
        ui::Rect frame = sheet->frame();
        frame.origin.y = height - kSheetHeight;
        sheet->setFrame(frame);
    });
}

void KQPhotoChooser::close() {
    auto cover = coverView();
    auto sheet = showView();
    // present() may have taken the cover down already, as it does before a picture is picked. Once
    // the views are released there is nothing to animate and the call ends here.
    if (!cover || !sheet) return;
    const double height = cover->bounds().height();
    const double width = cover->bounds().width();
    std::weak_ptr<ui::View> weakCover = cover;
    ui::View::animate(
        kAnimation,
        [cover, sheet, height, width] {
            cover->setAlpha(0);
            // The sheet stops exactly at the bottom edge, not at the 49 points below it where it
            // was built.
            sheet->setFrame(ui::Rect::make(0, height, width, kSheetHeight));
        },
        // Closed: no cover is left on the window.
        [weakCover](bool) {
            if (auto gone = weakCover.lock()) gone->removeFromSuperview();
        });
}

void KQPhotoChooser::takePhotoes() {
    const bool camera = device::ImagePickerController::isSourceTypeAvailable(device::ImagePickerSourceType::Camera);
    // A device without a camera, such as a simulator, gets the photo library rather than a picker
    // with an unavailable source.
    present(camera ? device::ImagePickerSourceType::Camera : device::ImagePickerSourceType::PhotoLibrary);
}

void KQPhotoChooser::choosePhotoes() {
    present(device::ImagePickerSourceType::PhotoLibrary);
}

void KQPhotoChooser::present(device::ImagePickerSourceType source) {
    // This comes before the screen check, so that a screen that is already gone does not leave its
    // dimming cover on the window.
    if (auto cover = coverView()) cover->removeFromSuperview();
    auto screen = screen_.lock();
    if (!screen) return;
    auto picker = std::make_shared<device::ImagePickerController>();
    // The delegate is passed as a weak reference, so the chooser must be kept by someone else
    // while the picker is open, or the picked image has no receiver.
    picker->setDelegate(weak_from_this());
    picker->setAllowsEditing(allowsEditing_);
    picker->setSourceType(source);
    if (source == device::ImagePickerSourceType::PhotoLibrary)
        picker->setMediaTypes({device::ImagePickerInfo::ImagePickerMediaTypeImage});
    screen->presentViewController(picker, true);
}

void KQPhotoChooser::imagePickerControllerDidFinishPickingMediaWithInfo(device::ImagePickerController& picker,
                                                                        const device::ImagePickerInfo& info) {
    auto image = picker.allowsEditing() ? info.editedImage : info.originalImage;
    // With editing on, the picker may still deliver no edited image; the original then stands in
    // for it.
    if (!image) image = info.originalImage;
    // The callback runs while the picker is still presented; the dismissal comes last. Without any
    // image the callback is skipped, but the picker is dismissed all the same.
    if (image && picked_) picked_(image, portraitFileName());
    close();
    picker.dismissViewControllerAnimated(true);
}

void KQPhotoChooser::imagePickerControllerDidCancel(device::ImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
}

namespace KQPortraitUpload {

std::optional<std::string> portraitData(const ui::Image& image) {
    // The target has equal sides, so a 300 x 200 picture is scaled by 0.75 to 225 x 150 and then
    // loses 37.5 from the left and right.
    auto square = Extension::imageByScalingAndCroppingForSize(image, {kSide, kSide});
    if (!square) return std::nullopt;
    return square->jpegData(kQuality);
}

void upload(ui::ViewController& screen, const std::shared_ptr<const ui::Image>& image,
            const std::string& fileName, Destination destination,
            std::function<void(const nlohmann::json& envelope)> accepted, std::function<void()> failed) {
    if (!image) return;
    KQRequest request{destination.service, std::move(destination.controller), "UpdateHeadPortraitV2",
                      std::move(destination.headers)};
    // The request runs this after upload() may have returned, so it captures the shared image and
    // its own copy of the name, not the caller's references.
    request.makeParts = [image, fileName]() -> std::optional<std::vector<net::FilePart>> {
        auto data = portraitData(*image);
        if (!data) return std::nullopt;
        return std::vector<net::FilePart>{{"image", fileName, "image/jpeg", std::move(*data)}};
    };
    request.busyText = "正在上传";
    (void)KQBackendRequest::sendOutliving(
        screen, std::move(request),
        [accepted = std::move(accepted), failed = std::move(failed)](const KQAnswer& answer) {
            if (answer.accepted()) {
                if (accepted) accepted(answer.envelope);
                return;
            }
            // The notice for the failure is given first and the caller's own undoing follows. The
            // return above keeps an accepted answer from reaching this point.
            KQBackendRequest::end(answer);
            if (failed) failed();
        });
}

void savePortrait(ui::ViewController& screen, const std::shared_ptr<const ui::Image>& image,
                  const std::string& fileName, std::function<void(const std::string& headPortraitPath)> stored,
                  std::function<void()> failed) {
    // This account is both the source of the headers and the one the answer is checked against.
    // The callback captures the shared pointer, which keeps the object alive until then.
    auto account = KQAccountTool::account();
    Destination destination{KQService::Center, kMemberContacts,
                            KQBackendRequest::accountHeaders(account.get())};
    // With no stored account the header is still sent, with an empty value.
    destination.headers.emplace_back("type", account ? account->UserType : std::string());
    upload(
        screen, image, fileName, std::move(destination),
        [account, stored = std::move(stored)](const nlohmann::json& envelope) {
            KQProgressHUD::showSuccess("上传成功");
            const std::string path = KQBackendRequest::text(envelope, "HeadPortraitPath");
            // The inner lambda borrows path by reference, which is valid only until this callback
            // returns.
            KQAccountTool::updateAccountIfStillStored(
                account.get(), [&path](KQAccount& current) { current.HeadPortraitPath = path; });
            if (stored) stored(path);
        },
        std::move(failed));
}

}  // namespace KQPortraitUpload
