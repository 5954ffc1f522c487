#include "app/SubsystemScreens.h"

#include <gtest/gtest.h>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace {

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

}  // namespace
