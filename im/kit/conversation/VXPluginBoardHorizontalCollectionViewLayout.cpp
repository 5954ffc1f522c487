#include "im/kit/conversation/VXPluginBoardHorizontalCollectionViewLayout.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/Screen.h"

namespace {

// One margin for all plugin layouts, in single precision.
float gSideMargin = 0;

}  // namespace

VXPluginBoardHorizontalCollectionViewLayout::VXPluginBoardHorizontalCollectionViewLayout() {
    itemSize = {kItemWidth, kItemHeight};
    scrollDirection = ui::CollectionViewScrollDirection::Horizontal;
    gSideMargin = static_cast<float>((ui::Screen::main().bounds().width() - kItemsPerLine * kItemWidth) / 5);
}

float VXPluginBoardHorizontalCollectionViewLayout::sideMargin() {
    return gSideMargin;
}

ui::Size VXPluginBoardHorizontalCollectionViewLayout::collectionViewContentSize() const {
    auto view = collectionView();
    if (!view) return {};
    const ui::Rect bounds = view->bounds();
    return {view->numberOfSections() * bounds.width(), bounds.height()};
}

std::vector<ui::CollectionViewLayoutAttributes>
VXPluginBoardHorizontalCollectionViewLayout::layoutAttributesForElementsInRect(const ui::Rect&) const {
    std::vector<ui::CollectionViewLayoutAttributes> all;
    auto view = collectionView();
    if (!view) return all;
    const int sections = view->numberOfSections();
    for (int section = 0; section < sections; ++section) {
        const int items = view->numberOfItemsInSection(section);
        for (int row = 0; row < items; ++row)
            if (auto attributes = layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(row, section)))
                all.push_back(*attributes);
    }
    return all;
}

std::optional<ui::CollectionViewLayoutAttributes>
VXPluginBoardHorizontalCollectionViewLayout::layoutAttributesForItemAtIndexPath(
    const ui::IndexPath& indexPath) const {
    auto view = collectionView();
    if (!view) return std::nullopt;
    const double width = view->bounds().width();
    const double margin = gSideMargin;
    const double gap = (width - kItemsPerLine * kItemWidth - 2 * margin) / 3;
    const int line = indexPath.row / kItemsPerLine;
    const int column = indexPath.row % kItemsPerLine;
    ui::CollectionViewLayoutAttributes attributes;
    attributes.indexPath = indexPath;
    attributes.frame = ui::Rect::make(column * gap + column * kItemWidth + margin + indexPath.section * width,
                                      kTop + line * (kItemHeight + kLineSpacing), kItemWidth, kItemHeight);
    return attributes;
}
