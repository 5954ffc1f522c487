/*
 * Runs the whole tab bar controller with its real tab roots: which screens each role gets, how the
 * custom bar draws and switches tabs, how unread counts become badges, and when the announcement
 * appears. Tests store an account, call showTabBar() and then look at the controller, the custom
 * bar or the rendered window. The announcement is requested a fixed delay after the view loads, so
 * those tests first move past that delay and then wait for the answer. Confirming one stores its
 * ID in the user defaults, which decides whether the next tab bar shows it again.
 */
#include "Classes/Community/CommunityScenes.h"
#include "Classes/Company/CompanyScenes.h"
#include "Classes/Foundation/KQCustormTabBarController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iterator>
#include <thread>

#include "Classes/Community/KQProfileViewController.h"
#include "Classes/Community/KQStatuesTableViewController.h"
#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "Classes/Foundation/AnnouncementViewController.h"
#include "Classes/Foundation/KQBadgeButton.h"
#include "Classes/Foundation/KQTabbarButton.h"
#include "Classes/Jobs/JobsScenes.h"
#include "Classes/Jobs/KQPersonalHomePage.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQUnreadMessagesCount.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "Classes/Messaging/MessagingScenes.h"
#include "platform/base/Clock.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextView.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

class KQCustormTabBarControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        // The tab roots come from the later subsystems, by name.
        registerJobsScenes();
        registerCompanyScenes();
        registerCommunityScenes();
        registerMessagingScenes();
    }

    // Has to run before showTabBar(), since the roots are chosen from the stored account's type
    // while the controller is being built. The company screens come up for type "1" and also with
    // no account at all.
    static void signIn(const std::string& userId, const std::string& userType) {
        KQAccount account;
        account.UserId = userId;
        account.UserType = userType;
        account.passwd = Des::encryp(kPassword);
        KQAccountTool::saveAccount(account);
    }

    // Makes a new controller on every call and puts it in place of the old root. Each one starts
    // its own announcement delay, so a second call within a test acts like the next start of the
    // main screen.
    std::shared_ptr<KQCustormTabBarController> showTabBar() {
        auto tabs = std::make_shared<KQCustormTabBarController>();
        window->setRootViewController(tabs);
        driver.settle();
        return tabs;
    }

    // Null means the tab does not hold a navigation controller. An index past the last tab throws
    // from at() and ends the test.
    static std::shared_ptr<ui::ViewController> rootOfTab(KQCustormTabBarController& tabs, size_t index) {
        auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers().at(index));
        return navigation ? navigation->viewControllers().front() : nullptr;
    }

    static std::vector<std::string> buttonTitles(const KQTabbar& bar) {
        std::vector<std::string> titles;
        // A button without a title gives an empty string, so positions in the list still match the
        // tabs.
        for (const auto& button : bar.tabBarButtons()) titles.push_back(button->currentTitle().value_or(""));
        return titles;
    }

    // Moves past the announcement's delay and waits for its request.
    void passAnnouncementDelay(size_t expectedRequests) {
        // The count runs over the whole test, so the first tab bar passes 1 and the second 2.
        // Before the delay exactly one request fewer must have arrived, which also catches one
        // sent too early.
        EXPECT_EQ(requestCount("GetHomeAnnouncement"), expectedRequests - 1);
        // The extra tenth of a second puts the clock clearly past the delay and not right on it.
        driver.settle(KQCustormTabBarController::kAnnouncementDelay + 0.1);
        ASSERT_TRUE(waitForRequest("GetHomeAnnouncement", expectedRequests));
    }

    // The title label stands for the whole announcement: null means that none is on the screen.
    std::shared_ptr<ui::View> announcementView() { return driver.findByAccessibilityLabel("titleLab", true); }
    // Waits for the answer to put the announcement up; an answer that shows nothing is given
    // a short while to prove it.
    bool announcementShows(double timeout = kCrossThreadLimit) {
        return waitFor([&] { return announcementView() != nullptr; }, timeout);
    }
    // Seconds to wait when nothing is expected. The full limit would be spent every time, because
    // such a wait ends only by running out.
    static constexpr double kNothingShows = 0.5;

    // What a person sees: how many pixels of the window's picture, inside the view's top
    // `height` points (0: all of it), have about the colour.
    int pixelsNear(const ui::View& view, const ui::Color& colour, double height = 0) {
        // Drawn at scale 1, so one point is one pixel and view coordinates can be used as pixel
        // positions directly.
        const auto picture = ui::renderToImage(*window, 1);
        if (!picture) return 0;
        // The picture covers the whole window, so the view's corner is first converted to window
        // coordinates.
        const ui::Point origin = view.convertPointToView({0, 0}, nullptr);
        const double bottom = origin.y + (height > 0 ? height : view.bounds().height());
        int count = 0;
        for (int y = int(origin.y); y < int(bottom); ++y) {
            for (int x = int(origin.x); x < int(origin.x + view.bounds().width()); ++x) {
                const ui::Color seen = picture->pixelColor(x, y);
                // Every channel may differ by less than 0.08, about 20 steps of 255, which accepts
                // slightly blended pixels. The comparison adds 1 or 0 to the count, and alpha is
                // not looked at.
                count += std::abs(seen.red - colour.red) < 0.08 &&
                         std::abs(seen.green - colour.green) < 0.08 &&
                         std::abs(seen.blue - colour.blue) < 0.08;
            }
        }
        return count;
    }

    void answerAnnouncement(nlohmann::json envelope) {
        // The envelope is captured by value because the handler stays with the backend after this
        // function has returned.
        backend->handle("LotteryContacts", "GetHomeAnnouncement",
                        [envelope](const sandbox::BackendRequest&) { return envelope; });
    }
};

