#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

struct KQShaixuanModel;
namespace ui {
class Button;
}

// A panel of the resume results' filter bar that chooses one option of the filter record: "不限"
// and the option texts as one group of buttons, each titled with the value it stands for. A
// choice goes into the record at once and then runs the selection block (the results screen
// confirms and searches again), also when the chosen button was selected before.
class KQResumeOptionFilterController : public ui::TableViewController {
  public:
    static constexpr const char* kAny = "不限";

    ~KQResumeOptionFilterController() override;
    void viewDidLoad() override;

    // Keeps the record and shows its option; an empty or absent one becomes "不限" in the record.
    void setModel(std::shared_ptr<KQShaixuanModel> model);
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const { return model_; }
    void setSelectedItemBlock(std::function<void()> block) { selectedItemBlock_ = std::move(block); }

    // The buttons in order, "不限" first.
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> optionBtns() const;
    // The value last chosen or shown.
    [[nodiscard]] const std::optional<std::string>& choice() const { return choice_; }

  protected:
    KQResumeOptionFilterController(std::optional<std::string> KQShaixuanModel::*field, std::string caption,
                                   std::vector<std::string> options);
    // A button tapped: the storyboard's action of each panel.
    void choose(ui::Button& button);

  private:
    std::optional<std::string> KQShaixuanModel::*field_;
    std::string caption_;
    std::vector<std::string> options_;
    std::shared_ptr<KQShaixuanModel> model_;
    std::vector<std::weak_ptr<ui::Button>> buttons_;
    std::optional<std::string> choice_;
    std::function<void()> selectedItemBlock_;
};
