#include "Classes/Resume/KQPersonalInfoController.h"

#include <gtest/gtest.h>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

class KQPersonalInfoControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KQPersonalInfoController::registerScenes();
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }

    std::shared_ptr<ui::ViewController> scene(const std::string& identifier) {
        auto storyboard = ui::Storyboard::storyboardWithName("KQProfileViewController");
        return storyboard ? storyboard->instantiateViewControllerWithIdentifier(identifier) : nullptr;
    }

    std::shared_ptr<ui::Window> window;
    ui::testing::Driver driver;
};

TEST_F(KQPersonalInfoControllerTest, AfterRegistrationSkippingLeadsThroughTheJobIntentionToTheTabBar) {
    auto form = std::dynamic_pointer_cast<KQPersonalInfoController>(scene("KQPersonalInfoController2"));
    ASSERT_NE(form, nullptr);
    form->setIsFromRegister(true);
    window->setRootViewController(KQCustormNavigationController::withRootViewController(form));
    driver.settle();
    auto skip = form->navigationItem().rightBarButtonItem();
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->title, "跳过");

    skip->action(*skip);
    driver.settle();
    auto intention = std::dynamic_pointer_cast<KQMyIntensionController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(intention, nullptr);
    EXPECT_TRUE(intention->isFromRegister());
    EXPECT_EQ(intention->restorationIdentifier, "KQMyIntensionController");

    intention->skip();
    driver.settle();
    ASSERT_NE(window->rootViewController(), nullptr);
    EXPECT_EQ(window->rootViewController()->className(), "KQCustormTabBarController");
}

TEST_F(KQPersonalInfoControllerTest, OutsideTheRegistrationThereIsNothingToSkip) {
    auto form = scene("KQPersonalInfoController2");
    ASSERT_NE(form, nullptr);
    (void)form->view();
    EXPECT_EQ(form->navigationItem().rightBarButtonItem(), nullptr);
}

}  // namespace
