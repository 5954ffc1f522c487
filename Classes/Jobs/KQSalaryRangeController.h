#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

struct KQShaixuanModel;

// The salary panel of the position results' filter bar (scene "KQSalaryRangeController" of the
// storyboard "KQSearchPositionController"): monthly, daily and hourly pay, each switched on or
// off and narrowed by a range slider. It shows the filter record it is given and writes into it
// only on `ok`.
class KQSalaryRangeController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSalaryRangeController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQSalaryRangeController();
    std::string className() const override { return "KQSalaryRangeController"; }

    // Keeps the record and shows it.
    void setModel(std::shared_ptr<KQShaixuanModel> model);
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const { return model_; }
    // Writes the three pay kinds into the record.
    void ok();

  private:
    std::shared_ptr<KQShaixuanModel> model_;
};