TEST_F(KQCustormTabBarControllerTest, EachRoleGetsItsRootsUnderTheFiveTitles) {
    struct Case {
        const char* name;
        const char* userType;  // nullptr: no stored account
        const char* home;
        const char* me;
    } cases[] = {
        {"job seeker", "0", "KQPersonalHomePage", "KQProfileViewController"},
        {"company", "1", "KQCompanyHomePage", "KQCompanyProfileTableViewController"},
        {"no account", nullptr, "KQCompanyHomePage", "KQCompanyProfileTableViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored; without it the case with no account would still
        // see the company's.
        KQAccountTool::removeAccount();
        if (c.userType) signIn("4711", c.userType);
        auto tabs = showTabBar();

        ASSERT_EQ(tabs->viewControllers().size(), 5u);
        // The three middle tabs are the same for everyone. Only the first and the last depend on
        // the role.
        const std::vector<std::string> classes = {c.home, "KQSearchPositionViewController",
                                                  "KQChatViewController", "KQStatuesTableViewController",
                                                  c.me};
        const std::vector<std::string> titles = {"首页", "招聘", "聊天", "动态", "我的"};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(tabs->viewControllers()[i]->className(), "KQCustormNavigationController");
            auto root = rootOfTab(*tabs, i);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->className(), classes[i]);
            EXPECT_EQ(root->title(), titles[i]);
        }
        EXPECT_EQ(rootOfTab(*tabs, 1)->storyboardName, "KQSearchPositionController");
        // The null check has to come first, as a std::string must not be built from a null
        // pointer.
        const bool seeker = c.userType && std::string(c.userType) == "0";
        // For each of these two tabs exactly one of the accessor pair is set, so code that uses
        // them must expect null for the other role.
        EXPECT_EQ(tabs->home() != nullptr, seeker);
        EXPECT_EQ(tabs->cHome() != nullptr, !seeker);
        EXPECT_EQ(tabs->profile() != nullptr, seeker);
        EXPECT_EQ(tabs->cProfile() != nullptr, !seeker);
        // The accessor must return the very controller that is shown in the tab, not a second
        // instance.
        EXPECT_EQ(tabs->postSearch(), rootOfTab(*tabs, 1));

        auto bar = tabs->customTabBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(buttonTitles(*bar), titles);
        EXPECT_EQ(tabs->selectedIndex(), 0u);
        EXPECT_EQ(bar->selectedButton(), bar->tabBarButtons().front());
        // Only the custom bar is left in the system bar.
        EXPECT_TRUE(driver.findAllByClassName("UITabBarButton", false).empty());
        EXPECT_EQ(tabs->tabBar()->subviews().size(), 1u);
        EXPECT_EQ(tabs->tabBar()->subviews().front(), bar);
    }
}

