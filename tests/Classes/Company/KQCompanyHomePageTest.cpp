/*
 * Drives the company's home screen against the sandbox and checks what one home call fills, how
 * the banner turns, how the city follows a location fix and where the shortcuts lead.
 * openAnswered() gives a test a screen whose first answer is in; answerHome(), refuse() and
 * failToAnswer() then change what the next load gets. Time comes from the shared clock, which
 * settling the driver also moves on, so timing checks must first find where a turn falls. Location
 * status and fix are shared by all screens and are set again before each test.
 */
#include "Classes/Company/KQCompanyHomePage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Company/KQPopularTalentCell.h"
#include "Classes/Company/KQPositonManageController.h"
#include "Classes/Company/KQRefreshAllPositions.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeManagementViewController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "Classes/Talent/TalentScenes.h"
#include "platform/base/Clock.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Company/CompanyTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/HomeShortcutsTesting.h"

namespace {

constexpr const char* kHome = "GetCompanyHomeInfo";
// Signed in by the visitor test. This account receives the home data like a company does, but the
// shortcuts that need a real account lead it to the login screen.
constexpr const char* kCompanyVisitor = "91437669";

// A controller with no content. Its class name is all the test needs to see that rightClick()
// opened what is registered under the rewards storyboard's name.
class RewardsStandIn : public ui::ViewController {
  public:
    std::string className() const override { return "RewardsStandIn"; }
};

class KQCompanyHomePageTest : public kqx::testing::AccountScreensTest {
  protected:
    // The scenes are registered so that the shortcuts can build their screens. Location is allowed
    // but has no fix, which keeps the default city until a test sets one; it is set here every
    // time because the city test ends with the status at denied.
    void SetUp() override {
        AccountScreensTest::SetUp();
        registerTalentScenes();
        KQPositonManageController::registerScene();
        device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        device::LocationServices::setNoFix();
        signIn(kCompanyId, "1");
    }
    // A test that stops early may leave answers held. They are released before the base class
    // takes the backend down, so no request is left waiting.
    void TearDown() override {
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }

    // The tab as the tab bar shows it, its first answer in.
    std::shared_ptr<KQCompanyHomePage> openAnswered() {
        // Request counts run on through a whole test, and some tests open the screen more than
        // once. Comparing with the count from before, and not with 1, keeps the wait right for the
        // second opening too.
        const size_t before = requestCount(kHome);
        auto home = show(std::make_shared<KQCompanyHomePage>());
        EXPECT_TRUE(waitFor([&] { return requestCount(kHome) == before + 1; }));
        EXPECT_TRUE(allAnswersLanded());
        return home;
    }

    // Answers the home call with these banner records, one talent and no hot ads.
    void answerHome(const nlohmann::json& pages) {
        // The handler keeps its own copy of the pages, since it answers later calls as well as the
        // next one. It stays in force until another handler replaces it. The talent carries no
        // portrait field, which the portrait test relies on to get the default picture.
        backend->handle("HomeContacts", kHome, [pages](const sandbox::BackendRequest&) {
            nlohmann::json talent = {{"UserId", "700123"}, {"RealName", "周敏"}, {"PostName", "质检员"}};
            nlohmann::json home = {{"paList", pages}, {"popList", {talent}}, {"hotList", nlohmann::json::array()}};
            return sandbox::envelope("1", "", nlohmann::json::array({home}));
        });
    }
    // Builds records that differ in the number ending their url: pages(2) gives p0 and p1.
    // pages(0) gives an empty array, which stands for an answer without ads.
    static nlohmann::json pages(int count) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back({{"paPath", ""}, {"publicType", "3"}, {"url", "http://127.0.0.1:1/p" + std::to_string(i)}});
        return list;
    }

    static int page(const std::shared_ptr<KQCompanyHomePage>& home) { return home->pageControl()->currentPage(); }

    // Settles before looking, so a push just started has ended and its screen is on top. The
    // result is an empty string when there is no top controller.
    std::string topClassName() {
        driver.settle();
        auto top = driver.navigationController()->topViewController();
        return top ? top->className() : "";
    }
    // The home stays at the root of the stack, so popping to it lets one instance serve a whole
    // series of shortcuts without a new home call.
    void backToHome() {
        driver.navigationController()->popToRootViewControllerAnimated(false);
        driver.settle();
    }
};

