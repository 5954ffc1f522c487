/*
 * Exercises the personal home tab through the UI driver against a backend whose answers the tests
 * can replace. The fixture registers recording screens under the storyboard names the page opens,
 * signs a seeker in and leaves the device without a location. A test gets its page from
 * openAnswered(), which waits for the home answer to fill the rows, then calls an action or taps,
 * and reads the result from the navigation stack, the HUD, the request counts or
 * OpenedScene::opened(). That record and the storyboard registry are static, so SetUp has to reset
 * them. Carousel timing runs on base::Clock, advanced by hand.
 */
#include "Classes/Jobs/KQPersonalHomePage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQLocationConverter.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQShowsPosition.h"
#include "Classes/Kit/models/KQShowsResumeStates.h"
#include "Classes/Kit/models/KQShowsUserResume.h"
#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "Classes/Kit/widgets/KQHomeCarousel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Clock.h"
#include "platform/device/Geocoder.h"
#include "platform/device/LocationServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/Classes/Jobs/SearchScenesTesting.h"
#include "tests/support/AccountScreensFixture.h"
#include "tests/support/HomeShortcutsTesting.h"
#include "tests/support/ScopedRegistration.h"

namespace {

using kqx::testing::OpenedScene;
// Action names as the backend sees them. The same strings register handlers and count requests, so
// a name that differs from what the page sends leaves the count at zero and the waits run out.
constexpr const char* kHomeInfo = "GetPersonalHomeInfo";
constexpr const char* kObjective = "GetCareerObjective";
constexpr const char* kRefresh = "UpdatePersonalResume";

// Stands in for the details container, which the position pages fill: records what it was given.
class PositionStandIn : public ui::ViewController, public KQShowsPosition {
  public:
    std::string className() const override { return "PositionStandIn"; }
    void setPositionManagementId(const std::string& id) override { positionId = id; }
    void setIsAdd(const std::string& add) override { isAdd = add; }
    std::string positionId;
    std::string isAdd;
};

// Stand in for the screens of later subsystems, under their own names.
class KQResumeStateViewController : public ui::ViewController, public KQShowsResumeStates {
  public:
    std::string className() const override { return "KQResumeStateViewController"; }
    void setInitViewIndex(int index) override { initViewIndex = index; }
    // Starts at -1, which is neither 0 nor 1, the two pages the tests expect, so a screen pushed
    // without setInitViewIndex() is noticed.
    int initViewIndex = -1;
};

// Carries the guest marker, yet the shortcut test expects a visitor's preview to end at the login
// screen. The marker on the target is therefore not enough to let a visitor through
// resumePreview().
class KQResumeDetailsController : public ui::ViewController, public KQShowsUserResume, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "KQResumeDetailsController"; }
    void setToUserId(const std::string& id) override { toUserId = id; }
    // Ignored: the preview is checked by the user id it receives.
    void setModel(std::shared_ptr<KQReceiveResumeModel>) override {}
    std::string toUserId;
};

// Has no guest marker, unlike the two screens around it; a visitor who asks to edit is expected at
// the login screen.
class KQResumeEditController : public ui::ViewController {
  public:
    std::string className() const override { return "KQResumeEditController"; }
};

class RecommendedRewardsViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "RecommendedRewardsViewController"; }
};

// The results and the recommended companies are open to visitors.
class GuestOpenedScene : public OpenedScene, public KQAllowGuestAccess {
  public:
    using OpenedScene::OpenedScene;
};

class KQPersonalHomePageTest : public kqx::testing::AccountScreensTest {
  protected:
    // The three scene registrations are members, so they live as long as the fixture object, which
    // GoogleTest creates anew for each test. The factories build a fresh screen per call, so one
    // opening does not inherit the state of the one before.
    KQPersonalHomePageTest()
        : results_("KQSearchPositionController", "KQSearchResultController",
                   [] { return std::make_shared<GuestOpenedScene>("KQSearchPositionController", "KQSearchResultController"); }),
          companies_(KQPersonalHomePage::kStoryboard, KQPersonalHomePage::kCompaniesScene, [] {
              // GuestOpenedScene adds nothing but the guest marker. Its className() is the
              // inherited one, which is why the tests look for "OpenedScene" on the stack.
              return std::make_shared<GuestOpenedScene>(KQPersonalHomePage::kStoryboard, KQPersonalHomePage::kCompaniesScene);
          }),
          states_(KQShowsResumeStates::kStoryboard, KQShowsResumeStates::kScene,
                  [] { return std::make_shared<KQResumeStateViewController>(); }) {}

