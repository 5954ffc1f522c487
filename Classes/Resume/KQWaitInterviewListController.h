#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Resume/KQResumeStateListController.h"

// The interviews the seeker is invited to, one section per interview day with a day head
// (the scene kScene of the storyboard "ResumeState", with the prototypes "cell" and "headView").
// Days come in calendar order.
class KQWaitInterviewListController : public KQResumeStateListController {
  public:
    static constexpr const char* kScene = "KQWaitInterviewListController";
    static constexpr const char* kCellIdentifier = "cell";

    // Makes the scene known to the storyboard "ResumeState".
    static void registerScene();

    std::string className() const override { return "KQWaitInterviewListController"; }
    [[nodiscard]] const char* resumeType() const override { return "2"; }
    std::optional<std::string> pageName() const override { return "个人面试列表页"; }

    // The day of a row: the part of its interview time before the first blank.
    [[nodiscard]] static std::string dayOf(const KQResumeStateCellModel& row);
    // Day texts in calendar order, read as "yyyy/M/d" (so that "2016/9/30" comes before
    // "2016/10/2"); texts that are no such day come last, in text order.
    [[nodiscard]] static std::vector<std::string> sortedDays(std::vector<std::string> days);

    [[nodiscard]] const std::vector<std::string>& dateArr() const { return dateArr_; }
    [[nodiscard]] const std::map<std::string, std::vector<std::shared_ptr<KQResumeStateCellModel>>>& dataDic() const {
        return dataDic_;
    }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;

  protected:
    [[nodiscard]] std::shared_ptr<KQResumeStateCellModel> rowAt(const ui::IndexPath& indexPath) const override;
    void rowsChanged() override;
    [[nodiscard]] std::string cellIdentifier() const override { return kCellIdentifier; }
    [[nodiscard]] bool setsSeparators() const override { return false; }

  private:
    std::map<std::string, std::vector<std::shared_ptr<KQResumeStateCellModel>>> dataDic_;
    std::vector<std::string> dateArr_;
};
