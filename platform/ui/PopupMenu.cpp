/*
 * Covers a whole view with a menu: a bubble of button rows whose arrow points at a rectangle.
 * showMenuInView sets the frame first, because build reads bounds() to see how much room there is,
 * and then build places the bubble and its rows. A tap on a row goes through choose and a tap
 * outside the bubble goes straight to dismissMenu, so both end with the menu leaving its view. The
 * static methods share one weak slot that remembers the menu on show, which is how a new menu
 * closes the one before it.
 */
#include "platform/ui/PopupMenu.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace ui {

namespace {

// Weak, so the slot does not keep a menu alive: once the last owner lets go it reads as null, even
// if dismissMenu never ran.
std::weak_ptr<PopupMenu>& shownSlot() {
    static std::weak_ptr<PopupMenu> shown;
    return shown;
}

ControlContentHorizontalAlignment contentAlignment(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Center: return ControlContentHorizontalAlignment::Center;
        case TextAlignment::Right: return ControlContentHorizontalAlignment::Right;
        default: return ControlContentHorizontalAlignment::Left;
    }
}

}  // namespace

// The bubble: draws its background with the arrow and the separators; swallows taps between
// the rows so that they do not close the menu.
class PopupMenu::Bubble : public View {
  public:
    Bubble(const PopupMenuOptions& options, PopupMenuArrowDirection direction, double arrowX, double rowHeight,
           size_t rows)
        : options_(options), direction_(direction), arrowX_(arrowX), rowHeight_(rowHeight), rows_(rows) {}
    std::string className() const override { return "PopupMenuBubble"; }

    // Touches between the rows stop here: they would reach the menu and close it.
    void touchesBegan(const Touches&) override {}
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches&) override {}
    void touchesCancelled(const Touches&) override {}

    // The bubble's frame includes the arrow's strip, at the top for Up and at the bottom for Down.
    // The body is the rest; build starts the rows at the same offset, so the two must change
    // together.
    Rect body() const {
        const Rect b = bounds();
        const double arrow = options_.arrowSize;
        return direction_ == PopupMenuArrowDirection::Up ? Rect::make(0, arrow, b.size.width, b.size.height - arrow)
                                                         : Rect::make(0, 0, b.size.width, b.size.height - arrow);
    }

    void draw(Canvas& canvas, const Rect&) const override {
        const Rect box = body();
        const double arrow = options_.arrowSize;
        if (options_.hasShadow)
            canvas.fillRoundedRect(box.offsetBy(0, 2), options_.cornerRadius, Color::black().withAlpha(0.15));
        canvas.fillRoundedRect(box, options_.cornerRadius, options_.menuBackgroundColor);
        if (arrow > 0) {
            const double baseY = direction_ == PopupMenuArrowDirection::Up ? box.minY() : box.maxY();
            const double tipY = direction_ == PopupMenuArrowDirection::Up ? 0 : bounds().size.height;
            canvas.fillPolygon({{arrowX_ - arrow, baseY}, {arrowX_, tipY}, {arrowX_ + arrow, baseY}},
                               options_.menuBackgroundColor);
        }
        if (!options_.separatorLines) return;
        const double inset = options_.separatorLineHasInsets ? options_.marginX : 0;
        // Starts at 1 so that lines fall between rows and not on the body's edge: three rows of 40
        // points give lines at 40 and 80, a single row none.
        for (size_t i = 1; i < rows_; ++i) {
            const double y = box.minY() + rowHeight_ * double(i);
            canvas.drawLine({box.minX() + inset, y}, {box.maxX() - inset, y}, options_.textColor.withAlpha(0.2), 0.5);
        }
    }

  private:
    PopupMenuOptions options_;
    PopupMenuArrowDirection direction_;
    double arrowX_;
    double rowHeight_;
    size_t rows_;
};

PopupMenu::PopupMenu(std::vector<PopupMenuItem> items, PopupMenuOptions options)
    : items_(std::move(items)), options_(std::move(options)) {}

PopupMenu::~PopupMenu() = default;

std::shared_ptr<PopupMenu> PopupMenu::showMenuInView(View& view, const Rect& fromRect,
                                                     std::vector<PopupMenuItem> items, PopupMenuOptions options) {
    dismiss();
    auto menu = std::make_shared<PopupMenu>(std::move(items), std::move(options));
    menu->setFrame(view.bounds());
    menu->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    menu->setBackgroundColor(menu->options_.maskToBackground ? menu->options_.maskColor : Color::clear());
    menu->build(fromRect);
    // The menu stores this closure, so a strong pointer in it would make the menu own itself and
    // never be freed.
    std::weak_ptr<PopupMenu> weak = menu;
    menu->addTarget(menu.get(), ControlEventTouchUpInside, [weak](Control&) {
        if (auto shown = weak.lock()) shown->dismissMenu();
    });
    view.addSubview(menu);
    shownSlot() = menu;
    return menu;
}

std::shared_ptr<PopupMenu> PopupMenu::shownMenu() {
    return shownSlot().lock();
}

