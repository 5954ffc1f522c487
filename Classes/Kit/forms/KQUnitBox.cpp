/*
 * Builds the tappable unit label and makes an empty one show and announce its placeholder. The
 * placeholder is substituted only when drawing or reading out, so text() stays empty and callers
 * can still tell that no unit was chosen.
 */
#include "Classes/Kit/forms/KQUnitBox.h"

#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GestureRecognizer.h"

std::shared_ptr<KQUnitBox> KQUnitBox::make(const std::string& outlet, const ui::Rect& frame,
                                           std::function<void()> choose) {
    auto box = std::make_shared<KQUnitBox>(frame);
    box->setAccessibilityLabel(outlet);
    box->setFont(ui::Font::systemFont(15));
    box->setTextColor(KQThemeColor());
    box->setTextAlignment(ui::TextAlignment::Center);
    box->layer().borderWidth = 1;
    box->layer().borderColor = ui::Color::groupTableViewBackground();
    box->layer().cornerRadius = 4;
    box->setUserInteractionEnabled(true);
    // The box owns the recognizer and thus `choose`; a strong reference to the box or its owner
    // captured there could form a cycle.
    box->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([choose = std::move(choose)](ui::GestureRecognizer&) {
            if (choose) choose();
        }));
    return box;
}

std::string KQUnitBox::accessibilityText() const {
    return text().empty() ? std::string(kPlaceholder) : text();
}

void KQUnitBox::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    // A chosen unit takes the label's own drawing, with the font, colour and alignment set in
    // make.
    if (!text().empty()) return ui::Label::draw(canvas, rect);
    canvas.drawText(kPlaceholder, bounds(), font(), placeholderColor, ui::TextAlignment::Center);
}
