/*
 * Builds bar button items from a title, image, view or system kind, runs their actions, and
 * carries out the tab item's setters. The factories fill in just the fields they are given and
 * leave the rest at the defaults. Each tab setter keeps the old value, stores the new one and then
 * notifies the item's observers with both.
 */
#include "platform/ui/BarItem.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Action action, BarButtonItemStyle style) {
    auto item = std::make_shared<BarButtonItem>();
    item->title = std::move(title);
    item->action = std::move(action);
    item->style = style;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const Image> image, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->image = std::move(image);
    item->action = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system, Action action) {
    auto item = std::make_shared<BarButtonItem>();
    item->systemItem = system;
    item->action = std::move(action);
    return item;
}

void BarButtonItem::press() {
    if (enabled && action) {
        // The handler may replace or clear this item's action while it runs, which would destroy
        // the function being executed. The local copy keeps it alive until the call returns.
        auto keep = action;
        keep(*this);
    }
}

// The new value is stored before the notification, so an observer that reads title() already sees
// it. There is no equality check: setting the same title again notifies again. The other setters
// here follow the same pattern, each under its own property name.
void TabBarItem::setTitle(std::optional<std::string> title) {
    auto old = title_;
    title_ = std::move(title);
    observers_.notify("title", old, title_);
}

void TabBarItem::setImage(std::shared_ptr<const Image> image) {
    auto old = image_;
    image_ = std::move(image);
    observers_.notify("image", old, image_);
}

void TabBarItem::setSelectedImage(std::shared_ptr<const Image> image) {
    auto old = selectedImage_;
    selectedImage_ = std::move(image);
    observers_.notify("selectedImage", old, selectedImage_);
}

void TabBarItem::setBadgeValue(std::optional<std::string> badge) {
    auto old = badgeValue_;
    badgeValue_ = std::move(badge);
    observers_.notify("badgeValue", old, badgeValue_);
}

}  // namespace ui
