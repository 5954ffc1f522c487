/*
 * Offers the identity document types and ties the pick to CardType of KQPersonalInfo through a
 * member pointer; the list's behaviour comes from KQPersonalInfoChooser.
 */
#pragma once

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Resume/KQPersonalInfoChooser.h"

// The identity document type of the personal-information form.
class KQChooseIDTypeController : public KQPersonalInfoChooser {
  public:
    static constexpr const char* kScene = "KQChooseIDTypeController";

    KQChooseIDTypeController()
        : KQPersonalInfoChooser("选择证件类型", KQArrayConst::idCardTypeArray(), &KQPersonalInfo::CardType) {}
    std::string className() const override { return kScene; }
};
