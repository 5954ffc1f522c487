#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// A screen that holds its table among other views (filters above it, say) and answers it: the
// table's data source and delegate. Base of KQRecordTableController for such screens.
class KQTableScreen : public ui::ViewController,
                      public ui::TableViewDataSource,
                      public ui::TableViewDelegate {
  public:
    [[nodiscard]] std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }

  protected:
    // Makes the table in the frame of the screen's view, answered by this screen.
    std::shared_ptr<ui::TableView> makeTable(const ui::Rect& frame) {
        auto table = std::make_shared<ui::TableView>(frame);
        auto self = std::dynamic_pointer_cast<KQTableScreen>(shared_from_this());
        table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
        table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
        view()->addSubview(table);
        tableView_ = table;
        return table;
    }

  private:
    std::weak_ptr<ui::TableView> tableView_;
};

// A table screen whose rows are its records, one cell each (section 0), answered by its
// KQRecordDataSource `rows_`; the separators run the whole width. The screen fills `rows_`
// (through its KQPagedList's `take`) and says what a row does in the rows it hands over. The
// table is the screen's view (ui::TableViewController) or one among its views (KQTableScreen).
template <class Record, class Cell, class Base = ui::TableViewController>
class KQRecordTableController : public Base {
  public:
    using Rows = typename KQRecordDataSource<Record, Cell>::Rows;

    explicit KQRecordTableController(Rows rows) : rows_(std::move(rows)) {}

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rows_.numberOfRows(); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return rows_.cellForRow(tableView, indexPath);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return rows_.heightForRow();
    }
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath&) override {
        cell.separatorInset = ui::EdgeInsets{};
        cell.layoutMargins = {};
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        rows_.didSelectRow(tableView, indexPath);
    }

  protected:
    // The table's look shared by these lists: row height, no separators under the last row,
    // the grouped background, full-width single-line separators in its colour.
    void setUpTable(std::optional<double> rowHeight) {
        auto table = this->tableView();
        table->setAccessibilityLabel("tableView");
        if (rowHeight) table->rowHeight = *rowHeight;
        table->setTableFooterView(std::make_shared<ui::View>());
        table->setBackgroundColor(ui::Color::groupTableViewBackground());
        table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
        table->separatorColor = ui::Color::groupTableViewBackground();
        table->separatorInset = {};
        table->layoutMargins = {};
    }

    KQRecordDataSource<Record, Cell> rows_;
};
