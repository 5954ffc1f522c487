#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "Classes/Kit/lists/KQRecordDataSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"

// A table screen whose rows are its records, one cell each (section 0), answered by its
// KQRecordDataSource `rows_`; the separators run the whole width. The screen fills `rows_`
// (through its KQPagedList's `take`) and says what a row does in the rows it hands over.
template <class Record, class Cell>
class KQRecordTableController : public ui::TableViewController {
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
    void setUpTable(double rowHeight) {
        auto table = tableView();
        table->setAccessibilityLabel("tableView");
        table->rowHeight = rowHeight;
        table->setTableFooterView(std::make_shared<ui::View>());
        table->setBackgroundColor(ui::Color::groupTableViewBackground());
        table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
        table->separatorColor = ui::Color::groupTableViewBackground();
        table->separatorInset = {};
        table->layoutMargins = {};
    }

    KQRecordDataSource<Record, Cell> rows_;
};
