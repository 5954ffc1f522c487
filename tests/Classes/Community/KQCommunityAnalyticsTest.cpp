// The page names the community's screens report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Community/ActivityRuleDetailsViewController.h"
#include "Classes/Community/CommunityScenes.h"
#include "Classes/Community/CrazyLotteryViewController.h"
#include "Classes/Community/ExperienceDetailsViewController.h"
#include "Classes/Community/KQChooseRemindController.h"
#include "Classes/Community/KQCollectedStatusController.h"
#include "Classes/Community/KQComposeStatusController.h"
#include "Classes/Community/KQFocusAndFansController.h"
#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Community/KQSelectStatusTagsViewController.h"
#include "Classes/Community/KQShieldUsersController.h"
#include "Classes/Community/KQSkipCommentController.h"
#include "Classes/Community/KQSkipCommentReplyController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Community/KQStatusMessageController.h"
#include "Classes/Community/KQTagsManageViewController.h"
#include "Classes/Community/KQXSkipMentionsController.h"
#include "Classes/Community/KQZanUserController.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Community/LotteryDetailsTableViewController.h"
#include "Classes/Community/LotteryResultViewController.h"
#include "Classes/Community/RecommendedRewardsViewController.h"
#include "Classes/Community/WealthDetailsViewController.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

// The shared base class does the comparing of page names; this fixture adds only what is
// particular to the community's screens.
class KQCommunityAnalyticsTest : public kqx::testing::PageNamesTest {
  protected:
    void SetUp() override {
        // The base goes first, so that its setup is complete when the scenes are registered. Both
        // run before a test body, and so before any screen in the table is made.
        PageNamesTest::SetUp();
        registerCommunityScenes();
    }
};

// Each community screen adds its row here.
std::vector<PageRow> communityPageRows() {
    // A row holds a label, the function that makes the screen and the exact page name expected.
    // The function is passed without being called, so building the table creates no screen. The
    // names are written out here and not read from the controllers, so a name changed in a
    // controller makes its row fail until the table is changed too. A new row also needs its
    // controller's header above, because makeScreen has to know the whole class.
    return {
        {"status detail", makeScreen<KQStatusDetailController>, "动态详情页"},
        {"repost", makeScreen<KQZhuanFaController>, "转发动态页"},
        {"comment reply", makeScreen<KQSkipCommentReplyController>, "回复评论页"},
        {"mention chooser", makeScreen<KQChooseRemindController>, "提醒好友看动态页"},
        {"compose", makeScreen<KQComposeStatusController>, "发动态页"},
        {"personal home page", makeScreen<KQPersonalHomePageController>, "个人主页"},
        {"collected statuses", makeScreen<KQCollectedStatusController>, "收藏的动态列表页"},
        {"feed", makeScreen<KQStatuesTableViewController>, "动态列表页"},
        {"tag management", makeScreen<KQTagsManageViewController>, "动态标签管理页"},
        {"status tag chooser", makeScreen<KQSelectStatusTagsViewController>, "发表动态选择标页"},
        {"follow and fan lists", makeScreen<KQFocusAndFansController>, "关注或粉丝页"},
        {"blocked users", makeScreen<KQShieldUsersController>, "屏蔽的用户列表页"},
        {"message centre", makeScreen<KQStatusMessageController>, "动态消息页"},
        {"comment messages", makeScreen<KQSkipCommentController>, "消息-评论页"},
        {"mention messages", makeScreen<KQXSkipMentionsController>, "消息-提醒页"},
        {"like messages", makeScreen<KQZanUserController>, "消息-点赞页"},
        {"seeker centre", makeScreen<KQProfileViewController>, "个人中心页"},
        {"gold coins", makeScreen<WealthDetailsViewController>, "金币详情页"},
        {"experience", makeScreen<ExperienceDetailsViewController>, "经验详情页"},
        {"lottery", makeScreen<CrazyLotteryViewController>, "疯狂抽奖页"},
        {"lottery records", makeScreen<LotteryDetailsTableViewController>, "中奖历史记录页"},
        {"lottery result", makeScreen<LotteryResultViewController>, "抽奖结果页"},
        {"recommendation rewards", makeScreen<RecommendedRewardsViewController>, "推荐奖励活动页"},
        {"activity rules", makeScreen<ActivityRuleDetailsViewController>, "活动规则详情页"},
    };
}

// Runs the whole table through the one shared check, so a new screen needs a row and no test of
// its own. A screen missing from the table is not noticed here.
TEST_F(KQCommunityAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    // Signing in comes before the table is run, so every row's screen is made with the same seeker
    // signed in.
    signInAsSeeker();
    expectPageNames(communityPageRows());
}

}  // namespace
