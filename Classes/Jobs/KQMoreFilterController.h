#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewController.h"

struct KQShaixuanModel;

// The more panel of the position results' filter bar (scene "KQMoreFilterController" of the
// storyboard "KQSearchPositionController"): one choice each of kind of work, working years,
// education, company nature and company scale. It shows the filter record it is given and writes
// into it only on `ok`.
class KQMoreFilterController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQMoreFilterController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQMoreFilterController();
    std::string className() const override { return "KQMoreFilterController"; }

    // Keeps the record and shows it; an empty field of the record becomes "不限".
    void setModel(std::shared_ptr<KQShaixuanModel> model);
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const { return model_; }
    // Writes the five chosen texts into the record.
    void ok();

  private:
    std::shared_ptr<KQShaixuanModel> model_;
};
