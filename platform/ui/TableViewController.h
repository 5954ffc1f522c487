#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A screen whose view is a table, the screen being the table's data source and delegate.
//
// Its rows may be static cells, as a storyboard's static-cell scene lays them out: sections of
// ready-made cells, each with its height, declared once (normally in viewDidLoad) with
// addStaticSection and addStaticCell. The data-source and delegate methods then answer from
// them. A screen that shows its scene differently (a section hidden for some users, rows
// mapped elsewhere) overrides those methods and calls the base ones with the paths it maps to,
// so that the cells stay where the scene declared them:
//
//     void viewDidLoad() override {
//         addStaticSection();
//         addStaticCell(captionCell("修改密码"));
//         addStaticSection();
//         addStaticCell(captionCell("清除缓存"), 50);
//     }
//     std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
//                                                                   const IndexPath& path) override {
//         return TableViewController::tableViewCellForRowAtIndexPath(table, sceneIndexPath(path));
//     }
//
// A screen with dynamic rows declares no static cells and overrides the data-source methods
// as any data source does. Static cells are never reused: each one is its row.
//
// It does what the phone's does with the keyboard notifications the window posts: while the
// keyboard covers part of the table, the table is inset at its bottom by that part (its scroll
// indicators too), so that it scrolls to its end above the keyboard; the row of the first
// responder is scrolled above the keyboard when the keyboard comes up and when another text input
// of the table starts editing while it is up; the inset is taken back when the keyboard hides.
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    explicit TableViewController(TableViewStyle style = TableViewStyle::Plain);
    ~TableViewController() override;
    std::string className() const override { return "TableViewController"; }

    // The view, loaded on first access.
    std::shared_ptr<TableView> tableView();
    TableViewStyle tableViewStyle() const { return style_; }
    // Each time the screen will appear its selected rows are deselected (animated).
    bool clearsSelectionOnViewWillAppear = true;

    void loadView() override;
    // Screens that override it call it first.
    void viewWillAppear(bool animated) override;

    // --- The static cells of the scene.
    // Appends a section, made the current one; returns its index.
    int addStaticSection(std::optional<std::string> headerTitle = std::nullopt,
                         std::optional<std::string> footerTitle = std::nullopt);
    // Appends cell to the last section (a first section is made when there is none) and
    // returns it. The row is height points high; unset, the table's rowHeight.
    template <class Cell>
    std::shared_ptr<Cell> addStaticCell(std::shared_ptr<Cell> cell,
                                        std::optional<double> height = std::nullopt) {
        appendStaticCell(cell, height);
        return cell;
    }
    int numberOfStaticSections() const { return int(staticSections_.size()); }
    // 0 outside the scene.
    int numberOfStaticRowsInSection(int section) const;
    // nullptr outside the scene.
    std::shared_ptr<TableViewCell> staticCellAtIndexPath(const IndexPath& indexPath) const;
    // Where the scene declared the cell; nullopt for a cell that is not one of its own.
    std::optional<IndexPath> indexPathForStaticCell(const TableViewCell* cell) const;

    // --- Answers from the static cells (the table's defaults without any).
    int numberOfSectionsInTableView(TableView& tableView) override;
    int tableViewNumberOfRowsInSection(TableView& tableView, int section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                  const IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView& tableView,
                                                           const IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView& tableView, int section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(TableView& tableView, int section) override;
    // A scene of static cells has no rows to delete by a swipe.
    bool tableViewCanEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) override;

  private:
    void keyboardWillChangeFrame(const Rect& endFrame);
    void scrollFirstResponderAboveKeyboard();
    void appendStaticCell(std::shared_ptr<TableViewCell> cell, std::optional<double> height);

    struct StaticRow {
        std::shared_ptr<TableViewCell> cell;
        std::optional<double> height;
    };
    struct StaticSection {
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
        std::vector<StaticRow> rows;
    };
    const StaticRow* staticRow(const IndexPath& indexPath) const;
    const StaticSection* staticSection(int section) const;

    TableViewStyle style_;
    std::vector<StaticSection> staticSections_;
    // What the keyboard added to the table's bottom inset.
    double keyboardInset_ = 0;
};

}  // namespace ui
