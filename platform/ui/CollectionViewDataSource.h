#pragma once

#include <memory>
#include <string>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"

namespace ui {

class CollectionView;

class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView& collectionView) { return 1; }
    virtual int collectionViewNumberOfItemsInSection(CollectionView& collectionView, int section) {
        return 0;
    }
    // Asked only for items coming into view. nullptr shows an empty cell.
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(
        CollectionView& collectionView, const IndexPath& indexPath) {
        return nullptr;
    }
    virtual std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKindAtIndexPath(CollectionView& collectionView,
                                                               const std::string& kind,
                                                               const IndexPath& indexPath) {
        return nullptr;
    }
    virtual bool collectionViewCanMoveItemAtIndexPath(CollectionView& collectionView,
                                                      const IndexPath& indexPath) {
        return false;
    }
    virtual void collectionViewMoveItemAtIndexPathToIndexPath(CollectionView& collectionView,
                                                              const IndexPath& from, const IndexPath& to) {}
    // A reorderable layout's drop: whether the item picked up at from may take the place of the
    // item at to.
    virtual bool collectionViewItemAtIndexPathCanMoveToIndexPath(CollectionView& collectionView,
                                                                 const IndexPath& from, const IndexPath& to) {
        return true;
    }
};

}  // namespace ui
