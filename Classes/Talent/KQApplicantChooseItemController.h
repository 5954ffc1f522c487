/*
 * Sets up the shared filter chooser with the cell identifier and page name of the applicant
 * management, and leaves the choosing itself to the base class.
 */
#pragma once

#include <optional>
#include <string>

#include "Classes/Talent/KQFilterChooserController.h"

// The chooser of a filter of the applicant management.
class KQApplicantChooseItemController : public KQFilterChooserController {
  public:
    static constexpr const char* kPageName = "求职者管理条件筛选页";

    KQApplicantChooseItemController()
        : KQFilterChooserController("KQApplicantChooseItemCell", std::nullopt, kPageName) {}
    std::string className() const override { return "KQApplicantChooseItemController"; }
};
