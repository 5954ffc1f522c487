/*
 * Holds the data that navigation bars, toolbars and tab bars show. A navigation item owns lists of
 * shared button items, and a button item carries its appearance along with the action that press()
 * runs. Button and navigation items are plain public fields, so writing to them tells nobody. The
 * tab item instead keeps its title, images and badge private behind setters that report changes
 * through its observers.
 */
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/PropertyObservers.h"

namespace ui {

// Declared without their headers, which is enough because the items hold images and views through
// shared_ptr.
class Image;
class View;

enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action };
enum class BarButtonItemStyle { Plain, Bordered, Done };

// An item of a navigation bar or toolbar: a title, an image, a custom view or a system item.
class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem&)>;
    BarButtonItem() = default;
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Action action = nullptr,
                                                    BarButtonItemStyle style = BarButtonItemStyle::Plain);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const Image> image, Action action = nullptr);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = nullptr);

    std::string title;
    std::shared_ptr<const Image> image;
    std::shared_ptr<const Image> highlightedImage;
    std::shared_ptr<View> customView;
    // Empty for an item made from a title, image or custom view; isSpace() then answers false.
    std::optional<BarButtonSystemItem> systemItem;
    BarButtonItemStyle style = BarButtonItemStyle::Plain;
    double width = 0;  // fixed spaces
    bool enabled = true;
    std::optional<Color> tintColor;
    int tag = 0;
    Action action;

    // Runs the item's action (a tap on it), when enabled.
    void press();
};

// What a navigation bar shows for a controller.
class NavigationItem {
public:
    std::string title;
    std::shared_ptr<View> titleView;
    std::vector<std::shared_ptr<BarButtonItem>> leftBarButtonItems;
    std::vector<std::shared_ptr<BarButtonItem>> rightBarButtonItems;
    std::shared_ptr<BarButtonItem> backBarButtonItem;
    bool hidesBackButton = false;

    // The single-item accessors work on the same list as leftBarButtonItems: this one returns its
    // first entry, or null when the list is empty.
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const {
        return leftBarButtonItems.empty() ? nullptr : leftBarButtonItems.front();
    }
    // Replaces the whole list, so further items on that side are dropped. Null leaves the list
    // empty instead of storing a null entry.
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        leftBarButtonItems.clear();
        if (item) leftBarButtonItems.push_back(std::move(item));
    }
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const {
        return rightBarButtonItems.empty() ? nullptr : rightBarButtonItems.front();
    }
    // Works like the left setter: three items on the right become one, or none when null is
    // passed.
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
        rightBarButtonItems.clear();
        if (item) rightBarButtonItems.push_back(std::move(item));
    }
};

// A tab's item: every property set notifies observers (the app's custom tab bar mirrors
// them).
class TabBarItem {
public:
    // Returns a reference to the stored value, so it shows the new title after setTitle(). Copy it
    // to keep the old one.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    std::shared_ptr<const Image> image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image);
    std::shared_ptr<const Image> selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<const Image> image);
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> badge);
    // A plain field outside the observer scheme: writing it sends no notification.
    int tag = 0;

    // Gives out the item's own list by mutable reference, so observers registered through it are
    // the ones the setters notify.
    PropertyObservers& observers() { return observers_; }

private:
    std::optional<std::string> title_;
    std::shared_ptr<const Image> image_;
    std::shared_ptr<const Image> selectedImage_;
    std::optional<std::string> badgeValue_;
    PropertyObservers observers_;
};

}  // namespace ui
