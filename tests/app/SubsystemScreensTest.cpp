#include "app/SubsystemScreens.h"

#include <gtest/gtest.h>

#include <functional>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsFollowList.h"
#include "Classes/Kit/models/KQShowsPositionResumes.h"
#include "Classes/Kit/models/KQShowsResumeManagement.h"
#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "Classes/Resume/KQResumeStateViewController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "sandbox/DemoBackend.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The storyboard's scene, or its initial screen for a null scene; nullptr when there is none.
std::shared_ptr<ui::ViewController> screenNamed(const char* storyboard, const char* scene) {
    auto board = ui::Storyboard::storyboardWithName(storyboard);
    if (!board) return nullptr;
    return scene ? board->instantiateViewControllerWithIdentifier(scene)
                 : board->instantiateInitialViewController();
}

TEST(SubsystemScreensTest, EveryTabRootTheTabBarAsksForIsRegisteredOnce) {
    using Tabs = KQCustormTabBarController;
    const char* storyboards[] = {Tabs::kChatStoryboard, Tabs::kProfileStoryboard};
    for (const char* name : storyboards) EXPECT_FALSE(ui::Storyboard::isRegistered(name)) << name;

    kqx::app::registerSubsystemScreens();
    kqx::app::registerSubsystemScreens();  // a second launch in the same process

    struct Case {
        const char* storyboard;
        const char* rootClass;
    } cases[] = {{Tabs::kChatStoryboard, "KQChatViewController"},
                 {Tabs::kProfileStoryboard, "KQProfileViewController"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storyboard);
        auto storyboard = ui::Storyboard::storyboardWithName(c.storyboard);
        ASSERT_NE(storyboard, nullptr);
        auto root = storyboard->instantiateInitialViewController();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->className(), c.rootClass);
    }
}

// The about page and the feedback form are scenes of both personal centres; registering them
// first must not cost a centre its root.
TEST(SubsystemScreensTest, ThePersonalCentresKeepTheirRootsBesideTheirScenes) {
    using Tabs = KQCustormTabBarController;
    kqx::app::registerSubsystemScreens();
    for (const char* name : {Tabs::kProfileStoryboard, Tabs::kCompanyProfileStoryboard}) {
        SCOPED_TRACE(name);
        auto storyboard = ui::Storyboard::storyboardWithName(name);
        ASSERT_NE(storyboard, nullptr);
        auto root = storyboard->instantiateInitialViewController();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->className(), name);
        for (const char* scene : {"KQAboutController", "KQAdviseController"}) {
            auto screen = storyboard->instantiateViewControllerWithIdentifier(scene);
            ASSERT_NE(screen, nullptr) << scene;
            EXPECT_EQ(screen->className(), scene);
        }
    }
}

// The company's screens that its home tab and centre open by name: the posted positions beside
// the centre's root, and the seekers' position details its preview pushes.
TEST(SubsystemScreensTest, TheCompanyStoryboardHoldsThePostedPositions) {
    kqx::app::registerSubsystemScreens();
    auto storyboard = ui::Storyboard::storyboardWithName(KQCustormTabBarController::kCompanyProfileStoryboard);
    ASSERT_NE(storyboard, nullptr);
    EXPECT_EQ(storyboard->instantiateInitialViewController()->className(),
              KQCustormTabBarController::kCompanyProfileStoryboard);
    auto positions = storyboard->instantiateViewControllerWithIdentifier("KQPositonManageController");
    ASSERT_NE(positions, nullptr);
    EXPECT_EQ(positions->className(), "KQPositonManageController");
    auto details = ui::Storyboard::storyboardWithName("KQPositionAndCompanyDetailsController")
                       ->instantiateViewControllerWithIdentifier("KQPositionDetailsController");
    ASSERT_NE(details, nullptr);
}

// The posting form beside the posted positions, its welfare chooser by segue, and the salary
// units in the seeker's "me" storyboard, where the form finds them by name.
TEST(SubsystemScreensTest, TheCompanyStoryboardHoldsThePostingForm) {
    kqx::app::registerSubsystemScreens();
    auto storyboard =
        ui::Storyboard::storyboardWithName(KQCustormTabBarController::kCompanyProfileStoryboard);
    ASSERT_NE(storyboard, nullptr);
    auto form = storyboard->instantiateViewControllerWithIdentifier("AddWorkController");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->className(), "KQXAddWorkController");
    auto segue = ui::Storyboard::prepareSegueWithIdentifier(form, "chooseFuli");
    ASSERT_TRUE(segue.has_value());
    EXPECT_EQ(segue->destinationViewController->className(), "KQChooseFuliController");
    auto units = ui::Storyboard::storyboardWithName("KQProfileViewController")
                     ->instantiateViewControllerWithIdentifier("KQChooseSalaryController");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->className(), "KQChooseSalaryController");
}

