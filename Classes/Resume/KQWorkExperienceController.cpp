/*
 * Configures the generic entry list for work experiences: titles, service actions, segues and row
 * height. Loading, deleting and opening the forms are left to the base class, which gets these
 * settings once, on construction.
 */
#include "Classes/Resume/KQWorkExperienceController.h"

#include "Classes/Resume/KQAddExperienceController.h"

namespace {

// A free function, because the base class needs the finished setup before any member of the
// controller exists.
KQResumeEntryList::Setup experienceListSetup() {
    KQResumeEntryList::Setup setup;
    setup.title = "工作经验";
    setup.pageName = KQWorkExperienceController::kPageName;
    setup.loadAction = "GetVictoryWorkExperience";
    setup.deleteAction = "DeleteVictoryWorkExperience";
    setup.editSegue = KQEditWorkExperienceController::kScene;
    setup.addSegue = KQAddExperienceController::kScene;
    setup.addTitle = "添加工作经验";
    setup.rowHeight = KQWorkExperienceCellTableViewCell::kRowHeight;
    return setup;
}

}  // namespace

void KQWorkExperienceController::registerScenes() {
    registerEntryScenes<KQWorkExperienceController, KQAddExperienceController, KQEditWorkExperienceController>(
        kScene);
    KQAddExperienceController::registerChooserSegue();
}

KQWorkExperienceController::KQWorkExperienceController() : KQResumeEntryListOf(experienceListSetup()) {}
