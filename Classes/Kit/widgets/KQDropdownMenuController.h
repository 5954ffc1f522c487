/*
 * Declares a controller that is its own table's data source and delegate and passes a choice on to
 * a weakly held delegate. One vector of strings supplies the row count, the row texts and the
 * table's height, so replacing it through the setter keeps the three in step.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace ui {
class TableView;
}

class KQDropdownMenuController;

class DropdownMenuControllerDelegate {
  public:
    virtual ~DropdownMenuControllerDelegate() = default;
    // The item refers into the controller's own list: copy it before calling setDataArr or if it
    // is needed after the call returns. The empty default body makes overriding optional.
    virtual void dropdownMenuControllerSlectedItem(KQDropdownMenuController& controller,
                                                   const std::string& item) {}
};

// The list of a KQDropdownMenu: rows of 40 points across the top of a dimmed view.
class KQDropdownMenuController : public ui::ViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
  public:
    // Used both as the table's row height and to compute its total height; the two must agree for
    // the rows to fit exactly.
    static constexpr double kRowHeight = 40;
    static constexpr const char* kCellIdentifier = "KQDropdownMenuCell";

    std::string className() const override { return "KQDropdownMenuController"; }

    // Gives nullptr when no delegate was set or it is gone, so callers test the result.
    std::shared_ptr<DropdownMenuControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DropdownMenuControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    const std::vector<std::string>& dataArr() const { return dataArr_; }
    // Reloads the list.
    void setDataArr(std::vector<std::string> items);

    // The list; nullptr until the view is loaded.
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    // Does nothing before the table exists; otherwise it refits the table to the view's width and
    // the item count.
    void layoutTable();

    std::weak_ptr<DropdownMenuControllerDelegate> delegate_;
    std::vector<std::string> dataArr_;
    std::shared_ptr<ui::TableView> tableView_;
};
