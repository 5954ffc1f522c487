/*
 * Lays out rows as a stack of cached heights and offsets, and keeps cells just for the rows that
 * meet the visible rectangle. A new data source, a new delegate or reloadData marks the cache
 * stale; ensureLoaded then rebuilds it by asking both for counts, titles and heights. A tiling
 * pass reads that cache, recycles cells that left the view, asks the data source for the missing
 * ones and places headers, footers and the section index on top. Row and section changes are
 * queued as updates, and when the outermost batch ends they either shift the kept cells and
 * selection or fall back to a full reload. Touches end in the same selection and delete-button
 * methods that code can call.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TemplateCellHeightCache.h"

namespace ui {

// Cached geometry of one section. Its top is in content coordinates while the row offsets are
// relative to the first row, so a section can move without touching its rows. With top 100, header
// 28, two rows of 44 and no footer, rowsTop is 128, the row offsets are 0 and 44, rowsHeight is 88
// and bottom is 216.
struct TableView::Section {
    double top = 0;
    double header = 0;
    double footer = 0;
    std::optional<std::string> headerTitle;
    std::optional<std::string> footerTitle;
    std::vector<double> heights;
    // One flag per row: 0 while its height is an estimate, 1 once measureRow has given the real
    // one. Kept the same length as heights.
    std::vector<char> measured;
    std::vector<double> tops;  // from the first row's top
    double rowsHeight = 0;

    int rows() const { return int(heights.size()); }
    double rowsTop() const { return top + header; }
    double bottom() const { return top + header + rowsHeight + footer; }
};

TableView::TableView(Rect frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    setBackgroundColor(style == TableViewStyle::Grouped ? Color::groupTableViewBackground() : Color::white());
    alwaysBounceVertical = true;
}

// Defaulted here, where Section is a complete type, because destroying the stored sections needs
// its definition.
TableView::~TableView() = default;

// Marks the table stale and asks nothing yet; the counts are fetched by the next layout or
// geometry query. Setting the data source and the delegate one after the other therefore costs one
// rebuild. The pointer is weak, so the caller must keep the data source alive.
void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

// The base class gets a copy before the pointer is moved into the table's own field; the other
// order would hand it an emptied pointer. Row and section heights come from the delegate, hence
// the reload.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    ScrollView::setDelegate(delegate);
    tableDelegate_ = std::move(delegate);
    needsReload_ = true;
    setNeedsLayout();
}

// --- Reuse

void TableView::registerClass(CellFactory factory, const std::string& identifier) {
    reusePool_.registerFactory(std::move(factory), identifier);
}

// Tries the pool, then the registered factory, and returns null when neither gives a cell. A
// factory's cell without an identifier is given this one, because recycleCell puts a cell back in
// the pool just when it has an identifier.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    if (auto cell = reusePool_.take(identifier)) return cell;
    auto cell = reusePool_.make(identifier, identifier);
    if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
    return cell;
}

// Unlike the overload without a path, this does not return null: an identifier that yields nothing
// gets a plain default-style cell that carries it.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath&) {
    if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
    return std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
}

// Goes straight to the factory, so it leaves the pooled cells alone. May return null.
std::shared_ptr<TableViewCell> TableView::makeCellWithIdentifier(const std::string& identifier) const {
    return reusePool_.make(identifier, identifier);
}

// Built on first use. The code that invalidates it checks the pointer first, so a table that asks
// for no template heights creates no cache.
TemplateCellHeightCache& TableView::heightCache() {
    if (!heightCache_) heightCache_ = std::make_unique<TemplateCellHeightCache>(*this);
    return *heightCache_;
}

double TableView::heightForCellWithIdentifier(const std::string& identifier,
                                              const std::function<void(TableViewCell&)>& configuration) {
    return heightCache().heightForCellWithIdentifier(identifier, configuration);
}

double TableView::heightForCellWithIdentifier(const std::string& identifier, const IndexPath& indexPath,
                                              const std::function<void(TableViewCell&)>& configuration) {
    return heightCache().heightForCellWithIdentifier(identifier, indexPath, configuration);
}

void TableView::registerHeaderFooterClass(HeaderFooterFactory factory, const std::string& identifier) {
    headerFooterPool_.registerFactory(std::move(factory), identifier);
}

// May return null. No identifier is filled in here; a view that has none is released by
// placeSectionViews when it leaves the view, not pooled.
std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
    if (auto view = headerFooterPool_.take(identifier)) return view;
    return headerFooterPool_.make(identifier, identifier);
}

// --- Geometry

void TableView::ensureLoaded() {
    if (!needsReload_) return;
    // Cleared before the work below, which calls the delegate: a callback that queries the table
    // comes back here and must find the load already under way. If a callback asks for another
    // reload, the flag is set again and a later call picks it up.
    needsReload_ = false;
    hideDeleteConfirmation();
    // Loops over a copy because recycleCell erases from visibleCells_.
    for (auto& [path, cell] : std::map(visibleCells_)) recycleCell(path, cell);
    for (auto* views : {&headerViews_, &footerViews_}) {
        // An entry can be null: a section may have header height but no view to show.
        for (auto& [s, v] : *views)
            if (v) v->removeFromSuperview();
        views->clear();
    }
    // A full reload drops the selection, while applyUpdates carries it over to the rows' new
    // paths.
    selected_.clear();
    rebuildGeometry();
}

// The delegate's height wins; without a delegate, or when it gives no answer, the table's
// rowHeight is used.
double TableView::measureRow(const IndexPath& indexPath) {
    auto d = tableDelegate();
    const auto h = d ? d->tableViewHeightForRowAtIndexPath(*this, indexPath) : std::nullopt;
    return saneLength(h.value_or(rowHeight));
}

// Asks for everything anew and replaces the cached sections, so heights measured earlier are lost.
// Without a data source there are no sections, and negative counts are taken as zero.
void TableView::rebuildGeometry() {
    auto ds = dataSource();
    auto d = tableDelegate();
    const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    sections_.assign(size_t(count), {});
    for (int s = 0; s < count; ++s) {
        Section& sec = sections_[size_t(s)];
        sec.headerTitle = ds->tableViewTitleForHeaderInSection(*this, s);
        sec.footerTitle = ds->tableViewTitleForFooterInSection(*this, s);
        auto automatic = [this](bool titled) {
            if (titled) return kTitledSectionHeight;
            return style_ == TableViewStyle::Grouped ? kGroupedSectionSpacing : 0.0;
        };
        // The delegate's height comes first, then the table-wide height when it is zero or more,
        // then the automatic one. A table-wide height of 0 thus means no header even for a titled
        // section, while a negative value asks for the automatic height: the titled height with a
        // title, otherwise the grouped spacing or, in plain style, 0.
        auto header = d ? d->tableViewHeightForHeaderInSection(*this, s) : std::nullopt;
        auto footer = d ? d->tableViewHeightForFooterInSection(*this, s) : std::nullopt;
        sec.header = saneLength(header.value_or(sectionHeaderHeight >= 0 ? sectionHeaderHeight
                                                                         : automatic(bool(sec.headerTitle))));
        sec.footer = saneLength(footer.value_or(sectionFooterHeight >= 0 ? sectionFooterHeight
                                                                         : automatic(bool(sec.footerTitle))));
        const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(*this, s));
        sec.heights.resize(size_t(rows));
        sec.measured.resize(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const IndexPath path{s, r};
            // An estimate, from the delegate or else from estimatedRowHeight, spares measuring
            // rows that may never be seen; tileOnce measures them when they come into view. With
            // no estimate the row is measured right here, so a long table pays for each row up
            // front.
            auto estimate = d ? d->tableViewEstimatedHeightForRowAtIndexPath(*this, path) : std::nullopt;
            if (!estimate && estimatedRowHeight > 0) estimate = estimatedRowHeight;
            if (estimate) {
                sec.heights[size_t(r)] = saneLength(*estimate);
                sec.measured[size_t(r)] = 0;
            } else {
                sec.heights[size_t(r)] = measureRow(path);
                sec.measured[size_t(r)] = 1;
            }
        }
    }
    recomputeOffsets();
}

// Stacks header view, sections and footer view from the stored heights, asking neither data source
// nor delegate for them. With a header view of 50, one section with a header of 20 and two rows of
// 44, and a footer view of 30, the section starts at 50 and ends at 158, and the content is 188
// high. Must follow any change to a height or to the table's width.
void TableView::recomputeOffsets() {
    const double width = bounds().width();
    double y = 0;
    if (tableHeaderView_) {
        // The end views keep their own height and take the table's width.
        const double h = tableHeaderView_->frame().height();
        tableHeaderView_->setFrame(Rect::make(0, 0, width, h));
        y = h;
    }
    sectionsTop_ = y;
    for (auto& sec : sections_) {
        sec.top = y;
        sec.tops.resize(sec.heights.size());
        double acc = 0;
        for (size_t r = 0; r < sec.heights.size(); ++r) {
            sec.tops[r] = acc;
            acc += sec.heights[r];
        }
        // Set before bottom() is called, which adds it in.
        sec.rowsHeight = acc;
        y = sec.bottom();
    }
    sectionsBottom_ = y;
    if (tableFooterView_) {
        const double h = tableFooterView_->frame().height();
        tableFooterView_->setFrame(Rect::make(0, y, width, h));
        y += h;
    }
    setContentSize({width, y});
}

// Checks against the cached counts and does not load them, so callers that may run on a stale
// table call ensureLoaded first.
bool TableView::validPath(const IndexPath& p) const {
    return p.section >= 0 && p.section < int(sections_.size()) && p.row >= 0 &&
           p.row < sections_[size_t(p.section)].rows();
}

int TableView::numberOfSections() {
    ensureLoaded();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    // An unknown section counts as empty, and the rect methods below answer it with an empty rect,
    // so callers need not check first.
    if (section < 0 || section >= int(sections_.size())) return 0;
    return sections_[size_t(section)].rows();
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) {
    ensureLoaded();
    if (!validPath(p)) return {};
    const Section& sec = sections_[size_t(p.section)];
    return Rect::make(0, sec.rowsTop() + sec.tops[size_t(p.row)], bounds().width(),
                      sec.heights[size_t(p.row)]);
}

Rect TableView::rectForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& sec = sections_[size_t(section)];
    return Rect::make(0, sec.top, bounds().width(), sec.bottom() - sec.top);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& sec = sections_[size_t(section)];
    return Rect::make(0, sec.top, bounds().width(), sec.header);
}

Rect TableView::rectForFooterInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return {};
    const Section& sec = sections_[size_t(section)];
    return Rect::make(0, sec.rowsTop() + sec.rowsHeight, bounds().width(), sec.footer);
}

// Returns paths in ascending order by section and row. Rows that merely touch the rect's edge are
// left out, and so are rows of zero height, which therefore get no cell.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    // A rect without height finds nothing, which is why indexPathForRowAtPoint passes a thin
    // strip.
    if (rect.size.height <= 0) return out;
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& sec = sections_[size_t(s)];
        const double top = sec.rowsTop();
        if (top >= rect.maxY() || top + sec.rowsHeight <= rect.minY()) continue;
        // The first row whose bottom is below the rect's top.
        auto it = std::upper_bound(sec.tops.begin(), sec.tops.end(), rect.minY() - top);
        // upper_bound gives the first row that starts below the rect's top, so the one before it
        // holds that point. With offsets 0, 44 and 88 and a rect starting 50 into the rows, it
        // finds index 2 and the scan starts at row 1, which spans 44 to 88. A rect that starts
        // above the rows begins at row 0.
        size_t r = it == sec.tops.begin() ? 0 : size_t(it - sec.tops.begin()) - 1;
        for (; r < sec.tops.size() && top + sec.tops[r] < rect.maxY(); ++r) {
            if (top + sec.tops[r] + sec.heights[r] > rect.minY() && sec.heights[r] > 0)
                out.push_back({s, int(r)});
        }
    }
    return out;
}

// Looks up a strip 0.001 high at the point. On a shared edge the lower row wins: with two 44-point
// rows from 0, y = 44 gives row 1, as row 0 ends there. Points over headers, footers or empty
// space give nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
    if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
    auto rows = indexPathsForRowsInRect(Rect::make(0, point.y, bounds().width(), 0.001));
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// Compares by identity among the placed cells, so a recycled cell has no path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
    for (auto& [path, c] : visibleCells_)
        if (c.get() == cell) return path;
    return std::nullopt;
}

// Tiles first so that the answer fits the current rows and offset. During a running pass, as when
// a delegate callback asks, it answers from what has been placed so far. Null when the row has no
// placed cell.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    if (!tiling_.running()) tile();
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    if (!tiling_.running()) tile();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [path, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    if (!tiling_.running()) tile();
    std::vector<IndexPath> out;
    for (auto& [path, cell] : visibleCells_) out.push_back(path);
    return out;
}

// Null when the section's header is out of view, and also when it has height but neither a
// delegate view nor a title.
std::shared_ptr<View> TableView::headerViewForSection(int section) {
    if (!tiling_.running()) tile();
    auto it = headerViews_.find(section);
    return it == headerViews_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
    if (!tiling_.running()) tile();
    auto it = footerViews_.find(section);
    return it == footerViews_.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position,
                                       bool animated) {
    // This lookup also loads the geometry, so it must come before the path check and the section
    // access below. A valid row of zero height still passes the check.
    const Rect r = rectForRowAtIndexPath(indexPath);
    if (r.size.height <= 0 && !validPath(indexPath)) return;
    const double h = bounds().height();
    // In plain style the section's header stays pinned over the top of the rows, so a row brought
    // to the top has to stop below it.
    const double pinned = style_ == TableViewStyle::Plain ? sections_[size_t(indexPath.section)].header : 0;
    const Point off = contentOffset();
    double y = off.y;
    // None means scroll as little as needed. With offset 0, height 400 and no insets, a row from
    // 420 to 464 ends below the view, becomes Bottom and gives offset 64; a row already in full
    // view leaves the offset alone. If a row sticks out at both ends, the top is favoured.
    if (position == TableViewScrollPosition::None) {
        if (r.minY() < off.y + contentInset().top + pinned)
            position = TableViewScrollPosition::Top;
        else if (r.maxY() > off.y + h - contentInset().bottom)
            position = TableViewScrollPosition::Bottom;
    }
    switch (position) {
        case TableViewScrollPosition::None:
            break;
        case TableViewScrollPosition::Top:
            y = r.minY() - contentInset().top - pinned;
            break;
        case TableViewScrollPosition::Middle:
            y = r.midY() - h / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = r.maxY() - h + contentInset().bottom;
            break;
    }
    // Rows near the ends cannot reach the asked position: centring a first row from 0 to 44 in a
    // 400-point view gives 22 - 200 = -178, which is held at the smallest allowed offset.
    y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
    if (y != off.y) setContentOffset({off.x, y}, animated);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    replaceTableEndView(tableHeaderView_, std::move(view));
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    replaceTableEndView(tableFooterView_, std::move(view));
}

// The slot is one of the two end-view members, passed by reference. Setting the same view again
// keeps it in the table and just places it anew; null removes it. With a reload pending the
// placing is left to that reload, since the cached sections are stale.
void TableView::replaceTableEndView(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    if (slot && slot != view) slot->removeFromSuperview();
    slot = std::move(view);
    if (slot && slot->superviewPtr() != this) addSubview(slot);
    if (!needsReload_) {
        recomputeOffsets();
        tile();
    }
}

void TableView::subviewDidResize(View& subview) {
    // Placing the end views sets their frames, which can report back here, so the flag stops that
    // second round. With a reload pending the rebuild will place them anyway.
    if (placingEndViews_ || needsReload_) return;
    if (&subview != tableHeaderView_.get() && &subview != tableFooterView_.get()) return;
    // Placing them sets their frames again, at the table's width.
    placingEndViews_ = true;
    recomputeOffsets();
    placingEndViews_ = false;
    // A new height of the header view shifts the rows, so the cells are placed again at the next
    // layout.
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Goes in at the bottom; tileOnce then inserts cells just above it.
        insertSubview(backgroundView_, 0);
    }
}

// --- Tiling

bool TableView::visitRowsInSight(const IndexPath& from, bool backwards,
                                 const std::function<bool(TableViewCell&, const IndexPath&)>& visit) {
    // Visits rows in order from the one after the start, or before it when going backwards, wraps
    // around the ends and comes to the start row last. The table is held because the visitor may
    // drop its last owner.
    auto keep = shared_from_this();
    std::vector<IndexPath> rows;
    for (int section = 0; section < numberOfSections(); ++section)
        for (int row = 0; row < numberOfRowsInSection(section); ++row)
            rows.push_back(IndexPath::forRow(row, section));
    const auto at = std::find(rows.begin(), rows.end(), from);
    if (at == rows.end()) return false;
    const long n = long(rows.size()), start = at - rows.begin();
    const Point offset = contentOffset();
    for (long step = 1; step <= n; ++step) {
        // A remainder in C++ keeps the sign of a negative number, hence the added n. With five
        // rows, start 0 and one step backwards, -1 % 5 is -1, plus 5 is 4: the last row.
        const IndexPath& path = rows[size_t(((start + (backwards ? -step : step)) % n + n) % n)];
        // Tiled now (a row's cell exists only in sight) and laid out, as a tap would find it.
        scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
        auto cell = cellForRowAtIndexPath(path);
        // A row of zero height has no cell even after scrolling to it, so it is passed over.
        if (!cell) continue;
        cell->layoutIfNeeded();
        if (visit(*cell, path)) return true;
    }
    // Reached when no visit accepted a row: the scrolling done by the search is undone. After an
    // accepted visit the table stays where that row is in sight.
    if (contentOffset() != offset) setContentOffset(offset);
    return false;
}

void TableView::visibleRectDidChange() {
    // weak_from_this is empty until a shared pointer owns the table and again during its
    // destruction; tiling must not run then, as it calls out with the table and makes weak
    // pointers to it.
    if (!weak_from_this().expired()) tile();
}

void TableView::layoutSubviews() {
    // Bounds move with the scroll offset, so resetting the frame keeps the background still while
    // the rows scroll.
    if (backgroundView_) backgroundView_->setFrame(bounds());
    tile();
}

// The way into a tiling pass. The methods that look up cells check running() on the same object,
// so that a question from a callback does not start a pass inside this one.
void TableView::tile() {
    tiling_.run(*this, [this] {
        ensureLoaded();  // a callback of the previous pass may have asked for a reload
        tileOnce();
    });
}

// The map entry is erased first, so callers must pass a path and a cell that live outside
// visibleCells_; the loops over copies do this. The highlight is cleared so that a reused cell
// does not come back looking pressed. The delegate hears of it before the cell can be handed out
// again, and a cell without an identifier is let go.
void TableView::recycleCell(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell) {
    visibleCells_.erase(indexPath);
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    if (auto d = tableDelegate()) d->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, indexPath);
    if (!cell->reuseIdentifier().empty()) reusePool_.put(cell->reuseIdentifier(), cell);
}

// Used for a cell about to be placed and again for the placed ones when editing is switched. A row
// that cannot be deleted passes on an empty callback, so a reused cell gets its state afresh.
void TableView::configureCell(TableViewCell& cell, const IndexPath& indexPath) {
    cell.setSeparator(separatorStyle, separatorColor, separatorInset);
    if (cell.isEditing() != editing_) cell.setEditing(editing_, false);
    // While editing, a deletable row offers its delete control; it asks for the row the cell
    // holds when tapped, which rows inserted or deleted above may have moved.
    std::function<void()> onTap;
    auto ds = dataSource();
    auto d = tableDelegate();
    // Without a delegate, an editable row counts as deletable.
    if (editing_ && ds && ds->tableViewCanEditRowAtIndexPath(*this, indexPath) &&
        (d ? d->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete) ==
            TableViewCellEditingStyle::Delete) {
        // The cell is given this callback, so capturing the table or the cell strongly would keep
        // them alive through each other.
        std::weak_ptr<View> weakTable = weak_from_this();
        std::weak_ptr<View> weakCell = cell.weak_from_this();
        onTap = [weakTable, weakCell] {
            auto table = std::static_pointer_cast<TableView>(weakTable.lock());
            auto shown = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            if (!table || !shown) return;
            if (auto path = table->indexPathForCell(shown.get())) table->showDeleteConfirmationForRow(*path);
        };
    }
    cell.setEditingControl(std::move(onTap));
}

namespace {

// The section index down the table's right edge, over the rows and the headers: the titles the
// data source gives, centred on the visible height. It only shows; touches pass to the rows.
class SectionIndexView : public View {
  public:
    static constexpr double kWidth = 15;
    static constexpr double kLineHeight = 14.5;
    std::string className() const override { return "TableViewSectionIndex"; }
    void draw(Canvas& canvas, const Rect&) const override {
        const Rect b = bounds();
        // Centres the block of lines: ten titles take 145 points, so in a view 500 high the first
        // line starts at 250 - 72.5 = 177.5.
        double y = b.midY() - kLineHeight * double(titles.size()) / 2;
        for (const auto& title : titles) {
            canvas.drawText(title, Rect::make(0, y, b.width(), kLineHeight), Font::boldSystemFont(11), color,
                            TextAlignment::Center);
            y += kLineHeight;
        }
    }
    std::vector<std::string> titles;
    Color color = Color::rgb255(0, 122, 255);
};

// Shows the table's section index where the data source gives one, and takes it away where
// it gives none.
void placeSectionIndex(TableView& table, const Rect& visible) {
    // The view is found by its type among the subviews, so at most one is kept and the table needs
    // no field for it.
    std::shared_ptr<SectionIndexView> index;
    for (const auto& view : table.subviews()) {
        if ((index = std::dynamic_pointer_cast<SectionIndexView>(view))) break;
    }
    auto titles = table.sectionIndexTitles();
    if (titles.empty()) {
        if (index) index->removeFromSuperview();
        return;
    }
    if (!index) {
        index = std::make_shared<SectionIndexView>();
        index->setUserInteractionEnabled(false);
        table.addSubview(index);
    } else {
        // Newly added or raised headers and footers may lie over the index; tileOnce places it
        // after them, and here it goes back on top.
        table.bringSubviewToFront(index.get());
    }
    index->titles = std::move(titles);
    index->color = table.sectionIndexColor.value_or(Color::rgb255(0, 122, 255));
    index->setBackgroundColor(table.sectionIndexBackgroundColor.value_or(Color::clear()));
    // The visible rect moves with scrolling, so the frame is set in each pass to hold the index at
    // the same place on screen. Insets taller than the view would make the height negative, hence
    // the floor of 0.
    const double top = visible.minY() + table.contentInset().top;
    index->setFrame(Rect::make(visible.maxX() - SectionIndexView::kWidth, top, SectionIndexView::kWidth,
                               std::max(0.0, visible.maxY() - table.contentInset().bottom - top)));
    index->setNeedsDisplay();
}

}  // namespace

// One pass: settle the heights, recycle what left the view, place the rows, then the section views
// and the index over them. The origin of the bounds is the scroll offset, so they serve as the
// visible part of the content.
void TableView::tileOnce() {
    const Rect visible = bounds();
    if (contentSize().width != visible.width()) recomputeOffsets();  // rows follow the table's width
    std::vector<IndexPath> paths;
    // Rows coming into view that were only estimated get measured; the offsets below them
    // move, so look again until what is visible stays put.
    for (int pass = 0; pass < 3; ++pass) {
        // With a 400-point view and estimates of 44, the first look finds rows 0 to 9; if they
        // measure 100 each, the second look finds rows 0 to 3. Three rounds at most, so the loop
        // ends even if heights keep shifting.
        paths = indexPathsForRowsInRect(visible);
        bool changed = false;
        for (auto& p : paths) {
            Section& sec = sections_[size_t(p.section)];
            if (sec.measured[size_t(p.row)]) continue;
            // Set whether or not the height turns out different, so the row is not measured again
            // until the geometry is rebuilt.
            sec.measured[size_t(p.row)] = 1;
            const double h = measureRow(p);
            if (h != sec.heights[size_t(p.row)]) {
                sec.heights[size_t(p.row)] = h;
                changed = true;
            }
        }
        if (!changed) break;
        recomputeOffsets();
    }
    const std::set<IndexPath> wanted(paths.begin(), paths.end());
    // Done before new cells are asked for, so the cells that just left the view can be dequeued
    // for the rows coming in.
    for (auto& [path, cell] : std::map(visibleCells_))
        if (!wanted.count(path)) recycleCell(path, cell);

    auto ds = dataSource();
    for (auto& p : paths) {
        if (!validPath(p)) break;  // a callback changed the rows: the next pass retiles
        const Section& sec = sections_[size_t(p.section)];
        const Rect r = Rect::make(0, sec.rowsTop() + sec.tops[size_t(p.row)], visible.width(),
                                  sec.heights[size_t(p.row)]);
        auto it = visibleCells_.find(p);
        // A row that already has a cell keeps it and just gets its new frame; the data source is
        // not asked again. Fresh content needs a reload of the row.
        if (it != visibleCells_.end()) {
            it->second->setFrame(r);
            it->second->layoutIfNeeded();
            continue;
        }
        auto cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, p) : nullptr;
        // The row still gets a blank cell when there is no data source or it returns null, so the
        // code below need not handle null.
        if (!cell) cell = std::make_shared<TableViewCell>();
        // If the data source returns a cell that already shows another row, placing it again would
        // pull it away from that row; a blank cell is used instead.
        if (indexPathForCell(cell.get())) cell = std::make_shared<TableViewCell>();  // one cell, one row
        configureCell(*cell, p);
        cell->setFrame(r);
        // Selection is kept in selected_, not in cells, so a reused cell is told either way.
        cell->setSelected(selected_.count(p) > 0);
        // Cells go in at the bottom of the subviews, just over a background view, which leaves
        // headers, footers and the index above them.
        if (backgroundView_)
            insertSubviewAbove(cell, backgroundView_.get());
        else
            insertSubview(cell, 0);
        cell->layoutIfNeeded();
        // Stored before the delegate is told, so a callback that asks for this row's cell or path
        // finds it.
        visibleCells_[p] = cell;
        if (auto d = tableDelegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, p);
    }
    placeSectionViews(visible);
    placeSectionIndex(*this, visible);
}

// The delegate's view comes first, then one made from the cached title, else null. The caller
// stores the null too, so a section without a view is not asked about in each pass.
std::shared_ptr<View> TableView::makeSectionView(int section, bool header) {
    auto d = tableDelegate();
    std::shared_ptr<View> view = d ? (header ? d->tableViewViewForHeaderInSection(*this, section)
                                             : d->tableViewViewForFooterInSection(*this, section))
                                   : nullptr;
    if (view) return view;
    const Section& sec = sections_[size_t(section)];
    const auto& title = header ? sec.headerTitle : sec.footerTitle;
    if (!title) return nullptr;
    auto made = std::make_shared<TableViewHeaderFooterView>();
    made->textLabel()->setText(*title);
    // Rows pass beneath a pinned plain header, so it gets a solid background.
    if (style_ == TableViewStyle::Plain) made->setBackgroundColor(Color::rgb255(247, 247, 247));
    return made;
}

void TableView::placeSectionViews(const Rect& visible) {
    // The line just below the top inset, where a pinned header rests.
    const double pinTop = visible.minY() + contentInset().top;
    for (bool header : {true, false}) {
        auto& views = header ? headerViews_ : footerViews_;
        std::set<int> keep;
        for (int s = 0; s < int(sections_.size()); ++s) {
            const Section& sec = sections_[size_t(s)];
            const double h = header ? sec.header : sec.footer;
            if (h <= 0) continue;
            // The natural place. A pinned header is then held between its section's top and the
            // end of its rows less its own height, so it leaves together with the last row. With
            // top 100, height 28 and rows ending at 500, a pin line of 50 gives 100, one of 300
            // gives 300, and one of 490 gives 472.
            double y = header ? sec.top : sec.rowsTop() + sec.rowsHeight;
            // Plain tables keep the header of the section at the top pinned while its rows
            // pass beneath it.
            if (header && style_ == TableViewStyle::Plain)
                y = std::max(sec.top, std::min(pinTop, sec.rowsTop() + sec.rowsHeight - h));
            const Rect r = Rect::make(0, y, visible.width(), h);
            if (!r.intersects(visible)) continue;
            keep.insert(s);
            auto it = views.find(s);
            // Made once when the section comes into view and kept until it leaves.
            if (it == views.end()) it = views.emplace(s, makeSectionView(s, header)).first;
            if (auto& v = it->second) {
                v->setFrame(r);
                if (v->superviewPtr() != this)
                    addSubview(v);
                else
                    bringSubviewToFront(v.get());
                v->layoutIfNeeded();
            }
        }
        // erase returns the next iterator, so the loop steps forward by itself only over the views
        // that stay.
        for (auto it = views.begin(); it != views.end();) {
            if (keep.count(it->first)) {
                ++it;
                continue;
            }
            if (auto v = it->second) {
                v->removeFromSuperview();
                // Header-footer views with an identifier go to the pool; other views from the
                // delegate are released.
                if (auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(v);
                    hf && !hf->reuseIdentifier().empty())
                    headerFooterPool_.put(hf->reuseIdentifier(), hf);
            }
            it = views.erase(it);
        }
    }
}

// --- Changes

void TableView::reloadData() {
    // Template heights were worked out from the old content, so they go together with the
    // geometry.
    if (heightCache_) heightCache_->invalidate();
    needsReload_ = true;
    // The load happens inside this pass, so normally the new rows are in place on return.
    tile();
}

// Like the change methods below, it wraps the request for record, filling either the path list or
// the section list. The data source must already hold the new data when the change is applied: at
// once for a single call, at the last endUpdates for a batch.
void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    record({Update::Kind::ReloadSections, {}, sections});
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    record({Update::Kind::ReloadItems, indexPaths, {}});
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    record({Update::Kind::InsertItems, indexPaths, {}});
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    record({Update::Kind::DeleteItems, indexPaths, {}});
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    record({Update::Kind::InsertSections, {}, sections});
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    record({Update::Kind::DeleteSections, {}, sections});
}

void TableView::moveRowAtIndexPath(const IndexPath& from, const IndexPath& to) {
    // The first path names the row's place before the batch, the second its place after it.
    record({Update::Kind::Move, {from, to}, {}});
}

void TableView::record(Update update) {
    // Rows that moved, came or went make the kept heights of every row after them wrong.
    if (heightCache_) heightCache_->invalidate();
    pendingUpdates_.push_back(std::move(update));
    // Outside a batch the change is applied now, so the data source's counts must fit this one
    // change alone; changes that fit just in combination belong between beginUpdates and
    // endUpdates. The queue is emptied before applying, so changes made by callbacks start a new
    // one.
    if (updateDepth_ == 0) applyUpdates(std::exchange(pendingUpdates_, {}));
}

// Batches nest; the changes of inner ones wait for the outermost endUpdates.
void TableView::beginUpdates() {
    ++updateDepth_;
}

void TableView::endUpdates() {
    // A surplus call is ignored, as the depth must not go below zero.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) applyUpdates(std::exchange(pendingUpdates_, {}));
}

// The changes name rows as they were (deletions, reloads, move sources) and as they will be
// (insertions, move targets). When the data source's new counts do not add up, the phone
// stops the app; here the table reloads everything instead.
void TableView::applyUpdates(std::vector<Update> updates) {
    // With a reload pending the cached counts are stale and cannot be compared. A batch without
    // changes also reloads everything, which drops the selection and asks for the heights again.
    if (needsReload_ || updates.empty()) {
        reloadData();
        return;
    }
    const IndexPathUpdates changes(updates);
    auto ds = dataSource();
    // The cached sections still describe the table before the change, so they must be read before
    // rebuildGeometry replaces them. If a section had 5 rows, with two deleted and one inserted,
    // the data source should now report 4.
    std::vector<int> oldCounts;
    for (auto& sec : sections_) oldCounts.push_back(sec.rows());
    const int newCount = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    if (!changes.consistentWith(oldCounts, newCount, [&](int section) {
            return std::max(0, ds->tableViewNumberOfRowsInSection(*this, section));
        })) {
        reloadData();
        return;
    }

    // Must come before the remap: the swiped row is stored by its old path and its cell is looked
    // up by that path.
    hideDeleteConfirmation();
    // Cells whose rows remain move to their new paths and keep their content; the callback
    // recycles the rest. A copy is passed in because recycleCell erases from visibleCells_
    // meanwhile.
    visibleCells_ = changes.remap(std::map(visibleCells_),
                                  [&](const IndexPath& path, const auto& cell) { recycleCell(path, cell); });
    selected_ = changes.remap(selected_);
    // Section numbers may have shifted, so the section views are dropped and the next pass makes
    // them again.
    for (auto* views : {&headerViews_, &footerViews_}) {
        for (auto& [s, v] : *views)
            if (v) v->removeFromSuperview();
        views->clear();
    }
    rebuildGeometry();
    tile();
}

// --- Selection

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                                     TableViewScrollPosition position) {
    // Selection from code: the delegate is asked and told nothing, unlike in userSelect. No path
    // clears the selection, and an unknown path changes nothing.
    ensureLoaded();
    if (!indexPath) {
        // A copy, because deselectRowAtIndexPath erases from the set it would be walking.
        for (auto& p : std::set(selected_)) deselectRowAtIndexPath(p, animated);
        return;
    }
    if (!validPath(*indexPath)) return;
    if (!allowsMultipleSelection) {
        for (auto& p : std::set(selected_))
            if (p != *indexPath) deselectRowAtIndexPath(p, animated);
    }
    selected_.insert(*indexPath);
    // A row out of sight has no cell; its entry in selected_ is enough, as tileOnce marks the cell
    // when it appears.
    if (auto it = visibleCells_.find(*indexPath); it != visibleCells_.end())
        it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

// Changes the state and the placed cell without telling the delegate; userSelect adds those calls
// around it.
void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    selected_.erase(indexPath);
    if (auto it = visibleCells_.find(indexPath); it != visibleCells_.end())
        it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    // Does not load a stale table, so with a reload pending it still gives the old selection. With
    // several rows selected it gives the first in the set's order.
    if (selected_.empty()) return std::nullopt;
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return {selected_.begin(), selected_.end()};
}

void TableView::selectRowByUser(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validPath(indexPath)) return;
    // Scrolled into sight first so that the row has a cell, which userSelect needs to find the
    // cell's segue.
    scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    userSelect(indexPath);
}

// The sequence behind a tap. The delegate may refuse the row or name another, the old selection
// goes with its own will and did calls, then the new row is marked and reported. In single
// selection, tapping the selected row keeps it selected and reports it again.
void TableView::userSelect(const IndexPath& indexPath) {
    auto keep = shared_from_this();  // a selection often pushes a screen and drops this one
    if (!allowsSelection || (editing_ && !allowsSelectionDuringEditing)) return;
    auto d = tableDelegate();
    const auto target = d ? d->tableViewWillSelectRowAtIndexPath(*this, indexPath) : std::optional(indexPath);
    // The delegate may return a path of its own choosing, or may have changed the rows, so the
    // result is checked again.
    if (!target || !validPath(*target)) return;
    auto deselect = [&](const IndexPath& p) {
        // Here too the delegate can keep the row selected by returning nothing, or name a
        // different row to deselect.
        const auto which = d ? d->tableViewWillDeselectRowAtIndexPath(*this, p) : std::optional(p);
        if (!which) return;
        deselectRowAtIndexPath(*which, false);
        if (d) d->tableViewDidDeselectRowAtIndexPath(*this, *which);
    };
    // With multiple selection a second tap takes the row out again and ends there, without a
    // did-select call.
    if (allowsMultipleSelection && selected_.count(*target)) {
        deselect(*target);
        return;
    }
    if (!allowsMultipleSelection) {
        for (auto& p : std::set(selected_))
            if (p != *target) deselect(p);
    }
    selected_.insert(*target);
    // Held by a shared pointer, so the cell lives through the delegate's callback even if that
    // reloads the table.
    std::shared_ptr<TableViewCell> cell;
    if (auto it = visibleCells_.find(*target); it != visibleCells_.end()) {
        cell = it->second;
        cell->setSelected(true, false);
    }
    // Prepared before the delegate hears of the selection and shown after, so the delegate's work
    // is done by the time the new screen appears.
    std::optional<StoryboardSegue> segue;
    if (cell && !cell->segueIdentifier.empty())
        segue =
            Storyboard::prepareSegueWithIdentifier(owningViewController(), cell->segueIdentifier, cell.get());
    if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
    if (segue) Storyboard::showDestination(*segue);
}

// --- Editing

void TableView::setEditing(bool editing, bool animated) {
    // Set first because configureCell reads it. Each cell is switched with the wanted animation
    // before configureCell runs, whose own switch has no animation and applies just to cells in
    // the other state. Rows out of sight are set up when they are tiled.
    editing_ = editing;
    hideDeleteConfirmation();
    for (auto& [path, cell] : visibleCells_) {
        cell->setEditing(editing, animated);
        configureCell(*cell, path);
    }
}

// Returns false, showing nothing, unless the row exists, the data source lets it be edited, its
// style is Delete and it has a cell once scrolled into view.
bool TableView::showDeleteConfirmationForRow(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validPath(indexPath)) return false;
    auto ds = dataSource();
    auto d = tableDelegate();
    if (!ds || !ds->tableViewCanEditRowAtIndexPath(*this, indexPath)) return false;
    const auto style =
        d ? d->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    // One row at a time shows the button, as swipedRow_ holds a single path.
    hideDeleteConfirmation();
    scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) return false;
    const auto title =
        d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath) : std::nullopt;
    // Paired with the did-end call that hideDeleteConfirmation makes.
    if (d) d->tableViewWillBeginEditingRowAtIndexPath(*this, indexPath);
    std::weak_ptr<View> weak = weak_from_this();
    // The fallback title is Chinese for "Delete". The path can be captured as it is, because
    // reloads and applied changes put the button away before rows shift. The table is captured
    // weakly, as its cell is given the callback.
    cell->showDeleteConfirmation(title.value_or("删除"), [weak, indexPath] {
        if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->commitDelete(indexPath);
    });
    swipedRow_ = indexPath;
    return true;
}

void TableView::hideDeleteConfirmation() {
    // The path is copied and cleared before the delegate is told, so a callback that comes back
    // here finds nothing to hide. The delegate is told even when the row's cell is out of sight.
    if (!swipedRow_) return;
    const IndexPath path = *swipedRow_;
    swipedRow_.reset();
    if (auto it = visibleCells_.find(path); it != visibleCells_.end()) it->second->hideDeleteConfirmation();
    if (auto d = tableDelegate()) d->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

void TableView::commitDelete(const IndexPath& indexPath) {
    // The table is held because the data source's answer to a delete may drop its last owner.
    auto keep = shared_from_this();
    hideDeleteConfirmation();
    // Checked after hiding, since the delegate told there may have changed the rows. The table
    // removes nothing itself: the data source has to change its data and then delete the row or
    // reload.
    if (!validPath(indexPath)) return;
    if (auto ds = dataSource())
        ds->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, indexPath);
}

// --- Index and separators

std::vector<std::string> TableView::sectionIndexTitles() {
    auto ds = dataSource();
    return ds ? ds->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
}

void TableView::scrollToSectionIndexTitle(int index) {
    auto ds = dataSource();
    const auto titles = sectionIndexTitles();
    if (!ds || index < 0 || index >= int(titles.size())) return;
    // The data source maps a title to a section, as there may be fewer titles than sections.
    const int section = ds->tableViewSectionForSectionIndexTitleAtIndex(*this, titles[size_t(index)], index);
    // Also loads the geometry, so the section check has to follow it; an unknown section gives an
    // empty rect here and is turned away next.
    const Rect r = rectForSection(section);
    if (section < 0 || section >= int(sections_.size())) return;
    const double y = std::clamp(r.minY() - contentInset().top, minContentOffset().y, maxContentOffset().y);
    setContentOffset({contentOffset().x, y});
}

bool TableView::drawsSeparatorsBelowLastRow() const {
    // Any footer view, even an empty one, turns these lines off.
    return style_ == TableViewStyle::Plain && separatorStyle != TableViewCellSeparatorStyle::None &&
           !tableFooterView_;
}

void TableView::draw(Canvas& canvas, const Rect& rect) const {
    // The row height is the loop's step, so zero or less would keep the loop from ending.
    if (!drawsSeparatorsBelowLastRow() || rowHeight <= 0) return;
    const Rect b = bounds();
    // Continues the row pattern through the empty space: with sections ending at 132 and rows of
    // 44, lines come at 176, 220 and so on. Each is 0.5 thick and centred 0.25 higher, so the
    // first fills 175.5 to 176, the bottom edge of its imagined row.
    for (double y = sectionsBottom_ + rowHeight; y < b.maxY(); y += rowHeight) {
        if (y < b.minY()) continue;
        canvas.drawLine({separatorInset.left, y - 0.25}, {b.width() - separatorInset.right, y - 0.25},
                        separatorColor, 0.5);
    }
}

// --- Touches: a tap selects the row; a left swipe shows its delete button; any touch while
// a delete button shows only puts it away.

void TableView::touchesBegan(const Touches& touches) {
    if (touches.empty()) return;
    const Point p = touches.front().locationInView(this);
    touch_ = TouchTrack{p, std::nullopt, false, false};
    // Read again in touchesEnded, which then just puts the button away. The track gets no row, so
    // this touch cannot select.
    if (swipedRow_) {
        touch_->dismissOnly = true;
        return;
    }
    auto path = indexPathForRowAtPoint(p);
    if (!path || !allowsSelection || (editing_ && !allowsSelectionDuringEditing)) return;
    auto d = tableDelegate();
    if (d && !d->tableViewShouldHighlightRowAtIndexPath(*this, *path)) return;
    // Set just when the row may be selected and the delegate allows the highlight, so refusing the
    // highlight also refuses the tap. A swipe still works without it, as it goes by the start
    // point.
    touch_->row = path;
    if (auto cell = cellForRowAtIndexPath(*path)) cell->setHighlighted(true);
}

void TableView::touchesMoved(const Touches& touches) {
    if (touches.empty() || !touch_) return;
    const Point p = touches.front().locationInView(this);
    // Ten points of travel end the tap for good, even if the finger comes back: 6 across and 8
    // down is exactly 10 and counts.
    if (std::hypot(p.x - touch_->start.x, p.y - touch_->start.y) >= 10 && !touch_->moved) {
        touch_->moved = true;
        if (touch_->row)
            if (auto cell = cellForRowAtIndexPath(*touch_->row)) cell->setHighlighted(false);
    }
}

void TableView::touchesEnded(const Touches& touches) {
    if (touches.empty() || !touch_) return;
    auto keep = shared_from_this();
    // Copied and cleared before any callback, since selecting or deleting can run code that
    // touches this state; the table is held for the same reason.
    const TouchTrack track = *touch_;
    touch_.reset();
    const Point p = touches.front().locationInView(this);
    if (track.row)
        if (auto cell = cellForRowAtIndexPath(*track.row)) cell->setHighlighted(false);
    if (track.dismissOnly) {
        hideDeleteConfirmation();
        return;
    }
    const double dx = p.x - track.start.x, dy = p.y - track.start.y;
    // A left swipe covers at least 50 points and more than twice its vertical travel: 60 left and
    // 20 down passes, 60 left and 30 down does not. The row is the one under the start of the
    // touch.
    if (dx <= -50 && std::abs(dx) > 2 * std::abs(dy)) {
        if (auto row = indexPathForRowAtPoint(track.start)) showDeleteConfirmationForRow(*row);
        return;
    }
    // The finger must lift over the row it went down on; a row that moved away in the meantime is
    // not selected.
    if (!track.moved && track.row && indexPathForRowAtPoint(p) == track.row) userSelect(*track.row);
}

void TableView::touchesCancelled(const Touches& touches) {
    // A cancelled touch takes back the highlight and selects nothing; a delete button that is
    // showing stays.
    if (touch_ && touch_->row)
        if (auto cell = cellForRowAtIndexPath(*touch_->row)) cell->setHighlighted(false);
    touch_.reset();
}

}  // namespace ui