TEST_F(KQCustormTabBarControllerTest, EveryTabShowsItsIconTealWhenSelectedAndGreyOtherwise) {
    signIn(kSeekerId, "0");
    auto tabs = showTabBar();
    auto bar = tabs->customTabBar();
    ASSERT_NE(bar, nullptr);
    const auto buttons = bar->tabBarButtons();
    const std::string icons[] = {"home", "zhaopin", "chat", "statues", "profile"};
    // Checked before the loop, which uses the same index for the buttons and for the icon names.
    ASSERT_EQ(buttons.size(), std::size(icons));
    const ui::Color teal = ui::Color::rgb255(19, 181, 177);
    const ui::Color grey = ui::Color::white(0.6);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(icons[i]);
        const auto& button = buttons[i];
        ASSERT_NE(ui::Image::named(icons[i]), nullptr);
        ASSERT_NE(ui::Image::named(icons[i] + "_selected"), nullptr);
        // Images are compared by identity: asking for the same name again must give the same
        // object.
        EXPECT_EQ(button->imageForState(ui::ControlStateNormal), ui::Image::named(icons[i]));
        EXPECT_EQ(button->imageForState(ui::ControlStateSelected), ui::Image::named(icons[i] + "_selected"));

        // Above the title: the icon's strokes, in the colour of the button's state.
        const double iconHeight = button->bounds().height() * 0.6 - 5;
        const int tealPixels = pixelsNear(*button, teal, iconHeight);
        const int greyPixels = pixelsNear(*button, grey, iconHeight);
        // The controller starts on the first tab, so only that button should be teal.
        const bool selected = i == 0;
        // More than 20 pixels of the right colour show that the icon is really drawn. None at all
        // of the other colour shows that the two states are not mixed.
        EXPECT_GT(selected ? tealPixels : greyPixels, 20);
        EXPECT_EQ(selected ? greyPixels : tealPixels, 0);
    }
}

