#pragma once

#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

// The arrival-time list of the job-intention form (scene "KQChooseArriveTimeController" of the
// storyboard "KQProfileViewController"): choosing a time writes it into the record of the form
// directly below and goes back there. Below any other screen it only goes back.
class KQChooseArriveTimeController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQChooseArriveTimeController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQChooseArriveTimeController"; }
    void viewDidLoad() override;

    // The times in row order.
    [[nodiscard]] const std::vector<std::string>& dataArr() const { return dataArr_; }

    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::vector<std::string> dataArr_{"即时", "一周以内", "一个月内", "1-3个月", "三个月之后", "待定"};
};
