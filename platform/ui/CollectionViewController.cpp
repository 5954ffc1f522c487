/*
 * Builds a collection view as the screen's view and connects the screen to it as data source and
 * delegate.
 */
#include "platform/ui/CollectionViewController.h"

#include "platform/ui/Screen.h"

namespace ui {

// A null layout is replaced by a flow layout with its default settings.
CollectionViewController::CollectionViewController(std::shared_ptr<CollectionViewLayout> layout)
    : layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {}

CollectionViewController::~CollectionViewController() = default;

std::shared_ptr<CollectionView> CollectionViewController::collectionView() {
    // Null when an overriding loadView() has set some other kind of view, so callers check the
    // result.
    return std::dynamic_pointer_cast<CollectionView>(view());
}

void CollectionViewController::loadView() {
    auto collection = std::make_shared<CollectionView>(Screen::main().bounds(), layout_);
    // shared_from_this() needs the controller to be owned by a shared_ptr already, so the view
    // cannot be loaded from the constructor.
    auto self = std::static_pointer_cast<CollectionViewController>(shared_from_this());
    collection->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
    collection->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
    setView(collection);
}

void CollectionViewController::viewWillAppear(bool animated) {
    if (!clearsSelectionOnViewWillAppear) return;
    auto collection = collectionView();
    if (!collection) return;
    for (const auto& path : collection->indexPathsForSelectedItems())
        collection->deselectItemAtIndexPath(path, animated);
}

}  // namespace ui
