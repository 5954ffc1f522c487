/*
 * Turns a list of items into a row of equally wide buttons and reports taps by index. setItems
 * rebuilds everything: it drops the old observers and buttons, makes new ones, then restores the
 * selection and the layout. A tap only calls onSelect; the highlight moves when the owner answers
 * with setSelectedIndex.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/BarItem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TabBarButton.h"

namespace ui {

TabBar::TabBar(Rect frame) : View(frame) {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
}

TabBar::~TabBar() {
    stopObserving();
}

void TabBar::stopObserving() {
    // Items are shared and can outlive the bar, so its observers have to go with it.
    for (auto& item : items_) item->observers().remove(this);
}

void TabBar::setItems(const std::vector<std::shared_ptr<TabBarItem>>& items) {
    stopObserving();
    // A button that the app has moved to another view is left there.
    for (auto& b : buttons_)
        if (b->superviewPtr() == this) b->removeFromSuperview();
    buttons_.clear();
    items_.clear();
    for (auto& item : items) {
        if (!item) continue;
        // Counts the buttons made, not the list's positions: for {a, null, b}, b gets index 1.
        const size_t index = buttons_.size();
        auto button = std::make_shared<TabBarButton>(item);
        button->selectedTintColor = selectedTint_;
        // Weak, because the bar owns the button and the button owns this callback; a strong
        // pointer would be a cycle.
        std::weak_ptr<View> weakBar = weak_from_this();
        button->addTarget(this, ControlEventTouchUpInside, [weakBar, index](Control&) {
            auto bar = std::static_pointer_cast<TabBar>(weakBar.lock());
            if (bar && bar->onSelect) {
                // Runs a copy, so a handler may replace onSelect while it is running.
                auto keep = bar->onSelect;
                keep(index);
            }
        });
        std::weak_ptr<TabBarButton> weakButton = button;
        for (const char* key : {"title", "image", "selectedImage", "badgeValue"}) {
            item->observers().add(this, key,
                                  [weakButton](const std::string&, const std::any&, const std::any&) {
                                      if (auto b = weakButton.lock()) b->refresh();
                                  });
        }
        items_.push_back(item);
        buttons_.push_back(button);
        addSubview(button);
    }
    if (selected_ >= buttons_.size()) selected_ = 0;
    setSelectedIndex(selected_);
    layoutSubviews();
}

void TabBar::setSelectedIndex(size_t index) {
    selected_ = index;
    // An index past the end leaves no button selected.
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(i == index);
}

void TabBar::setSelectedImageTintColor(std::optional<Color> color) {
    selectedTint_ = std::move(color);
    for (auto& b : buttons_) {
        b->selectedTintColor = selectedTint_;
        b->refresh();
    }
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    const Rect b = bounds();
    const double w = b.width() / double(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(Rect::make(w * double(i), 0, w, b.height()));
}

void TabBar::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    canvas.fillRect(b, barTintColor_.value_or(Color::white(0.97)));
    if (backgroundImage_) canvas.drawImage(*backgroundImage_, b);
    const Rect line = Rect::make(0, 0, b.width(), 0.5);
    // The shadow image wins over the default hairline, which is left out once a background image
    // is set.
    if (shadowImage_)
        canvas.drawImage(*shadowImage_, line);
    else if (!backgroundImage_)
        canvas.fillRect(line, Color::white(0, 0.3));
}

}  // namespace ui
