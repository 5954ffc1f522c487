/*
 * Turns a badge text into one of three states: a dot, a sized label or a hidden button. The
 * constructor starts hidden and without touches, and setBadgeValue then decides visibility, title
 * and size together.
 */
#include "Classes/Foundation/KQBadgeButton.h"

#include "Classes/Kit/categories/UIImage+Extension.h"
#include "platform/base/Text.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr double kFontSize = 11;
// The size of the badge image when the resources lack it, so that a badge still shows.
constexpr ui::Size kFallbackBackgroundSize{18, 18};

std::shared_ptr<const ui::Image> badgeBackground() {
    if (auto image = Extension::resizedImageWithName("main_badge")) return image;
    return ui::Image::withColor(ui::Color::rgb255(240, 60, 50), kFallbackBackgroundSize);
}

}  // namespace

KQBadgeButton::KQBadgeButton() {
    setHidden(true);
    setUserInteractionEnabled(false);
    setBackgroundImage(badgeBackground());
    titleLabel()->setFont(ui::Font::systemFont(kFontSize));
}

std::shared_ptr<KQBadgeButton> KQBadgeButton::make() {
    return std::make_shared<KQBadgeButton>();
}

// The argument is moved away first, so everything below reads badgeValue_. Only the frame's size
// changes; the origin stays where the owner put it.
void KQBadgeButton::setBadgeValue(std::optional<std::string> badgeValue) {
    badgeValue_ = std::move(badgeValue);
    ui::Rect frame = this->frame();
    if (badgeValue_ == ".") {
        setHidden(false);
        setTitle(std::nullopt);
        frame.size = {kDotSize, kDotSize};
    } else if (badgeValue_ && base::text::intValue(*badgeValue_) != 0) {
        setHidden(false);
        setTitle(*badgeValue_);
        const auto background = currentBackgroundImage();
        const ui::Size imageSize = background ? background->size() : kFallbackBackgroundSize;
        frame.size = imageSize;
        // A single digit keeps the image's size. For "12" the width becomes the text's width at
        // font size 11 plus 10, while the height stays.
        if (base::text::utf16Length(*badgeValue_) >= 2) {
            frame.size.width =
                ui::singleLineWidth(*badgeValue_, ui::Font::systemFont(kFontSize)) + kTextPadding;
        }
    } else {
        setHidden(true);
        // A hidden badge keeps its last title and frame.
        return;
    }
    setFrame(frame);
}
