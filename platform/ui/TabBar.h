#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Image;
class TabBarButton;
class TabBarItem;

// The bar of tabs at the bottom of a tab bar controller, 49 points high. It makes one
// TabBarButton ("UITabBarButton") per item and keeps each one in step with its item through
// the item's observers. The buttons are added when the items are set and never again, so
// that an app which removes them to draw its own bar keeps them out.
class TabBar : public View {
  public:
    static constexpr double kHeight = 49;

    explicit TabBar(Rect frame = {});
    ~TabBar() override;
    std::string className() const override { return "TabBar"; }

    void setItems(const std::vector<std::shared_ptr<TabBarItem>>& items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    // The buttons made for the items, whether or not they are still subviews.
    const std::vector<std::shared_ptr<TabBarButton>>& itemButtons() const { return buttons_; }
    void setSelectedIndex(size_t index);
    // A person's tap on the button of index.
    std::function<void(size_t index)> onSelect;

    std::shared_ptr<const Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<const Image> image) { backgroundImage_ = std::move(image); }
    std::shared_ptr<const Image> shadowImage() const { return shadowImage_; }
    void setShadowImage(std::shared_ptr<const Image> image) { shadowImage_ = std::move(image); }
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> color) { barTintColor_ = std::move(color); }
    const std::optional<Color>& selectedImageTintColor() const { return selectedTint_; }
    void setSelectedImageTintColor(std::optional<Color> color);

    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    void stopObserving();
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<TabBarButton>> buttons_;
    size_t selected_ = 0;
    std::shared_ptr<const Image> backgroundImage_;
    std::shared_ptr<const Image> shadowImage_;
    std::optional<Color> barTintColor_;
    std::optional<Color> selectedTint_;
};

}  // namespace ui
