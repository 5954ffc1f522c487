/*
 * Builds the views that alerts and sheets are made of: a dimming backdrop and the boxes that stand
 * over it. Each box function starts from a box with a provisional height, stacks content while y
 * tracks the height used so far, and sets the real frame at the end, when the total is known.
 * Buttons come from makeButton, which ties a tap to the action the caller supplied. Nothing is
 * kept here between calls; the caller adds the returned views to its own.
 */
#include "platform/ui/AlertLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace ui::AlertLayout {
namespace {

const Color kBlue = Color::rgb(0, 122 / 255.0, 1);
const Color kRed = Color::rgb(1, 59 / 255.0, 48 / 255.0);
const Color kSeparator = Color::white(0.8);

std::shared_ptr<Button> makeButton(const AlertButton& info, const void* owner) {
    auto b = Button::make();
    b->setTitle(info.title);
    // Red marks a destructive button; a cancel button shares the blue of a default one and differs
    // by its bold font.
    const Color color = info.style == ButtonStyle::Destructive ? kRed : kBlue;
    b->setTitleColor(color);
    b->setTitleColor(color.withAlpha(0.4), ControlStateHighlighted);
    b->setTitleColor(Color::gray(), ControlStateDisabled);
    b->titleLabel()->setFont(info.style == ButtonStyle::Cancel ? Font::boldSystemFont(17)
                                                               : Font::systemFont(17));
    b->setEnabled(info.enabled);
    // Copied into the closure, because info belongs to the caller and may be gone when the tap
    // comes.
    auto action = info.action;
    b->addTarget(owner, ControlEventTouchUpInside, [action](Control&) {
        if (action) action();
    });
    return b;
}

std::shared_ptr<View> separator(const Rect& frame) {
    auto line = std::make_shared<View>(frame);
    line->setBackgroundColor(kSeparator);
    line->setUserInteractionEnabled(false);
    return line;
}

// Adds a centred multi-line label at y; returns the height used.
double addText(View& box, const std::string& text, const Font& font, double y, double width) {
    if (text.empty()) return 0;
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(font);
    // Zero lines means no limit, so the text wraps to as many as it needs.
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setUserInteractionEnabled(false);
    // The height of 10000 is just a bound large enough not to limit the text; width is what makes
    // it wrap. The result is rounded up, so a fractional height does not cut the last line.
    const Size size = boundingSize(text, font, {width, 10000});
    label->setFrame(Rect::make((box.bounds().width() - width) / 2, y, width, std::ceil(size.height)));
    box.addSubview(label);
    return std::ceil(size.height);
}

// Blocks taps on the box from reaching the backdrop's outside-tap handler.
class BoxView : public View {
  public:
    using View::View;
    std::string className() const override { return "AlertBox"; }
    void touchesEnded(const Touches&) override {}
};

// Runs its handler when a touch lifts on it (not on the box above it).
class BackdropView : public View {
  public:
    using View::View;
    std::string className() const override { return "AlertBackdrop"; }
    std::function<void()> onTap;
    void touchesEnded(const Touches& touches) override {
        if (onTap && !touches.empty() && touches.front().view.lock().get() == this) {
            // The handler may take down the alert and this view with it, so a copy is called
            // rather than the member.
            auto keep = onTap;
            keep();
        }
    }
};

}  // namespace

std::shared_ptr<View> makeBackdrop(const Rect& bounds, std::function<void()> onOutsideTap) {
    auto v = std::make_shared<BackdropView>(bounds);
    v->setBackgroundColor(Color::white(0, 0.4));
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // May be null, in which case touchesEnded ignores the tap.
    v->onTap = std::move(onOutsideTap);
    return v;
}

std::shared_ptr<View> makeAlertBox(const Rect& bounds, const std::string& title, const std::string& message,
                                   const std::vector<std::shared_ptr<View>>& fields,
                                   const std::vector<AlertButton>& buttons) {
    // The width must be right from the start, since addText centres by the box's bounds; the
    // height of 100 is replaced below.
    auto box = std::make_shared<BoxView>(Rect::make(0, 0, kAlertWidth, 100));
    box->setBackgroundColor(Color::white(0.97));
    box->layer().cornerRadius = 12;
    box->setClipsToBounds(true);
    const double textWidth = kAlertWidth - 32;
    double y = 20;
    y += addText(*box, title, Font::boldSystemFont(17), y, textWidth);
    // The gap of 4 is wanted only between two texts; addText returns 0 for an empty one.
    if (!title.empty() && !message.empty()) y += 4;
    y += addText(*box, message, Font::systemFont(13), y, textWidth);
    // Each field takes 36 of height, a gap of 8 and then 28. An alert with one field and no text
    // reaches y = 20 + 8 + 28 + 20 = 76 before its buttons.
    for (auto& field : fields) {
        y += 8;
        field->setFrame(Rect::make(16, y, kAlertWidth - 32, 28));
        field->setBackgroundColor(Color::white());
        field->layer().borderWidth = 0.5;
        field->layer().borderColor = kSeparator;
        box->addSubview(field);
        y += 28;
    }
    y += 20;
    // Exactly two buttons share one row, each half the width; any other number is stacked, one row
    // each.
    if (buttons.size() == 2) {
        box->addSubview(separator(Rect::make(0, y, kAlertWidth, 0.5)));
        for (size_t i = 0; i < 2; ++i) {
            auto b = makeButton(buttons[i], box.get());
            b->setFrame(Rect::make(kAlertWidth / 2 * double(i), y, kAlertWidth / 2, kButtonHeight));
            box->addSubview(b);
        }
        // Added after both buttons, so this line lies over the edge where they meet.
        box->addSubview(separator(Rect::make(kAlertWidth / 2, y, 0.5, kButtonHeight)));
        y += kButtonHeight;
    } else {
        for (auto& info : buttons) {
            box->addSubview(separator(Rect::make(0, y, kAlertWidth, 0.5)));
            auto b = makeButton(info, box.get());
            b->setFrame(Rect::make(0, y, kAlertWidth, kButtonHeight));
            box->addSubview(b);
            y += kButtonHeight;
        }
    }
    // Centred in bounds, but with its top no higher than 20: a box 400 tall around a middle of 200
    // would start at 0 and is moved to 20, so it then reaches further down.
    box->setFrame(
        Rect::make(bounds.midX() - kAlertWidth / 2, std::max(20.0, bounds.midY() - y / 2), kAlertWidth, y));
    // Flexible margins on all four sides with a fixed size keep the box in the middle when its
    // parent is resized.
    box->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                             AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    return box;
}

