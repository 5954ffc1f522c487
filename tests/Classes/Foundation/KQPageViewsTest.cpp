#include "Classes/Foundation/KQPageViews.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"

namespace {

class NamedPage : public ui::ViewController {
  public:
    explicit NamedPage(std::optional<std::string> page) : page_(std::move(page)) {}
    std::optional<std::string> pageName() const override { return page_; }

  private:
    std::optional<std::string> page_;
};

class KQPageViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        driver.settle();
        window.reset();
    }

    // The logged events as "begin A", "end A", oldest first.
    static std::vector<std::string> logged() {
        std::vector<std::string> lines;
        for (const auto& event : kits::Analytics::loggedEvents())
            lines.push_back(event.event + " " + event.page);
        return lines;
    }

    std::shared_ptr<ui::Window> window;
    ui::testing::Driver driver;
};

// Each showing is counted under the screen's page name in the order the containers send the
// appearance calls: the incoming screen begins before the outgoing one ends. A screen without
// a page name is not counted.
TEST_F(KQPageViewsTest, PushCoverPopAndTabSwitchAreLoggedInAppearanceOrder) {
    auto home = std::make_shared<NamedPage>("home");
    auto detail = std::make_shared<NamedPage>("detail");
    auto cover = std::make_shared<NamedPage>(std::nullopt);
    auto other = std::make_shared<NamedPage>("other");
    auto first = KQCustormNavigationController::withRootViewController(home);
    auto second = KQCustormNavigationController::withRootViewController(other);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({first, second}, false);
    window->setRootViewController(tabs);
    driver.settle();
    EXPECT_EQ(logged(), (std::vector<std::string>{"begin home"}));

    first->pushViewController(detail, false);
    driver.settle();
    first->pushViewController(cover, false);
    driver.settle();
    first->popViewControllerAnimated(false);
    driver.settle();
    first->popViewControllerAnimated(false);
    driver.settle();
    tabs->setSelectedIndex(1);
    driver.settle();

    EXPECT_EQ(logged(), (std::vector<std::string>{"begin home", "begin detail", "end home", "end detail",
                                                  "begin detail", "begin home", "end detail", "begin other",
                                                  "end home"}));
}

// The observer is the app's to install: the platform alone counts nothing, and installing it
// twice counts each showing once.
TEST_F(KQPageViewsTest, OnlyAnInstalledObserverCountsAndOnlyOnce) {
    auto plain = std::make_shared<ui::NavigationController>();
    plain->initWithRootViewController(std::make_shared<NamedPage>("uncounted"));
    window->setRootViewController(plain);
    driver.settle();
    EXPECT_TRUE(logged().empty());

    KQPageViews::install();
    KQPageViews::install();
    plain->pushViewController(std::make_shared<NamedPage>("counted"), false);
    driver.settle();
    EXPECT_EQ(logged(), (std::vector<std::string>{"begin counted", "end uncounted"}));
}

}  // namespace
