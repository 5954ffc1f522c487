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
#include "tests/support/AccountScreensFixture.h"

namespace {

class KQResumeAnalyticsTest : public kqx::testing::AccountScreensTest {
  protected:
    // The begin and end events logged under page, oldest first.
    static std::vector<std::string> eventsOf(const std::string& page) {
        std::vector<std::string> events;
        for (const auto& event : kits::Analytics::loggedEvents())
            if (event.page == page) events.push_back(event.event);
        return events;
    }
};

struct PageRow {
    const char* screen;
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* pageName;
};

template <class Screen>
std::shared_ptr<ui::ViewController> make() {
    return std::make_shared<Screen>();
}

// Each editor of the resume adds its row here.
std::vector<PageRow> pageRows() {
    return {
        {"education list", make<KQEduTableViewController>, "教育背景页"},
        {"education add form", make<KQAddEduController>, "增加教育背景页"},
        {"education edit form", make<KQEditEduController>, "修改教育背景页"},
        {"work list", make<KQWorkExperienceController>, "工作经验列表页"},
        {"work add form", make<KQAddExperienceController>, "添加工作经验页"},
        {"work edit form", make<KQEditWorkExperienceController>, "编辑工作经验页"},
        {"signature", make<KQSignatureController>, "修改个人签名页"},
        {"KQMyIntensionController", [] { return std::make_shared<KQMyIntensionController>(); }, "求职意向页"},
        {"KQPersonalInfoController",
         [] {
             KQPersonalInfoController::registerScenes();
             return ui::Storyboard::storyboardWithName(KQPersonalInfoController::kStoryboard)
                 ->instantiateViewControllerWithIdentifier(KQPersonalInfoController::kScene);
         },
         "修改个人信息页"},
        {"application records", make<KQApplyRecordController>, "职位申请记录页"},
        {"recruiter letters", make<KQXManagerMailController>, "人事经理来信页"},
        {"viewed list", make<KQBeViewedListController>, "被查看列表页"},
        {"interview list", make<KQWaitInterviewListController>, "个人面试列表页"},
        {"all states list", make<KQAllResumeStateListController>, "全部简历状态列表页"},
        {"resume overview", make<KQResumeEditController>, "简历编辑页"},
        {"own resume preview", make<KQScanResumeController>, "简历预览页"},
    };
}

TEST_F(KQResumeAnalyticsTest, EachScreenReportsItsPageWhenShownAndWhenCovered) {
    signInAsSeeker();
    for (const auto& row : pageRows()) {
        SCOPED_TRACE(row.screen);
        auto screen = row.make();
        ASSERT_NE(screen, nullptr);
        show(std::make_shared<ui::ViewController>());
        push(screen);
        EXPECT_EQ(eventsOf(row.pageName), (std::vector<std::string>{"begin"}));
        push(std::make_shared<ui::ViewController>());
        EXPECT_EQ(eventsOf(row.pageName), (std::vector<std::string>{"begin", "end"}));
        // Let the screen's loads land before the next row starts afresh.
        driver.settle(2);
        show(std::make_shared<ui::ViewController>());
    }
}

}  // namespace
