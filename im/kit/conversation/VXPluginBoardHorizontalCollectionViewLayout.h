#pragma once

#include "platform/ui/CollectionViewFlowLayout.h"

// The plugin board's pages: each section is one page of up to eight 60 x 80 items in two lines
// of four, side by side horizontally. The side margin is (screen width - 240) / 5, fixed when a
// layout is made and shared by every instance (the last one made sets it).
class VXPluginBoardHorizontalCollectionViewLayout : public ui::CollectionViewFlowLayout {
  public:
    static constexpr int kItemsPerLine = 4;
    static constexpr double kItemWidth = 60;
    static constexpr double kItemHeight = 80;
    static constexpr double kTop = 15;
    static constexpr double kLineSpacing = 15;

    VXPluginBoardHorizontalCollectionViewLayout();

    [[nodiscard]] int itemsPerSection() const { return 8; }
    [[nodiscard]] static float sideMargin();

    void prepareLayout() override {}
    ui::Size collectionViewContentSize() const override;
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
        const ui::Rect& rect) const override;
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const ui::IndexPath& indexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&, const ui::Rect&) const override {
        return false;
    }
};
