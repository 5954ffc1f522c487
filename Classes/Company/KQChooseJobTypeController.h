#pragma once

#include "Classes/Company/KQPositionOptionChooser.h"
#include "Classes/Kit/forms/KQArrayConst.h"

// The kind of work of the posting form's job-type row, written into the record's JobType.
class KQChooseJobTypeController : public KQPositionOptionChooser {
  public:
    static constexpr const char* kScene = "KQChooseJobTypeController";

    KQChooseJobTypeController()
        : KQPositionOptionChooser("选择职位类型", {"全职", "兼职", "实习"}, &KQPositionInfoModel::JobType,
                                  true) {}
    std::string className() const override { return kScene; }
};
