#pragma once

#include <optional>
#include <vector>

#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"

namespace ui {

class CollectionViewLayout;

// Per-item and per-section answers for a flow layout, asked of the collection view's
// delegate when it implements this too. std::nullopt: the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
  public:
    virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView& collectionView,
                                                                           CollectionViewLayout& layout,
                                                                           const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(
        CollectionView& collectionView, CollectionViewLayout& layout, int section) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        CollectionView& collectionView, CollectionViewLayout& layout, int section) {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(
        CollectionView& collectionView, CollectionViewLayout& layout, int section) {
        return std::nullopt;
    }
    virtual std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(
        CollectionView& collectionView, CollectionViewLayout& layout, int section) {
        return std::nullopt;
    }
    virtual std::optional<Size> collectionViewLayoutReferenceSizeForFooterInSection(
        CollectionView& collectionView, CollectionViewLayout& layout, int section) {
        return std::nullopt;
    }
};

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// Items in lines: left to right then down (vertical), or top to bottom then right
// (horizontal). A line takes items while they fit with the minimum interitem spacing; full
// lines of more than one item spread the spare room evenly between their items, the last line
// of a section and lone items keep the minimum spacing from the leading edge. Items sit
// centred across their line, which is as deep as its deepest item.
class CollectionViewFlowLayout : public CollectionViewLayout {
  public:
    Size itemSize{50, 50};
    EdgeInsets sectionInset;
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;
    Size headerReferenceSize;
    Size footerReferenceSize;

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
        const Rect& rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const override;

  private:
    struct Section {
        std::optional<CollectionViewLayoutAttributes> header;
        std::optional<CollectionViewLayoutAttributes> footer;
        std::vector<CollectionViewLayoutAttributes> items;
    };
    std::vector<Section> sections_;
    Size contentSize_;
};

}  // namespace ui
