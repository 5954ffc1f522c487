#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/IndexPathUpdates.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/TilingPasses.h"

namespace ui {

class TemplateCellHeightCache;

enum class TableViewStyle { Plain, Grouped };
// The phone's codes, which callers pass through: fade 0, none 5, automatic 100.
enum class TableViewRowAnimation {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100
};
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

// Rows in sections, asked of a data source only as they come into view. Cells leaving the
// view wait in a pool per reuse identifier and come back through dequeue. Changes to the
// rows (insert, delete, move, reload) keep the cells of the rows that stay.
class TableView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string&)>;
    // Automatic section header / footer height: a titled one gets kTitledSectionHeight, an
    // untitled one 0 in the plain style and kGroupedSectionSpacing in the grouped style.
    static constexpr double kAutomaticDimension = -1;
    static constexpr double kTitledSectionHeight = 28;
    static constexpr double kGroupedSectionSpacing = 18;

    explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "TableView"; }
    TableViewStyle style() const { return style_; }

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    double rowHeight = 44;
    double estimatedRowHeight = 0;  // 0: rows are measured up front
    double sectionHeaderHeight = kAutomaticDimension;
    double sectionFooterHeight = kAutomaticDimension;

    // --- Reuse
    void registerClass(CellFactory factory, const std::string& identifier);
    template <typename Cell>
    void registerClass(const std::string& identifier) {
        registerClass(
            [](const std::string& id) { return std::make_shared<Cell>(TableViewCellStyle::Default, id); },
            identifier);
    }
    // A pooled cell, else a new one of the registered class, else nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Never nullptr: with nothing registered, a default-style cell.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& indexPath);
    // A new cell of the identifier's registered class (never from the pool), else nullptr.
    std::shared_ptr<TableViewCell> makeCellWithIdentifier(const std::string& identifier) const;
    void registerHeaderFooterClass(HeaderFooterFactory factory, const std::string& identifier);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& identifier);

    // --- Row heights measured on template cells (see TemplateCellHeightCache.h).
    double heightForCellWithIdentifier(const std::string& identifier,
                                       const std::function<void(TableViewCell&)>& configuration);
    double heightForCellWithIdentifier(const std::string& identifier, const IndexPath& indexPath,
                                       const std::function<void(TableViewCell&)>& configuration);
    TemplateCellHeightCache& heightCache();

    // --- Data
    void reloadData();
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
    // Changes between these apply together at endUpdates: deletions name rows as they were,
    // insertions as they will be.
    void beginUpdates();
    void endUpdates();

    int numberOfSections();
    int numberOfRowsInSection(int section);

    // --- Geometry (content coordinates)
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    // Visible rows only.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    // Brings the rows into sight one after the other, from the one after from (backwards: before
    // it) round the table's end to from itself, each with the least scrolling and above what the
    // insets keep clear (the keyboard's part), and hands each one's cell to visit until it
    // answers true: a row out of sight has no cell to look into. Whether one did; if none did,
    // the table goes back to where it was.
    bool visitRowsInSight(const IndexPath& from, bool backwards,
                          const std::function<bool(TableViewCell& cell, const IndexPath& path)>& visit);

    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    // Setting the same view again refits the table to its current height.
    void setTableHeaderView(std::shared_ptr<View> view);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // --- Selection
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    bool allowsSelectionDuringEditing = false;
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated,
                              TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // What a tap on the row does (will-select, deselecting the others, did-select), after
    // scrolling it into view. The test driver's row picking.
    void selectRowByUser(const IndexPath& indexPath);

    // --- Editing
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated);
    // What a left swipe on the row does: shows its delete button when the row may be
    // deleted. Pressing the button commits the deletion through the data source.
    bool showDeleteConfirmationForRow(const IndexPath& indexPath);
    void hideDeleteConfirmation();
    std::optional<IndexPath> indexPathShowingDeleteConfirmation() const { return swipedRow_; }

    // --- Separators and index
    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor = Color::rgb255(200, 199, 204);
    EdgeInsets separatorInset{0, 15, 0, 0};
    EdgeInsets layoutMargins{8, 15, 8, 15};
    std::optional<Color> sectionIndexColor;
    std::optional<Color> sectionIndexBackgroundColor;
    std::vector<std::string> sectionIndexTitles();
    // A tap on an index title: scrolls the section it names to the top.
    void scrollToSectionIndexTitle(int index);
    // A plain table without a footer view draws separators below its last row, down to the
    // bottom of the view; an empty footer view hides them.
    bool drawsSeparatorsBelowLastRow() const;

    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& rect) const override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

  protected:
    void visibleRectDidChange() override;
    // The table header and footer views keep the heights they are given: the rows move when
    // one of them grows or shrinks.
    void subviewDidResize(View& subview) override;

  private:
    struct Section;
    using Update = IndexPathUpdates::Change;
    void ensureLoaded();
    void rebuildGeometry();
    void recomputeOffsets();
    double measureRow(const IndexPath& indexPath);
    bool validPath(const IndexPath& indexPath) const;
    void tile();
    void tileOnce();
    void recycleCell(const IndexPath& indexPath, const std::shared_ptr<TableViewCell>& cell);
    void placeSectionViews(const Rect& visible);
    std::shared_ptr<View> makeSectionView(int section, bool header);
    void record(Update update);
    void applyUpdates(std::vector<Update> updates);
    void userSelect(const IndexPath& indexPath);
    void commitDelete(const IndexPath& indexPath);
    void configureCell(TableViewCell& cell, const IndexPath& indexPath);
    // The table header or footer view: the one it replaces leaves, and the rows move to fit.
    void replaceTableEndView(std::shared_ptr<View>& slot, std::shared_ptr<View> view);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    std::vector<Section> sections_;
    bool needsReload_ = true;
    bool placingEndViews_ = false;
    TilingPasses tiling_;
    double sectionsTop_ = 0;
    double sectionsBottom_ = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    std::map<int, std::shared_ptr<View>> headerViews_;
    std::map<int, std::shared_ptr<View>> footerViews_;
    std::unique_ptr<TemplateCellHeightCache> heightCache_;
    ReusePool<TableViewCell> reusePool_;
    ReusePool<TableViewHeaderFooterView> headerFooterPool_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    std::set<IndexPath> selected_;
    bool editing_ = false;
    int updateDepth_ = 0;
    std::vector<Update> pendingUpdates_;
    std::optional<IndexPath> swipedRow_;
    // The touch on the table: where it began and the row it highlighted.
    struct TouchTrack {
        Point start;
        std::optional<IndexPath> row;
        bool dismissOnly = false;
        bool moved = false;
    };
    std::optional<TouchTrack> touch_;
};

}  // namespace ui
