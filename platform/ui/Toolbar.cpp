/*
 * Turns a list of bar items into a row of views and places them along the bar. setItems leaves one
 * entry in views_ for each item, null for a space, so the two vectors share indexes and
 * layoutSubviews can walk them together. Layout first adds up the widths that are known, then
 * gives what is left to the flexible spaces and sets the frames from left to right. Drawing covers
 * just the background and a thin line at the top edge, as the items draw themselves as subviews.
 */
#include "platform/ui/Toolbar.h"

#include <algorithm>

#include "platform/ui/BarItemKinds.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace ui {

Toolbar::Toolbar(Rect frame)
    : View(frame.isEmpty() ? Rect{frame.origin, {frame.size.width, kHeight}} : frame) {
    setBackgroundColor(Color::rgb255(247, 247, 247));
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    for (auto& v : views_)
        if (v) v->removeFromSuperview();
    views_.clear();
    // Null items go before the list is stored, because the loop below and layoutSubviews
    // dereference each item unchecked.
    std::erase(items, nullptr);
    items_ = std::move(items);
    for (auto& item : items_) {
        std::shared_ptr<View> view;
        if (item->customView) {
            view = item->customView;
        } else if (!isSpace(*item)) {
            auto button = std::make_shared<Button>(Rect{}, ButtonType::System);
            const bool done =
                item->style == BarButtonItemStyle::Done || item->systemItem == BarButtonSystemItem::Done;
            if (item->image) {
                button->setImage(item->image);
                if (item->highlightedImage) button->setImage(item->highlightedImage, ControlStateHighlighted);
            } else {
                const std::string title = item->systemItem ? systemItemTitle(*item->systemItem) : item->title;
                button->setTitle(title);
                button->setAccessibilityLabel(title);
                button->titleLabel()->setFont(done ? Font::boldSystemFont(17) : Font::systemFont(17));
            }
            const Color tint = item->tintColor.value_or(tintColor().value_or(Color::rgb255(0, 122, 255)));
            button->setTitleColor(tint);
            button->setTitleColor(tint.withAlpha(0.3), ControlStateDisabled);
            button->setEnabled(item->enabled);
            button->setTag(item->tag);
            std::weak_ptr<BarButtonItem> weak = item;
            // The handler holds the item weakly: it does not keep the item alive, and a tap after
            // the item is gone does nothing.
            button->addTarget(this, ControlEventTouchUpInside, [weak](Control&) {
                if (auto it = weak.lock()) it->press();
            });
            view = button;
        }
        if (view) addSubview(view);
        // Pushed even when null, so that views_[i] stays the view of items_[i].
        views_.push_back(view);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

std::shared_ptr<View> Toolbar::viewForItem(size_t index) const {
    return index < views_.size() ? views_[index] : nullptr;
}

void Toolbar::layoutSubviews() {
    const Rect b = bounds();
    std::vector<double> widths(items_.size(), 0);
    double used = 0;
    int flexible = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = *items_[i];
        if (item.systemItem == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
            continue;
        }
        if (item.systemItem == BarButtonSystemItem::FixedSpace)
            widths[i] = item.width;
        else if (item.customView)
            widths[i] = item.customView->frame().width();
        else if (item.width > 0)
            widths[i] = item.width;
        else
            widths[i] = std::max(30.0, views_[i]->sizeThatFits({0, kHeight}).width);
        used += widths[i];
    }
    // Spacing goes between neighbouring items that are not spaces themselves.
    for (size_t i = 1; i < items_.size(); ++i)
        if (!isSpace(*items_[i]) && !isSpace(*items_[i - 1])) used += kItemSpacing;
    // In a bar 320 wide, two 50-point buttons around one flexible space use 100, so the space gets
    // 320 - 24 - 100 = 196. When the items already overfill the bar the share is 0 and the last
    // ones run past the right margin.
    const double share = flexible ? std::max(0.0, b.width() - 2 * kMargin - used) / flexible : 0;
    double x = b.minX() + kMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0 && !isSpace(*items_[i]) && !isSpace(*items_[i - 1])) x += kItemSpacing;
        const double w = items_[i]->systemItem == BarButtonSystemItem::FlexibleSpace ? share : widths[i];
        if (auto& v = views_[i]) {
            // A custom view keeps its own height up to the bar's and is centred: 30 high in a
            // 44-point bar, it starts 7 below the top. Other views fill the height.
            const double h = items_[i]->customView ? std::min(v->frame().height(), b.height()) : b.height();
            v->setFrame(Rect::make(x, b.minY() + (b.height() - h) / 2, w, h));
        }
        x += w;
    }
}

void Toolbar::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    if (backgroundImage)
        canvas.drawImage(*backgroundImage, b);
    else if (barTintColor)
        canvas.fillRect(b, *barTintColor);
    canvas.drawLine({b.minX(), b.minY() + 0.25}, {b.maxX(), b.minY() + 0.25}, Color::rgb255(178, 178, 178),
                    0.5);
}

}  // namespace ui
