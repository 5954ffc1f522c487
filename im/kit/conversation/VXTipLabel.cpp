/*
 * Draws a notice's text inside margins that also enlarge the intrinsic size, so that a label given
 * its intrinsic size leaves the text exactly the room the attributed label measured for it.
 */
#include "im/kit/conversation/VXTipLabel.h"

#include "platform/ui/Canvas.h"

std::shared_ptr<VXTipLabel> VXTipLabel::greyTipLabel() {
    auto label = std::make_shared<VXTipLabel>();
    label->setMarginInsets({5, 5, 5, 5});
    label->setTextColor(ui::Color::white());
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(12.5));
    label->layer().cornerRadius = 5;
    label->setClipsToBounds(true);
    label->setBackgroundColor(ui::Color::rgb255(187, 187, 187));
    return label;
}

// The notice cells replace the margins of greyTipLabel() this way and then set a frame from their
// own measuring, not from the intrinsic size.
void VXTipLabel::setMarginInsets(const ui::EdgeInsets& insets) {
    marginInsets_ = insets;
    setNeedsLayout();
}

ui::Rect VXTipLabel::textDrawingRect() const {
    return bounds().inset(marginInsets_);
}

// With margins of 5 on each side, a text measured at 100 x 15 gives 110 x 25, and
// textDrawingRect() takes the same 10 off again each way.
ui::Size VXTipLabel::intrinsicContentSize() const {
    const ui::Size size = VXAttributedLabel::intrinsicContentSize();
    return {size.width + marginInsets_.left + marginInsets_.right,
            size.height + marginInsets_.top + marginInsets_.bottom};
}

// As the attributed label draws, in the narrowed rectangle; text() first brings detected items
// up to date.
void VXTipLabel::draw(ui::Canvas& canvas, const ui::Rect&) const {
    if (text().empty()) return;
    canvas.drawAttributedText(displayText(), textDrawingRect(), effectiveFont(), textColor(), textAlignment(),
                              lineBreakMode(), numberOfLines(), true);
}
