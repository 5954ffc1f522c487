/*
 * Declares a scroll view that joins three collaborators: a layout that says where items go, a data
 * source that counts them and supplies their cells, and a delegate that hears about display,
 * highlight and selection. Control also runs back the other way: the flow layout reads the bounds,
 * the counts and the delegate from this class while it prepares. The layout is held strongly, the
 * data source and delegate weakly, so whoever sets those two must keep them alive. Visible views
 * and the selection are stored by index path, which is a position and not an identity.
 */
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/CollectionReusableView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/IndexPathUpdates.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TilingPasses.h"

namespace ui {

// One bit per position, so a vertical and a horizontal choice can be combined: Top | Left is 1 | 8
// = 9. Such a combination is a plain integer and not an enumerator, which is why the
// scrollPosition parameters are unsigned.
enum CollectionViewScrollPosition : unsigned {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1 << 0,
    CollectionViewScrollPositionCenteredVertically = 1 << 1,
    CollectionViewScrollPositionBottom = 1 << 2,
    CollectionViewScrollPositionLeft = 1 << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    CollectionViewScrollPositionRight = 1 << 5,
};

// Items placed by a layout, asked of the data source only as they come into view, reused by
// identifier. Changes to the items keep the cells of the items that stay.
class CollectionView : public ScrollView {
  public:
    using CellFactory =
        std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(const std::string&)>;

    CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    std::string className() const override { return "CollectionView"; }

    std::shared_ptr<CollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated = false);

    // Locks the weak reference: the result is null once the source is gone, and otherwise keeps it
    // alive for as long as the caller holds it.
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);

    // --- Reuse
    void registerClass(CellFactory factory, const std::string& identifier);
    // Cell needs a default constructor. Building it with make_shared matters, because a cell
    // attaches its content view only once a shared_ptr owns it.
    template <typename Cell>
    void registerClass(const std::string& identifier) {
        registerClass([](const std::string&) { return std::make_shared<Cell>(); }, identifier);
    }
    // Kind and identifier together name a registration, so a header and a footer can use the same
    // identifier without sharing views.
    void registerClassForSupplementaryViewOfKind(SupplementaryFactory factory, const std::string& kind,
                                                 const std::string& identifier);
    // Never nullptr: with nothing registered, a plain cell.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                               const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKind(
        const std::string& kind, const std::string& identifier, const IndexPath& indexPath);

    // --- Data
    void reloadData();
    void reloadSections(const std::vector<int>& sections);
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths);
    void insertSections(const std::vector<int>& sections);
    void deleteSections(const std::vector<int>& sections);
    void moveItemAtIndexPath(const IndexPath& from, const IndexPath& to);
    // The changes made inside updates apply together; completion runs afterwards on the main
    // queue (never inside this call).
    void performBatchUpdates(const std::function<void()>& updates,
                             std::function<void(bool finished)> completion);

    // The flow layout sizes its section table from this result through a cast to size_t, so it
    // must not be negative.
    int numberOfSections();
    int numberOfItemsInSection(int section);

    // --- Selection
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                               unsigned scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    // Returns a copy in index path order, so a caller can deselect items while looping over the
    // result, as CollectionViewController does before it appears.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // What a tap on the item does, after scrolling it into view. The test driver's item
    // picking.
    void selectItemByUser(const IndexPath& indexPath);

    // --- Geometry (content coordinates)
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    // Visible items only.
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    // The flow layout gives headers and footers the path {section, 0}, so the header of section 2
    // is found at {2, 0}.
    std::shared_ptr<CollectionReusableView> supplementaryViewForElementKind(const std::string& kind,
                                                                            const IndexPath& indexPath);
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
        const IndexPath& indexPath);
    void scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned scrollPosition, bool animated);

    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    void layoutSubviews() override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

  protected:
    void visibleRectDidChange() override;

  private:
    using Change = IndexPathUpdates::Change;
    using SupplementaryKey = std::pair<std::string, IndexPath>;
    void ensureLoaded();
    void prepareLayoutIfNeeded();
    bool validPath(const IndexPath& p) const;
    void tile();
    void tileOnce();
    void recycleCell(const IndexPath& indexPath, const std::shared_ptr<CollectionViewCell>& cell);
    void recycleSupplementary(const SupplementaryKey& key);
    void record(Change change);
    void applyChanges(std::vector<Change> changes);
    void userSelect(const IndexPath& indexPath);
    void setHighlight(const std::optional<IndexPath>& indexPath, bool on);

    std::shared_ptr<CollectionViewLayout> layout_;
    // Weak because CollectionViewController owns this view and is also its data source and
    // delegate; strong references here would form a cycle and neither object would be freed.
    std::weak_ptr<CollectionViewDataSource> dataSource_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    std::vector<int> itemCounts_;
    bool needsReload_ = true;
    TilingPasses tiling_;
    Rect lastBounds_;
    // The key is the item's current position. After one row is inserted ahead of {0, 5}, that
    // item's cell belongs under {0, 6}.
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visibleCells_;
    // The kind is part of the key because a section's header and footer share the same index path.
    std::map<SupplementaryKey, std::shared_ptr<CollectionReusableView>> visibleSupplementary_;
    ReusePool<CollectionViewCell> cellPool_;
    // The newline keeps joined names apart: without it, kind "ab" with identifier "c" and kind "a"
    // with identifier "bc" would both give "abc".
    ReusePool<CollectionReusableView> supplementaryPool_;  // key: kind + "\n" + identifier
    std::shared_ptr<View> backgroundView_;
    // A set, so selecting the same path twice still leaves one entry. Paths here are positions
    // too, and go stale when items shift.
    std::set<IndexPath> selected_;
    // A count rather than a flag, which lets a batch started inside another batch be told from the
    // outermost one.
    int batchDepth_ = 0;
    std::vector<Change> pending_;
    struct TouchTrack {
        Point start;
        std::optional<IndexPath> item;
        bool moved = false;
    };
    // An empty optional stands for no tracked touch, while a track whose item is empty stands for
    // a touch that has no item under it.
    std::optional<TouchTrack> touch_;
};

}  // namespace ui
