// The recommendation rewards and the activity rules against the loopback backend: the standing,
// the slots the layout has (more entries ignored, fewer leaving the placeholders), the navigation
// bar back by any route, both invitations, and the rules with their lines.
#include "Classes/Community/RecommendedRewardsViewController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Community/ActivityRuleDetailsViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RunLoop.h"
#include "platform/kits/Share.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextView.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Community/CommunityViewsTesting.h"
#include "tests/support/ShareKitSetup.h"

namespace {

// The names the tests script, hold and look up requests by. Both actions belong to the one
// controller, so an answer set for the rewards leaves the rules alone and the other way round.
constexpr const char* kRewardsController = "LotteryContacts";
constexpr const char* kRewards = "GetRecommendedInfo";
constexpr const char* kRules = "GetActivityRuleDetails";

class RecommendedRewardsViewControllerTest : public kqx::testing::CommunityViewsTest {
  protected:
    // The base fixture goes first, as the rest builds on its backend and driver. The sign-in comes
    // before any page is opened, because the standing asked for is that of the signed-in user.
    void SetUp() override {
        CommunityViewsTest::SetUp();
        kqx::testing::shareKitAsLaunched();
        signInAsSeeker();
        // A plain root under the page: it gives the back button and the pops somewhere to go, and
        // its navigation bar is what the bar tests look at afterwards.
        show(std::make_shared<ui::ViewController>());
    }
    // Builds the page from its storyboard, so the outlets are connected as in the app, and returns
    // once the answers have landed. Whatever a test wants answered or stored differently has to be
    // in place before this call, since the push already sends the request.
    std::shared_ptr<RecommendedRewardsViewController> open() {
        auto page = std::dynamic_pointer_cast<RecommendedRewardsViewController>(
            ui::Storyboard::storyboardWithName(RecommendedRewardsViewController::kStoryboard)
                ->instantiateInitialViewController());
        EXPECT_NE(page, nullptr);
        push(page);
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return page;
    }
    // Answers the rewards call with this record as the only element of the data array, under the
    // success code "1". The answer is encoded once, here, and the handler keeps its own copy, so
    // the caller's record may go away and repeated requests get the same bytes.
    void answerRewards(const nlohmann::json& record) {
        backend->handleRaw(kRewardsController, kRewards,
                           [raw = sandbox::RawAnswer{200, backend->encodeAnswer(sandbox::envelope(
                                                              "1", "", nlohmann::json::array({record})))}](
                               const sandbox::BackendRequest&) { return raw; });
    }
    // The texts in outlet order, which is the order of the rows. The labels are held weakly, so
    // the page must still be alive when this is called.
    static std::vector<std::string> texts(const std::vector<std::weak_ptr<ui::Label>>& labels) {
        std::vector<std::string> shown;
        for (const auto& label : labels) shown.push_back(label.lock()->text());
        return shown;
    }
    // The flag belongs to the navigation controller and is shared by every screen on its stack, so
    // it can be read after the page has gone.
    bool barHidden() { return driver.navigationController()->isNavigationBarHidden(); }
};

TEST_F(RecommendedRewardsViewControllerTest, TheDemoSeekersStandingAndTheActivity) {
    auto page = open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->myLab.lock()->text(), "你当前排名:5,推荐人数:3人,共获得1次奖品,继续加油哦!");
    EXPECT_EQ(page->endDataLab.lock()->text(), "活动时间：2026年12月1日 - 2027年1月31日");
    // The id comes from the answer; before one lands it is 0, as the tests below check.
    EXPECT_EQ(page->activityID(), 3);
    EXPECT_EQ(texts(page->numberArr),
              (std::vector<std::string>{"139****2718", "137****0921", "158****6650"}));
    EXPECT_EQ(page->preferredStatusBarStyle(), ui::StatusBarStyle::LightContent);
}