TEST_F(KQCompanyHomePageTest, OneHomeCallFillsTheBannerTheTalentsAndTheHotAds) {
    auto home = openAnswered();
    auto request = backend->lastRequest(kHome);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->service, sandbox::Service::Home);
    EXPECT_EQ(request->userId, kCompanyId);
    EXPECT_TRUE(request->has("userPwd"));

    EXPECT_EQ(home->adArr().size(), 3u);
    EXPECT_EQ(home->kImageCount(), 3);
    EXPECT_EQ(home->pageControl()->numberOfPages(), 3);
    EXPECT_EQ(home->hotArr().size(), 3u);
    EXPECT_EQ(home->popularRecommendCollectionView()->numberOfItemsInSection(0), 3);
    // 375 / 1.8 + 315 comes to about 523.33. The division does not end in decimals, hence the
    // expression and the small tolerance in place of a fixed number.
    EXPECT_NEAR(home->tableHeaderView()->frame().height(), 375 / 1.8 + 315, 1e-9);
    // The banner pictures arrive after the home answer, so the first page's button is polled until
    // it has one.
    EXPECT_TRUE(waitFor([&] { return home->carousel()->pageButton(0)->imageForState(ui::ControlStateNormal) != nullptr; }));

    // The dozen popular talents of the demo's pool, the demo seeker first, each a whole record.
    ASSERT_EQ(home->popularArr().size(), 12u);
    EXPECT_EQ(home->popularArr()[0]->RealName.value_or(""), "林晓雨");
    ASSERT_EQ(home->tableView()->numberOfRowsInSection(0), 12);
    auto cell = std::dynamic_pointer_cast<KQPopularTalentCell>(home->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "林晓雨");
    // Compares the record itself and not only its name: the cell must hold the same model object
    // as the list.
    EXPECT_EQ(cell->model(), home->popularArr()[0]);
}

// A talent's portrait sits inside its row, clear of the rows above and below, and a talent
// without one shows the default portrait there (the row was bare, its texts at the edge).
TEST_F(KQCompanyHomePageTest, TalentRowsShowAPortraitInsideTheRow) {
    // The demo data has to go first, because the handler set in the scripted pass would answer
    // every later home call in this test.
    for (bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "周敏, no portrait" : "the demo's 林晓雨, a 96-point portrait");
        if (scripted) answerHome(pages(0));
        auto home = openAnswered();
        // Until the loads have ended, the picture in the row may not be the final one, and the
        // comparison with the default portrait would mean nothing.
        ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
        driver.settle();
        auto cell = std::dynamic_pointer_cast<KQPopularTalentCell>(home->tableView()->cellForRowAtIndexPath({0, 0}));
        ASSERT_NE(cell, nullptr);
        cell->layoutIfNeeded();
        auto portrait = cell->imageView();
        ASSERT_NE(portrait->image(), nullptr);
        // Checks both directions in one line: the scripted talent must show the default portrait,
        // and the demo talent must show something else.
        EXPECT_EQ(portrait->image() == KQLoadeRemoteImage::defaultPortrait(), scripted);
        const ui::Rect shown = portrait->frame();
        EXPECT_EQ(shown.size, (ui::Size{KQPopularTalentCell::kPortraitSide, KQPopularTalentCell::kPortraitSide}));
        // At least 8 points stay free above and below the portrait. The name must start to its
        // right, less than 20 points away.
        EXPECT_GE(shown.minY(), 8);
        EXPECT_LE(shown.maxY(), KQPopularTalentCell::kRowHeight - 8);
        EXPECT_GT(cell->textLabel()->frame().minX(), shown.maxX());
        EXPECT_LT(cell->textLabel()->frame().minX(), shown.maxX() + 20);
        backToHome();
    }
}

