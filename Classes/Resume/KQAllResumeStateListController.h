#pragma once

#include <optional>
#include <string>

#include "Classes/Resume/KQResumeStateListController.h"

// Every application with its current state (the third tab of the resume states).
class KQAllResumeStateListController : public KQResumeStateListController {
  public:
    std::string className() const override { return "KQAllResumeStateListController"; }
    [[nodiscard]] const char* resumeType() const override { return "3"; }
    std::optional<std::string> pageName() const override { return "全部简历状态列表页"; }
};
