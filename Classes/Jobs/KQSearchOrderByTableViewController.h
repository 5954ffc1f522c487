#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

struct KQSearchPositonModel;

// The sort panel of the position results' filter bar (scene "KQSearchOrderByTableViewController"
// of the storyboard "KQSearchPositionController"): the sort orders the backend offers, one row
// each. A chosen row is written into the criteria at once and then reported through the block.
class KQSearchOrderByTableViewController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSearchOrderByTableViewController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSearchOrderByTableViewController();
    std::string className() const override { return "KQSearchOrderByTableViewController"; }

    // The criteria the next choice is written into; set each time the panel opens.
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel);
    [[nodiscard]] const std::shared_ptr<KQSearchPositonModel>& searchModel() const { return searchModel_; }
    // Called after a choice has been written into the criteria.
    void setSelectedOrderBy(std::function<void()> selectedOrderBy);

  private:
    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::function<void()> selectedOrderBy_;
};
