#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableViewController.h"

struct KQShaixuanModel;
namespace ui {
class Button;
}

// The more panel of the position results' filter bar (scene "KQMoreFilterController" of the
// storyboard "KQSearchPositionController"): one choice each of kind of work, working years,
// education, company nature and company scale, each a group of buttons whose selected title is
// the group's text; "不限" (first in every group) means any. The options are the app's own
// option lists, the texts positions and companies carry.
//
// It shows the filter record it is given and writes into it only on `ok`.
class KQMoreFilterController : public ui::TableViewController {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQMoreFilterController";
    static constexpr const char* kAny = "不限";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQMoreFilterController();
    ~KQMoreFilterController() override;
    std::string className() const override { return "KQMoreFilterController"; }
    void viewDidLoad() override;

    // Keeps the record and shows it; an empty field of the record becomes "不限" first.
    void setModel(std::shared_ptr<KQShaixuanModel> model);
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const { return model_; }
    // Writes the five texts into the record; a group never chosen writes an absent value.
    void ok();

    // A group's button tapped: it becomes the group's only selected button and its title the
    // group's text.
    void selectedWorkType(ui::Button& button) { select(kWorkType, button); }
    void selectedExperience(ui::Button& button) { select(kExperience, button); }
    void selectedEducation(ui::Button& button) { select(kEducation, button); }
    void selectedXingZhi(ui::Button& button) { select(kXingZhi, button); }
    void selectedGuiMo(ui::Button& button) { select(kGuiMo, button); }

    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> workTypeBtns() const { return buttons(kWorkType); }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> experienceBtns() const {
        return buttons(kExperience);
    }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> educationBtns() const {
        return buttons(kEducation);
    }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> xingZhiBtns() const { return buttons(kXingZhi); }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> guiMoBtns() const { return buttons(kGuiMo); }
    [[nodiscard]] const std::optional<std::string>& workType() const { return groups_[kWorkType].text; }
    [[nodiscard]] const std::optional<std::string>& experience() const { return groups_[kExperience].text; }
    [[nodiscard]] const std::optional<std::string>& education() const { return groups_[kEducation].text; }
    [[nodiscard]] const std::optional<std::string>& xingZhi() const { return groups_[kXingZhi].text; }
    [[nodiscard]] const std::optional<std::string>& guiMo() const { return groups_[kGuiMo].text; }

  private:
    enum GroupIndex { kWorkType, kExperience, kEducation, kXingZhi, kGuiMo };
    // One group: its record field, its buttons in order and its chosen text.
    struct Group {
        std::optional<std::string> KQShaixuanModel::*field;
        std::vector<std::weak_ptr<ui::Button>> buttons;
        std::optional<std::string> text;
    };

    void select(GroupIndex index, ui::Button& button);
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> buttons(GroupIndex index) const;

    std::shared_ptr<KQShaixuanModel> model_;
    std::array<Group, 5> groups_;
};
