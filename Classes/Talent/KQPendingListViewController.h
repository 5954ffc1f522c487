#pragma once

#include <string>

#include "Classes/Talent/KQResumeManageListController.h"

// The resumes the company has still to handle (the first tab of its resume management).
class KQPendingListViewController : public KQResumeManageListController {
  public:
    static constexpr const char* kResumeType = "1";
    static constexpr const char* kPageName = "待处理列表页";

    KQPendingListViewController() : KQResumeManageListController(kResumeType, kPageName) {}
    std::string className() const override { return "KQPendingListViewController"; }
};
