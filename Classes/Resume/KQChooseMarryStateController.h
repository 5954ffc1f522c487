/*
 * Offers the marital statuses and ties the pick to MaritalStatus of KQPersonalInfo through a
 * member pointer; the list's behaviour comes from KQPersonalInfoChooser.
 */
#pragma once

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Resume/KQPersonalInfoChooser.h"

// The marital status of the personal-information form.
class KQChooseMarryStateController : public KQPersonalInfoChooser {
  public:
    static constexpr const char* kScene = "KQChooseMarryStateController";

    KQChooseMarryStateController()
        : KQPersonalInfoChooser("选择婚姻状况", KQArrayConst::maritalStatusArray(),
                                &KQPersonalInfo::MaritalStatus) {}
    std::string className() const override { return kScene; }
};
