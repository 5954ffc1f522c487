// The lottery against the loopback backend on the test clock: the grid and the rules box, a run's
// highlight and its draw (the backend's prize shown wherever the highlight stopped), presses
// while a draw is under way, the draw's three outcomes, a run that outlives its screen, and the
// records and rules the screen opens.
#include "Classes/Community/CrazyLotteryViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/ActivityRuleDetailsViewController.h"
#include "Classes/Community/LotteryDetailsTableViewController.h"
#include "Classes/Community/LotteryResultViewController.h"
#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Clock.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"

namespace {

// The prize list and the draw are separate actions of one controller, so a test can script one and
// leave the other to the demo backend.
constexpr const char* kLottery = "LotteryContacts";
constexpr const char* kDraw = "StartSweepstakes";
constexpr const char* kPrizes = "GetLotteryPrizeList";

// Tests open the scene, start a run and move the test clock by hand; the backend's answers come
// outside that clock and need allAnswersLanded or waitForRequest. A prize list must be scripted
// before open(), a draw before the clock reaches it.
class CrazyLotteryViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    void SetUp() override {
        CommunityViewsTest::SetUp();
        signInAsSeeker();
        // The plain screen is the root below the lottery, so popping the lottery leaves a stack of
        // one "ViewController".
        show(std::make_shared<ui::ViewController>());
    }

    // The scene as the seeker's centre makes it, pushed, its prizes landed.
    std::shared_ptr<CrazyLotteryViewController> open(
        const char* storyboard = KQCustormTabBarController::kProfileStoryboard) {
        auto screen = std::dynamic_pointer_cast<CrazyLotteryViewController>(
            ui::Storyboard::storyboardWithName(storyboard)
                ->instantiateViewControllerWithIdentifier(CrazyLotteryViewController::kScene));
        // An ASSERT cannot be used in a function that returns a value, so a missing scene is
        // recorded here and each caller asserts on the null.
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        push(screen);
        EXPECT_TRUE(allAnswersLanded());
        return screen;
    }
    // Ticks the rules box and presses the draw button.
    void startRun(CrazyLotteryViewController& screen) {
        // Ticked only when it is not ticked yet, so that a further call on the same screen does
        // not tap the box again. A failed assertion here ends this helper, not the test that
        // called it.
        if (!screen.agreeBtn()->isSelected()) ASSERT_TRUE(driver.tap(screen.agreeBtn()));
        ASSERT_TRUE(driver.tap(screen.button()));
    }
    // Moves the clock through the run and the draw's delay: the draw is sent.
    void runToDraw() {
        // Forty steps of 0.1 s make 4 s, which covers the 3 s run and the half second before the
        // draw.
        for (int i = 0; i < 40; ++i) base::Clock::advance(CrazyLotteryViewController::kStepSeconds);
    }
    void scriptDraw(const nlohmann::json& answer) {
        // Encoded once and captured by value, so the handler does not depend on the caller's JSON.
        backend->handleRaw(kLottery, kDraw,
                           [raw = sandbox::RawAnswer{200, backend->encodeAnswer(answer)}](
                               const sandbox::BackendRequest&) { return raw; });
    }
    // Settles first, so that a push or pop under way is finished before the top screen is read.
    std::string topClass() {
        driver.settle();
        return driver.navigationController()->topViewController()->className();
    }
    static std::string title(const std::shared_ptr<ui::Button>& button) {
        return button->titleForState(ui::ControlStateNormal).value_or("");
    }
    // Each prize is one "颗", which is where the "(1 颗)" on the result screen comes from.
    static nlohmann::json prize(const std::string& name, const std::string& id) {
        return {{"PrizeName", name}, {"Num", "1"}, {"Unit", "颗"}, {"ID", id}, {"MeedURL", ""}};
    }
};

