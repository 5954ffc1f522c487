#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;

inline constexpr const char* kCollectionElementKindSectionHeader = "CollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "CollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell, SupplementaryView };

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    CollectionElementCategory representedElementCategory = CollectionElementCategory::Cell;
    std::string representedElementKind;  // supplementary views only
    Rect frame;
    double alpha = 1;
    bool hidden = false;
    int zIndex = 0;
};

// Where a collection view's items and supplementary views go. The collection view calls
// prepareLayout after invalidateLayout (and before first use), then asks for the content size
// and the attributes of what is in view.
class CollectionViewLayout {
  public:
    virtual ~CollectionViewLayout() = default;

    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }
    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
        const Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& indexPath) const {
        return std::nullopt;
    }
    // Whether a change of the visible rect to newBounds calls for a new layout (by default:
    // when its size changes).
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& oldBounds, const Rect& newBounds) const {
        return oldBounds.size != newBounds.size;
    }
    void invalidateLayout();
    bool isValid() const { return valid_; }

    // The collection view's side.
    void setCollectionView(std::weak_ptr<CollectionView> collectionView) {
        collectionView_ = std::move(collectionView);
    }
    void markPrepared() { valid_ = true; }

  private:
    std::weak_ptr<CollectionView> collectionView_;
    bool valid_ = false;
};

}  // namespace ui
