#pragma once

#include "Classes/Company/KQPositionOptionChooser.h"
#include "Classes/Kit/forms/KQArrayConst.h"

// The education a position asks for, written into the record's AcademicRequirements.
class KQChooseEduController2 : public KQPositionOptionChooser {
  public:
    static constexpr const char* kScene = "KQChooseEduController2";

    KQChooseEduController2()
        : KQPositionOptionChooser("选择学历要求", KQArrayConst::educationalBackgroundArray(),
                                  &KQPositionInfoModel::AcademicRequirements, true) {}
    std::string className() const override { return kScene; }
};
