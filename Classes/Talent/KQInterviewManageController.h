#pragma once

#include <memory>
#include <string>

#include "Classes/Talent/KQCandidateFilterListController.h"

// The company's interview management ("面试管理", a scene of the company centre's storyboard):
// the candidates it invited to an interview (MyInviteJobOffers), ten a page until the list holds
// the answer's Count, filtered by position, job type and gender. A row's call button dials the
// candidate after a confirmation; a row opens the candidate's resume under interview management.
class KQInterviewManageController : public KQCandidateFilterListController {
  public:
    static constexpr const char* kTitle = "面试管理";
    static constexpr const char* kPageName = "面试管理页";
    static constexpr int kPageSize = 10;
    // The filters by index.
    static constexpr int kPosition = 0;
    static constexpr int kType = 1;
    static constexpr int kGender = 2;

    // Makes the scene known to the company centre's storyboard.
    static void registerScene();

    KQInterviewManageController();
    std::string className() const override { return "KQInterviewManageController"; }

  protected:
    [[nodiscard]] std::shared_ptr<KQFilterChooserController> makeChooser() const override;
    void firstPageRefused(const nlohmann::json& envelope) override;
};
