#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {
class TabBarItem;
}

class KQTabbar;
class KQTabbarButton;

class KQTabBarDelegate {
  public:
    virtual ~KQTabBarDelegate() = default;
    // The touched button's index and the one selected before it (equal when the selected tab
    // is touched again).
    virtual void tabBarDidSelectedButtonFromTo(KQTabbar& tabBar, int from, int to) {}
};

// The custom tab bar laid over the system one: one KQTabbarButton per tab item, side by side
// over the bar's width, 4 points below its top. The tab changes when a finger goes down.
class KQTabbar : public ui::View {
  public:
    explicit KQTabbar(ui::Rect frame = {});
    std::string className() const override { return "KQTabbar"; }

    void addTabBarButtonWithItem(const std::shared_ptr<ui::TabBarItem>& item);
    void buttonClick(KQTabbarButton& button);
    // Clicks the button at index; an index past the buttons does nothing.
    void selectedBtnIndex(size_t index);

    [[nodiscard]] const std::vector<std::shared_ptr<KQTabbarButton>>& tabBarButtons() const {
        return tabBarButtons_;
    }
    [[nodiscard]] std::shared_ptr<KQTabbarButton> selectedButton() const { return selectedButton_.lock(); }
    [[nodiscard]] std::shared_ptr<KQTabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KQTabBarDelegate> delegate) { delegate_ = std::move(delegate); }

    void layoutSubviews() override;

  private:
    std::vector<std::shared_ptr<KQTabbarButton>> tabBarButtons_;
    std::weak_ptr<KQTabbarButton> selectedButton_;
    std::weak_ptr<KQTabBarDelegate> delegate_;
};
