#pragma once

#include "Classes/Kit/models/KQWorkExperienceModel.h"
#include "Classes/Resume/KQEditWorkExperienceController.h"
#include "Classes/Resume/KQResumeEntryList.h"
#include "Classes/Resume/KQWorkExperienceCellTableViewCell.h"

// The seeker's work experiences ("工作经验"), scene "KQWorkExperienceController" of the
// storyboard "KQProfileViewController", pushed by the resume overview.
class KQWorkExperienceController
    : public KQResumeEntryListOf<KQWorkExperienceModel, KQWorkExperienceCellTableViewCell,
                                 KQEditWorkExperienceController> {
  public:
    static constexpr const char* kScene = "KQWorkExperienceController";
    static constexpr const char* kPageName = "工作经验列表页";

    // Makes the list, its two forms and their segues known to the storyboard (repeating is harmless).
    static void registerScenes();

    KQWorkExperienceController();
    std::string className() const override { return "KQWorkExperienceController"; }
};
