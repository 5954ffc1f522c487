#include "app/SubsystemScreens.h"

#include <memory>

#include "Classes/Foundation/KQAboutController.h"
#include "Classes/Foundation/KQAdviseController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQLoginOutController.h"
#include "platform/ui/Storyboard.h"

// Subsystems arrive one by one: each takes part as soon as it is in the tree.
#if __has_include("Classes/Jobs/KQPersonalHomePage.h")
#include "Classes/Jobs/KQPersonalHomePage.h"
#define KQX_HAS_PERSONAL_HOME 1
#endif
#if __has_include("Classes/Jobs/KQPersonSkipCompanyInfoController.h")
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#define KQX_HAS_COMPANY_INTRO 1
#endif
#if __has_include("Classes/Jobs/KQSearchPositionViewController.h")
#include "Classes/Jobs/KQMoreFilterController.h"
#include "Classes/Jobs/KQSalaryRangeController.h"
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"
#include "Classes/Jobs/KQSearchPositionController.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Jobs/KQSearchResultController.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"
#define KQX_HAS_POSITION_SEARCH 1
#endif
#if __has_include("Classes/Jobs/KQCompanyDetailsController.h")
#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQRecommendCompanyController.h"
#include "Classes/Jobs/KQShowAllPositionController.h"
#define KQX_HAS_COMPANY_PAGES 1
#endif
#if __has_include("Classes/Jobs/KQPositionAndCompanyDetailsController.h")
#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#define KQX_HAS_POSITION_DETAILS 1
#endif
#if __has_include("Classes/Jobs/KQSearchResultDetailController.h")
#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#define KQX_HAS_LIST_POSITION_DETAIL 1
#endif
#if __has_include("Classes/Company/KQCompanyHomePage.h")
#include "Classes/Company/KQCompanyHomePage.h"
#define KQX_HAS_COMPANY_HOME 1
#endif
#if __has_include("Classes/Company/KQCompanyProfileTableViewController.h")
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#define KQX_HAS_COMPANY_PROFILE 1
#endif
#if __has_include("Classes/Company/KQPositonManageController.h")
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQXAddWorkController.h"
#define KQX_HAS_POSITION_MANAGEMENT 1
#endif
#if __has_include("Classes/Company/KQCompanyIntroController.h")
#include "Classes/Company/KQCompanyAuthenController.h"
#include "Classes/Company/KQCompanyIntroController.h"
#include "Classes/Company/KQContactController.h"
#define KQX_HAS_COMPANY_PROFILE_FORMS 1
#endif
#if __has_include("Classes/Community/KQStatuesTableViewController.h")
#include "Classes/Community/KQStatuesTableViewController.h"
#define KQX_HAS_STATUES 1
#endif
#if __has_include("Classes/Community/KQPersonalHomePageController.h")
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQStatusDetailController.h"
#define KQX_HAS_HOME_PAGE_AND_STATUS 1
#endif
#if __has_include("Classes/Talent/KQResumeInfoController.h")
#include "Classes/Talent/KQResumeInfoController.h"
#define KQX_HAS_RESUME_INFO 1
#endif
#if __has_include("Classes/Talent/KQSearchResumeController.h")
#include "Classes/Talent/KQSearchResumeCell.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#define KQX_HAS_RESUME_SEARCH 1
#endif
#if __has_include("Classes/Talent/KQResumeManagementViewController.h")
#include "Classes/Talent/KQResumeManagementViewController.h"
#define KQX_HAS_RESUME_MANAGEMENT 1
#endif
#if __has_include("Classes/Resume/KQResumeStateViewController.h")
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
#define KQX_HAS_RESUME_STATES_AND_EDITOR 1
#endif
#if __has_include("Classes/Talent/KQResumeDetailsController.h")
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQSelfIntroductionView.h"
#define KQX_HAS_RESUME_DETAILS 1
#endif
#if __has_include("Classes/Community/RecommendedRewardsViewController.h")
#include "Classes/Community/RecommendedRewardsViewController.h"
#define KQX_HAS_REWARDS 1
#endif
#if __has_include("Classes/Community/CrazyLotteryViewController.h")
#include "Classes/Community/CrazyLotteryViewController.h"
#include "Classes/Community/KQFocusAndFansController.h"
#define KQX_HAS_CENTRE_PAGES 1
#endif
#if __has_include("Classes/Community/KQProfileViewController.h")
#include "Classes/Community/KQProfileViewController.h"
#define KQX_HAS_PROFILE 1
#endif
#if __has_include("Classes/Messaging/KQChatViewController.h")
#include "Classes/Messaging/KQChatViewController.h"
#define KQX_HAS_CHAT 1
#endif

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
#ifdef KQX_HAS_PERSONAL_HOME
    KQPersonalHomePage::registerStoryboard();