// What the ad router opens by name.
TEST(SubsystemScreensTest, TheScreensAdsOpenAreThereByName) {
    kqx::app::registerSubsystemScreens();
    for (const char* name :
         {"KQResumeInfoController", "KQPersonalHomePageController", "KQStatusDetailController"}) {
        auto storyboard = ui::Storyboard::storyboardWithName(name);
        ASSERT_NE(storyboard, nullptr) << name;
        auto screen = storyboard->instantiateInitialViewController();
        ASSERT_NE(screen, nullptr) << name;
        EXPECT_EQ(screen->className(), name);
    }
    auto company = ui::Storyboard::storyboardWithName("KQPersonalHomePage")
                       ->instantiateViewControllerWithIdentifier("KQPersonSkipCompanyInfoController");
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->className(), "KQPersonSkipCompanyInfoController");
}

// What the job search opens of the talent subsystem, and a position's details, all by name.
TEST(SubsystemScreensTest, TheSearchScreensFindTheResumeSearchAndThePositionDetailsByName) {
    kqx::app::registerSubsystemScreens();
    struct Case {
        const char* storyboard;
        const char* scene;  // nullptr: the initial scene
        const char* screenClass;
    } cases[] = {
        {"KQSearchResumeController", nullptr, "KQSearchResumeController"},
        {"KQSearchResumeController", "KQSearchResumeResultController", "KQSearchResumeResultController"},
        {"KQPositionAndCompanyDetailsController", nullptr, "KQPositionAndCompanyDetailsController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenClass);
        auto screen = screenNamed(c.storyboard, c.scene);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->className(), c.screenClass);
    }
    EXPECT_TRUE(ui::Nib::isRegistered("KQSearchResumeCell"));
}

// What the seeker's home tab opens of the resume, talent and community subsystems, by name; the
// resume states keep the list they are asked to show first, the preview whose resume it loads.
TEST(SubsystemScreensTest, TheHomeTabFindsTheResumeAndRewardsScreensByName) {
    kqx::app::registerSubsystemScreens();
    struct Case {
        const char* storyboard;
        const char* scene;  // nullptr: the initial scene
        const char* screenClass;
        bool openToVisitors;
    } cases[] = {
        {"ResumeState", "KQResumeStateViewController", "KQResumeStateViewController", false},
        {"ResumeState", "KQWaitInterviewListController", "KQWaitInterviewListController", false},
        {"KQProfileViewController", "KQApplyRecordController", "KQApplyRecordController", false},
        {"KQProfileViewController", "KQXManagerMailController", "KQXManagerMailController", false},
        {"KQResumeEditController", nullptr, "KQResumeEditController", false},
        {"KQResumeDetailsController", nullptr, "KQResumeDetailsController", true},
        {"RecommendedRewardsViewController", nullptr, "RecommendedRewardsViewController", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenClass);
        auto screen = screenNamed(c.storyboard, c.scene);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->className(), c.screenClass);
        EXPECT_EQ(dynamic_cast<KQAllowGuestAccess*>(screen.get()) != nullptr, c.openToVisitors);
    }
    auto states = screenNamed("ResumeState", "KQResumeStateViewController");
    auto* shows = dynamic_cast<KQShowsResumeStates*>(states.get());
    ASSERT_NE(shows, nullptr);
    shows->setInitViewIndex(KQShowsResumeStates::kInterviews);
    EXPECT_EQ(std::dynamic_pointer_cast<KQResumeStateViewController>(states)->initViewIndex(), 1);
    auto preview = screenNamed("KQResumeDetailsController", nullptr);
    ASSERT_NE(dynamic_cast<KQShowsUserResume*>(preview.get()), nullptr);
    dynamic_cast<KQShowsUserResume*>(preview.get())->setToUserId("238514");
    EXPECT_EQ(std::dynamic_pointer_cast<KQResumeDetailsController>(preview)->toUserId(), "238514");
}