// The only test that takes the scene from the company's storyboard; the others use open()'s
// default.
TEST_F(CrazyLotteryViewControllerTest, ThePrizesInThreeColumnsAndAnUntickedBoxDrawsNothing) {
    auto screen = open(KQCustormTabBarController::kCompanyProfileStoryboard);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "疯狂抽奖");
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title, "记录");
    EXPECT_EQ(title(screen->button()), "开启抽奖");
    EXPECT_FALSE(screen->agreeBtn()->isSelected());
    // On a width of 375 the inset is 23.4375 and a cell is 93.75 wide. Three cells take 281.25 and
    // the four gaps around them 93.75, together exactly 375, which gives the three columns.
    EXPECT_DOUBLE_EQ(screen->cellEdgeInsets(), 375.0 / 16);
    EXPECT_DOUBLE_EQ(screen->cellSize().width, 375.0 / 4);
    EXPECT_DOUBLE_EQ(screen->cellSize().height, 375.0 / 4 * 1.17);
    // Nothing is scripted here, so the eight prizes are the demo backend's own.
    ASSERT_EQ(screen->data().size(), 8u);
    auto grid = screen->collectionView();
    ASSERT_EQ(grid->numberOfItemsInSection(0), 8);
    // Items 0 and 2 share the first row; item 3 starts the second, straight under item 0.
    const auto first = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0))->frame();
    const auto third = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(2, 0))->frame();
    const auto fourth = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(3, 0))->frame();
    EXPECT_DOUBLE_EQ(third.y(), first.y());
    EXPECT_GT(fourth.y(), first.y());
    EXPECT_DOUBLE_EQ(fourth.x(), first.x());
    // An idle cell: the prize's picture one point inside the red.
    auto idle = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    EXPECT_EQ(idle->backgroundColor(), ui::Color::rgb255(255, 85, 91));
    ASSERT_EQ(idle->contentView()->subviews().size(), 1u);
    EXPECT_DOUBLE_EQ(idle->contentView()->subviews()[0]->frame().x(), 1);

    // Counted before the press, so that the check at the end shows no draw was sent even after the
    // time a whole run would take.
    const auto asked = requestCount(kDraw);
    ASSERT_TRUE(driver.tap(screen->button()));
    EXPECT_TRUE(waitForHud(CrazyLotteryViewController::kMustAgree));
    EXPECT_EQ(screen->button()->tag(), CrazyLotteryViewController::kIdleTag);
    runToDraw();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kDraw), asked);
}

TEST_F(CrazyLotteryViewControllerTest, ARunHighlightsAboutThirtyStepsThenDrawsWithTheIdentityAlone) {
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    // Two prizes in one answer: the result screen is expected to show the second, whatever cell
    // the highlight stopped on.
    scriptDraw(sandbox::envelope("1", "",
                                 nlohmann::json::array({prize("珍珠", "1"), prize("足金转运珠", "880042")})));
    // Only the draw is held, which keeps the screen in its waiting state while the test presses
    // the button and reads the highlight.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kDraw; });
    startRun(*screen);
    EXPECT_EQ(screen->button()->tag(), CrazyLotteryViewController::kDrawingTag);
    EXPECT_EQ(title(screen->button()), "正在抽奖");
    EXPECT_TRUE(screen->isLottery());

    // Running: the highlighted cell "zhong_2" on yellow, the others "zhong_1".
    driver.settle(0);
    auto grid = screen->collectionView();
    for (int item = 0; item < 8; ++item) {
        auto cell = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->backgroundColor(), ui::Color::rgb255(255, 247, 154));
        auto picture = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->subviews().at(0));
        EXPECT_EQ(picture->image(),
                  ui::Image::named(item == screen->selectedIndex() ? "zhong_2" : "zhong_1"));
    }

    // Steps, each one cell on (the grid has eight), counted until the run's 3 s are over; a press
    // meanwhile changes nothing.
    int steps = 1;
    // The cell lit by the press itself is the step already counted.
    long index = screen->selectedIndex();
    for (int tick = 0; tick < 30; ++tick) {
        // Pressed a third of the way through. A press that started a second run or moved the
        // highlight would upset the step count below.
        if (tick == 10) ASSERT_TRUE(driver.tap(screen->button()));
        base::Clock::advance(CrazyLotteryViewController::kStepSeconds);
        // The distance is taken round the grid: from cell 7 to cell 0 it is (0 - 7 + 8) % 8 = 1,
        // and a highlight that has not moved adds 0. This works because one advance moves it by
        // far less than a full round of eight.
        steps += static_cast<int>((screen->selectedIndex() - index + 8) % 8);
        index = screen->selectedIndex();
    }
    // Just past the 3 s (steps of 0.1 s add up to a hair under it).
    base::Clock::advance(0.05);
    steps += static_cast<int>((screen->selectedIndex() - index + 8) % 8);
    // 3 s in steps of 0.1 s is 30; one either way allows for rounding in the summed times.
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 31);
    EXPECT_FALSE(screen->isLottery());
    const long stoppedAt = screen->selectedIndex();

    // The draw half a second later, carrying userId and userPwd and nothing else.
    const auto asked = requestCount(kDraw);
    // The two advances make up the half second: after 0.4 s nothing has been sent, after 0.1 s
    // more the draw is on its way.
    base::Clock::advance(0.4);
    EXPECT_EQ(requestCount(kDraw), asked);
    base::Clock::advance(0.1);
    ASSERT_TRUE(waitForRequest(kDraw, asked + 1));
    const auto sent = *backend->lastRequest(kDraw);
    // The whole list of names is compared, so any further field fails the test. The backend is not
    // told where the highlight stopped.
    EXPECT_EQ(headerNames(sent), (std::vector<std::string>{"userId", "userPwd"}));
    EXPECT_EQ(sent.userId, kSeekerId);
    // Waiting: a press is ignored and the highlight stays where it stopped.
    ASSERT_TRUE(driver.tap(screen->button()));
    EXPECT_EQ(screen->selectedIndex(), stoppedAt);
    EXPECT_EQ(screen->button()->tag(), CrazyLotteryViewController::kDrawingTag);

    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    // One request in all: neither the press during the run nor the one during the wait sent
    // another draw.
    EXPECT_EQ(requestCount(kDraw), asked + 1);
    EXPECT_EQ(screen->button()->tag(), CrazyLotteryViewController::kIdleTag);
    EXPECT_EQ(title(screen->button()), "开启抽奖");
    ASSERT_EQ(topClass(), "LotteryResultViewController");
    // Holding the result screen here keeps it alive while its weakly held labels are locked and
    // read.
    auto result = std::dynamic_pointer_cast<LotteryResultViewController>(
        driver.navigationController()->topViewController());
    EXPECT_EQ(result->title(), "抽奖结果");
    EXPECT_EQ(result->titleLab.lock()->text(), "恭喜你");
    EXPECT_EQ(result->nameLab.lock()->text(), "足金转运珠");
    EXPECT_EQ(result->numAndUnitLab.lock()->text(), "(1 颗)");
    EXPECT_EQ(result->IDLab.lock()->text(), "(领奖编号 : 880042)");
}