TEST_F(KQCustormTabBarControllerTest, BadgesStandOnTheRedBadgeArtwork) {
    auto badge = ui::Image::named("main_badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->size(), (ui::Size{18, 18}));
    // The pixel size is used here and not the size in points, so the middle is right at any image
    // scale.
    const ui::Color middle = badge->pixelColor(badge->pixelWidth() / 2, badge->pixelHeight() / 2);
    EXPECT_GT(middle.red, 0.8);
    EXPECT_LT(middle.green, 0.4);
    EXPECT_DOUBLE_EQ(middle.alpha, 1.0);
    // The corners stay clear, so that the badge reads as a round mark.
    EXPECT_DOUBLE_EQ(badge->pixelColor(0, 0).alpha, 0.0);
}

TEST_F(KQCustormTabBarControllerTest, AMissingRootBecomesAnEmptyTabRatherThanNoTab) {
    signIn(kSeekerId, "0");
    // Replaces the chat storyboard registered in SetUp with one that yields no controller. It must
    // happen before the tab bar is built, because the roots are made then.
    ui::Storyboard::registerStoryboard(KQCustormTabBarController::kChatStoryboard, [] { return nullptr; });
    auto tabs = showTabBar();
    ASSERT_EQ(tabs->viewControllers().size(), 5u);
    ASSERT_NE(tabs->chat(), nullptr);
    // The plain base class fills the gap. The other tabs keep their positions, and the title is
    // still set on it.
    EXPECT_EQ(tabs->chat()->className(), "ViewController");
    EXPECT_EQ(tabs->chat()->title(), "聊天");
}

TEST_F(KQCustormTabBarControllerTest, TouchingAButtonOrSelectingInCodeChangesTheTab) {
    signIn(kSeekerId, "0");
    auto tabs = showTabBar();
    auto bar = tabs->customTabBar();
    // This path starts at the custom bar and must reach the controller; the call further down goes
    // the opposite way and must update the bar's selected button.
    ASSERT_TRUE(driver.tap(bar->tabBarButtons()[3]));
    EXPECT_EQ(tabs->selectedIndex(), 3u);
    EXPECT_TRUE(bar->tabBarButtons()[3]->isSelected());
    EXPECT_FALSE(bar->tabBarButtons()[0]->isSelected());

    tabs->selectedVCIndex(1);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(bar->selectedButton(), bar->tabBarButtons()[1]);
    EXPECT_EQ(driver.navigationController()->topViewController(), tabs->postSearch());

    // An index without a tab is ignored, and the earlier selection stays.
    tabs->selectedVCIndex(9);  // no such tab
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(KQCustormTabBarControllerTest, BadgesFollowTheUnreadCountKeeper) {
    signIn(kSeekerId, "0");
    auto tabs = showTabBar();
    // The feed's first unread poll sets its count when it lands: it lands before the counts below.
    ASSERT_TRUE(allAnswersLanded());
    auto& keeper = KQUnreadMessagesCount::shareInstance();
    // The four counts are set to tell the rules apart: a recruit count shows only as a dot,
    // whatever is above zero in "1", while the chat and personal counts show as numbers. "0" is
    // passed on as a value but draws nothing.
    keeper.setRecruitCount("1");
    keeper.setChatCount("12");
    keeper.setDynamicCount("0");
    keeper.setMyCount("3");
    driver.settle();

    EXPECT_EQ(driver.badge(0), std::nullopt);  // the home tab never gets one
    EXPECT_EQ(driver.badge(1), ".");
    EXPECT_EQ(driver.badge(2), "12");
    // The item keeps the value "0"; it is the badge button that hides itself for it, as checked
    // below.
    EXPECT_EQ(driver.badge(3), "0");
    EXPECT_EQ(driver.badge(4), "3");

    auto bar = tabs->customTabBar();
    auto badgeOf = [&](size_t i) { return bar->tabBarButtons()[i]->badgeButton(); };
    EXPECT_FALSE(badgeOf(1)->isHidden());
    EXPECT_TRUE(badgeOf(3)->isHidden());
    EXPECT_EQ(badgeOf(2)->currentTitle(), "12");
    EXPECT_EQ(badgeOf(4)->currentTitle(), "3");

    // Going back to zero must take away a badge that is already showing, both the dot and the
    // number.
    keeper.setRecruitCount("0");
    keeper.setMyCount("0");
    driver.settle();
    EXPECT_TRUE(badgeOf(1)->isHidden());
    EXPECT_TRUE(badgeOf(4)->isHidden());
}

TEST_F(KQCustormTabBarControllerTest, TheBadgeBlockMayBeCalledFromAnotherThread) {
    signIn(kCompanyId, "1");
    auto tabs = showTabBar();
    KQUnreadMessagesCount::shareInstance().setMyCount("5");
    driver.settle();
    // The block is fetched and called on the second thread, as a caller outside the main thread
    // would do.
    std::thread caller([] {
        // Counts change on the main thread; only the redraw request comes from elsewhere.
        KQUnreadMessagesCount::shareInstance().updateUnreadMessagesCountBlock()();
    });
    caller.join();
    // join() only says that the call has returned. The redraw reaches the main thread later, so
    // the badge is waited for.
    EXPECT_TRUE(waitFor([&] { return driver.badge(4) == "5"; }));
    EXPECT_EQ(tabs->cProfile()->tabBarItem()->badgeValue(), "5");
}

TEST_F(KQCustormTabBarControllerTest, TheAnnouncementShowsAfterOneSecondUntilConfirmed) {
    signIn(kSeekerId, "0");
    // Taken before the controller exists, because showTabBar() itself uses up part of the delay.
    // With a delay of 1 second and 0.2 spent there, the wait below is 1 - 0.1 - 0.2 = 0.7 seconds,
    // ending a tenth before the request is due.
    const double loaded = base::Clock::uptime();
    auto tabs = showTabBar();
    // Up to just before the delay, counted from the view's load: a request sent at the delay
    // could reach the backend before the count is read.
    driver.settle(KQCustormTabBarController::kAnnouncementDelay - 0.1 - (base::Clock::uptime() - loaded));
    EXPECT_EQ(requestCount("GetHomeAnnouncement"), 0u);
    passAnnouncementDelay(1);
    ASSERT_TRUE(announcementShows());

    auto request = backend->lastRequest("GetHomeAnnouncement");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_EQ(rawHeader(*request, "userPwd"), Des::encryp(kPassword));

    auto announcement = tabs->announcement();
    ASSERT_NE(announcement, nullptr);
    ASSERT_NE(announcementView(), nullptr);
    EXPECT_EQ(announcement->titleLab()->text(), "平台公告");
    EXPECT_FALSE(announcement->contentTextView()->text().empty());
    // The button's tag is the same number that confirming stores further down as the last
    // announcement seen.
    EXPECT_EQ(announcement->btn()->tag(), 1);
    // It lies over every tab and the bar.
    EXPECT_EQ(announcement->view()->superviewPtr(), tabs->view().get());
    EXPECT_EQ(tabs->view()->subviews().back(), announcement->view());
    EXPECT_EQ(tabs->viewControllers().size(), 5u);
    // Every button a person must press says what it does: the confirm button's white title
    // on the teal bar, the closer's grey cross.
    EXPECT_EQ(announcement->btn()->currentTitle(), "我知道了");
    EXPECT_GT(pixelsNear(*announcement->btn(), ui::Color::white()), 20);
    EXPECT_GT(pixelsNear(*driver.findByAccessibilityLabel("close", true), ui::Color::gray()), 5);

    // Confirming must do three things: store the ID, take the view down and let go of the
    // controller.
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("btn", true)));
    driver.settle();
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastHomeAnnouncementID"), 1);
    EXPECT_EQ(announcementView(), nullptr);
    EXPECT_EQ(tabs->announcement(), nullptr);

    // The next tab bar asks again, but the confirmed announcement stays away.
    auto next = showTabBar();
    passAnnouncementDelay(2);
    // The request has been sent by now, so a short wait is enough to see that its answer puts
    // nothing up.
    EXPECT_FALSE(announcementShows(kNothingShows));
    EXPECT_EQ(next->announcement(), nullptr);
}

