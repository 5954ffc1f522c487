#pragma once

#include <string>
#include <vector>

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "platform/ui/TableViewController.h"

// The publication-time list of the position search form (scene "KQChoosePublicTimeController"
// of the storyboard "KQSearchPositionController"): choosing a window hands it to the screen
// directly below this one and goes back there. Open to visitors.
class KQChoosePublicTimeController : public ui::TableViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQChoosePublicTimeController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    std::string className() const override { return "KQChoosePublicTimeController"; }
    void viewDidLoad() override;

    // The windows in row order; the results read them as a number of days.
    [[nodiscard]] const std::vector<std::string>& dataArr() const { return dataArr_; }

    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::vector<std::string> dataArr_{"不限", "近三天", "近一周", "近两周", "近一月", "近两月"};
};
