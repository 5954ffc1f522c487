#pragma once

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Resume/KQPersonalInfoChooser.h"

// The years of work of the personal-information form; its separators are single lines in the
// grouped-table background colour.
class KQChooseWorkTimeController : public KQPersonalInfoChooser {
  public:
    static constexpr const char* kScene = "KQChooseWorkTimeController";

    KQChooseWorkTimeController()
        : KQPersonalInfoChooser("选择工作年限", KQArrayConst::workExperienceArray(),
                                &KQPersonalInfo::WorkYears) {}
    std::string className() const override { return kScene; }
    void viewDidLoad() override;
};
