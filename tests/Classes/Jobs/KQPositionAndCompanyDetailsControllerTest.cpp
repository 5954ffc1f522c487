#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"

#include <gtest/gtest.h>

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/KQShowsPosition.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

// What a position list of any subsystem does: makes the screen by name, names the position
// through the interface and pushes it.
TEST(KQPositionAndCompanyDetailsControllerTest, AListOpensItByNameAndItKeepsThePositionItWasGiven) {
    KQPositionAndCompanyDetailsController::registerStoryboard();
    auto window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    window->makeKeyAndVisible();
    auto list = std::make_shared<ui::ViewController>();
    window->setRootViewController(KQCustormNavigationController::withRootViewController(list));
    ui::testing::Driver driver;
    driver.settle();

    auto storyboard = ui::Storyboard::storyboardWithName(KQShowsPosition::kStoryboard);
    ASSERT_NE(storyboard, nullptr);
    auto screen = storyboard->instantiateInitialViewController();
    auto* position = dynamic_cast<KQShowsPosition*>(screen.get());
    ASSERT_NE(position, nullptr);
    EXPECT_NE(dynamic_cast<KQAllowGuestAccess*>(screen.get()), nullptr);
    position->setPositionManagementId("P-1024");
    position->setIsAdd("1");
    driver.navigationController()->pushViewController(screen, true);
    driver.settle();

    auto details = std::dynamic_pointer_cast<KQPositionAndCompanyDetailsController>(
        driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details, screen);
    EXPECT_EQ(details->PositionManagementId(), "P-1024");
    EXPECT_EQ(details->IsAdd(), "1");
    EXPECT_EQ(details->model(), nullptr);
}

}  // namespace