TEST_F(KQCustormTabBarControllerTest, AnAnnouncementClosedWithoutConfirmingComesBackAtTheNextTabBar) {
    signIn("69135588", "0");  // visitors ask as well
    auto tabs = showTabBar();
    passAnnouncementDelay(1);
    ASSERT_TRUE(announcementShows());
    // The cross only closes. No ID is stored, which is why the same announcement returns below.
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("close", true)));
    driver.settle();
    EXPECT_EQ(announcementView(), nullptr);
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("lastHomeAnnouncementID"), 0);

    auto next = showTabBar();
    passAnnouncementDelay(2);
    EXPECT_TRUE(announcementShows());
    EXPECT_NE(next->announcement(), nullptr);
}

TEST_F(KQCustormTabBarControllerTest, NoAnnouncementForAStoredIdARefusalOrAnEmptyAnswer) {
    signIn(kCompanyId, "1");
    // The ID is taken as a JSON value so that a case can send it as a number or as text.
    auto record = [](nlohmann::json id) {
        return nlohmann::json::array({{{"ID", id}, {"Title", "t"}, {"Content", "c"}}});
    };
    // The first two cases show that 7 and "7" both match a stored 7. In the refused case the ID 8
    // differs from the stored 0, so only the status "0" can keep the announcement away.
    struct Case {
        const char* name;
        nlohmann::json envelope;
        int64_t stored;
    } cases[] = {
        {"the stored id", sandbox::envelope("1", "", record(7)), 7},
        {"the stored id as text", sandbox::envelope("1", "", record("7")), 7},
        {"refused", sandbox::envelope("0", "no", record(8)), 0},
        {"empty userInfo", sandbox::envelope("1", "", nlohmann::json::array()), 0},
        {"no userInfo", sandbox::envelope("1"), 0},
    };
    size_t requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the stored ID and the answer have to be in place before the tab bar is built, since
        // its delay starts at once.
        base::UserDefaults::standard().setInteger(c.stored, "lastHomeAnnouncementID");
        answerAnnouncement(c.envelope);
        auto tabs = showTabBar();
        // Raised before the call: the backend's count is not reset between cases, so case n
        // expects n requests in total.
        passAnnouncementDelay(++requests);
        EXPECT_FALSE(announcementShows(kNothingShows));
        EXPECT_EQ(tabs->announcement(), nullptr);
    }
}

TEST_F(KQCustormTabBarControllerTest, AnUndecodableAnswerOrNoNetworkShowsNothing) {
    signIn(kCompanyId, "1");
    // The raw handler sends its body as it stands, without the usual ciphering. The status is 200,
    // so the failure lies in decoding and not in the transport.
    backend->handleRaw("LotteryContacts", "GetHomeAnnouncement", [](const sandbox::BackendRequest&) {
        return sandbox::RawAnswer{200, "not ciphered"};
    });
    auto tabs = showTabBar();
    passAnnouncementDelay(1);
    EXPECT_FALSE(announcementShows(kNothingShows));
    EXPECT_EQ(tabs->announcement(), nullptr);

    // A stopped backend counts no further request, so passAnnouncementDelay() would wait in vain.
    // The delay is passed by hand here.
    backend->stop();
    auto next = showTabBar();
    driver.settle(KQCustormTabBarController::kAnnouncementDelay + 0.1);
    EXPECT_FALSE(announcementShows(1));
    EXPECT_EQ(next->announcement(), nullptr);
    // The user did not ask for the announcement, so its failure must stay silent: no message in
    // the HUD either.
    EXPECT_EQ(driver.hudTexts(), std::vector<std::string>{});
}

}  // namespace
