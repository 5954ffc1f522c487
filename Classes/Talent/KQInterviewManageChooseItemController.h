#pragma once

#include <string>

#include "Classes/Talent/KQFilterChooserController.h"

// The chooser of a filter of the interview management.
class KQInterviewManageChooseItemController : public KQFilterChooserController {
  public:
    static constexpr const char* kPageName = "面试管理条件筛选页";

    KQInterviewManageChooseItemController() : KQFilterChooserController("reuseCell", 40, kPageName) {}
    std::string className() const override { return "KQInterviewManageChooseItemController"; }
};
