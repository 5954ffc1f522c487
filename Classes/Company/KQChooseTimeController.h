#pragma once

#include "Classes/Company/KQPositionOptionChooser.h"
#include "Classes/Kit/forms/KQArrayConst.h"

// The working years a position asks for (the same list as the seeker's work years), written into the record's
// ExperienceYear.
class KQChooseTimeController : public KQPositionOptionChooser {
  public:
    static constexpr const char* kScene = "KQChooseTimeController";

    KQChooseTimeController()
        : KQPositionOptionChooser("选择工作年限", KQArrayConst::workExperienceArray(),
                                  &KQPositionInfoModel::ExperienceYear, true) {}
    std::string className() const override { return kScene; }
};
