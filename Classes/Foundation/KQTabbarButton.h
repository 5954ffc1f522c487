#pragma once

#include <memory>

#include "platform/ui/Button.h"

namespace ui {
class TabBarItem;
}

class KQBadgeButton;

// One tab of the custom bar. It mirrors its tab item (title, image, selected image, badge
// value) by observing it, and carries a badge near its top right corner.
class KQTabbarButton : public ui::Button {
  public:
    static constexpr double kImageRatio = 0.6;
    static constexpr double kBadgeRightMargin = 10;
    static constexpr double kDotExtraOffset = 13;
    static constexpr double kBadgeTop = 3;

    KQTabbarButton();
    ~KQTabbarButton() override;
    static std::shared_ptr<KQTabbarButton> make();
    std::string className() const override { return "KQTabbarButton"; }

    [[nodiscard]] std::shared_ptr<ui::TabBarItem> item() const { return item_; }
    void setItem(std::shared_ptr<ui::TabBarItem> item);
    // Made again when it has gone missing.
    std::shared_ptr<KQBadgeButton> badgeButton();

    // No highlighted look.
    void setHighlighted(bool highlighted) override {}
    ui::Rect imageRectForContentRect(const ui::Rect& contentRect) const override;
    ui::Rect titleRectForContentRect(const ui::Rect& contentRect) const override;
    void layoutSubviews() override;

  private:
    void refresh();
    void placeBadge();
    std::shared_ptr<ui::TabBarItem> item_;
    std::weak_ptr<KQBadgeButton> badgeButton_;
};
