/*
 * Gathers the registration calls of the job screens in one function, so that a caller needs one
 * call and one include instead of knowing each screen class. Some classes register a whole
 * storyboard and others a scene within one; after the calls the screens can be instantiated by
 * name.
 */
#include "Classes/Jobs/JobsScenes.h"

#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#include "Classes/Jobs/KQPersonalHomePage.h"
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQRecommendCompanyController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Jobs/KQSearchPositionController.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Jobs/KQSearchResultController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Jobs/KQShowAllPositionController.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"

void registerJobsScenes() {
    KQPersonalHomePage::registerStoryboard();
    KQPersonSkipCompanyInfoController::registerScene();
    KQSearchPositionViewController::registerStoryboard();
    KQSearchOrderByTableViewController::registerScene();
    KQSalaryRangeController::registerScene();
    KQMoreFilterController::registerScene();
    KQSearchResultController::registerScene();
    KQSearchPositionController::registerScenes();
    KQZhaopinClassificationsViewController::registerScene();
    KQPositionAndCompanyDetailsController::registerStoryboard();
    // This scene goes into the storyboard named "KQPositionAndCompanyDetailsController", the name
    // of the container registered just above, because the container shows it as a child.
    KQCompanyDetailsController::registerScene();
    KQShowAllPositionController::registerScene();
    KQRecommendCompanyController::registerScene();
    KQSearchResultDetailController::registerStoryboard();
    KQMyavouriteJobTableViewController::registerScene();
}