#endif
#ifdef KQX_HAS_COMPANY_INTRO
    KQPersonSkipCompanyInfoController::registerScene();
#endif
#ifdef KQX_HAS_POSITION_SEARCH
    KQSearchPositionViewController::registerStoryboard();
    KQSearchOrderByTableViewController::registerScene();
    KQSalaryRangeController::registerScene();
    KQMoreFilterController::registerScene();
    KQSearchResultController::registerScene();
    KQSearchPositionController::registerScenes();
    KQZhaopinClassificationsViewController::registerScene();
#endif
#ifdef KQX_HAS_POSITION_DETAILS
    KQPositionAndCompanyDetailsController::registerStoryboard();
#endif
#ifdef KQX_HAS_COMPANY_PAGES
    KQCompanyDetailsController::registerScene();
    KQShowAllPositionController::registerScene();
    KQRecommendCompanyController::registerScene();
#endif
#ifdef KQX_HAS_LIST_POSITION_DETAIL
    KQSearchResultDetailController::registerStoryboard();
    KQMyavouriteJobTableViewController::registerScene();
#endif
#ifdef KQX_HAS_COMPANY_HOME
    KQCompanyHomePage::registerStoryboard();
#endif
#ifdef KQX_HAS_COMPANY_PROFILE
    KQCompanyProfileTableViewController::registerStoryboard();
#endif
#ifdef KQX_HAS_POSITION_MANAGEMENT
    KQPositonManageController::registerScene();
    KQXAddWorkController::registerScenes();
#endif
#ifdef KQX_HAS_COMPANY_PROFILE_FORMS
    KQCompanyIntroController::registerScenes();
    KQContactController::registerScene();
    KQCompanyAuthenController::registerScene();
#endif
#ifdef KQX_HAS_STATUES
    KQStatuesTableViewController::registerStoryboard();
#endif
#ifdef KQX_HAS_HOME_PAGE_AND_STATUS
    KQPersonalHomePageController::registerStoryboard();
    KQStatusDetailController::registerStoryboard();
#endif
#ifdef KQX_HAS_RESUME_INFO
    KQResumeInfoController::registerStoryboard();
#endif
#ifdef KQX_HAS_RESUME_SEARCH
    KQSearchResumeController::registerStoryboard();
    KQSearchResumeResultController::registerScene();
    KQSearchResumeCell::registerNib();
#endif
#ifdef KQX_HAS_RESUME_MANAGEMENT
    KQResumeManagementViewController::registerScene();
#endif
#ifdef KQX_HAS_RESUME_STATES_AND_EDITOR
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
#endif
#ifdef KQX_HAS_RESUME_DETAILS
    KQResumeDetailsController::registerStoryboard();
    KQSelfIntroductionView::registerNib();
#endif
#ifdef KQX_HAS_REWARDS
    RecommendedRewardsViewController::registerStoryboard();
#endif
#ifdef KQX_HAS_CENTRE_PAGES
    // The community's pages that the personal centres of both roles open.
    CrazyLotteryViewController::registerScenes();
    KQFocusAndFansController::registerStoryboard();
#endif
#ifdef KQX_HAS_PROFILE
    registerPlainScreen<KQProfileViewController>(KQCustormTabBarController::kProfileStoryboard);
#endif
#ifdef KQX_HAS_CHAT
    registerPlainScreen<KQChatViewController>(KQCustormTabBarController::kChatStoryboard);
#endif
}

}  // namespace kqx::app
