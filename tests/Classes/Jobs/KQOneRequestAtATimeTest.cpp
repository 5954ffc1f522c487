// Every button of the job screens that sends a request sends nothing more while it runs: the
// answer is held at the backend, the button tapped twice, exactly one request arrives, and once
// the answer is let go the button shows what it says.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "Classes/Jobs/KQCompanyDetailsController.h"
#include "Classes/Jobs/KQCompanyInfo.h"
#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"
#include "Classes/Jobs/KQPositionActions.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Jobs/JobsTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

// The position tab stands in here: a screen with the position bar at its bottom.
class GuardedBarHost : public ui::ViewController, public KQAllowGuestAccess {
  public:
    std::string className() const override { return "GuardedBarHost"; }
    // The bar is built when the view loads, so `actions` is null before that and a case may reach
    // for the buttons only after the host has been pushed.
    void viewDidLoad() override {
        auto model = std::make_shared<KQPositionDetailsModel>();
        model->ID = kDemoPositionId;
        model->CompanyId = "561207";
        model->CompanyName = "深圳金辉珠宝有限公司";
        actions = std::make_shared<KQPositionActions>(*this, model);
        actions->addBottomBarTo(*view());
    }
    std::shared_ptr<KQPositionActions> actions;
};

// Makes a new record per call, so a favourite or an application from one case cannot carry over
// into the next. Both flags start as "False", since showsAnswer has to be false before the answer
// is in.
std::shared_ptr<KQSearResultModel> guardedListItem() {
    auto item = std::make_shared<KQSearResultModel>();
    item->ID = "810004";
    item->FromCompanyId = "561207";
    item->PostName = "起版师";
    item->CompanyName = "深圳金辉珠宝有限公司";
    item->IsCollect = "False";
    item->IsApply = "False";
    return item;
}

// Puts a table of actions through one sequence, check(). What differs from screen to screen sits
// in the three functions of a GuardedAction: how to open, how to tap and how to read the result.
class KQOneRequestAtATimeTest : public kqx::testing::AccountScreensTest {
  public:
    // For the table's cases, which open and tap on the test's behalf.
    using AccountScreensTest::driver;
    using AccountScreensTest::push;
    using AccountScreensTest::show;

  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        signInAsSeeker();
    }
    // A failed ASSERT can leave check() while an answer is still held; it is let go here, before
    // the base fixture is taken down.
    void TearDown() override {
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }

    // A guarded action: the screen it opens (kept by the test), one tap, and what the control
    // shows once the accepted answer is in.
    struct GuardedAction {
        const char* name;
        const char* controller;
        const char* action;
        std::function<std::shared_ptr<ui::ViewController>(KQOneRequestAtATimeTest&)> open;
        // A false return ends the case, for the second tap as for the first, so a count of one
        // request cannot come from a tap that was never made.
        std::function<bool(KQOneRequestAtATimeTest&, ui::ViewController&)> tapOnce;
        // Must be false while the answer is held and true once it has landed, so it has to read
        // something the answer changes, not something the tap itself changes.
        std::function<bool(ui::ViewController&)> showsAnswer;
    };

    void landEverything() {
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        driver.settle();
    }

    // The order carries the test: script the answer, open, let the screen's own requests finish,
    // clear the log, hold the action, tap, wait, tap again, release, count.
    void check(const GuardedAction& c) {
        SCOPED_TRACE(c.name);
        const std::string controller = c.controller;
        const std::string action = c.action;
        backend->handle(controller, action,
                        [](const sandbox::BackendRequest&) { return sandbox::envelope("1", ""); });
        auto screen = c.open(*this);
        ASSERT_NE(screen, nullptr);
        landEverything();
        // Opening a screen may send requests too. They have landed by now and are dropped from the
        // log, so the count at the end is of what the taps sent.
        backend->clearRequests();
        backend->holdAnswers(
            [action](const sandbox::BackendRequest& request) { return request.action == action; });
        ASSERT_TRUE(c.tapOnce(*this, *screen));
        // The second tap proves something only while the first request is under way, so the test
        // waits until the backend is holding it.
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
        ASSERT_TRUE(c.tapOnce(*this, *screen));
        driver.settle();
        // With the answer still held the control must look as before; it may change only once the
        // backend has accepted.
        EXPECT_FALSE(c.showsAnswer(*screen));
        backend->releaseHeld();
        landEverything();
        // Counted after everything has landed, so a second request that was merely sent late would
        // be counted too.
        EXPECT_EQ(requestCount(action), 1u);
        EXPECT_TRUE(c.showsAnswer(*screen));
        answerAsDemo();
    }

  public:
    // Public because the table's lambdas, which are not members, call it. The result tells whether
    // the button was pressed; it is kept until the screen has settled.
    bool pressConfirm() {
        const bool pressed = driver.pressAlertButton("确定");
        driver.settle();
        return pressed;
    }
};

// An unchecked cast: `Screen` must be the type that the same case's `open` made.
template <class Screen>
Screen& as(ui::ViewController& screen) {
    return static_cast<Screen&>(screen);
}

