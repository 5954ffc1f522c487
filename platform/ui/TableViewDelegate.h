/*
 * Lets a table ask for sizes, header and footer views and permission for row actions, and tells
 * its delegate what happened. Questions return a value and have a default that accepts or leaves
 * the choice to the table; notifications return nothing and do nothing by default. Since the
 * interface extends ScrollViewDelegate, one object receives both the row and the scroll calls.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

// A table's delegate is also its scroll delegate. Heights left unanswered (std::nullopt)
// fall back to the table's properties.
class TableViewDelegate : public ScrollViewDelegate {
  public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView& tableView,
                                                                   const IndexPath& indexPath) {
        return std::nullopt;
    }
    // With an estimate, a row is measured (asked its height) only when it comes into view.
    virtual std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(TableView& tableView,
                                                                            const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView& tableView, int section) {
        return std::nullopt;
    }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView& tableView, int section) {
        return std::nullopt;
    }
    // The view and its height are separate answers, so overriding only this one leaves the height
    // to the table's properties.
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& tableView, int section) {
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& tableView, int section) {
        return nullptr;
    }
    // Cells are reused for other rows, so a look set here for some paths has to be reset for the
    // rest, or it shows up on the wrong rows.
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView& tableView, TableViewCell& cell,
                                                           const IndexPath& indexPath) {}
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView& tableView, TableViewCell& cell,
                                                                const IndexPath& indexPath) {}
    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return true;
    }
    // Another path selects that row instead; std::nullopt selects nothing.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
        // Returning the path unchanged accepts the selection as asked.
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView& tableView,
                                                                         const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView& tableView,
                                                                             const IndexPath& indexPath) {
        // The same answer for every row. Whether a row may be edited at all is a separate
        // question, put to the data source's tableViewCanEditRowAtIndexPath.
        return TableViewCellEditingStyle::Delete;
    }
    // std::nullopt: "删除".
    virtual std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        TableView& tableView, const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

}  // namespace ui