TEST_F(RecommendedRewardsViewControllerTest, AFailedAnswerKeepsThePlaceholdersAndARefusalSaysWhy) {
    for (const auto answer :
         {kqx::testing::CommunityAnswer::Refused, kqx::testing::CommunityAnswer::NoNetwork}) {
        SCOPED_TRACE(answer == kqx::testing::CommunityAnswer::Refused ? "refused" : "no network");
        // Takes down what the previous round left: the refusal's notice would otherwise still be
        // up when the round without network expects no HUD text at all.
        KQProgressHUD::hideHUD();
        script(kRewardsController, kRewards, answer);
        // Pushed without settling further: the navigation controller hides any HUD a second after
        // a push, which must not take the notice first.
        auto page = push(std::dynamic_pointer_cast<RecommendedRewardsViewController>(
            ui::Storyboard::storyboardWithName(RecommendedRewardsViewController::kStoryboard)
                ->instantiateInitialViewController()));
        ASSERT_NE(page, nullptr);
        if (answer == kqx::testing::CommunityAnswer::Refused) {
            EXPECT_TRUE(waitForHud(kRefusal));
        } else {
            // The busy HUD goes and nothing else shows.
            ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
            // No transfer under way does not mean its completion has run: what is still queued on
            // the main loop gets its turn before the HUD is read.
            base::RunLoop::main().runUntilIdle();
            EXPECT_TRUE(driver.hudTexts().empty());
        }
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(page->myLab.lock()->text(), RecommendedRewardsViewController::kMyPlaceholder);
        EXPECT_EQ(texts(page->numberArr),
                  std::vector<std::string>(3, RecommendedRewardsViewController::kNoPhone));
        // With no activity taken from the answer, the id stays at its initial 0.
        EXPECT_EQ(page->activityID(), 0);
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(RecommendedRewardsViewControllerTest, SurplusEntriesAreIgnoredAndMissingOnesKeepThePlaceholders) {
    struct Case {
        const char* name;
        int prizes;
        int winners;
    };
    // One round overfills both lists and the other underfills both: 9 prizes and 5 winners, then 2
    // and 1.
    const Case cases[] = {{"more than the slots", 9, 5}, {"fewer than the slots", 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json prizes = nlohmann::json::array();
        // The image names wrap after eight: i = 7 gives prize-8 and i = 8 gives 8 % 8 + 1, prize-1
        // again, so nine entries need only eight pictures.
        for (int i = 0; i < c.prizes; ++i)
            prizes.push_back(
                {{"MeedURL", backend->root(sandbox::Service::Home) + "/api/LotteryContacts/prize-" +
                                 std::to_string(i % 8 + 1) + ".png"}});
        nlohmann::json winners = nlohmann::json::array();
        // Each winner differs in every column: the first is 130, 10 and 奖0, the second 131, 9 and
        // 奖1. A row filled from the wrong entry or in the wrong order therefore shows.
        for (int i = 0; i < c.winners; ++i)
            winners.push_back({{"Phone", "13" + std::to_string(i)},
                               {"RecommendCount", 10 - i},
                               {"Prize", "奖" + std::to_string(i)}});
        // The id and the counts are sent as strings, while the page is expected to hold the id as
        // the number 8.
        answerRewards({{"ActivityID", "8"},
                       {"SelfSeq", "2"},
                       {"SelfRecommendCount", "4"},
                       {"SelfWinnersNum", "0"},
                       {"NowTime", "本月"},
                       {"activityPrizeInfoList", prizes},
                       {"top3ActivityWinnersList", winners}});
        auto page = open();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->imgViewArr.size(), std::size_t(RecommendedRewardsViewController::kPrizeSlots));
        const int shownPrizes = std::min(c.prizes, RecommendedRewardsViewController::kPrizeSlots);
        // The pictures are fetched separately, after the answer that names them, so their arrival
        // is polled. A slot without an entry has no image and is not counted: with two prizes the
        // wait ends when exactly two slots are filled.
        ASSERT_TRUE(waitFor([&] {
            driver.settle(0);
            int loaded = 0;
            for (const auto& slot : page->imgViewArr) loaded += slot.lock()->image() != nullptr;
            return loaded == shownPrizes;
        }));
        std::vector<std::string> phones;
        std::vector<std::string> counts;
        std::vector<std::string> prizesShown;
        // Row i is filled while i < winners. With one winner, row 0 expects 130, 10 and 奖0 and the
        // later rows expect the three placeholders; with five, the entries past the last row are
        // never expected.
        for (int i = 0; i < RecommendedRewardsViewController::kWinnerRows; ++i) {
            const bool filled = i < c.winners;
            phones.push_back(filled ? "13" + std::to_string(i) : RecommendedRewardsViewController::kNoPhone);
            counts.push_back(filled ? std::to_string(10 - i) : RecommendedRewardsViewController::kNoCount);
            prizesShown.push_back(filled ? "奖" + std::to_string(i)
                                         : RecommendedRewardsViewController::kNoPrize);
        }
        EXPECT_EQ(texts(page->numberArr), phones);
        EXPECT_EQ(texts(page->countArr), counts);
        EXPECT_EQ(texts(page->prizeArr), prizesShown);
        EXPECT_EQ(page->activityID(), 8);
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(RecommendedRewardsViewControllerTest, TheNavigationBarComesBackByAnyRoute) {
    // Each route gets the page but may leave through the driver instead. An ASSERT inside a route
    // ends only that lambda, so the checks after the call still run.
    const std::vector<std::pair<const char*, std::function<void(RecommendedRewardsViewController&)>>> routes =
        {
            {"its back button", [this](RecommendedRewardsViewController&) { ASSERT_TRUE(tap("back")); }},
            {"a pop",
             [this](RecommendedRewardsViewController&) {
                 driver.navigationController()->popViewControllerAnimated(true);
             }},
            {"back to the root",
             [this](RecommendedRewardsViewController&) {
                 // The plain root is the only screen below, so this ends where the pop does, but
                 // without the animation.
                 driver.navigationController()->popToRootViewControllerAnimated(false);
             }},
            {"a screen pushed over it",
             [](RecommendedRewardsViewController& page) { page.getActivityRuleDetails(); }},
        };
    for (const auto& [name, leave] : routes) {
        SCOPED_TRACE(name);
        auto page = open();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(barHidden());
        leave(*page);
        // The bar is read only after settling, since a route may leave with an animated
        // transition.
        driver.settle(1);
        EXPECT_FALSE(barHidden());
        // The route that pushes the rules sends a request of its own; it has to land before the
        // next round opens its page.
        ASSERT_TRUE(allAnswersLanded());
        show(std::make_shared<ui::ViewController>());
    }
}

// A screen that shows the navigation bar as it leaves, as the home tabs do for the screens
// pushed over them.
class BarShowingScreen : public ui::ViewController {
  public:
    // Runs while the page is being pushed over this screen, so it competes with the page's own
    // hiding of the bar. Outside a navigation stack there is no controller and nothing to show.
    void viewWillDisappear(bool animated) override {
        ui::ViewController::viewWillDisappear(animated);
        if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
    }
};

TEST_F(RecommendedRewardsViewControllerTest, TheBarStaysHiddenOverAScreenThatShowsItAsItLeaves) {
    // Takes the place of the plain root from SetUp, so that this screen is the one leaving when
    // the page is pushed.
    show(std::make_shared<BarShowingScreen>());
    auto page = open();
    ASSERT_NE(page, nullptr);
    driver.settle(1);
    EXPECT_TRUE(barHidden());
    ASSERT_TRUE(tap("back"));
    driver.settle(1);
    // The screen underneath shows the bar only as it disappears, not as it comes back, so the bar
    // seen here was not brought back by it.
    EXPECT_FALSE(barHidden());
}

TEST_F(RecommendedRewardsViewControllerTest, AnInvitationCarriesThePhoneOfASignedInUserOnly) {
    const std::string url = RecommendedRewardsViewController::downloadPageURL();
    EXPECT_TRUE(url.ends_with("/download.html"));
    struct Case {
        const char* name;
        // Called inside the loop, not when the table is built, so each round opens its page under
        // its own user.
        std::function<void()> signIn;
        const char* title;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"signed in",
         [] {
             signInAsSeeker();
             // The invitation quotes the phone of the stored account, so a changed copy is saved
             // back before the page is opened.
             auto account = *KQAccountTool::account();
             account.Phone = kSeekerPhone;
             KQAccountTool::saveAccount(account);
         },
         "宽桥轩注册有奖啦",
         std::string("注册时填写我的手机号") + kSeekerPhone +
             "为你的推荐人，送抽大奖机会哦！\r\n【宽桥轩】\r\n" + url},
        {"visitor", [] { signInAsVisitor(); }, "找珠宝工作上宽桥轩！",
         std::string(RecommendedRewardsViewController::kVisitorSlogan) + "\r\n【找珠宝工作上宽桥轩】\r\n" +
             url},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.signIn();
        auto page = open();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(tap("share"));
        const auto sheet = kits::Share::shared().presentedSheet();
        // The sheet is dereferenced below, so the test stops here if none was presented.
        ASSERT_TRUE(sheet.has_value());
        EXPECT_EQ(sheet->text, c.text);
        ASSERT_FALSE(sheet->titles.empty());
        // Only the start of the first target's title is compared, over the byte length of the
        // expected one; more text may follow it. The eight characters of the signed-in title are
        // 24 bytes in UTF-8.
        EXPECT_EQ(sheet->titles.begin()->second.substr(0, std::string(c.title).size()), c.title);
        for (const auto& [target, link] : sheet->urls) EXPECT_EQ(link, url);
        // Dismissed so that the sheet the next round reads is its own.
        kits::Share::shared().dismissShareSheet();
        show(std::make_shared<ui::ViewController>());
    }
}

TEST_F(RecommendedRewardsViewControllerTest, RulesAskedBeforeTheAnswerAreActivityZeros) {
    // Set before the push, and for the rewards action only: the rules request has to be answered
    // while the page still waits for its activity.
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kRewards; });
    auto page = push(std::dynamic_pointer_cast<RecommendedRewardsViewController>(
        ui::Storyboard::storyboardWithName(RecommendedRewardsViewController::kStoryboard)
            ->instantiateInitialViewController()));
    // Shows that the page has asked and, with the answer held, does not know its activity yet when
    // the rules are tapped.
    ASSERT_TRUE(waitForRequest(kRewards));
    ASSERT_TRUE(tap("getActivityRuleDetails"));
    ASSERT_TRUE(waitForRequest(kRules));
    EXPECT_EQ(sentValue(kRules, "activityID"), "0");
    // The held answer has to be let go before waiting for all answers to land.
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
}

TEST_F(RecommendedRewardsViewControllerTest, TheRulesShowTheirTitleAndLinesOrSayWhyNot) {
    struct Case {
        const char* name;
        // Without a value the backend's own rules answer the call; with one, the call fails in
        // that way.
        std::optional<kqx::testing::CommunityAnswer> scripted;
        int64_t activity;
        const char* title;
    };
    const Case cases[] = {
        {"the activity's", std::nullopt, 3, "推荐有奖活动规则"},
        {"the lottery's", std::nullopt, -1, "宽桥轩抽奖活动规则"},
        {"refused", kqx::testing::CommunityAnswer::Refused, 3, ""},
        {"no network", kqx::testing::CommunityAnswer::NoNetwork, 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scripted) script(kRewardsController, kRules, *c.scripted);
        // Requests add up over the rounds, so each waits for one more than it found: if one was
        // there before, it waits for the second. A fixed count would be met by an earlier round's
        // request.
        const auto asked = requestCount(kRules);
        auto rules = std::make_shared<ActivityRuleDetailsViewController>();
        // The id is given before the push, because the screen asks for its rules as it is shown
        // and sends the id it has then.
        rules->setActivityID(c.activity);
        push(rules);
        ASSERT_TRUE(waitForRequest(kRules, asked + 1));
        ASSERT_TRUE(allAnswersLanded());
        EXPECT_EQ(sentValue(kRules, "activityID"), std::to_string(c.activity));
        EXPECT_EQ(rules->titleLab.lock()->text(), c.title);
        if (c.scripted) {
            EXPECT_TRUE(waitForFailureNotice(*c.scripted));
            EXPECT_EQ(rules->contentText.lock()->text(), "");
        } else {
            EXPECT_EQ(rules->title(), c.title);
            const std::string content = rules->contentText.lock()->text();
            // The rules must come as several lines: at least one line break is in the text, and no
            // "$@$" is left for the reader to see.
            EXPECT_NE(content.find('\n'), std::string::npos);
            EXPECT_EQ(content.find("$@$"), std::string::npos);
        }
        answerAsDemo();
        show(std::make_shared<ui::ViewController>());
    }
}

}  // namespace
