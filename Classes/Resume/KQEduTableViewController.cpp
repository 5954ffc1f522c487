/*
 * Adapts the general resume entry list to education: a Setup names the backend actions, titles,
 * segues and row height, and the base classes do the work with it.
 */
#include "Classes/Resume/KQEduTableViewController.h"

#include "Classes/Resume/KQAddEduController.h"

namespace {

KQResumeEntryList::Setup eduListSetup() {
    KQResumeEntryList::Setup setup;
    setup.title = "教育背景";
    setup.pageName = KQEduTableViewController::kPageName;
    setup.loadAction = "GetVictoryEducation";
    setup.deleteAction = "DeleteVictoryEducation";
    // Both segues go by the scene name of the form they open.
    setup.editSegue = KQEditEduController::kScene;
    setup.addSegue = KQAddEduController::kScene;
    setup.addTitle = "添加教育背景";
    setup.rowHeight = KQEduTableViewCell::kRowHeight;
    return setup;
}

}  // namespace

void KQEduTableViewController::registerScenes() {
    registerEntryScenes<KQEduTableViewController, KQAddEduController, KQEditEduController>(kScene);
}

KQEduTableViewController::KQEduTableViewController() : KQResumeEntryListOf(eduListSetup()) {}
