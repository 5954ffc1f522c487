#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace ui {

class ImageView;
class Label;
class TabBarItem;

// One tab's button in the system tab bar: image (selected image when selected), title and
// badge, mirroring its item. The class name is the one the app looks for when it removes
// the system's buttons to draw its own bar.
class TabBarButton : public Control {
  public:
    explicit TabBarButton(std::shared_ptr<TabBarItem> item);
    std::string className() const override { return "UITabBarButton"; }

    std::shared_ptr<TabBarItem> item() const { return item_.lock(); }
    // Re-reads the item.
    void refresh();
    void setSelected(bool selected) override;

    std::shared_ptr<Label> titleLabel() const { return title_; }
    std::shared_ptr<ImageView> imageView() const { return image_; }
    // The red badge; hidden without a badge value.
    std::shared_ptr<Label> badgeLabel() const { return badge_; }
    std::optional<Color> selectedTintColor;
    std::optional<Color> unselectedTintColor;

    void layoutSubviews() override;

  private:
    std::weak_ptr<TabBarItem> item_;
    std::shared_ptr<ImageView> image_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> badge_;
};

}  // namespace ui