    void SetUp() override {
        AccountScreensTest::SetUp();
        // The record is static and survives from test to test. A leftover entry would satisfy the
        // waits for a non-empty record at once, and front() would return old criteria.
        OpenedScene::opened().clear();
        ui::Storyboard::registerStoryboard(KQShowsPosition::kStoryboard, [] { return std::make_shared<PositionStandIn>(); });
        ui::Storyboard::registerStoryboard(KQShowsUserResume::kStoryboard,
                                           [] { return std::make_shared<KQResumeDetailsController>(); });
        ui::Storyboard::registerStoryboard("KQResumeEditController",
                                           [] { return std::make_shared<KQResumeEditController>(); });
        ui::Storyboard::registerStoryboard("RecommendedRewardsViewController",
                                           [] { return std::make_shared<RecommendedRewardsViewController>(); });
        // Permission is granted but no position is known, so location() stays empty until a test
        // calls setFix(). The default city and the refused nearby search both depend on this
        // start.
        device::LocationServices::setStatus(device::AuthorizationStatus::AuthorizedWhenInUse);
        device::LocationServices::setNoFix();
        // Signed in last, on top of the base fixture; tests that need a visitor switch the account
        // themselves before they open a page.
        signInAsSeeker();
    }

    void TearDown() override {
        // SetUp put PositionStandIn under the details storyboard name. The real controller
        // registers itself again here, so tests that run later in the same process do not open the
        // recorder.
        KQPositionAndCompanyDetailsController::registerStoryboard();
        AccountScreensTest::TearDown();
    }

    // The tab as the tab bar shows it, its first answer in.
    std::shared_ptr<KQPersonalHomePage> openAnswered() {
        // Taken before the page is shown, because showing it is what sends the home call.
        // Comparing with this count rather than with 1 lets one test open several pages.
        const size_t before = requestCount(kHomeInfo);
        auto home = show(std::make_shared<KQPersonalHomePage>());
        // A counted request is not yet an answer, so the wait also needs rows. EXPECT is used
        // because GoogleTest's ASSERT macros return without a value and cannot stand in a function
        // that returns the page; after a failed wait the page is still returned.
        EXPECT_TRUE(waitFor(
            [&] { return requestCount(kHomeInfo) == before + 1 && !home->recommendJobArr().empty(); }));
        return home;
    }

    // Answers the home call with these carousel records (and one position, no tiles).
    void answerHome(const nlohmann::json& pages) {
        // The records are captured by value, since the handler runs after this method has returned
        // and its parameter is gone.
        backend->handle("HomeContacts", kHomeInfo, [pages](const sandbox::BackendRequest&) {
            nlohmann::json position = {{"ID", "810001"}, {"PostName", "微镶工"}, {"CompanyName", "金辉"}};
            // The single position makes this answer recognisable: the default answer gives ten
            // rows, so a row count of 1 proves that this one has landed. json::array() spells out
            // an empty list for the tiles, which empty braces would not give.
            nlohmann::json home = {{"paList", pages}, {"popList", {position}}, {"hotList", nlohmann::json::array()}};
            return sandbox::envelope("1", "", nlohmann::json::array({home}));
        });
    }

    static int page(const std::shared_ptr<KQPersonalHomePage>& home) { return home->pageControl()->currentPage(); }

    std::string bd09(bool latitude) {
        // The device reports WGS-84 and BD-09 is reached in two steps, by way of GCJ-02. Feeding
        // the raw device coordinates to the second step would give a shifted point.
        const auto bd = KQLocationConverter::transformFromGCJToBaidu(
            KQLocationConverter::transformFromWGSToGCJ(kDeviceFix));
        char text[64];
        // The criteria hold coordinates as text and are compared as strings, so the format matters
        // as much as the value: %lf prints six decimals.
        std::snprintf(text, sizeof text, "%lf", latitude ? bd.latitude : bd.longitude);
        return text;
    }