// The same actions appear on several screens, and each button gets a case of its own, because a
// guard on one button says nothing about another that sends the same request.
TEST_F(KQOneRequestAtATimeTest, EveryJobButtonSendsOneRequestWhileItsAnswerIsOnItsWay) {
    auto openBar = [](KQOneRequestAtATimeTest& test) -> std::shared_ptr<ui::ViewController> {
        test.show(std::make_shared<ui::ViewController>());
        return test.push(std::make_shared<GuardedBarHost>());
    };
    // The record is set before the push, so the screen already has it when its view loads.
    auto openDetail = [](KQOneRequestAtATimeTest& test) -> std::shared_ptr<ui::ViewController> {
        test.show(std::make_shared<ui::ViewController>());
        auto screen = std::make_shared<KQSearchResultDetailController>();
        screen->setModel(guardedListItem());
        return test.push(screen);
    };
    const GuardedAction cases[] = {
        {"position bar, collect", "MemberContacts", "CollectionJobs", openBar,
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             return test.driver.tap(as<GuardedBarHost>(screen).actions->collectionBtn());
         },
         [](ui::ViewController& screen) {
             return as<GuardedBarHost>(screen).actions->collectionBtn()->isSelected();
         }},
        {"position bar, apply confirmed twice", "MemberContacts", "AddReceiveCV", openBar,
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             // One tap here means two steps, the bar's button and then the alert's confirmation.
             // The second round therefore opens the alert again and confirms again while the first
             // application is still on its way.
             return test.driver.tap(as<GuardedBarHost>(screen).actions->mainBtn()) && test.pressConfirm();
         },
         [](ui::ViewController& screen) {
             return !as<GuardedBarHost>(screen).actions->mainBtn()->isEnabled();
         }},
        {"position page, favourite", "MemberContacts", "CollectionJobs", openDetail,
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             return test.driver.tap(as<KQSearchResultDetailController>(screen).scBtn());
         },
         [](ui::ViewController& screen) {
             // On this page an accepted favourite disables the button, whereas the bar's button
             // becomes selected.
             return !as<KQSearchResultDetailController>(screen).scBtn()->isEnabled();
         }},
        {"position page, apply", "MemberContacts", "AddReceiveCV", openDetail,
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             // No confirmation follows on this page: the tap alone sends the application.
             return test.driver.tap(as<KQSearchResultDetailController>(screen).mainBtn());
         },
         [](ui::ViewController& screen) {
             return !as<KQSearchResultDetailController>(screen).mainBtn()->isEnabled();
         }},
        {"position page, company summary's follow", "CommunityContacts", "AddOrDelAttention",
         [openDetail](KQOneRequestAtATimeTest& test) {
             // This case taps once while opening. check() lets the result land and clears the log
             // afterwards, so nothing sent by that tap is counted.
             auto screen = openDetail(test);
             test.driver.tap(std::static_pointer_cast<KQSearchResultDetailController>(screen)->gs());
             return screen;
         },
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             return test.driver.tap(as<KQSearchResultDetailController>(screen).companyInfo()->attentionBtn());
         },
         [](ui::ViewController& screen) {
             return as<KQSearchResultDetailController>(screen).companyInfo()->attentionBtn()->isSelected();
         }},
        {"company tab, follow", "CommunityContacts", "AddOrDelAttention",
         [](KQOneRequestAtATimeTest& test) -> std::shared_ptr<ui::ViewController> {
             auto record = std::make_shared<KQPositionDetailsModel>();
             record->ID = kDemoPositionId;
             record->CompanyId = "561207";
             record->CompanyName = "深圳金辉珠宝有限公司";
             auto tab = std::make_shared<KQCompanyDetailsController>();
             tab->setModel(record);
             return test.show(tab);
         },
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             return test.driver.tap(as<KQCompanyDetailsController>(screen).guanzhuBtn());
         },
         [](ui::ViewController& screen) {
             return as<KQCompanyDetailsController>(screen).guanzhuBtn()->isSelected();
         }},
        {"company introduction, follow", "CommunityContacts", "AddOrDelAttention",
         [](KQOneRequestAtATimeTest& test) -> std::shared_ptr<ui::ViewController> {
             auto company = std::make_shared<KQRecommendCompanyModel>();
             // This screen takes another model type, which keeps the company's id in `userId`; the
             // value is the one the other cases pass as CompanyId.
             company->userId = "561207";
             company->companyName = "深圳金辉珠宝有限公司";
             auto page = std::make_shared<KQPersonSkipCompanyInfoController>();
             page->setModel(company);
             return test.show(page);
         },
         [](KQOneRequestAtATimeTest& test, ui::ViewController& screen) {
             return test.driver.tap(as<KQPersonSkipCompanyInfoController>(screen).attentionBtn());
         },
         [](ui::ViewController& screen) {
             return as<KQPersonSkipCompanyInfoController>(screen).attentionBtn()->isSelected();
         }},
    };
    KQCompanyDetailsController::registerScene();
    KQPersonSkipCompanyInfoController::registerScene();
    // The table only stores functions, so no screen is opened before this loop. A failed ASSERT
    // leaves just the check() it is in, and the remaining cases still run.
    for (const auto& c : cases) check(c);
}

}  // namespace
