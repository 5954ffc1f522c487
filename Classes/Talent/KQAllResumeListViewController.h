#pragma once

#include <string>

#include "Classes/Talent/KQResumeManageListController.h"

// Every resume the company received (the last tab of its resume management).
class KQAllResumeListViewController : public KQResumeManageListController {
  public:
    static constexpr const char* kResumeType = "3";
    static constexpr const char* kPageName = "简历库列表页";

    KQAllResumeListViewController() : KQResumeManageListController(kResumeType, kPageName) {}
    std::string className() const override { return "KQAllResumeListViewController"; }
};
