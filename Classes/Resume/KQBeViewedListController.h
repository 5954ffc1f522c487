#pragma once

#include <optional>
#include <string>

#include "Classes/Resume/KQResumeStateListController.h"

// The applications whose resume a company has viewed (the first tab of the resume states).
class KQBeViewedListController : public KQResumeStateListController {
  public:
    std::string className() const override { return "KQBeViewedListController"; }
    [[nodiscard]] const char* resumeType() const override { return "1"; }
    std::optional<std::string> pageName() const override { return "被查看列表页"; }
};