// Wraps a ready-made view in a box, with the buttons in one row beneath whatever their number. The
// content's own frame size decides the width; null content gives an empty area of the usual alert
// width.
std::shared_ptr<View> makeContentBox(const Rect& bounds, const std::shared_ptr<View>& content,
                                     const std::vector<AlertButton>& buttons) {
    const Size size = content ? content->frame().size : Size{kAlertWidth, 0};
    // At least 1, so content without a width still gives the buttons a positive one.
    const double width = std::max(size.width, 1.0);
    auto box = std::make_shared<BoxView>(Rect::make(0, 0, width, 100));
    box->setBackgroundColor(Color::white(0.97));
    box->layer().cornerRadius = 12;
    box->setClipsToBounds(true);
    if (content) {
        // Keeps the size but moves the content to the box's corner, whatever origin it came with.
        content->setFrame(Rect::make(0, 0, size.width, size.height));
        box->addSubview(content);
    }
    double y = size.height;
    if (!buttons.empty()) {
        const double part = width / double(buttons.size());
        box->addSubview(separator(Rect::make(0, y, width, 0.5)));
        for (size_t i = 0; i < buttons.size(); ++i) {
            auto b = makeButton(buttons[i], box.get());
            b->setFrame(Rect::make(part * double(i), y, part, kButtonHeight));
            box->addSubview(b);
            // Lines go between buttons only: a width of 300 with three buttons gives parts of 100
            // and lines at 100 and 200.
            if (i > 0) box->addSubview(separator(Rect::make(part * double(i), y, 0.5, kButtonHeight)));
        }
        y += kButtonHeight;
    }
    box->setFrame(Rect::make(bounds.midX() - width / 2, std::max(20.0, bounds.midY() - y / 2), width, y));
    box->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                             AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    return box;
}

// Lays out a sheet at the bottom of bounds: a rounded group with the texts and the buttons, and
// below it, when cancel is not null, a separate cancel button. cancel is read during the call and
// not kept.
std::shared_ptr<View> makeSheetBox(const Rect& bounds, const std::string& title, const std::string& message,
                                   const std::vector<AlertButton>& buttons, const AlertButton* cancel) {
    const double margin = 8;
    const double width = bounds.width() - 2 * margin;
    // The box spans the group, the gap and the cancel button, so a tap in the gap does not count
    // as one outside.
    auto sheet = std::make_shared<BoxView>(Rect::make(margin, 0, width, 100));
    auto group = std::make_shared<View>(Rect::make(0, 0, width, 100));
    group->setBackgroundColor(Color::white(0.97));
    group->layer().cornerRadius = 12;
    group->setClipsToBounds(true);
    double y = 0;
    // Without any text y stays 0 and the first button starts at the top edge, with no padding.
    if (!title.empty() || !message.empty()) {
        y = 14;
        y += addText(*group, title, Font::boldSystemFont(13), y, width - 32);
        if (!title.empty() && !message.empty()) y += 4;
        y += addText(*group, message, Font::systemFont(13), y, width - 32);
        y += 14;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Skipped at the very top, where there is nothing above to divide from.
        if (y > 0) group->addSubview(separator(Rect::make(0, y, width, 0.5)));
        auto b = makeButton(buttons[i], sheet.get());
        b->setFrame(Rect::make(0, y, width, 57));
        group->addSubview(b);
        y += 57;
    }
    group->setFrame(Rect::make(0, 0, width, y));
    sheet->addSubview(group);
    double total = y;
    // For two buttons without texts y is 114; the gap of 8 and the cancel button of 57 bring total
    // to 179.
    if (cancel) {
        total += margin;
        auto c = makeButton(*cancel, sheet.get());
        c->setBackgroundColor(Color::white());
        c->layer().cornerRadius = 12;
        c->setFrame(Rect::make(0, total, width, 57));
        sheet->addSubview(c);
        total += 57;
    }
    // The margin is kept below as well: a total of 179 puts the top 187 above the lower edge of
    // bounds.
    sheet->setFrame(Rect::make(margin, bounds.maxY() - total - margin, width, total));
    // On a resize the sheet stretches with the width and, through its flexible top margin, stays
    // at the bottom.
    sheet->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    return sheet;
}

}  // namespace ui::AlertLayout
