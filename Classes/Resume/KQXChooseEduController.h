/*
 * Sets up the shared chooser with the list of education levels.
 */
#pragma once

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Resume/KQPersonalInfoChooser.h"

// The education level of the personal-information form.
class KQXChooseEduController : public KQPersonalInfoChooser {
  public:
    static constexpr const char* kScene = "KQXChooseEduController";

    // The member pointer names the field of KQPersonalInfo this chooser works on, so the base
    // class needs no code for it.
    KQXChooseEduController()
        : KQPersonalInfoChooser("选择学历", KQArrayConst::educationalBackgroundArray(),
                                &KQPersonalInfo::EducationalBackground) {}
    std::string className() const override { return kScene; }
};
