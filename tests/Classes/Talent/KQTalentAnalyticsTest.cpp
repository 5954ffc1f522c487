// The page names the talent screens report to the analytics service, one row per screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Classes/Talent/KQAllResumeListViewController.h"
#include "Classes/Talent/KQApplicantChooseItemController.h"
#include "Classes/Talent/KQApplicantManageController.h"
#include "Classes/Talent/KQCollectResumeController.h"
#include "Classes/Talent/KQInterviewInviteController.h"
#include "Classes/Talent/KQInterviewListViewController.h"
#include "Classes/Talent/KQInterviewManageChooseItemController.h"
#include "Classes/Talent/KQInterviewManageController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "Classes/Talent/KQPendingListViewController.h"
#include "Classes/Talent/KQPositonRecieveResumeController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "Classes/Talent/TalentScenes.h"
#include "tests/support/PageNamesTesting.h"

namespace {

using kqx::testing::makeScreen;
using kqx::testing::PageRow;

// Adds nothing to the base fixture, so the inherited set-up runs unchanged; TEST_F needs the class
// for its suite name, and the test body does the registration and sign-in itself.
class KQTalentAnalyticsTest : public kqx::testing::PageNamesTest {};

// The resume pages show a record their opener holds.
template <class Screen>
std::shared_ptr<ui::ViewController> withResumeRecord() {
    // Built as the concrete Screen because setModel is called on that type; the return then
    // converts the pointer to ui::ViewController, so the factory has one signature whichever
    // Screen it is used with.
    auto screen = std::make_shared<Screen>();
    // The record stays blank, since a row states a page name and no resume content.
    screen->setModel(std::make_shared<KQReceiveResumeModel>());
    return screen;
}

// Each talent screen adds its row here.
std::vector<PageRow> pageRows() {
    // A row holds a label, a factory and the expected page name. The factories are named here but
    // not called, so building the list creates no screen. KQResumeDetailsController uses
    // makeScreen although it shows a resume, because it is told whose resume to load by a user id,
    // through setToUserId.
    return {
        {"resume details", makeScreen<KQResumeDetailsController>, "简历详情页"},
        {"resume info", withResumeRecord<KQResumeInfoController>, "简历信息页"},
        {"interview management's resume", withResumeRecord<KQInterviewManageResumeController>,
         "面试管理中的简历详情页"},
        {"interview letter", withResumeRecord<KQInterviewInviteController>, "面试邀请页"},
        {"resume search entry", makeScreen<KQSearchResumeController>, "企业搜索简历页"},
        {"resume search results", makeScreen<KQSearchResumeResultController>, "简历搜索结果页"},
        {"collected resumes", makeScreen<KQCollectResumeController>, "收藏的简历页"},
        {"pending resumes", makeScreen<KQPendingListViewController>, "待处理列表页"},
        {"all resumes", makeScreen<KQAllResumeListViewController>, "简历库列表页"},
        {"interviews by day", makeScreen<KQInterviewListViewController>, "企业面试列表页"},
        {"a position's resumes", makeScreen<KQPositonRecieveResumeController>, "某职位收到的简历页"},
        {"interview management", makeScreen<KQInterviewManageController>, "面试管理页"},
        {"interview filter", makeScreen<KQInterviewManageChooseItemController>, "面试管理条件筛选页"},
        {"applicant management", makeScreen<KQApplicantManageController>, "求职者管理页"},
        {"applicant filter", makeScreen<KQApplicantChooseItemController>, "求职者管理条件筛选页"},
    };
}

TEST_F(KQTalentAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    registerTalentScenes();
    // Pairs kCompanyId with "1", the user type that signInAsCompany in TalentInviteTesting.h
    // stores for the same account.
    signIn(kCompanyId, "1");
    expectPageNames(pageRows());
}

}  // namespace
