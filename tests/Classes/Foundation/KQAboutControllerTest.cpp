/*
 * Checks the about page as opened from both the seeker's and the company's storyboard: its texts
 * come from settings, the site opens in a web page, and quick taps on the version switch on the
 * problem report button. Each version tap raises a count and schedules a reset to 0 one second
 * later, so the tests move the clock by hand to place taps before or after a reset. The report
 * button's state lives in a shared object and outlasts a page, so cases that run in a row must
 * clear it first.
 */
#include "Classes/Foundation/KQAboutController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/Clock.h"
#include "platform/kits/BugReport.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::SettingsOverride;

class KQAboutControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The storyboards can hand out the page by its identifier once its scenes are registered,
        // so this comes before any open().
        KQAboutController::registerScenes();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
    }

    // Uses EXPECT rather than ASSERT because ASSERT cannot be used in a function that returns a
    // value; callers may get null.
    std::shared_ptr<KQAboutController> open(
        const char* storyboard = KQCustormTabBarController::kProfileStoryboard) {
        auto scene = ui::Storyboard::storyboardWithName(storyboard)
                         ->instantiateViewControllerWithIdentifier(KQAboutController::kScene);
        auto about = std::dynamic_pointer_cast<KQAboutController>(scene);
        EXPECT_NE(about, nullptr);
        if (about) push(about);
        return about;
    }

    // Taps the version `taps` times, `gap` seconds of the clock apart.
    void tapVersion(int taps, double gap) {
        // The clock moves between taps but not after the last, so n taps span (n - 1) * gap
        // seconds: 5 taps at 0.24 take 0.96 s.
        for (int i = 0; i < taps; ++i) {
            if (i > 0) base::Clock::advance(gap);
            ASSERT_TRUE(tap("version"));
        }
    }
};

TEST_F(KQAboutControllerTest, ShowsTheVersionTheSiteAndThePhoneInBothCentres) {
    for (const char* storyboard : {KQCustormTabBarController::kProfileStoryboard,
                                   KQCustormTabBarController::kCompanyProfileStoryboard}) {
        SCOPED_TRACE(storyboard);
        auto about = open(storyboard);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->title(), "关于宽桥轩");
        EXPECT_EQ(titleOf(about->version()), "宽桥轩 v2.3.0 (230)");
        // The site as a person reads it, not the address of the page behind it.
        EXPECT_EQ(titleOf(about->url()), "127.0.0.1:18080");
        EXPECT_EQ(titleOf(about->phone()), "400-820-6688");
        driver.tapBack();
        driver.settle();
    }
}

TEST_F(KQAboutControllerTest, TheVersionSiteAndPhoneAreSettings) {
    // In place before open(), so the page is built from these values.
    SettingsOverride settings(nlohmann::json{{"app.shortVersion", "2.1"},
                                             {"app.build", "20"},
                                             {"web.siteAddress", "www.kqx.example.com"},
                                             {"app.servicePhone", "0755-1234567"}});
    auto about = open();
    EXPECT_EQ(titleOf(about->version()), "宽桥轩 v2.1 (20)");
    EXPECT_EQ(titleOf(about->url()), "www.kqx.example.com");
    EXPECT_EQ(titleOf(about->phone()), "0755-1234567");

    ASSERT_TRUE(tap("phone"));
    driver.settle();
    // Tapping the number pushes nothing, which also leaves the page in front for the tap on the
    // site.
    EXPECT_EQ(driver.navigationController()->topViewController(), about);

    ASSERT_TRUE(tap("url"));
    driver.settle();
    auto web =
        std::dynamic_pointer_cast<WebViewController>(driver.navigationController()->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "http://www.kqx.example.com");  // the title, given a scheme when it loads
}

TEST_F(KQAboutControllerTest, FiveTapsWithinASecondSwitchTheReportButtonOn) {
    struct Case {
        int taps;
        double gap;
        bool on;
    } cases[] = {
        {5, 0.2, true},   {5, 0.24, true},  // the fifth 0.96 s after the first
        {5, 0.25, false},                   // the fifth only at 1.0 s: the first tap's reset came first
        {5, 0.5, false},  {4, 0.1, false}, {7, 0.1, true},  // taps after the fifth change nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps) + " taps " + std::to_string(c.gap) + " s apart");
        // Shared by all pages, so a case that switched the button on would otherwise make the next
        // one pass or fail wrongly.
        kits::BugReport::shared().setReportButtonShown(false);
        auto about = open();
        tapVersion(c.taps, c.gap);
        EXPECT_EQ(kits::BugReport::shared().isReportButtonShown(), c.on);
        // With 7 taps at 0.1 s the fifth lands at 0.4 s and shows the message; the sixth and
        // seventh raise the count to 7 but add no second message.
        const auto huds = driver.hudTexts();
        EXPECT_EQ(std::count(huds.begin(), huds.end(), "问题反馈按钮已打开，下次启动应用后关闭"),
                  c.on ? 1 : 0);
        if (c.on) EXPECT_EQ(about->versionClickCount(), c.taps);
        // Two seconds outlast the reset of the last tap, due one second after it, so no reset
        // reaches into the next case.
        driver.settle(2);
        EXPECT_EQ(about->versionClickCount(), 0) << "after the resets";
        driver.tapBack();
        driver.settle();
    }
}

// A series that failed starts again: the count goes back to 0 a second after each tap.
TEST_F(KQAboutControllerTest, ASlowSeriesCanBeFollowedByAQuickOne) {
    auto about = open();
    // The taps fall at 0, 0.6 and 1.2 s, so the first reset, at 1.0 s, comes before the third tap.
    tapVersion(3, 0.6);
    EXPECT_FALSE(kits::BugReport::shared().isReportButtonShown());
    // The third tap's reset is due exactly now. Were it still pending, it would clear the count in
    // the middle of the quick series.
    base::Clock::advance(1.0);
    EXPECT_EQ(about->versionClickCount(), 0);
    tapVersion(5, 0.1);
    EXPECT_TRUE(kits::BugReport::shared().isReportButtonShown());
}

// The resets still pending when the page goes do nothing.
TEST_F(KQAboutControllerTest, ThePageGoesWithItsPendingResets) {
    std::weak_ptr<KQAboutController> gone;
    {
        auto about = open();
        tapVersion(2, 0.1);
        gone = about;
    }
    driver.tapBack();
    driver.settle();
    EXPECT_TRUE(gone.expired());
    // Moves past the due times of both resets, after the page they were meant for has been
    // destroyed.
    base::Clock::advance(2);
}

}  // namespace

// The fixture's unnamed namespace is closed above, but its names stay visible in the rest of this
// source file. The label drops the scheme, path and query, while the tap still loads the full
// setting.
TEST_F(KQAboutControllerTest, TheSiteShowsItsHostAndOpensTheWholeAddress) {
    SettingsOverride settings(
        nlohmann::json{{"web.siteAddress", "https://www.kqx.example.com/about/index.html?from=app"}});
    auto about = open();
    EXPECT_EQ(titleOf(about->url()), "www.kqx.example.com");
    ASSERT_TRUE(tap("url"));
    driver.settle();
    auto web =
        std::dynamic_pointer_cast<WebViewController>(driver.navigationController()->topViewController());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->url(), "https://www.kqx.example.com/about/index.html?from=app");
}
