/*
 * Sets up the normal and selected looks once, in the constructor, so that afterwards setSelected()
 * alone switches the face and title colours.
 */
#include "Classes/Jobs/KQFilterOptionButton.h"

#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

KQFilterOptionButton::KQFilterOptionButton(ui::Rect frame) : KQButton(frame) {
    setBackgroundImage(ui::Image::withColor(ui::Color::rgb255(242, 242, 242)));
    setBackgroundImage(ui::Image::withColor(KQThemeColor()), ui::ControlStateSelected);
    setTitleColor(ui::Color::rgb255(68, 68, 68));
    setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    titleLabel()->setFont(ui::Font::systemFont(kFontSize));
    titleLabel()->setAdjustsFontSizeToFitWidth(true);
    // A title too wide for the button shrinks to no less than 0.7 * 13 = 9.1 points.
    titleLabel()->setMinimumScaleFactor(0.7);
    layer().cornerRadius = 4;
    // The faces are background images, which the rounded corners cut only when clipping is on.
    setClipsToBounds(true);
}

std::shared_ptr<KQFilterOptionButton> KQFilterOptionButton::withTitle(const std::string& title) {
    auto button = std::make_shared<KQFilterOptionButton>();
    button->setTitle(title);
    return button;
}
