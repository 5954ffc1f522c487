#pragma once

#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

// A chooser of one option from a fixed list, pushed over a form: one static row per option in
// list order, separators across the full width, no lines below the last row. A tap hands the
// option to the screen directly below (chooseOption) and pops back to it; the form shows the
// value when it appears again. With no screen below nothing happens. No backend call and no
// analytics page.
class KQOptionListController : public ui::TableViewController {
  public:
    void viewDidLoad() override;

    // The options in row order.
    [[nodiscard]] const std::vector<std::string>& dataArr() const { return dataArr_; }

    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  protected:
    KQOptionListController(std::string title, std::vector<std::string> options);

    // Writes option into the screen below when it is of the kind this chooser serves; any
    // other screen gets nothing (the chooser still returns to it).
    virtual void chooseOption(ui::ViewController& below, const std::string& option) = 0;

  private:
    std::string title_;
    std::vector<std::string> dataArr_;
};
