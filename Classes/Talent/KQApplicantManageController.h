#pragma once

#include <memory>
#include <string>

#include "Classes/Talent/KQCandidateFilterListController.h"

// The company's applicant management ("求职者管理", a scene of the company centre's storyboard):
// everyone who applied to its positions (CompanyResumesReceived), twenty a page, filtered by
// position, experience, job type and gender. A row opens the applicant's resume info page, from
// which the company may invite; an invited applicant's name shows grey on return.
class KQApplicantManageController : public KQCandidateFilterListController {
  public:
    static constexpr const char* kTitle = "求职者管理";
    static constexpr const char* kPageName = "求职者管理页";
    static constexpr int kPageSize = 20;
    // The filters by index.
    static constexpr int kPosition = 0;
    static constexpr int kExperience = 1;
    static constexpr int kType = 2;
    static constexpr int kGender = 3;

    // Makes the scene known to the company centre's storyboard.
    static void registerScene();

    KQApplicantManageController();
    std::string className() const override { return "KQApplicantManageController"; }

  protected:
    [[nodiscard]] std::shared_ptr<KQFilterChooserController> makeChooser() const override;
    void firstPageRefused(const nlohmann::json& envelope) override;
};