void PopupMenu::dismiss() {
    if (auto shown = shownMenu()) shown->dismissMenu();
}

// Needs a shared_ptr owner. self keeps the menu alive if the superview held the last reference,
// and the slot is cleared only when it still names this menu, so closing an older one leaves a
// newer one registered.
void PopupMenu::dismissMenu() {
    auto self = std::static_pointer_cast<PopupMenu>(shared_from_this());
    if (shownSlot().lock() == self) shownSlot().reset();
    removeFromSuperview();
}

Rect PopupMenu::menuFrame() const {
    return bubble_ ? bubble_->frame() : Rect{};
}

void PopupMenu::build(const Rect& fromRect) {
    const auto& o = options_;
    const double titleHeight = o.titleFont.lineHeight();
    const double rowHeight = titleHeight + 2 * o.marginY;
    double titleWidth = 0;
    double imageWidth = 0;
    for (const auto& item : items_) {
        titleWidth = std::max(titleWidth, singleLineWidth(item.title, o.titleFont));
        if (item.image) imageWidth = std::max(imageWidth, item.image->size().width);
    }
    // The widest image and the widest title may come from different rows. With margins of 10, a 24
    // point image, spacing of 10 and a title of 80.3 the sum is 134.3, rounded up to 135; without
    // any image the spacing drops out too.
    const double width =
        std::ceil(2 * o.marginX + imageWidth + (imageWidth > 0 ? o.itemSpacing : 0) + titleWidth);
    const double bodyHeight = rowHeight * double(items_.size());
    const double height = bodyHeight + o.arrowSize;

    const Rect area = bounds();
    const double below = area.maxY() - fromRect.maxY();
    const double above = fromRect.minY() - area.minY();
    // Under the rectangle if the bubble and the edge gap fit there, otherwise on the roomier side,
    // with a tie going under. For a height of 132 in a 480 point view, a rectangle ending at 340
    // leaves 140 below, enough for 137; one from 360 to 400 leaves 80 against 360 above, so the
    // bubble goes above.
    direction_ = below >= height + kEdgeGap || below >= above ? PopupMenuArrowDirection::Up
                                                               : PopupMenuArrowDirection::Down;
    const double y = direction_ == PopupMenuArrowDirection::Up ? fromRect.maxY() : fromRect.minY() - height;
    const double maxX = std::max(area.minX() + kEdgeGap, area.maxX() - kEdgeGap - width);
    // Centred on the rectangle, then pushed inside the edge gaps. A 100 point bubble in a 320
    // point view for a rectangle centred on 300 wants x 250 and gets 215; the arrow then wants 85
    // but stops at 80 (radius 8, arrow 12), so its tip is at 295. maxX is never below the left
    // gap, as std::clamp needs ordered bounds.
    const double x = std::clamp(fromRect.midX() - width / 2, area.minX() + kEdgeGap, maxX);
    // The arrow stays off the rounded corners.
    const double arrowX = std::clamp(fromRect.midX() - x, o.cornerRadius + o.arrowSize,
                                     std::max(o.cornerRadius + o.arrowSize, width - o.cornerRadius - o.arrowSize));
    tip_ = {x + arrowX, direction_ == PopupMenuArrowDirection::Up ? y : y + height};

    bubble_ = std::make_shared<Bubble>(o, direction_, arrowX, rowHeight, items_.size());
    bubble_->setFrame(Rect::make(x, y, width, height));
    bubble_->setBackgroundColor(Color::clear());
    addSubview(bubble_);
    const double top = direction_ == PopupMenuArrowDirection::Up ? o.arrowSize : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        auto row = Button::make(ButtonType::Custom, Rect::make(0, top + rowHeight * double(i), width, rowHeight));
        row->setTitle(item.title);
        row->setTitleColor(o.textColor);
        row->titleLabel()->setFont(o.titleFont);
        if (item.image) {
            row->setImage(item.image);
            row->titleEdgeInsets = {0, o.itemSpacing, 0, 0};
        }
        row->contentHorizontalAlignment = contentAlignment(item.alignment);
        row->contentEdgeInsets = {0, o.marginX, 0, o.marginX};
        // Weak for the same reason as the menu's own target: the menu holds its rows, and the rows
        // hold these closures.
        std::weak_ptr<PopupMenu> weak = std::static_pointer_cast<PopupMenu>(shared_from_this());
        row->addTarget(this, ControlEventTouchUpInside, [weak, i](Control&) {
            if (auto menu = weak.lock()) menu->choose(i);
        });
        bubble_->addSubview(row);
        rows_.push_back(row);
    }
}

// The action is copied out before the menu closes, so it runs with the slot already empty and may
// show another menu itself. keep holds this object until the action returns; an index out of range
// or an empty action just closes the menu.
void PopupMenu::choose(size_t index) {
    auto keep = shared_from_this();
    auto action = index < items_.size() ? items_[index].action : nullptr;
    dismissMenu();
    if (action) action();
}

}  // namespace ui
