/*
 * Runs the registrations of seven company screens in turn, each entering its own storyboard or
 * scenes. A screen registered this way can be opened by name only after its call has run, so this
 * belongs before the first such opening.
 */
#include "Classes/Company/CompanyScenes.h"

#include "Classes/Company/KQCompanyAuthenController.h"
#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Company/KQContactController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQXAddWorkController.h"

void registerCompanyScenes() {
    KQCompanyHomePage::registerStoryboard();
    KQCompanyProfileTableViewController::registerStoryboard();
    KQPositonManageController::registerScene();
    KQXAddWorkController::registerScenes();
    KQCompanyIntroController::registerScenes();
    KQContactController::registerScene();
    KQCompanyAuthenController::registerScene();
}