TEST_F(KQCompanyHomePageTest, ThePagesTurnEveryThreeSecondsADragStopsThemAndTheScreenIsHeldWeakly) {
    auto home = openAnswered();
    ASSERT_TRUE(home->isTimerRunning());
    // The settles so far moved the clock on: find the next turn first.
    const int start = page(home);
    // Steps of 0.05 seconds place the turn to within one step. The limit of 3.1 seconds is just
    // over one period, so a running rotation must turn inside it, while a stopped one ends the
    // loop and fails the check below.
    for (double waited = 0; page(home) == start && waited < 3.1; waited += 0.05) base::Clock::advance(0.05);
    const int first = page(home);
    // The page index wraps at three pages: a start at 2 gives a first page of 0.
    ASSERT_EQ(first, (start + 1) % 3);
    // The turn was found at most 0.05 seconds late, so 2.9 more seconds end at 2.95 at the latest,
    // still short of the next turn.
    base::Clock::advance(2.9);
    EXPECT_EQ(page(home), first);
    std::vector<int> order;
    for (int step = 0; step < 3; ++step) {
        // The first step of 0.15 carries the clock to between 3.05 and 3.1 seconds after the turn,
        // just past the next one. Full periods then land just past each following turn. With a
        // first page of 1 the order is 2, 0, 1.
        base::Clock::advance(step == 0 ? 0.15 : 3);
        order.push_back(page(home));
    }
    EXPECT_EQ(order, (std::vector<int>{(first + 1) % 3, (first + 2) % 3, first}));

    auto carousel = home->headerScrollView();
    driver.settle();
    // Touches are given in window coordinates, so the point inside the carousel is converted
    // first.
    const ui::Point from = home->carousel()->convertPointToView(ui::Point{300, 100}, nullptr);
    window->touchBegan(92, from);
    // Five moves of 8 points add up to the 40 points at which the touch is later lifted. The drag
    // has to be recognised before the stopped timer can be checked.
    for (int i = 1; i <= 5; ++i) window->touchMoved(92, ui::Point{from.x - 8 * i, from.y});
    ASSERT_TRUE(carousel->isDragging());
    EXPECT_FALSE(home->isTimerRunning());
    window->touchEnded(92, ui::Point{from.x - 40, from.y});
    driver.settle();
    EXPECT_TRUE(home->isTimerRunning());

    // The test gives up its own references to the screen and its scroll view, and show() puts
    // another controller in the window. If the weak pointer has still not expired, something else,
    // such as the rotation timer, is keeping the screen alive.
    std::weak_ptr<KQCompanyHomePage> gone = home;
    home.reset();
    carousel.reset();
    show(std::make_shared<ui::ViewController>());
    EXPECT_TRUE(gone.expired());
    // Two more periods pass with the screen gone, so a turn that was still scheduled would run
    // here and come to light.
    base::Clock::advance(6);
}

// A refused load keeps the lists and says why; a transport failure only ends the pull; a pull
// rebuilds the pages from the new count; an answer without ads after earlier ones leaves neither
// pages nor a rotation (turning stale pages would show ads that are gone).
TEST_F(KQCompanyHomePageTest, RefusalsKeepTheListsAndEachAnswerLaysOutItsOwnPages) {
    auto home = openAnswered();
    ASSERT_EQ(home->kImageCount(), 3);

    refuse("HomeContacts", kHome, "首页数据暂不可用");
    home->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows("首页数据暂不可用"));
    EXPECT_EQ(home->kImageCount(), 3);
    EXPECT_EQ(home->popularArr().size(), 12u);
    EXPECT_TRUE(home->isTimerRunning());

    failToAnswer("HomeContacts", kHome);
    // Lets the refusal's message disappear. Otherwise the check that a transport failure shows no
    // message would find the old one.
    base::Clock::advance(3);
    driver.settle();
    home->tableView()->refreshHeader()->beginRefreshing();
    // The pull must end on a failure as well as on success, or the header would go on showing a
    // refresh that is over.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(home->tableView()->refreshHeader()->isRefreshing());
    EXPECT_TRUE(driver.hudTexts().empty());
    EXPECT_EQ(home->kImageCount(), 3);

    answerHome(pages(2));
    home->tableView()->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(home->tableView()->refreshHeader()->isRefreshing());
    EXPECT_EQ(home->kImageCount(), 2);
    EXPECT_EQ(home->pageControl()->numberOfPages(), 2);
    ASSERT_TRUE(home->isTimerRunning());
    // The new answer has started its own rotation, so the turn is measured from the current page
    // and wraps at two, the new count.
    const int first = page(home);
    base::Clock::advance(3);
    EXPECT_EQ(page(home), (first + 1) % 2);
    EXPECT_EQ(home->popularArr()[0]->RealName.value_or(""), "周敏");

    // This empty answer follows one with two pages, so both the page views and the timer from
    // before have to be removed.
    answerHome(nlohmann::json::array());
    home->getData();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(home->kImageCount(), 0);
    EXPECT_EQ(home->carousel()->pageButton(0), nullptr);
    EXPECT_TRUE(home->headerScrollView()->subviews().empty());
    EXPECT_FALSE(home->isTimerRunning());
    const int held = page(home);
    // Nine seconds are three periods. Had the two old pages gone on turning, three turns would
    // have ended on the other page, so an even number of turns cannot hide a rotation here.
    base::Clock::advance(9);
    EXPECT_EQ(page(home), held);
}

