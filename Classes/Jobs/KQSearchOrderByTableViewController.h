#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

struct KQSearchPositonModel;

// The sort panel of the position results' filter bar (scene "KQSearchOrderByTableViewController"
// of the storyboard "KQSearchPositionController"): the sort orders the backend offers, one row
// each, loaded once when the panel loads. A chosen row is written into the criteria at once
// (`SearchType` = its "KeyValue", `SearchTypeName` = its "KeyUrl") and then reported through the
// block. The order the criteria hold is ticked. A refused or failed list leaves the panel empty
// and says nothing.
class KQSearchOrderByTableViewController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSearchOrderByTableViewController";
    static constexpr const char* kCellIdentifier = "cell";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSearchOrderByTableViewController();
    std::string className() const override { return "KQSearchOrderByTableViewController"; }
    void viewDidLoad() override;

    // The criteria the next choice is written into; set each time the panel opens.
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel);
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    // Called after a choice has been written into the criteria.
    void setSelectedOrderBy(std::function<void()> selectedOrderBy);

    // The sort orders as the backend sent them: {"KeyUrl": shown text, "KeyValue": value sent}.
    [[nodiscard]] const nlohmann::json& data() const { return data_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void loadData();
    [[nodiscard]] bool isCurrentOrder(const nlohmann::json& order) const;

    nlohmann::json data_ = nlohmann::json::array();
    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::function<void()> selectedOrderBy_;
};
