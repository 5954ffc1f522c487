#pragma once

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXPublicServiceMenuItem.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// Hears which entry of a public service's pop-up submenu was chosen.
class VXPublicServicePopupMenuItemSelectedDelegate {
  public:
    virtual ~VXPublicServicePopupMenuItemSelectedDelegate() = default;
    virtual void onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) = 0;
};

// The small list of sub-items that opens above a public-service menu button of the input bar.
// It is open exactly while its height is above 0: displayMenuItems opens it (its bottom edge 5
// points above the given point), choosing an entry or resignFirstResponder closes it. Main
// thread only.
class VXPublicServicePopupMenuView : public ui::View {
  public:
    static constexpr double kMaxWidth = 150;
    static constexpr double kRowHeight = 37;
    static constexpr double kMinimumTitleScale = 0.6;

    explicit VXPublicServicePopupMenuView(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServicePopupMenuView"; }

    void setDelegate(std::weak_ptr<VXPublicServicePopupMenuItemSelectedDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    [[nodiscard]] const std::vector<VXPublicServiceMenuItem>& menuItems() const { return menuItems_; }
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& itemViews() const { return itemViews_; }
    [[nodiscard]] const std::vector<std::shared_ptr<ui::View>>& separatorViews() const { return separators_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& backgroudImageView() const { return backgroudImageView_; }

    // Shows the items in a menu at most 150 wide, centred over [x, x + width], its bottom 5
    // points above point.y. No items: nothing changes.
    void displayMenuItems(const std::vector<VXPublicServiceMenuItem>& items, ui::Point point, double width);
    // Chosen entry: the menu closes, then the delegate hears of the item.
    void onMenuButtonPressed(const ui::Button& button);

    void setFrame(const ui::Rect& frame) override;
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    // Closes the menu: its entries go and its height becomes 0.
    bool resignFirstResponder() override;

  private:
    void setup();
    void removeEntries();

    std::weak_ptr<VXPublicServicePopupMenuItemSelectedDelegate> delegate_;
    std::vector<VXPublicServiceMenuItem> menuItems_;
    std::vector<std::shared_ptr<ui::Button>> itemViews_;
    std::vector<std::shared_ptr<ui::View>> separators_;
    std::shared_ptr<ui::ImageView> backgroudImageView_;
};
