/*
 * Supplies the sizing, text layout, tap handling and separators that the profile rows build on. A
 * row starts with the screen's width and no height; the layout methods read that width, and
 * setCellHeight then records the height and resizes the frame. Taps go through one recogniser to
 * whichever action was stored last.
 */
#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextLayout.h"

VXPublicServiceProfileBaseCell::VXPublicServiceProfileBaseCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, "hello") {
    const ui::Rect screen = ui::Screen::main().bounds();
    setFrame(ui::Rect::make(screen.x(), screen.y(), screen.width(), 0));
}

ui::Size VXPublicServiceProfileBaseCell::measure(const std::string& text, const ui::Font& font,
                                                 ui::Size bounds) {
    if (text.empty()) return {0, 0};
    return ui::boundingSize(text, font, bounds,
                            ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading |
                                ui::StringDrawingTruncatesLastVisibleLine);
}

std::shared_ptr<ui::Label> VXPublicServiceProfileBaseCell::makeTitleLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(18));
    label->setTextColor(ui::Color::black());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setNumberOfLines(0);
    return label;
}

std::shared_ptr<ui::Label> VXPublicServiceProfileBaseCell::makeTextLabel() {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::systemFont(14));
    label->setTextColor(ui::Color::gray());
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    return label;
}

// Both labels need their texts beforehand, since the sizes are measured from them. textFont may
// differ from the font the text label draws with.
void VXPublicServiceProfileBaseCell::layOutTitleAndText(ui::Label& title, ui::Label& text,
                                                        const ui::Font& textFont) {
    const double width = bounds().width();
    const ui::Font titleFont = ui::Font::systemFont(18);
    const ui::Size titleSize = measure(title.text(), titleFont, {kTitleMaxWidth, kMaxHeight});
    title.setFrame(ui::Rect::make(kTitleX, kTop, titleSize.width, titleSize.height));
    // 151 is the text's start at 123 plus 28 kept free at the right: a row 375 wide leaves the
    // text 224, ending at 347.
    const ui::Size textSize = measure(text.text(), textFont, {width - 151, kMaxHeight});
    // A text as tall as its title, or taller, keeps this top. With a title of 22 and a text of 17,
    // it moves down 2.5 plus half the difference in x-height.
    float y = kTop;
    // A text shorter than its title stands at the title's middle, on the same x-height line.
    if (titleSize.height > textSize.height)
        y = float(kTop) + float(titleSize.height - textSize.height) / 2.0f +
            float(titleFont.xHeight() - textFont.xHeight()) / 2.0f;
    text.setFrame(ui::Rect::make(kTextX, y, textSize.width, textSize.height));
    // Refits the label to its own font, which matters when textFont is another one. The row's
    // height below still uses the measured size.
    text.sizeToFit();
    setCellHeight(std::max(titleSize.height, textSize.height) + kVerticalMargins);
}

void VXPublicServiceProfileBaseCell::setCellHeight(double height) {
    cellHeight_ = height;
    const ui::Rect f = frame();
    setFrame(ui::Rect::make(f.x(), f.y(), f.width(), height));
}

// Calling it again only swaps the action; a second recogniser would make one tap run it twice.
void VXPublicServiceProfileBaseCell::reactToTaps(std::function<void()> action) {
    tapAction_ = std::move(action);
    if (tap_) return;
    // Weakly bound: the recogniser belongs to the row.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    tap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        // Other states of the gesture are ignored, so the action runs on recognition alone.
        if (recognizer.state() != ui::GestureStateRecognized) return;
        // Holding the row strongly keeps it alive until the action returns, even if the action
        // removes it from the screen. A row already gone gives null, which the next check catches.
        auto self = std::static_pointer_cast<VXPublicServiceProfileBaseCell>(weakSelf.lock());
        if (self && self->tapAction_) {
            // Copied so that an action which calls reactToTaps does not destroy itself while
            // running.
            auto action = self->tapAction_;
            action();
        }
    });
    addGestureRecognizer(tap_);
}

void VXPublicServiceProfileBaseCell::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    ui::TableViewCell::draw(canvas, rect);
    // Rows that leave the flag off get only the base class's drawing.
    if (!drawsSeparators) return;
    const ui::Rect b = bounds();
    canvas.fillRect(b, ui::Color::clear());
    canvas.drawLine({5, -1}, {b.width() - 5, -1}, ui::Color::white(), 1);
    canvas.drawLine({5, b.height()}, {b.width() - 5, b.height()}, ui::Color::rgb255(226, 226, 226), 1);
}
