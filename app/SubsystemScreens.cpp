#include "app/SubsystemScreens.h"

#include <memory>

#include "Classes/Foundation/KQAboutController.h"
#include "Classes/Foundation/KQAdviseController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQLoginOutController.h"
#include "platform/ui/Storyboard.h"

// Every subsystem registers its storyboards and scenes here.
#include "Classes/Jobs/KQPersonalHomePage.h"
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Jobs/KQSearchPositionController.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Jobs/KQSearchResultController.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"
#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQRecommendCompanyController.h"
#include "Classes/Jobs/KQShowAllPositionController.h"
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQXAddWorkController.h"
#include "Classes/Company/KQCompanyAuthenController.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Company/KQContactController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/KQSearchResumeCell.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "Classes/Talent/KQResumeManagementViewController.h"
#include "Classes/Resume/KQApplyRecordController.h"
#include "Classes/Resume/KQEduTableViewController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQScanResumeController.h"
#include "Classes/Resume/KQResumeEditController.h"
#include "Classes/Resume/KQResumeStateViewController.h"
#include "Classes/Resume/KQWorkExperienceController.h"
#include "Classes/Resume/KQXManagerMailController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQSelfIntroductionView.h"
#include "Classes/Community/RecommendedRewardsViewController.h"
#include "Classes/Community/CrazyLotteryViewController.h"
#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Messaging/KQChatViewController.h"

namespace kqx::app {

namespace {

// For tab roots whose subsystem does not register a storyboard of its own (yet). A storyboard
// that holds only scenes so far (the about page in the personal centres) still gets its root.
template <class Screen>
void registerPlainScreen(const char* storyboard) {
    if (ui::Storyboard::hasInitialViewController(storyboard)) return;
    ui::Storyboard::registerStoryboard(storyboard, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerSubsystemScreens() {
    KQLoginOutController::registerStoryboard();
    // The foundation's pages that the personal centres of both roles open by scene.
    KQAboutController::registerScenes();
    KQAdviseController::registerScenes();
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
    KQCompanyDetailsController::registerScene();
    KQShowAllPositionController::registerScene();
    KQRecommendCompanyController::registerScene();
    KQSearchResultDetailController::registerStoryboard();
    KQMyavouriteJobTableViewController::registerScene();
    KQCompanyHomePage::registerStoryboard();
    KQCompanyProfileTableViewController::registerStoryboard();
    KQPositonManageController::registerScene();
    KQXAddWorkController::registerScenes();
    KQCompanyIntroController::registerScenes();
    KQContactController::registerScene();
    KQCompanyAuthenController::registerScene();
    KQStatuesTableViewController::registerStoryboard();
    KQPersonalHomePageController::registerStoryboard();
    KQStatusDetailController::registerStoryboard();
    KQResumeInfoController::registerStoryboard();
    KQSearchResumeController::registerStoryboard();
    KQSearchResumeResultController::registerScene();
    KQSearchResumeCell::registerNib();
    KQResumeManagementViewController::registerScene();
    KQResumeStateViewController::registerScene();
    // The application records and the recruiters' letters, scenes and segues of the seeker's "me" storyboard.
    KQApplyRecordController::registerScene();
    KQXManagerMailController::registerScene();
    KQResumeEditController::registerStoryboard();
    KQEduTableViewController::registerScenes();
    KQWorkExperienceController::registerScenes();
    // The resume editors are scenes of the seeker's "me" storyboard, beside its root.
    KQMyIntensionController::registerScenes();
    KQPersonalInfoController::registerScenes();
    KQResumeCourseView::registerNib();
    KQScanResumeController::registerScene();
    KQResumeDetailsController::registerStoryboard();
    KQSelfIntroductionView::registerNib();
    RecommendedRewardsViewController::registerStoryboard();
    // The community's pages that the personal centres of both roles open.
    CrazyLotteryViewController::registerScenes();
    KQFocusAndFansController::registerStoryboard();
    registerPlainScreen<KQProfileViewController>(KQCustormTabBarController::kProfileStoryboard);
    registerPlainScreen<KQChatViewController>(KQCustormTabBarController::kChatStoryboard);
}

}  // namespace kqx::app
