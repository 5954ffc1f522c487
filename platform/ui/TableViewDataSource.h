/*
 * Lets a table pull its content through virtual methods that all have a default body, so a data
 * source overrides just those it needs. Left alone, the defaults describe one section without
 * rows. Edits travel the other way, through the commit and move methods, whose defaults do
 * nothing.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

// What a table shows. Only the two row methods matter to most tables; the rest have the
// phone's defaults.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView& tableView, int section) { return 0; }
    // Asked only for rows coming into view. nullptr shows an empty cell.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& tableView,
                                                                          const IndexPath& indexPath) {
        return nullptr;
    }
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView& tableView, int section) {
        return std::nullopt;
    }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView& tableView, int section) {
        return std::nullopt;
    }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& tableView) { return {}; }
    virtual int tableViewSectionForSectionIndexTitleAtIndex(TableView& tableView, const std::string& title,
                                                            int index) {
        // Takes the title's position as the section number, which fits an index with one title per
        // section. With titles A, M and Z over 26 sections, Z would lead to section 2, so such an
        // index needs an override.
        return index;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return true;
    }
    // Rows are editable by default, but nothing is removed or inserted here; a data source that
    // supports editing changes its own data in an override.
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView& tableView,
                                                              TableViewCellEditingStyle style,
                                                              const IndexPath& indexPath) {}
    virtual bool tableViewCanMoveRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
        return false;
    }
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView& tableView, const IndexPath& from,
                                                        const IndexPath& to) {}
};

}  // namespace ui