    kqx::testing::ScopedScene results_;
    kqx::testing::ScopedScene companies_;
    kqx::testing::ScopedScene states_;
};

TEST_F(KQPersonalHomePageTest, OneHomeCallFillsTheCarouselTheTilesAndTheRows) {
    auto home = openAnswered();
    auto request = backend->lastRequest(kHomeInfo);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->service, sandbox::Service::Home);
    EXPECT_EQ(request->userId, kSeekerId);
    // Checks that a password goes along with the user id, without comparing its value.
    EXPECT_TRUE(request->has("userPwd"));

    // The page's own count, the carousel and the page control are read separately, since the three
    // could disagree after a load.
    EXPECT_EQ(home->kImageCount(), 3);
    EXPECT_EQ(home->carousel()->pageCount(), 3);
    EXPECT_EQ(home->pageControl()->numberOfPages(), 3);
    ASSERT_TRUE(home->hotArr());
    EXPECT_EQ(home->hotArr()->size(), 3u);
    EXPECT_EQ(home->popularRecommendCollectionView()->numberOfItemsInSection(0), 3);
    EXPECT_EQ(home->tableView()->numberOfRowsInSection(0), 10);
    // 375 / 1.8 is 208.333..., so the expected height is about 523.333. The fraction does not end,
    // hence a tolerance instead of an exact comparison.
    EXPECT_NEAR(home->tableHeaderView()->frame().height(), 375 / 1.8 + 315, 1e-9);
    // Waited for on its own, because openAnswered() waits for rows and says nothing about the
    // pictures of the pages.
    EXPECT_TRUE(waitFor([&] { return home->carousel()->pageButton(0)->imageForState(ui::ControlStateNormal) != nullptr; }));
}