// Whatever the answer, the button must return to its idle tag and title, or the seeker could not
// draw again. Only an accepted draw leaves the lottery for the result screen.
TEST_F(CrazyLotteryViewControllerTest, EveryOutcomeOfTheDrawEndsIdle) {
    struct Case {
        const char* name;
        kqx::testing::CommunityAnswer answer;
        const char* result;  // the screen on top afterwards
    };
    const Case cases[] = {
        {"accepted", kqx::testing::CommunityAnswer::Accepted, "LotteryResultViewController"},
        {"refused", kqx::testing::CommunityAnswer::Refused, "CrazyLotteryViewController"},
        {"no network", kqx::testing::CommunityAnswer::NoNetwork, "CrazyLotteryViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = open();
        ASSERT_NE(screen, nullptr);
        // The accepted answer of script() carries no prize, so this case scripts a draw with one.
        if (c.answer == kqx::testing::CommunityAnswer::Accepted)
            scriptDraw(sandbox::envelope("1", "", nlohmann::json::array({prize("珍珠耳钉", "7")})));
        else
            script(kLottery, kDraw, c.answer);
        startRun(*screen);
        runToDraw();
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(screen->button()->tag(), CrazyLotteryViewController::kIdleTag);
        EXPECT_EQ(title(screen->button()), "开启抽奖");
        if (c.answer != kqx::testing::CommunityAnswer::Accepted) EXPECT_TRUE(waitForFailureNotice(c.answer));
        EXPECT_EQ(topClass(), c.result);
        // Clears the stack, so that the next case opens its lottery over a plain root and not over
        // this one's screens.
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(CrazyLotteryViewControllerTest, TheNextRunStartsOnePastWhereTheLastStopped) {
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    // A refused draw pushes no result, so the same screen stays on top and can be pressed again.
    script(kLottery, kDraw, kqx::testing::CommunityAnswer::Refused);
    startRun(*screen);
    runToDraw();
    ASSERT_TRUE(allAnswersLanded());
    const long stopped = screen->selectedIndex();
    // The box is still ticked from the first run, so pressing the button is enough.
    ASSERT_TRUE(driver.tap(screen->button()));
    // Read before the clock moves: the press itself lights the next cell. Stopped at 7, the new
    // run begins at (7 + 1) % 8 = 0.
    EXPECT_EQ(screen->selectedIndex(), (stopped + 1) % 8);
    // Plays the second run out, so that no timer or request of it is left when the test ends.
    runToDraw();
    ASSERT_TRUE(allAnswersLanded());
}

TEST_F(CrazyLotteryViewControllerTest, AnEmptyPrizeListStillDrawsAndAFailedListSaysWhyOrNothing) {
    // Scripted before open(), because opening the screen is what asks for the prizes.
    backend->handleRaw(kLottery, kPrizes,
                       [raw = sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope(
                                                          "1", "", nlohmann::json::array()))}](
                           const sandbox::BackendRequest&) { return raw; });
    scriptDraw(sandbox::envelope("1", "", nlohmann::json::array({prize("设计手绘本", "9")})));
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->collectionView()->numberOfItemsInSection(0), 0);
    const auto asked = requestCount(kDraw);
    startRun(*screen);
    runToDraw();
    ASSERT_TRUE(waitForRequest(kDraw, asked + 1));
    ASSERT_TRUE(allAnswersLanded());
    // With no cells to step through the highlight stays at 0, yet the run still ends in a draw and
    // its result.
    EXPECT_EQ(screen->selectedIndex(), 0);
    EXPECT_EQ(topClass(), "LotteryResultViewController");

    struct Case {
        const char* name;
        kqx::testing::CommunityAnswer answer;
    };
    for (const Case& c : {Case{"refused", kqx::testing::CommunityAnswer::Refused},
                          Case{"no network", kqx::testing::CommunityAnswer::NoNetwork}}) {
        SCOPED_TRACE(c.name);
        show(std::make_shared<ui::ViewController>());
        // Both checks below read the HUD, so a text left by the case before must be gone first.
        KQProgressHUD::hideHUD();
        script(kLottery, kPrizes, c.answer);
        auto failed = open();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->data().empty());
        // The two failures differ here: a refused list shows the backend's reason, a missing
        // network shows no text. That is why waitForFailureNotice, which expects a notice for
        // both, is not used.
        if (c.answer == kqx::testing::CommunityAnswer::Refused) {
            EXPECT_TRUE(waitForHud(kRefusal));
        } else {
            // Only the busy HUD goes.
            driver.settle();
            EXPECT_TRUE(driver.hudTexts().empty());
        }
    }
}