TEST_F(KQCompanyHomePageTest, TheCityFollowsTheFixForTenSecondsAndADenialSaysSo) {
    // The place has an administrative area but no locality, which makes the screen fall back to
    // the area's name. 东莞市 then has to appear on the button as 东莞.
    device::Placemark dongguan;
    dongguan.administrativeArea = "东莞市";
    dongguan.location.coordinate = {23.0207, 113.7518};
    device::Geocoder::setPlaces({{dongguan, 50000}});
    auto home = openAnswered();
    // No fix has been set yet, so the button shows the city it starts with.
    EXPECT_EQ(home->cityBtn()->currentTitle(), "深圳");
    ASSERT_TRUE(home->locationManager());
    EXPECT_TRUE(home->locationManager()->isUpdatingLocation());
    // No locality: the administrative area, without its "市".
    device::LocationServices::setFix(23.0207, 113.7518);
    // Settling inside the condition moves the clock on by 0.1 seconds a try, giving the fix and
    // the place lookup time to come through.
    ASSERT_TRUE(waitFor([&] {
        driver.settle(0.1);
        return home->cityBtn()->currentTitle() == "东莞";
    }));
    // Eleven seconds are more than the ten during which the screen follows the location, so
    // updating must have stopped by itself.
    driver.settle(11);
    EXPECT_FALSE(home->locationManager()->isUpdatingLocation());

    // The status is changed before a new screen is made, because that screen decides whether to
    // start locating. When denied, it creates no location manager and keeps the starting city.
    device::LocationServices::setStatus(device::AuthorizationStatus::Denied);
    auto denied = show(std::make_shared<KQCompanyHomePage>());
    EXPECT_TRUE(hudShows(KQCompanyHomePage::kLocatingOffText));
    EXPECT_EQ(denied->locationManager(), nullptr);
    EXPECT_EQ(denied->cityBtn()->currentTitle(), "深圳");
    ASSERT_TRUE(allAnswersLanded());
}

// Each of the eight shortcuts shows its own icon over its title.
TEST_F(KQCompanyHomePageTest, EachShortcutShowsItsOwnIcon) {
    auto home = openAnswered();
    // The names on the left identify the shortcuts; refreshPosition is also the one that find()
    // takes in the refresh test below.
    kqx::testing::expectShortcutIcons(driver, {{"pending", "shortcut_pending"},
                                               {"interview", "shortcut_interview"},
                                               {"allResume", "shortcut_all_resumes"},
                                               {"recommendResume", "shortcut_smart_search"},
                                               {"companyInfo", "shortcut_company"},
                                               {"positionManage", "shortcut_positions"},
                                               {"refreshPosition", "shortcut_refresh"},
                                               {"shareApp", "shortcut_share"}});
}

// Each shortcut pushes its screen with what it sets; the visitor gate turns those that need an
// account into the login screen.
TEST_F(KQCompanyHomePageTest, ShortcutsPushTheirScreensWithWhatTheySet) {
    auto home = openAnswered();
    // The three shortcuts open the same kind of screen and differ only in the view it starts on,
    // so the index is what tells them apart.
    struct Management {
        void (KQCompanyHomePage::*action)();
        int index;
    } management[] = {{&KQCompanyHomePage::pending, 0},
                      {&KQCompanyHomePage::interview, 1},
                      {&KQCompanyHomePage::allResume, 2}};
    for (const auto& c : management) {
        SCOPED_TRACE(c.index);
        backToHome();
        ((*home).*c.action)();
        driver.settle();
        auto screen = std::dynamic_pointer_cast<KQResumeManagementViewController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->initViewIndex(), c.index);
    }
    // Both entries lead to the search results and differ in the keyword alone. The publishing time
    // and the job type have to be 不限 in each case, so neither narrows the search.
    struct Search {
        void (KQCompanyHomePage::*action)();
        const char* keyWord;
    } searches[] = {{&KQCompanyHomePage::recommendResume, "一键智搜"}, {&KQCompanyHomePage::morePopular, "热门人才"}};
    for (const auto& c : searches) {
        SCOPED_TRACE(c.keyWord);
        backToHome();
        ((*home).*c.action)();
        driver.settle();
        auto results = std::dynamic_pointer_cast<KQSearchResumeResultController>(
            driver.navigationController()->topViewController());
        ASSERT_NE(results, nullptr);
        ASSERT_NE(results->searchModel(), nullptr);
        EXPECT_EQ(results->searchModel()->keyWord, c.keyWord);
        EXPECT_EQ(results->searchModel()->publicTime, "不限");
        EXPECT_EQ(results->searchModel()->jobType, "不限");
    }
    backToHome();
    home->positionManage();
    EXPECT_EQ(topClassName(), "KQPositonManageController");
    backToHome();
    home->leftClick();
    EXPECT_EQ(topClassName(), "ChooseCityViewController");

    // A talent row opens its resume, the record handed over whole (the page's own load, held
    // here, replaces it with the record it answers).
    backToHome();
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "GetCompanyResumeDetails"; });
    ASSERT_TRUE(driver.selectRow(home->tableView(), 0, 0));
    driver.settle();
    auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->model(), home->popularArr()[0]);
    // The row must not stay selected behind the pushed resume, or it would still be marked on the
    // way back.
    EXPECT_FALSE(home->tableView()->indexPathForSelectedRow().has_value());
    // Waits until the resume request has arrived at the backend, since releasing before that would
    // not let it go.
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    backend->releaseHeld();
    EXPECT_TRUE(allAnswersLanded());

    // The banner's first page is a web page; the second hot ad a resume, fetched then shown.
    backToHome();
    home->imageBtnClick(0);
    EXPECT_EQ(topClassName(), "WebViewController");
    backToHome();
    ASSERT_TRUE(driver.selectItem(home->popularRecommendCollectionView(), 0, 1));
    ASSERT_TRUE(waitFor([&] { return topClassName() == "KQResumeInfoController"; }));
    backToHome();
    // Registered just before rightClick(), so that opening the storyboard by this name yields the
    // bare controller above.
    ui::Storyboard::registerStoryboard("RecommendedRewardsViewController",
                                       [] { return std::make_shared<RewardsStandIn>(); });
    home->rightClick();
    EXPECT_EQ(topClassName(), "RewardsStandIn");
    ASSERT_TRUE(allAnswersLanded());
}

