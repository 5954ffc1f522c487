#pragma once

#include "Classes/Company/KQPositionOptionChooser.h"
#include "Classes/Kit/forms/KQArrayConst.h"

// The kind of work (全职, 兼职, 实习), written into the record's JobType; its separators are the table's own.
class KQChooseWorkTypeController : public KQPositionOptionChooser {
  public:
    static constexpr const char* kScene = "KQChooseWorkTypeController";

    KQChooseWorkTypeController()
        : KQPositionOptionChooser("选择工作类型", {"全职", "兼职", "实习"}, &KQPositionInfoModel::JobType,
                                  false) {}
    std::string className() const override { return kScene; }
};