TEST_F(CrazyLotteryViewControllerTest, LeavingMidRunStillDrawsPushesNothingAndFreesTheScreen) {
    std::weak_ptr<CrazyLotteryViewController> left;
    const auto asked = requestCount(kDraw);
    {
        auto screen = open();
        ASSERT_NE(screen, nullptr);
        // Only a weak reference outlives this block. Once the test's own pointer is gone, the
        // screen lives just as long as something else holds it.
        left = screen;
        startRun(*screen);
        // One second into the 3 s run, so the steps and the draw are still to come when the screen
        // is popped.
        base::Clock::advance(1);
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle(0);
    }
    // The run's timers hold the screen until the draw is sent.
    EXPECT_FALSE(left.expired());
    runToDraw();
    ASSERT_TRUE(waitForRequest(kDraw, asked + 1));
    ASSERT_TRUE(allAnswersLanded());
    // The root from SetUp is on top and alone: the draw's answer pushed no result for a screen
    // that had been left.
    EXPECT_EQ(topClass(), "ViewController");
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
    // Polled, since the last hold on the screen may go a moment after the answer has landed.
    EXPECT_TRUE(waitFor([&] { return left.expired(); }));
}

TEST_F(CrazyLotteryViewControllerTest, RecordsAndTheLotterysRulesOpenFromTheScreen) {
    auto screen = open();
    ASSERT_NE(screen, nullptr);
    screen->rightBtnClick();
    EXPECT_EQ(topClass(), "LotteryDetailsTableViewController");
    ASSERT_TRUE(allAnswersLanded());
    // Back to the lottery, as the rules link tapped next is on that screen.
    driver.navigationController()->popViewControllerAnimated(false);
    ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("userProtocol")));
    ASSERT_EQ(topClass(), "ActivityRuleDetailsViewController");
    auto rules = std::dynamic_pointer_cast<ActivityRuleDetailsViewController>(
        driver.navigationController()->topViewController());
    // The lottery's rules are asked for with -1 in place of an activity's id, and the request
    // below carries it as the text "-1".
    EXPECT_EQ(rules->activityID(), -1);
    ASSERT_TRUE(waitForRequest("GetActivityRuleDetails"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(sentValue("GetActivityRuleDetails", "activityID"), "-1");
    EXPECT_EQ(rules->title(), "宽桥轩抽奖活动规则");
}

}  // namespace