// The talent and community screens the company's home tab, centre and position list open by
// name (the company library does not link theirs), each taking what the opener hands it.
TEST(SubsystemScreensTest, TheCompanyFindsTheLaterSubsystemsScreensByName) {
    kqx::app::registerSubsystemScreens();
    struct Case {
        const char* storyboard;
        const char* scene;  // nullptr: the initial scene
        const char* screenClass;
        std::function<bool(ui::ViewController&)> takes;
    } cases[] = {
        {KQShowsResumeManagement::kStoryboard, KQShowsResumeManagement::kScene,
         "KQResumeManagementViewController",
         [](ui::ViewController& screen) {
             return dynamic_cast<KQShowsResumeManagement*>(&screen) != nullptr;
         }},
        {KQShowsSearchResults::kResumeStoryboard, KQShowsSearchResults::kResumeResultsScene,
         "KQSearchResumeResultController",
         [](ui::ViewController& screen) { return dynamic_cast<KQShowsSearchResults*>(&screen) != nullptr; }},
        {KQShowsUserResume::kStoryboard, nullptr, "KQResumeDetailsController",
         [](ui::ViewController& screen) { return dynamic_cast<KQShowsUserResume*>(&screen) != nullptr; }},
        {KQShowsPositionResumes::kStoryboard, nullptr, "KQPositonRecieveResumeController",
         [](ui::ViewController& screen) {
             return dynamic_cast<KQShowsPositionResumes*>(&screen) != nullptr;
         }},
        {KQShowsFollowList::kStoryboard, nullptr, "KQFocusAndFansController",
         [](ui::ViewController& screen) { return dynamic_cast<KQShowsFollowList*>(&screen) != nullptr; }},
        {"WealthDetailsViewController", nullptr, "WealthDetailsViewController",
         [](ui::ViewController&) { return true; }},
        {"ExperienceDetailsViewController", nullptr, "ExperienceDetailsViewController",
         [](ui::ViewController&) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenClass);
        auto screen = screenNamed(c.storyboard, c.scene);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->className(), c.screenClass);
        EXPECT_TRUE(c.takes(*screen));
    }
}

// A seeker's registration in the app as built: with every subsystem's screens registered, the
// finished registration lands on the resume's personal-information form. (After the test of a
// first registration above: registrations last for the process.)
class SeekerRegistrationTest : public kqx::testing::AccountScreensTest {};

TEST_F(SeekerRegistrationTest, TheAppsRegistrationLandsOnThePersonalInformationForm) {
    kqx::app::registerSubsystemScreens();
    show(std::make_shared<KQLoginViewController>());
    ASSERT_TRUE(tap("fastRegister"));
    driver.settle();
    ASSERT_TRUE(tap("personalRegister"));
    driver.settle();
    type("account", "13712345678");
    ASSERT_TRUE(tap("verifyBtn"));
    ASSERT_TRUE(waitForHud("短信已下发到您的手机，请注意查收"));
    type("verifyNum", sandbox::DemoBackend::kDemoSmsCode);
    ASSERT_TRUE(tap("nextBtn"));
    ASSERT_TRUE(waitFor([&] { return driver.navigationStack().size() == 4; }));
    driver.settle();  // the location fix arrives
    type("passwd", "abc123");
    type("passwd2", "abc123");
    ASSERT_TRUE(tap("register"));

    std::shared_ptr<KQPersonalInfoController> form;
    ASSERT_TRUE(waitFor([&] {
        auto navigation =
            std::dynamic_pointer_cast<KQCustormNavigationController>(window->rootViewController());
        form =
            navigation
                ? std::dynamic_pointer_cast<KQPersonalInfoController>(navigation->viewControllers().front())
                : nullptr;
        return form != nullptr;
    }));
    driver.settle();
    EXPECT_TRUE(form->isFromRegister());
    EXPECT_EQ(form->restorationIdentifier, KQPersonalInfoController::kRegistrationScene);
    EXPECT_EQ(form->title(), "基本信息");
    EXPECT_EQ(form->phone()->text(), KQAccountTool::account()->Phone.value_or(""));
    EXPECT_EQ(requestCount("GetUserInfo"), 0u);

    // The seeker's "me" tab keeps its root beside the resume's scenes.
    auto me = ui::Storyboard::storyboardWithName(KQCustormTabBarController::kProfileStoryboard)
                  ->instantiateInitialViewController();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->className(), "KQProfileViewController");
}

}  // namespace