TEST_F(KQCompanyHomePageTest, AVisitorReachesTheLoginScreenWhereAnAccountIsNeeded) {
    // Replaces the company account that SetUp signed in. This has to happen before the screen
    // opens, so that its home call is already made as the visitor.
    signIn(kCompanyVisitor, "1", "908172k");
    auto home = openAnswered();
    EXPECT_EQ(home->adArr().size(), 3u) << "the company visitor gets the home data too";
    // These three need an account. The home is popped back to before each call, so a login screen
    // left over from the previous one cannot satisfy the check.
    for (auto action : {&KQCompanyHomePage::pending, &KQCompanyHomePage::positionManage,
                        &KQCompanyHomePage::refreshPosition}) {
        backToHome();
        ((*home).*action)();
        EXPECT_EQ(topClassName(), "KQLoginViewController");
    }
    backToHome();
    // The smart search is not behind the gate: a visitor gets to the results as a company does.
    home->recommendResume();
    EXPECT_EQ(topClassName(), "KQSearchResumeResultController");
    ASSERT_TRUE(allAnswersLanded());
    // The refresh shortcut was among the three, so this shows that the gate stops it before a
    // request goes out, not merely that the login screen appears.
    EXPECT_EQ(requestCount(kRefreshAll), 0u);
}

// The refresh of all positions from the home: confirmed on "1" only.
TEST_F(KQCompanyHomePageTest, TheRefreshShortcutConfirmsOnlyAnAcceptedRefresh) {
    auto home = openAnswered();
    refuse("MemberContacts", kRefreshAll, "您还没有正在招聘的职位");
    ASSERT_TRUE(driver.tap(find("refreshPosition")));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_TRUE(hudShows("您还没有正在招聘的职位"));
    // The confirmation must be absent after a refusal; the backend's own words are shown in its
    // place.
    EXPECT_EQ(driver.findByText(KQRefreshAllPositions::kRefreshedText), nullptr);

    answerAsDemo();
    base::Clock::advance(3);
    ASSERT_TRUE(driver.tap(find("refreshPosition")));
    ASSERT_TRUE(waitForAlert(KQRefreshAllPositions::kRefreshedText));
    // The refused tap counts too: both taps sent a request, and only the second led to the
    // confirmation.
    EXPECT_EQ(requestCount(kRefreshAll), 2u);
}

TEST_F(KQCompanyHomePageTest, TheSearchBoxSelectsTheSearchTab) {
    // The tab bar controller builds its own home tab, so the storyboard has to be registered
    // before the tabs are made. The home is then taken from the top of the stack and not created
    // by the test.
    KQCompanyHomePage::registerStoryboard();
    auto tabs = std::make_shared<KQCustormTabBarController>();
    window->setRootViewController(tabs);
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    auto home = std::dynamic_pointer_cast<KQCompanyHomePage>(driver.navigationController()->topViewController());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("searchBtn", true)));
    driver.settle();
    // Tab indexes start at 0, so 1 is the second tab.
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

}  // namespace