TEST_F(KQPersonalHomePageTest, ThreePagesAdvanceEveryThreeSecondsWrapAndADragPausesThem) {
    auto home = openAnswered();
    ASSERT_TRUE(home->isTimerRunning());
    std::vector<int> order = {page(home)};
    // Stops just short of the turn. The first step of the loop adds the missing 0.1 to reach 3
    // seconds, and the later steps add a full 3, which gives pages 0, 1, 2 and again 0.
    base::Clock::advance(2.9);
    EXPECT_EQ(page(home), 0);
    for (int step = 0; step < 3; ++step) {
        base::Clock::advance(step == 0 ? 0.1 : 3);
        order.push_back(page(home));
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    // Lets the scroll that belongs to the last turn finish, so that the offset shows the wrapped
    // position and not a point on the way there.
    driver.settle();
    EXPECT_DOUBLE_EQ(home->headerScrollView()->contentOffset().x, 0);

    // A finger on the carousel: no page turns while it drags.
    auto carousel = home->headerScrollView();
    ui::Window& screen = *window;
    // The touches are handed to the window, so the point inside the carousel is converted to
    // window coordinates first.
    const ui::Point from = carousel->convertPointToView(ui::Point{300, 150}, nullptr);
    screen.touchBegan(91, from);
    // The same touch number, 91, ties the moves to one finger. Five moves of 8 points end 40 to
    // the left, exactly where the finger is lifted below.
    for (int i = 1; i <= 5; ++i) screen.touchMoved(91, ui::Point{from.x - 8 * i, from.y});
    ASSERT_TRUE(carousel->isDragging());
    EXPECT_FALSE(home->isTimerRunning());
    const double held = carousel->contentOffset().x;
    // Nine seconds would be three turns if the rotation were running, so an unchanged offset shows
    // that the drag stopped it.
    base::Clock::advance(9);
    EXPECT_DOUBLE_EQ(carousel->contentOffset().x, held);
    screen.touchEnded(91, ui::Point{from.x - 40, from.y});
    driver.settle();
    EXPECT_TRUE(home->isTimerRunning());
    // The rotation holds the screen weakly: a screen that goes is not kept for its timer.
    std::weak_ptr<KQPersonalHomePage> gone = home;
    // Both strong references of the test have to go, and another screen has to take the page's
    // place, before expiry says anything about the timer. A reference kept here would make the
    // check fail for the wrong reason.
    home.reset();
    carousel.reset();
    show(std::make_shared<ui::ViewController>());
    EXPECT_TRUE(gone.expired());
    // Two more periods after the page is gone. Nothing is asserted: a timer callback that still
    // used the destroyed page would show up as a crash.
    base::Clock::advance(6);
}

// A later load without carousel records leaves no pages and no rotation; a refused load keeps
// what was there and says why.
TEST_F(KQPersonalHomePageTest, ALoadWithoutPagesRemovesThemAndARefusalKeepsThem) {
    auto home = openAnswered();
    ASSERT_EQ(home->carousel()->pageCount(), 3);

    refuse("HomeContacts", kHomeInfo, "首页数据暂不可用");
    home->getData();
    // The HUD text marks the moment the refusal has been handled; checking the pages earlier would
    // pass before the answer arrived.
    ASSERT_TRUE(waitForHud("首页数据暂不可用"));
    EXPECT_EQ(home->carousel()->pageCount(), 3);
    EXPECT_EQ(home->recommendJobArr().size(), 10u);
    EXPECT_TRUE(home->isTimerRunning());

    answerHome(nlohmann::json::array());
    home->getData();
    // One row instead of ten tells that the new answer is in, so the checks on the empty carousel
    // do not run against the old state.
    ASSERT_TRUE(waitFor([&] { return home->recommendJobArr().size() == 1; }));
    EXPECT_EQ(home->kImageCount(), 0);
    EXPECT_EQ(home->carousel()->pageCount(), 0);
    EXPECT_EQ(home->carousel()->pageButton(0), nullptr);
    EXPECT_TRUE(home->headerScrollView()->subviews().empty());
    EXPECT_FALSE(home->isTimerRunning());
    EXPECT_EQ(home->pageControl()->numberOfPages(), 0);
    // Three periods pass with nothing to turn. The page index has to stay 0 even though there is
    // no page behind it.
    base::Clock::advance(9);
    EXPECT_EQ(home->pageControl()->currentPage(), 0);
}

TEST_F(KQPersonalHomePageTest, TheBarFadesWithThePullAndStaysOnTop) {
    auto home = openAnswered();
    auto table = home->tableView();
    auto bar = home->navBar();
    ASSERT_NE(bar, nullptr);
    // The screen's own bar shows its items (the navigation controller's is hidden and takes none),
    // the search box clear of the city button.
    EXPECT_TRUE(driver.navigationController()->isNavigationBarHidden());
    auto city = home->cityBtn();
    auto search = driver.findByAccessibilityLabel("searchBtn", true);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(city->superviewPtr(), bar.get());
    EXPECT_EQ(search->superviewPtr(), bar.get());
    EXPECT_EQ(bar->rightItemViews().size(), 1u);
    // Read from left to right, the city button ends before the search box starts, and the search
    // box ends before the right item, so the three do not overlap.
    EXPECT_LE(city->frame().maxX(), search->frame().x());
    EXPECT_LE(search->frame().maxX(), bar->rightItemViews().front()->frame().x());
    // From 0 down to -50 the expected alpha is 1 + y / 50: -25 gives 0.5 and -50 gives 0.
    // Scrolling up, as with 120, leaves the bar fully opaque.
    struct Case {
        double y;
        double alpha;
    } cases[] = {{0, 1}, {-25, 0.5}, {-50, 0}, {120, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        table->setContentOffset(ui::Point{0, c.y});
        EXPECT_NEAR(bar->alpha(), c.alpha, 1e-9);
        // The bar's y follows the content offset; that is what keeps it at the top edge while the
        // table moves underneath.
        EXPECT_DOUBLE_EQ(bar->frame().y(), c.y);
    }
}

TEST_F(KQPersonalHomePageTest, TheCityIsShenzhenUntilAFixNamesAnother) {
    device::Placemark guangzhou;
    // The place name ends in "市", while the button is expected to show the short form "广州".
    guangzhou.locality = "广州市";
    guangzhou.location.coordinate = {23.1291, 113.2644};
    // The geocoder knows this one place, at the same coordinates the device reports further down,
    // so the lookup can have one result.
    device::Geocoder::setPlaces({{guangzhou, 50000}});
    auto home = openAnswered();
    EXPECT_EQ(home->cityBtn()->currentTitle(), "深圳");
    EXPECT_FALSE(home->location());

    device::LocationServices::setFix(23.1291, 113.2644);
    ASSERT_TRUE(waitFor([&] {
        // The clock does not move by itself, so the poll pushes it on by 0.2 seconds per try; work
        // scheduled on that clock would otherwise not come due during the wait.
        base::Clock::advance(0.2);
        return home->cityBtn()->currentTitle() == "广州";
    }));
    ASSERT_TRUE(home->location());
}

// The shortcut searches open the results with ready-made criteria: a visitor's keyword is empty
// and no objective is asked; a seeker's is the desired position.
TEST_F(KQPersonalHomePageTest, ShortcutSearchesCarryTheKeywordTypeAndBd09OfTheFix) {
    device::LocationServices::setFix(kDeviceFix.latitude, kDeviceFix.longitude);
    struct Case {
        const char* name;
        bool visitor;
        void (KQPersonalHomePage::*shortcut)();
        std::string keyWord;
        std::string type;
        // An empty optional means the name was not set at all, which is a different result from an
        // empty name.
        std::optional<std::string> typeName;
        size_t objectiveRequests;
    } cases[] = {
        {"visitor, recommended", true, &KQPersonalHomePage::recommendPosition, "", "1", std::nullopt, 0},
        {"visitor, nearby", true, &KQPersonalHomePage::nearPosition, "", "2", "距离最近", 0},
        {"seeker, recommended", false, &KQPersonalHomePage::recommendPosition, "珠宝设计师", "1", std::nullopt, 1},
        {"seeker, nearby", false, &KQPersonalHomePage::nearPosition, "珠宝设计师", "2", "距离最近", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and opened scenes add up over the cases. Without clearing both, the objective
        // count would include earlier cases and front() would return the first case's criteria.
        backend->clearRequests();
        OpenedScene::opened().clear();
        if (c.visitor) signInAsVisitor(); else signInAsSeeker();
        auto home = openAnswered();
        // The nearby search needs a known location, which reaches the page separately from the
        // home answer, so it is awaited before the shortcut runs.
        ASSERT_TRUE(waitFor([&] { return home->location().has_value(); }));
        ((*home).*c.shortcut)();
        ASSERT_TRUE(waitFor([&] { return !OpenedScene::opened().empty(); }));
        const auto& criteria = OpenedScene::opened().front().criteria;
        ASSERT_NE(criteria, nullptr);
        EXPECT_EQ(criteria->keyWord, c.keyWord);
        EXPECT_EQ(criteria->SearchType, c.type);
        EXPECT_EQ(criteria->SearchTypeName, c.typeName);
        EXPECT_EQ(criteria->area, "不限");
        EXPECT_EQ(criteria->publicTime, "不限");
        EXPECT_EQ(criteria->jobType, "不限");
        // The coordinates belong to type "2"; for the recommended search the latitude has to stay
        // unset although the page knows where it is.
        if (c.type == "2") {
            EXPECT_EQ(criteria->Latitude, bd09(true));
            EXPECT_EQ(criteria->Longitude, bd09(false));
        } else {
            EXPECT_FALSE(criteria->Latitude);
        }
        EXPECT_EQ(requestCount(kObjective), c.objectiveRequests);
        EXPECT_EQ(driver.navigationController()->viewControllers().back()->className(), "OpenedScene");
    }
}

TEST_F(KQPersonalHomePageTest, AnObjectiveRefusedSearchesWithoutAKeywordAndNoAnswerSearchesNothing) {
    auto home = openAnswered();
    refuse("MemberContacts", kObjective, "您还没有填写求职意向");
    home->recommendPosition();
    ASSERT_TRUE(waitFor([&] { return !OpenedScene::opened().empty(); }));
    EXPECT_EQ(OpenedScene::opened().front().criteria->keyWord, "");

    // Back to the home page and with an empty record, so that the check below can show that the
    // second attempt opened nothing.
    driver.navigationController()->popToRootViewControllerAnimated(false);
    OpenedScene::opened().clear();
    failToAnswer("MemberContacts", kObjective);
    home->recommendPosition();
    ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_TRUE(OpenedScene::opened().empty());
    // Without a fix there is no nearby search at all.
    home->nearPosition();
    EXPECT_TRUE(hudShows(KQPersonalHomePage::kNoLocationText));
    // The two requests are the refused and the unanswered one. The nearby search stopped before
    // asking for the objective.
    EXPECT_EQ(requestCount(kObjective), 2u);
}

TEST_F(KQPersonalHomePageTest, ARowTapMarksThePositionReadAndOpensItsDetails) {
    auto home = openAnswered();
    // A shared pointer to the record the page itself holds, so the read mark set by the tap is
    // visible through it.
    auto item = home->recommendJobArr()[2];
    EXPECT_FALSE(item->isRead);
    ASSERT_TRUE(driver.selectRow(home->tableView(), 0, 2));
    driver.settle();
    EXPECT_TRUE(item->isRead);
    auto details = std::dynamic_pointer_cast<PositionStandIn>(driver.navigationController()->topViewController());
    ASSERT_NE(details, nullptr);
    // A record without an ID would compare as "?", which the untouched empty positionId does not
    // match, so a missing ID cannot pass as a correct hand-over.
    EXPECT_EQ(details->positionId, item->ID.value_or("?"));
    EXPECT_EQ(details->isAdd, "1");
    // The pushed screen has the navigation bar, with its way back; the home hides it again.
    EXPECT_FALSE(driver.navigationController()->isNavigationBarHidden());
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(driver.navigationController()->isNavigationBarHidden());
}

// The refresh says it worked only when the backend says so.
TEST_F(KQPersonalHomePageTest, TheResumeRefreshReportsWhatTheBackendAnswers) {
    auto home = openAnswered();
    refuse("MemberContacts", kRefresh, "请先完善您的简历");
    home->refreshResume();
    ASSERT_TRUE(waitForHud("请先完善您的简历"));
    // The failure text and the success text are checked separately: a refresh that showed both
    // would pass the wait above.
    EXPECT_EQ(driver.findByText(KQPersonalHomePage::kRefreshedText), nullptr);

    failToAnswer("MemberContacts", kRefresh);
    home->refreshResume();
    ASSERT_TRUE(waitForHud(KQProgressHUD::kNotNetWorkText));
    EXPECT_EQ(driver.findByText(KQPersonalHomePage::kRefreshedText), nullptr);

    backend->handle("MemberContacts", kRefresh,
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "刷新成功"); });
    home->refreshResume();
    ASSERT_TRUE(waitForAlert(KQPersonalHomePage::kRefreshedText));
    // The success alert closes by itself; after one second on the test clock its text has to be
    // gone without a button press.
    base::Clock::advance(1.0);
    driver.settle();
    EXPECT_EQ(driver.findByText(KQPersonalHomePage::kRefreshedText), nullptr);
    // One request per attempt: refused, unanswered and accepted. A failed attempt is not repeated
    // behind the user's back.
    EXPECT_EQ(requestCount(kRefresh), 3u);
}

// Each of the eight shortcuts shows its own icon over its title.
TEST_F(KQPersonalHomePageTest, EachShortcutShowsItsOwnIcon) {
    auto home = openAnswered();
    // Pairs an accessibility label with an image name, so two shortcuts with swapped icons fail as
    // well as one without an icon.
    kqx::testing::expectShortcutIcons(driver, {{"beViewed", "shortcut_viewed"},
                                               {"interview", "shortcut_interview"},
                                               {"nearPosition", "shortcut_nearby"},
                                               {"recommendPosition", "shortcut_recommend"},
                                               {"resumePreview", "shortcut_preview"},
                                               {"resumeEdit", "shortcut_edit"},
                                               {"refreshResume", "shortcut_refresh"},
                                               {"shareApp", "shortcut_share"}});
}

// What the shortcuts and the bar open, for a seeker and for a visitor (whom the gate sends to
// the login screen where an account is needed, without a request).
TEST_F(KQPersonalHomePageTest, ShortcutsOpenTheirScreensByNameAndTheGateStopsVisitors) {
    struct Case {
        const char* name;
        void (KQPersonalHomePage::*action)();
        // A null screen skips the case for the seeker: refreshResume() sends a request and opens
        // no screen, and a tap would spoil the zero count after the loop.
        const char* seekerScreen;
        const char* visitorScreen;
    } cases[] = {
        {"be viewed", &KQPersonalHomePage::beViewed, "KQResumeStateViewController", "KQLoginViewController"},
        {"interviews", &KQPersonalHomePage::interview, "KQResumeStateViewController", "KQLoginViewController"},
        {"preview", &KQPersonalHomePage::resumePreview, "KQResumeDetailsController", "KQLoginViewController"},
        {"edit", &KQPersonalHomePage::resumeEdit, "KQResumeEditController", "KQLoginViewController"},
        {"refresh", &KQPersonalHomePage::refreshResume, nullptr, "KQLoginViewController"},
        {"rewards", &KQPersonalHomePage::rightClick, "RecommendedRewardsViewController", "RecommendedRewardsViewController"},
        {"companies", &KQPersonalHomePage::moreCompanies, "OpenedScene", "OpenedScene"},
        {"city", &KQPersonalHomePage::leftClick, "ChooseCityViewController", "ChooseCityViewController"},
        {"hot positions", &KQPersonalHomePage::morePopulaiPosition, "OpenedScene", "OpenedScene"},
    };
    // The account is switched before the page is opened, so the second pass runs on a page that a
    // visitor opened.
    for (bool visitor : {false, true}) {
        if (visitor) signInAsVisitor(); else signInAsSeeker();
        auto home = openAnswered();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (visitor ? " (visitor)" : ""));
            const char* expected = visitor ? c.visitorScreen : c.seekerScreen;
            if (!expected) continue;
            // Removes whatever the previous case pushed. Otherwise its screen could still be on
            // top and be taken for this case's result.
            driver.navigationController()->popToRootViewControllerAnimated(false);
            driver.settle();
            ((*home).*c.action)();
            driver.settle();
            EXPECT_EQ(driver.navigationController()->topViewController()->className(), expected);
        }
        // Nothing was sent for the visitor's refresh (the seeker's is not tapped here).
        EXPECT_EQ(requestCount(kRefresh), 0u);
    }
    // The loop ended as a visitor, whom the gate would send to the login screen; what the target
    // screens receive can be read only as a seeker.
    signInAsSeeker();
    auto home = openAnswered();
    home->beViewed();
    driver.settle();
    auto states = std::dynamic_pointer_cast<KQResumeStateViewController>(driver.navigationController()->topViewController());
    ASSERT_NE(states, nullptr);
    // Both shortcuts open the same screen class, so the index is what tells them apart: 0 for the
    // viewed resumes, 1 for the interviews.
    EXPECT_EQ(states->initViewIndex, 0);
    driver.navigationController()->popToRootViewControllerAnimated(false);
    home->interview();
    driver.settle();
    states = std::dynamic_pointer_cast<KQResumeStateViewController>(driver.navigationController()->topViewController());
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->initViewIndex, 1);
    driver.navigationController()->popToRootViewControllerAnimated(false);
    home->resumePreview();
    driver.settle();
    auto preview = std::dynamic_pointer_cast<KQResumeDetailsController>(driver.navigationController()->topViewController());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->toUserId, kSeekerId);
    ASSERT_FALSE(OpenedScene::opened().empty());
    // The last recorded scene comes from the final case of the table, the hot positions of the
    // visitor's pass, since nothing after the loop opens a results scene. Adding a case that opens
    // a scene behind it changes what back() returns.
    EXPECT_EQ(OpenedScene::opened().back().criteria->keyWord, "热门职位");
}

}  // namespace
