/*
 * Builds a page that asks the user to agree or refuse, and reports the answer once. viewDidLoad
 * lays the page out from top to bottom, with everything below the tip placed by the tip's measured
 * height, and starts the portrait request, whose answer may come after the page is gone. Both
 * buttons end in finish, which gives up the stored completion before it dismisses the page, so
 * only the first press is reported.
 */
#include "im/client/VXPublicServiceAuthorizationViewController.h"

#include <cstdio>

#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr double kFontSize = 16;
constexpr double kPortraitSide = 50;
constexpr double kPortraitTop = 82;
constexpr double kTipTop = 152;
constexpr double kButtonWidth = 120;
constexpr double kButtonHeight = 36;

ui::Color pureGreen() { return ui::Color::rgb(0, 1, 0); }

// kTipFormat has to keep its "%@": without it find gives npos and replace throws
// std::out_of_range. Only the first one is replaced, so a service name that itself contains "%@"
// is shown as it is.
std::string tipText(const std::string& serviceName) {
    std::string text = VXPublicServiceAuthorizationViewController::kTipFormat;
    text.replace(text.find("%@"), 2, serviceName);
    return text;
}

std::shared_ptr<ui::Button> roundedButton(ui::Rect frame, const char* title, ui::Color background) {
    auto button = ui::Button::make(ui::ButtonType::Custom, frame);
    button->setBackgroundColor(background);
    button->setTitle(std::string(title));
    button->titleLabel()->setFont(ui::Font::systemFont(kFontSize));
    button->layer().cornerRadius = 5;
    button->setClipsToBounds(true);
    return button;
}

}  // namespace

VXPublicServiceAuthorizationViewController::VXPublicServiceAuthorizationViewController(
    std::string serviceName, std::string serviceProtialUrl, std::function<void(bool agreed)> comletion)
    : completion_(std::move(comletion)),
      serviceName_(std::move(serviceName)),
      serviceProtialUrl_(std::move(serviceProtialUrl)) {}

void VXPublicServiceAuthorizationViewController::viewDidLoad() {
    auto root = view();
    const double width = root->bounds().size.width;
    const ui::Font font = ui::Font::systemFont(kFontSize);

    protialView_ = std::make_shared<ui::ImageView>();
    protialView_->setFrame(ui::Rect::make((width - kPortraitSide) / 2, kPortraitTop, kPortraitSide, kPortraitSide));
    // Needs protialView_ to exist already, because the request works on a weak pointer taken from
    // it.
    loadPortrait();

    const std::string tip = tipText(serviceName_);
    // The tip wraps at the page width less 60, which leaves at least 30 on either side once it is
    // centred. It has to be measured with the font the label uses, or the frame would not fit the
    // text.
    const ui::Size tipSize = ui::boundingSize(tip, font, {width - 60, 8000},
                                              ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading);
    tipLabel_ = std::make_shared<ui::Label>();
    tipLabel_->setFrame(ui::Rect::make((width - tipSize.width) / 2, kTipTop, tipSize.width, tipSize.height));
    tipLabel_->setFont(font);
    tipLabel_->setTextColor(ui::Color::white());
    tipLabel_->setNumberOfLines(0);
    tipLabel_->setTextAlignment(ui::TextAlignment::Center);
    tipLabel_->setText(tip);

    // 172 is the tip's top at 152 plus 20 below it. A tip 40 high gives a header of 212, the
    // permission at 232 and the buttons at 302.
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, tipSize.height + 172));
    header->setBackgroundColor(pureGreen());
    header->addSubview(protialView_);
    header->addSubview(tipLabel_);
    root->addSubview(header);

    const double permissionTop = header->frame().maxY() + 20;
    auto permission = std::make_shared<ui::Label>();
    permission->setFrame(ui::Rect::make(20, permissionTop, width - 40, 30));
    permission->setFont(font);
    permission->setText(kPermissionText);
    root->addSubview(permission);

    // The pair stands centred, a quarter of what is left on either side and between them.
    const double buttonTop = permission->frame().maxY() + 40;
    // On a page 375 wide, 135 is left beside the two buttons: confirm starts at 50.625 and cancel
    // at 204.375, with 33.75 between them and 50.625 to the right.
    confirmButton_ = roundedButton(ui::Rect::make(0.375 * (width - 240), buttonTop, kButtonWidth, kButtonHeight),
                                   kConfirmTitle, pureGreen());
    cancelButton_ = roundedButton(
        ui::Rect::make(0.625 * (width - 240) + kButtonWidth, buttonTop, kButtonWidth, kButtonHeight), kCancelTitle,
        ui::Color::white(0.5));
    // The page owns the buttons and they keep their handlers, so a strong pointer here would form
    // a cycle and the page would not be freed. The page must be held by a shared_ptr, or weakSelf
    // is empty and presses do nothing.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto action = [weakSelf](bool agreed) {
        return [weakSelf, agreed](ui::Control&) {
            auto self = std::static_pointer_cast<VXPublicServiceAuthorizationViewController>(weakSelf.lock());
            if (!self) return;
            if (agreed)
                self->onConfirmed();
            else
                self->onCanceled();
        };
    };
    confirmButton_->addTarget(this, ui::ControlEventTouchDown, action(true));
    cancelButton_->addTarget(this, ui::ControlEventTouchDown, action(false));
    root->addSubview(confirmButton_);
    root->addSubview(cancelButton_);
    root->setBackgroundColor(ui::Color::white());
}

void VXPublicServiceAuthorizationViewController::loadPortrait() {
    if (serviceProtialUrl_.empty()) return;
    std::weak_ptr<ui::ImageView> portrait = protialView_;
    // The answer comes on the main queue; a picture that does not load leaves the view empty.
    net::RequestManager::manager()->GET(
        serviceProtialUrl_,
        [portrait](const net::HttpResponse& response) {
            // The pending request does not keep the view alive, so it may be gone by now.
            auto view = portrait.lock();
            auto image = ui::Image::withDataScaledWithin(
                response.body, ui::ImageBox(kPortraitSide, kPortraitSide).maxPixels());
            if (view && image) view->setImage(image);
        },
        [](const net::HttpError& error) {
            std::fprintf(stderr, "consent page: the portrait did not load (%d)\n", error.statusCode);
        });
}

void VXPublicServiceAuthorizationViewController::onConfirmed() { finish(true); }

void VXPublicServiceAuthorizationViewController::onCanceled() { finish(false); }

void VXPublicServiceAuthorizationViewController::finish(bool agreed) {
    auto completion = std::move(completion_);
    // A moved-from std::function has no specified state; emptying it is what makes the check below
    // reliable on a second press.
    completion_ = nullptr;
    if (!completion) return;  // one press answers; a second one finds nothing to do
    // The callback holds its own copy of the completion, so calling it does not depend on the page
    // still existing.
    dismissViewControllerAnimated(true, [completion, agreed] { completion(agreed); });
}
