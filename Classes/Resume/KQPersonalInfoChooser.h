#pragma once

#include <string>
#include <vector>

#include "Classes/Resume/KQPersonalInfo.h"
#include "platform/ui/TableViewController.h"

// A one-column option screen pushed from a row of the personal-information form: one static
// row per option, in the order of its list. A tap writes the option's text into one field of
// the record of the screen directly below it (a KQEditsPersonalInfo) and pops back to that
// screen, which shows the value when it appears again. Below it something else, or nothing:
// nothing is written, and the chooser still returns. No backend call, no analytics page, no
// mark on the current value.
class KQPersonalInfoChooser : public ui::TableViewController {
  public:
    using Field = std::string KQPersonalInfo::*;

    void viewDidLoad() override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The options, built when the view loads; row i stands for element i.
    [[nodiscard]] const std::vector<std::string>& dataArr() const { return dataArr_; }
    void setDataArr(std::vector<std::string> dataArr) { dataArr_ = std::move(dataArr); }

  protected:
    KQPersonalInfoChooser(std::string title, std::vector<std::string> options, Field field);

  private:
    std::string title_;
    std::vector<std::string> options_;
    Field field_;
    std::vector<std::string> dataArr_;
};
