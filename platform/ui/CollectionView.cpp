/*
 * Shows the items of a data source by creating views just for the elements its layout reports in
 * the visible bounds. A tiling pass loads the section counts if a reload is due, prepares the
 * layout if needed, then recycles views that left and places those that came in. Scrolling, layout
 * passes and most queries lead to that pass. The counts, visible views and selection are cached by
 * index path, so changes to the data must come through reloadData or the insert, delete, move and
 * reload methods, which bring these caches along.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Queue.h"

namespace ui {

CollectionView::CollectionView(Rect frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(std::move(layout)) {
    setBackgroundColor(Color::black());
}

CollectionView::~CollectionView() = default;

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool) {
    // A null layout is ignored and the current one stays.
    if (!layout) return;
    layout_ = std::move(layout);
    // The layout may have been prepared earlier for other bounds or data, so it is made to prepare
    // again before it is asked for elements.
    layout_->invalidateLayout();
    tile();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Nothing is asked of the new source here; the counts are read by the next tiling pass or
    // count query.
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    // The base class gets its own copy first, because the next line moves the pointer away.
    ScrollView::setDelegate(delegate);
    collectionDelegate_ = std::move(delegate);
    if (layout_) layout_->invalidateLayout();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts it behind the cells, which tileOnce inserts above it.
        insertSubview(backgroundView_, 0);
    }
}

// --- Reuse

void CollectionView::registerClass(CellFactory factory, const std::string& identifier) {
    cellPool_.registerFactory(std::move(factory), identifier);
}

void CollectionView::registerClassForSupplementaryViewOfKind(SupplementaryFactory factory,
                                                             const std::string& kind,
                                                             const std::string& identifier) {
    // The kind is part of the pool key, so the same identifier under two kinds keeps two separate
    // pools.
    supplementaryPool_.registerFactory(std::move(factory), kind + "\n" + identifier);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath& indexPath) {
    // A recycled cell is preferred; a new one is made when the pool has none to give.
    auto cell = cellPool_.take(identifier);
    if (!cell) {
        cell = cellPool_.make(identifier, identifier);
        // The phone stops the app for an identifier nobody registered; a plain cell keeps it going.
        if (!cell) cell = std::make_shared<CollectionViewCell>();
        // Without the identifier, recycleCell would drop the cell instead of pooling it.
        cell->setReuseIdentifier(identifier);
    }
    // As on the phone, the cell has its item's frame before the data source fills it, so that
    // what it lays out while being filled fits the item.
    if (layout_ && validPath(indexPath)) {
        if (auto attributes = layout_->layoutAttributesForItemAtIndexPath(indexPath)) {
            cell->applyLayoutAttributes(*attributes);
        }
    }
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const IndexPath&) {
    const std::string key = kind + "\n" + identifier;
    if (auto view = supplementaryPool_.take(key)) return view;
    auto view = supplementaryPool_.make(key, identifier);
    if (!view) view = std::make_shared<CollectionReusableView>();
    // Stores the combined key, not the bare identifier, because recycleSupplementary returns the
    // view to the pool under this string.
    view->setReuseIdentifier(key);
    return view;
}

// --- Data and layout

void CollectionView::ensureLoaded() {
    if (!needsReload_) return;
    // Cleared before the data source is called, so that a call back into numberOfSections or the
    // like does not start a second load.
    needsReload_ = false;
    // Iterates over a copy because recycling erases from the real map; the path passed along also
    // stays valid that way.
    for (auto& [path, cell] : std::map(visibleCells_)) recycleCell(path, cell);
    for (auto& [key, view] : std::map(visibleSupplementary_)) recycleSupplementary(key);
    // A full reload drops the selection, as old index paths may now name other items.
    selected_.clear();
    itemCounts_.clear();
    // With no data source the counts stay empty, so there are no sections. Negative answers are
    // taken as zero.
    if (auto ds = dataSource()) {
        const int sections = std::max(0, ds->numberOfSectionsInCollectionView(*this));
        for (int s = 0; s < sections; ++s)
            itemCounts_.push_back(std::max(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
    }
    if (layout_) layout_->invalidateLayout();
}

void CollectionView::prepareLayoutIfNeeded() {
    if (!layout_) return;
    // A prepared layout is kept while scrolling unless it asks to be prepared again for the new
    // bounds.
    if (layout_->isValid() && !layout_->shouldInvalidateLayoutForBoundsChange(lastBounds_, bounds())) return;
    lastBounds_ = bounds();
    // shared_from_this needs the view to be owned by a shared pointer, otherwise it throws.
    layout_->setCollectionView(std::static_pointer_cast<CollectionView>(shared_from_this()));
    layout_->prepareLayout();
    // Marked after preparation and before the content size is set, so the layout already counts as
    // prepared if the new size sets off further work.
    layout_->markPrepared();
    setContentSize(layout_->collectionViewContentSize());
}

int CollectionView::numberOfSections() {
    ensureLoaded();
    // Answers from the cached counts, so the layout sees the same numbers until the next reload or
    // applied change, even if the data has moved on.
    return int(itemCounts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    ensureLoaded();
    // A section out of range has no items.
    return section >= 0 && section < int(itemCounts_.size()) ? itemCounts_[size_t(section)] : 0;
}

bool CollectionView::validPath(const IndexPath& p) const {
    // Tests against the cached counts and does not load them; callers that may run before the
    // first load call ensureLoaded or tile first.
    return p.section >= 0 && p.section < int(itemCounts_.size()) && p.row >= 0 &&
           p.row < itemCounts_[size_t(p.section)];
}

void CollectionView::reloadData() {
    needsReload_ = true;
    // Reloads at once instead of waiting for the next layout pass.
    tile();
}

// --- Tiling

void CollectionView::visibleRectDidChange() {
    // While the view is being constructed or destroyed it has no shared owner, and preparing the
    // layout would throw in shared_from_this.
    if (!weak_from_this().expired()) tile();
}

void CollectionView::layoutSubviews() {
    // The bounds' origin moves with scrolling, so following the bounds keeps the background in
    // place on screen.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    tile();
}

void CollectionView::tile() {
    tiling_.run(*this, [this] {
        // The order matters: the layout is prepared from the counts, and placing views needs a
        // prepared layout.
        ensureLoaded();
        prepareLayoutIfNeeded();
        tileOnce();
    });
}

void CollectionView::recycleCell(const IndexPath& indexPath,
                                 const std::shared_ptr<CollectionViewCell>& cell) {
    // Erased first, so the delegate already sees the item as not visible. The caller must hold its
    // own reference to the cell and path, since the map's are gone after this.
    visibleCells_.erase(indexPath);
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    if (auto d = collectionDelegate())
        d->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, indexPath);
    if (!cell->reuseIdentifier().empty()) cellPool_.put(cell->reuseIdentifier(), cell);
}

void CollectionView::recycleSupplementary(const SupplementaryKey& key) {
    auto it = visibleSupplementary_.find(key);
    if (it == visibleSupplementary_.end()) return;
    // Keeps the view alive once its map entry is erased.
    auto view = it->second;
    visibleSupplementary_.erase(it);
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty()) supplementaryPool_.put(view->reuseIdentifier(), view);
}

void CollectionView::tileOnce() {
    if (!layout_) return;
    const Rect visible = bounds();
    std::vector<CollectionViewLayoutAttributes> all;
    // Empty bounds want no elements, so the loops below recycle all the views.
    if (!visible.isEmpty()) all = layout_->layoutAttributesForElementsInRect(visible);
    std::set<IndexPath> wantedItems;
    std::set<SupplementaryKey> wantedSupplementary;
    for (auto& a : all) {
        if (a.representedElementCategory == CollectionElementCategory::Cell) {
            // Cells the layout reports outside the cached counts are left out, so the data source
            // is not asked for items it does not have.
            if (validPath(a.indexPath)) wantedItems.insert(a.indexPath);
        } else {
            wantedSupplementary.insert({a.representedElementKind, a.indexPath});
        }
    }
    // Recycling comes before placing, so cells that just scrolled out can be dequeued in the same
    // pass. When a row of three leaves and another enters, the same three cells can serve again.
    for (auto& [path, cell] : std::map(visibleCells_))
        if (!wantedItems.count(path)) recycleCell(path, cell);
    for (auto& [key, view] : std::map(visibleSupplementary_))
        if (!wantedSupplementary.count(key)) recycleSupplementary(key);

    auto ds = dataSource();
    for (auto& a : all) {
        if (a.representedElementCategory == CollectionElementCategory::Cell) {
            if (!validPath(a.indexPath)) continue;
            auto it = visibleCells_.find(a.indexPath);
            if (it != visibleCells_.end()) {
                // A cell that stays visible just takes its new attributes; the data source is not
                // asked again.
                it->second->applyLayoutAttributes(a);
                it->second->layoutIfNeeded();
                continue;
            }
            auto cell = ds ? ds->collectionViewCellForItemAtIndexPath(*this, a.indexPath) : nullptr;
            // A cell already shown for another item is refused like a null one, since one view
            // cannot be in two places; a plain cell takes the slot.
            if (!cell || indexPathForCell(cell.get())) cell = std::make_shared<CollectionViewCell>();
            cell->applyLayoutAttributes(a);
            // Set both ways because a reused cell may still carry the selection of its former
            // item.
            cell->setSelected(selected_.count(a.indexPath) > 0);
            // Cells go in at the bottom of the subviews, just above the background, while headers
            // and footers are added at the top.
            if (backgroundView_)
                insertSubviewAbove(cell, backgroundView_.get());
            else
                insertSubview(cell, 0);
            cell->layoutIfNeeded();
            // Recorded before the delegate is told, so the cell can already be found by its index
            // path.
            visibleCells_[a.indexPath] = cell;
            if (auto d = collectionDelegate())
                d->collectionViewWillDisplayCellForItemAtIndexPath(*this, *cell, a.indexPath);
        } else {
            const SupplementaryKey key{a.representedElementKind, a.indexPath};
            auto it = visibleSupplementary_.find(key);
            if (it != visibleSupplementary_.end()) {
                it->second->applyLayoutAttributes(a);
                continue;
            }
            auto view = ds ? ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(
                                 *this, a.representedElementKind, a.indexPath)
                           : nullptr;
            // No view is recorded for the element, so the next pass asks the data source again.
            if (!view) continue;
            view->applyLayoutAttributes(a);
            addSubview(view);
            view->layoutIfNeeded();
            visibleSupplementary_[key] = view;
        }
    }
}

// --- Queries

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
    // Tiling first makes sure the layout is prepared for the current data and bounds.
    tile();
    if (!layout_) return std::nullopt;
    // Asks with a tiny but non-empty rect, as an empty one might match nothing. The frame is
    // tested again below because a layout may return elements that do not hold the point.
    for (auto& a : layout_->layoutAttributesForElementsInRect(Rect::make(point.x, point.y, 0.001, 0.001))) {
        if (a.representedElementCategory == CollectionElementCategory::Cell && !a.hidden &&
            a.frame.contains(point) && validPath(a.indexPath))
            return a.indexPath;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    // Compares addresses, so only the cell now on display for an item is found; pooled cells give
    // no path.
    for (auto& [path, c] : visibleCells_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
    tile();
    auto it = visibleCells_.find(indexPath);
    // Items outside the visible area have no cell and give null.
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    tile();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    // The map is ordered by index path, so the result is too, whatever the positions on screen.
    for (auto& [path, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    tile();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visibleCells_) out.push_back(path);
    return out;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(
    const std::string& kind, const IndexPath& indexPath) {
    tile();
    auto it = visibleSupplementary_.find({kind, indexPath});
    return it == visibleSupplementary_.end() ? nullptr : it->second;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(
    const IndexPath& indexPath) {
    tile();
    if (!layout_ || !validPath(indexPath)) return std::nullopt;
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated) {
    const auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) return;
    const Rect r = attributes->frame;
    const Size s = bounds().size;
    const EdgeInsets& in = contentInset();
    Point off = contentOffset();
    // The position is a bit mask that can name one place per axis; if several are set for an axis,
    // top or left wins, then centred. An item from y 500 to 600 in a view 400 high, without
    // insets, gives 500 for top, 350 for centred and 200 for bottom. An axis with no bit set keeps
    // its offset.
    if (position & CollectionViewScrollPositionTop)
        off.y = r.minY() - in.top;
    else if (position & CollectionViewScrollPositionCenteredVertically)
        off.y = r.midY() - s.height / 2;
    else if (position & CollectionViewScrollPositionBottom)
        off.y = r.maxY() - s.height + in.bottom;
    if (position & CollectionViewScrollPositionLeft)
        off.x = r.minX() - in.left;
    else if (position & CollectionViewScrollPositionCenteredHorizontally)
        off.x = r.midX() - s.width / 2;
    else if (position & CollectionViewScrollPositionRight)
        off.x = r.maxX() - s.width + in.right;
    // No position means the least scrolling that shows the item, which the scroll view works out
    // itself.
    if (position == CollectionViewScrollPositionNone) {
        scrollRectToVisible(r, animated);
        return;
    }
    // Keeps the target within the scrollable range: a wanted offset of 500 with a maximum of 450
    // becomes 450.
    const Point lo = minContentOffset(), hi = maxContentOffset();
    off.x = std::clamp(off.x, lo.x, hi.x);
    off.y = std::clamp(off.y, lo.y, hi.y);
    if (off != contentOffset()) setContentOffset(off, animated);
}

// --- Changes

void CollectionView::record(Change change) {
    pending_.push_back(std::move(change));
    // Outside a batch a change is applied at once. The list is emptied before applying, so changes
    // recorded by callbacks meanwhile start a new one.
    if (batchDepth_ == 0) applyChanges(std::exchange(pending_, {}));
}

void CollectionView::reloadSections(const std::vector<int>& sections) {
    record({Change::Kind::ReloadSections, {}, sections});
}
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    record({Change::Kind::ReloadItems, paths, {}});
}
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    record({Change::Kind::InsertItems, paths, {}});
}
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths) {
    record({Change::Kind::DeleteItems, paths, {}});
}
void CollectionView::insertSections(const std::vector<int>& sections) {
    record({Change::Kind::InsertSections, {}, sections});
}
void CollectionView::deleteSections(const std::vector<int>& sections) {
    record({Change::Kind::DeleteSections, {}, sections});
}
void CollectionView::moveItemAtIndexPath(const IndexPath& from, const IndexPath& to) {
    // The source comes first and the target second; both travel as one change.
    record({Change::Kind::Move, {from, to}, {}});
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates,
                                         std::function<void(bool)> completion) {
    ++batchDepth_;
    if (updates) updates();
    // Nested batches just add to the list, and the outermost one applies it all together. A batch
    // that recorded nothing ends in a full reload.
    if (--batchDepth_ == 0) applyChanges(std::exchange(pending_, {}));
    // Queued on the main queue, so the completion runs after this call has returned. It is passed
    // true even when the changes ended in a reload.
    if (completion) base::mainQueue().async([completion = std::move(completion)] { completion(true); });
}

// Deletions, reloads and move sources name items as they were; insertions and move targets
// as they will be. When the new counts do not add up (the phone stops the app), everything
// reloads instead.
void CollectionView::applyChanges(std::vector<Change> changes) {
    // With a reload due, the cached counts do not describe the data the changes start from, so
    // they cannot be mapped.
    if (needsReload_ || changes.empty()) {
        reloadData();
        return;
    }
    // The data source must already hold the new data here, while itemCounts_ still has the old
    // counts. A section of 5 with two deletions and one insertion has to report 4.
    const IndexPathUpdates updates(changes);
    auto ds = dataSource();
    std::vector<int> newCounts;
    if (ds) {
        const int n = std::max(0, ds->numberOfSectionsInCollectionView(*this));
        for (int s = 0; s < n; ++s)
            newCounts.push_back(std::max(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
    }
    if (!updates.consistentWith(itemCounts_, int(newCounts.size()),
                                [&](int section) { return newCounts[size_t(section)]; })) {
        reloadData();
        return;
    }
    // Cells that survive move to their new paths without being filled again. The copy is needed
    // because recycleCell erases from visibleCells_ while the mapping runs.
    visibleCells_ = updates.remap(std::map(visibleCells_),
                                  [&](const IndexPath& path, const auto& cell) { recycleCell(path, cell); });
    // Headers and footers are not mapped; they are all recycled and requested again by tile.
    for (auto& [key, view] : std::map(visibleSupplementary_)) recycleSupplementary(key);
    selected_ = updates.remap(selected_);
    // Replaced after the check and the mapping, but before tile, which validates paths against the
    // new counts.
    itemCounts_ = std::move(newCounts);
    if (layout_) layout_->invalidateLayout();
    tile();
}

// --- Selection

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                           unsigned scrollPosition) {
    ensureLoaded();
    if (!indexPath) {
        // No path clears the whole selection. The copy is needed because deselecting erases from
        // the set.
        for (auto& p : std::set(selected_)) deselectItemAtIndexPath(p, animated);
        return;
    }
    if (!validPath(*indexPath)) return;
    if (!allowsMultipleSelection)
        for (auto& p : std::set(selected_))
            if (p != *indexPath) deselectItemAtIndexPath(p, animated);
    // The delegate is not told about selection made by code, unlike in userSelect. An item without
    // a cell gets the selected look when tileOnce places one.
    selected_.insert(*indexPath);
    if (auto it = visibleCells_.find(*indexPath); it != visibleCells_.end()) it->second->setSelected(true);
    if (scrollPosition != CollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    if (auto it = visibleCells_.find(indexPath); it != visibleCells_.end()) it->second->setSelected(false);
}

void CollectionView::selectItemByUser(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validPath(indexPath)) return;
    // Brings the item into view first, without animation, then goes through the same questions to
    // the delegate as a tap.
    scrollToItemAtIndexPath(indexPath, CollectionViewScrollPositionNone, false);
    auto d = collectionDelegate();
    if (d && !d->collectionViewShouldHighlightItemAtIndexPath(*this, indexPath)) return;
    userSelect(indexPath);
}

void CollectionView::userSelect(const IndexPath& indexPath) {
    // Holds the view alive in case a delegate call drops the last other reference to it.
    auto keep = shared_from_this();
    if (!allowsSelection || !validPath(indexPath)) return;
    auto d = collectionDelegate();
    // With multiple selection a tap on a selected item turns it off. With single selection it
    // falls through, stays selected and is reported as selected again.
    if (allowsMultipleSelection && selected_.count(indexPath)) {
        if (d && !d->collectionViewShouldDeselectItemAtIndexPath(*this, indexPath)) return;
        deselectItemAtIndexPath(indexPath, false);
        if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    if (d && !d->collectionViewShouldSelectItemAtIndexPath(*this, indexPath)) return;
    if (!allowsMultipleSelection) {
        for (auto& p : std::set(selected_)) {
            // The tapped item is skipped, so it is not switched off and on again.
            if (p == indexPath) continue;
            deselectItemAtIndexPath(p, false);
            if (d) d->collectionViewDidDeselectItemAtIndexPath(*this, p);
        }
    }
    selected_.insert(indexPath);
    if (auto it = visibleCells_.find(indexPath); it != visibleCells_.end()) it->second->setSelected(true);
    // Told last, when the set and the cells already agree, so the delegate can read or change the
    // selection.
    if (d) d->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}

void CollectionView::setHighlight(const std::optional<IndexPath>& indexPath, bool on) {
    // Accepts no item, so the touch methods can pass what they tracked without checking.
    if (!indexPath) return;
    if (auto it = visibleCells_.find(*indexPath); it != visibleCells_.end()) it->second->setHighlighted(on);
    if (auto d = collectionDelegate()) {
        if (on)
            d->collectionViewDidHighlightItemAtIndexPath(*this, *indexPath);
        else
            d->collectionViewDidUnhighlightItemAtIndexPath(*this, *indexPath);
    }
}

void CollectionView::touchesBegan(const Touches& touches) {
    if (touches.empty()) return;
    const Point p = touches.front().locationInView(this);
    // The touch is tracked even when it hits no item or one that may not be highlighted; item then
    // stays empty and lifting the finger selects nothing.
    touch_ = TouchTrack{p, std::nullopt, false};
    auto item = indexPathForItemAtPoint(p);
    if (!item || !allowsSelection) return;
    auto d = collectionDelegate();
    if (d && !d->collectionViewShouldHighlightItemAtIndexPath(*this, *item)) return;
    touch_->item = item;
    setHighlight(item, true);
}

void CollectionView::touchesMoved(const Touches& touches) {
    if (touches.empty() || !touch_ || touch_->moved) return;
    const Point p = touches.front().locationInView(this);
    // Under 10 points still counts as a tap: a shift of 6 and 7 is about 9.2 and is ignored, one
    // of 6 and 8 is exactly 10 and ends the tap.
    if (std::hypot(p.x - touch_->start.x, p.y - touch_->start.y) < 10) return;
    // Once set, the highlight has been taken back, and neither ending nor cancelling the touch
    // reports it again.
    touch_->moved = true;
    setHighlight(touch_->item, false);
}

void CollectionView::touchesEnded(const Touches& touches) {
    if (touches.empty() || !touch_) return;
    auto keep = shared_from_this();
    // Copied and cleared before any callback, so one that cancels touches finds nothing left to
    // undo.
    const TouchTrack track = *touch_;
    touch_.reset();
    if (track.moved || !track.item) return;
    setHighlight(track.item, false);
    // The finger must lift over the item it went down on. The highlight is already off by then, so
    // the delegate hears of that before the selection.
    if (indexPathForItemAtPoint(touches.front().locationInView(this)) == track.item) userSelect(*track.item);
}

void CollectionView::touchesCancelled(const Touches&) {
    if (touch_ && !touch_->moved) setHighlight(touch_->item, false);
    touch_.reset();
}

}  // namespace ui
