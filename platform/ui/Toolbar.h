#pragma once

#include <memory>
#include <vector>

#include "platform/ui/BarItem.h"
#include "platform/ui/View.h"

namespace ui {

class Image;

// A bar of items, 44 points high: buttons for titled, image and system items (a tap runs the
// item's action), custom views as they are, fixed spaces of their width and flexible spaces
// sharing what is left.
class Toolbar : public View {
  public:
    static constexpr double kHeight = 44;
    static constexpr double kMargin = 12;
    static constexpr double kItemSpacing = 8;

    explicit Toolbar(Rect frame = {});
    std::string className() const override { return "Toolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    std::optional<Color> barTintColor;
    std::shared_ptr<const Image> backgroundImage;
    bool translucent = true;

    // The view showing item i (nullptr for spaces).
    std::shared_ptr<View> viewForItem(size_t index) const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, kHeight}; }
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> views_;
};

}  // namespace ui
