#pragma once

#include <memory>
#include <optional>

#include "platform/ui/CollectionViewFlowLayout.h"

namespace ui {

class GestureRecognizer;
class LongPressGestureRecognizer;

// A flow layout whose items the user reorders by hand. A long press picks an item up when the
// data source's collectionViewCanMoveItemAtIndexPath allows it; the item follows the finger,
// and lifting it over another item (of any section) moves it to that item's place when
// collectionViewItemAtIndexPathCanMoveToIndexPath allows it: the data source's move hook runs
// first, then the collection view moves the item. Lifting anywhere else puts it back.
//
// The press is installed on the collection view when the layout is first prepared for it.
// Main thread only.
class ReorderableCollectionViewFlowLayout : public CollectionViewFlowLayout {
  public:
    ReorderableCollectionViewFlowLayout() = default;
    ~ReorderableCollectionViewFlowLayout() override;
    void prepareLayout() override;

    // The item being carried, while one is.
    [[nodiscard]] const std::optional<IndexPath>& pickedUp() const { return picked_; }
    [[nodiscard]] std::shared_ptr<LongPressGestureRecognizer> pressRecognizer() const { return press_; }

  private:
    void pressChanged(GestureRecognizer& press);
    void pickUp(CollectionView& collection, Point at);
    void carry(CollectionView& collection, Point at);
    void drop(CollectionView& collection, Point at);
    void putDown(CollectionView& collection);

    std::shared_ptr<LongPressGestureRecognizer> press_;
    std::optional<IndexPath> picked_;
    Point pickedAt_;
};

}  // namespace ui
