#include "Classes/Talent/TalentScenes.h"

#include "Classes/Talent/KQApplicantManageController.h"
#include "Classes/Talent/KQInterviewManageController.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQPositonRecieveResumeController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/KQResumeManagementViewController.h"
#include "Classes/Talent/KQResumeSearchFilters.h"
#include "Classes/Talent/KQSearchResumeCell.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "Classes/Talent/KQSelfIntroductionView.h"

void registerTalentScenes() {
    KQResumeInfoController::registerStoryboard();
    KQSearchResumeController::registerStoryboard();
    KQSearchResumeResultController::registerScene();
    KQSearchResumeCell::registerNib();
    KQResumeManagementViewController::registerScene();
    KQResumeDetailsController::registerStoryboard();
    KQSelfIntroductionView::registerNib();
    KQPositonRecieveResumeController::registerStoryboard();
    KQInviteView::registerNib();
    registerResumeSearchFilterScenes();
    KQInterviewManageController::registerScene();
    KQApplicantManageController::registerScene();
}
