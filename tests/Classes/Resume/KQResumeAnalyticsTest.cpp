// The page names the resume editors report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Resume/KQAddEduController.h"
#include "Classes/Resume/KQAllResumeStateListController.h"
#include "Classes/Resume/KQApplyRecordController.h"
#include "Classes/Resume/KQBeViewedListController.h"
#include "Classes/Resume/KQWaitInterviewListController.h"
#include "Classes/Resume/KQXManagerMailController.h"
#include "Classes/Resume/KQAddExperienceController.h"
#include "Classes/Resume/KQEduTableViewController.h"
#include "Classes/Resume/KQSignatureController.h"
#include "Classes/Resume/KQWorkExperienceController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "Classes/Resume/KQResumeEditController.h"
#include "Classes/Resume/KQScanResumeController.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

// The fixture adds nothing of its own. Sign-in and the page-name check come from the shared base,
// so the suite is just its table of rows.
class KQResumeAnalyticsTest : public kqx::testing::PageNamesTest {};

// Each editor of the resume adds its row here.
std::vector<PageRow> pageRows() {
    // Each row holds a label, a function that builds the screen and the page name expected of it.
    // The functions are stored uncalled, so no controller exists until the check asks for one.
    return {
        {"education list", makeScreen<KQEduTableViewController>, "教育背景页"},
        {"education add form", makeScreen<KQAddEduController>, "增加教育背景页"},
        {"education edit form", makeScreen<KQEditEduController>, "修改教育背景页"},
        {"work list", makeScreen<KQWorkExperienceController>, "工作经验列表页"},
        {"work add form", makeScreen<KQAddExperienceController>, "添加工作经验页"},
        {"work edit form", makeScreen<KQEditWorkExperienceController>, "编辑工作经验页"},
        {"signature", makeScreen<KQSignatureController>, "修改个人签名页"},
        {"KQMyIntensionController", [] { return std::make_shared<KQMyIntensionController>(); }, "求职意向页"},
        {"KQPersonalInfoController",
         [] {
             // This screen is instantiated from a storyboard scene instead of being constructed
             // directly. Registering its scenes here, just before the lookup by name, keeps the
             // row independent of what other tests have registered.
             KQPersonalInfoController::registerScenes();
             return ui::Storyboard::storyboardWithName(KQPersonalInfoController::kStoryboard)
                 ->instantiateViewControllerWithIdentifier(KQPersonalInfoController::kScene);
         },
         "修改个人信息页"},
        {"application records", makeScreen<KQApplyRecordController>, "职位申请记录页"},
        {"recruiter letters", makeScreen<KQXManagerMailController>, "人事经理来信页"},
        {"viewed list", makeScreen<KQBeViewedListController>, "被查看列表页"},
        {"interview list", makeScreen<KQWaitInterviewListController>, "个人面试列表页"},
        {"all states list", makeScreen<KQAllResumeStateListController>, "全部简历状态列表页"},
        {"resume overview", makeScreen<KQResumeEditController>, "简历编辑页"},
        {"own resume preview", makeScreen<KQScanResumeController>, "简历预览页"},
    };
}

// A new editor is covered by adding a row to pageRows(); this body stays as it is.
TEST_F(KQResumeAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    // Sign-in comes first because the screens are built during the call below, and they are meant
    // to be built for a signed-in seeker.
    signInAsSeeker();
    expectPageNames(pageRows());
}

}  // namespace
