/*
 * Offers the job-hunting statuses and ties the pick to JobStatus of KQPersonalInfo through a
 * member pointer; the list's behaviour comes from KQPersonalInfoChooser.
 */
#pragma once

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Resume/KQPersonalInfoChooser.h"

// The job-hunting status of the personal-information form.
class KQChooseWorkStateController : public KQPersonalInfoChooser {
  public:
    static constexpr const char* kScene = "KQChooseWorkStateController";

    KQChooseWorkStateController()
        : KQPersonalInfoChooser("选择求职状态", KQArrayConst::jobHuntingStatusArray(),
                                &KQPersonalInfo::JobStatus) {}
    std::string className() const override { return kScene; }
};
