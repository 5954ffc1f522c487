#pragma once

#include "Classes/Talent/KQResumeOptionFilterController.h"

// The work-years panel of the resume results' filter bar (scene "KQWorkExperienceFilterController" of the
// storyboard "KQSearchResumeController"): "不限" and the texts seekers give in their resumes.
class KQWorkExperienceFilterController : public KQResumeOptionFilterController {
  public:
    static constexpr const char* kScene = "KQWorkExperienceFilterController";

    KQWorkExperienceFilterController();
    std::string className() const override { return "KQWorkExperienceFilterController"; }

    void selectedExperience(ui::Button& button) { choose(button); }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> experienceBtns() const { return optionBtns(); }
    [[nodiscard]] const std::optional<std::string>& experience() const { return choice(); }
};
