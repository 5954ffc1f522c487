/*
 * Lets an object follow and veto what happens to a collection view's items. Each method declared
 * here has a default body, so a delegate overrides only what it cares about: the questions answer
 * true, which allows the action, and the notifications do nothing. The collection passes itself to
 * each call, so one delegate can serve several collections and tell them apart.
 */
#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

// Only declared, because CollectionView.h includes this header and including it back would be
// circular. References are enough here; an override that calls into the collection includes the
// full header itself.
class CollectionView;

// A collection view's delegate is also its scroll delegate.
class CollectionViewDelegate : public ScrollViewDelegate {
  public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(CollectionView& collectionView,
                                                              const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidHighlightItemAtIndexPath(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {}
    virtual void collectionViewDidUnhighlightItemAtIndexPath(CollectionView& collectionView,
                                                             const IndexPath& indexPath) {}
    virtual bool collectionViewShouldSelectItemAtIndexPath(CollectionView& collectionView,
                                                           const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(CollectionView& collectionView,
                                                        const IndexPath& indexPath) {}
    virtual bool collectionViewShouldDeselectItemAtIndexPath(CollectionView& collectionView,
                                                             const IndexPath& indexPath) {
        return true;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(CollectionView& collectionView,
                                                          const IndexPath& indexPath) {}
    // The cell comes as a reference, so there is no null to check, but the call hands over no
    // ownership.
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(CollectionView& collectionView,
                                                                 CollectionViewCell& cell,
                                                                 const IndexPath& indexPath) {}
    virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(CollectionView& collectionView,
                                                                      CollectionViewCell& cell,
                                                                      const IndexPath& indexPath) {}
};

}  // namespace ui
