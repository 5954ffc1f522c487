#pragma once

#include "Classes/Talent/KQResumeOptionFilterController.h"

// The education panel of the resume results' filter bar (scene "KQEducationFilterController" of the
// storyboard "KQSearchResumeController"): "不限" and the texts seekers give in their resumes.
class KQEducationFilterController : public KQResumeOptionFilterController {
  public:
    static constexpr const char* kScene = "KQEducationFilterController";

    KQEducationFilterController();
    std::string className() const override { return "KQEducationFilterController"; }

    void selectedEducation(ui::Button& button) { choose(button); }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> educationBtns() const { return optionBtns(); }
    [[nodiscard]] const std::optional<std::string>& education() const { return choice(); }
};
