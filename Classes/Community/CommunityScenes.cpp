#include "Classes/Community/CommunityScenes.h"

#include <memory>

#include "Classes/Community/CrazyLotteryViewController.h"
#include "Classes/Community/ExperienceDetailsViewController.h"
#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQHomePageToolBar.h"
#include "Classes/Community/KQNavTagsCollectionViewController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQPersonalPageHeader.h"
#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Community/KQReplyView.h"
#include "Classes/Community/KQSelectStatusTagsViewController.h"
#include "Classes/Community/KQShieldUsersController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Community/KQStatusHeadView.h"
#include "Classes/Community/KQStatusMessageController.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "Classes/Community/KQTagsManageViewController.h"
#include "Classes/Community/KQZhuanfaZanView.h"
#include "Classes/Community/RecommendedRewardsViewController.h"
#include "Classes/Community/WealthDetailsViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "platform/ui/Storyboard.h"

void registerCommunityScenes() {
    KQStatuesTableViewController::registerStoryboard();
    KQPersonalHomePageController::registerStoryboard();
    KQStatusDetailController::registerStoryboard();
    RecommendedRewardsViewController::registerStoryboard();
    CrazyLotteryViewController::registerScenes();
    KQFocusAndFansController::registerStoryboard();
    WealthDetailsViewController::registerStoryboard();
    ExperienceDetailsViewController::registerStoryboard();
    KQPersonalPageHeader::registerNib();
    KQHomePageToolBar::registerNib();
    KQStatusHeadView::registerNib();
    KQStatusToolBar::registerNib();
    KQZhuanfaZanView::registerNib();
    KQReplyView::registerNib();
    KQStatusMessageController::registerScene();
    KQNavTagsCollectionViewController::registerScene();
    KQTagsManageViewController::registerScene();
    KQSelectStatusTagsViewController::registerScene();
    KQShieldUsersController::registerScene();
    // The seeker's "me" tab holds the foundation's about page and feedback form as scenes, which
    // may have come first; they must not cost the tab its root.
    const char* profile = KQCustormTabBarController::kProfileStoryboard;
    if (!ui::Storyboard::hasInitialViewController(profile))
        ui::Storyboard::registerStoryboard(profile,
                                           [] { return std::make_shared<KQProfileViewController>(); });
}
