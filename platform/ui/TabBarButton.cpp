/*
 * Shows one tab item as an image, a title and a badge. Everything visible is set in refresh(),
 * which copies the item's current values into the three subviews and then places them; the bar
 * calls it when the item changes, and setSelected calls it because image and colours depend on the
 * selection.
 */
#include "platform/ui/TabBarButton.h"

#include <algorithm>

#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace ui {

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item) : item_(item) {
    image_ = std::make_shared<ImageView>();
    image_->setContentMode(ContentMode::Center);
    image_->setUserInteractionEnabled(false);
    title_ = std::make_shared<Label>();
    title_->setFont(Font::systemFont(10));
    title_->setTextAlignment(TextAlignment::Center);
    title_->setUserInteractionEnabled(false);
    badge_ = std::make_shared<Label>();
    badge_->setFont(Font::systemFont(13));
    badge_->setTextColor(Color::white());
    badge_->setTextAlignment(TextAlignment::Center);
    badge_->setBackgroundColor(Color::rgb(1, 0.23, 0.19));
    badge_->layer().cornerRadius = 9;
    badge_->setClipsToBounds(true);
    badge_->setUserInteractionEnabled(false);
    refresh();
}

void TabBarButton::setSelected(bool selected) {
    // Has to come first: refresh() reads isSelected().
    Control::setSelected(selected);
    refresh();
}

void TabBarButton::refresh() {
    // Added on first use, not in the constructor: a view has no owner to point back to
    // while it is being made.
    if (image_->superviewPtr() != this && !weak_from_this().expired()) {
        addSubview(image_);
        addSubview(title_);
        addSubview(badge_);
    }
    // The item is held weakly; once it is gone the button keeps what it last showed.
    auto item = item_.lock();
    if (!item) return;
    auto image = isSelected() && item->selectedImage() ? item->selectedImage() : item->image();
    image_->setImage(image);
    title_->setText(item->title().value_or(""));
    // The button's own selected tint comes first, then the view's tint colour, then the default
    // blue.
    const Color selectedColor =
        selectedTintColor.value_or(tintColor().value_or(Color::rgb(0, 122 / 255.0, 1)));
    title_->setTextColor(isSelected() ? selectedColor : unselectedTintColor.value_or(Color::gray()));
    const auto& badge = item->badgeValue();
    badge_->setText(badge.value_or(""));
    // Hidden by the absence of a value, not by its text.
    badge_->setHidden(!badge);
    setNeedsLayout();
    layoutSubviews();
}

void TabBarButton::layoutSubviews() {
    const Rect b = bounds();
    const bool hasTitle = !title_->text().empty();
    // At 49 high with a title, the image gets 29 points from y 3 and the title starts at 33;
    // without one the image gets 43.
    const double titleHeight = hasTitle ? 14 : 0;
    image_->setFrame(Rect::make(0, 3, b.width(), std::max(0.0, b.height() - titleHeight - 6)));
    title_->setFrame(Rect::make(0, b.height() - titleHeight - 2, b.width(), titleHeight));
    if (!badge_->isHidden()) {
        // Text 20 wide gives a badge of 30; short text gets 18, a circle with the corner radius of
        // 9.
        const double w = std::max(18.0, singleLineWidth(badge_->text(), badge_->font()) + 10);
        badge_->setFrame(Rect::make(b.width() / 2 + 6, 2, w, 18));
    }
}

}  // namespace ui
