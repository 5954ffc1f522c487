// The conversation screen with the sandbox's customer service and with a public service: the
// session's modes on the bar, the robot's answers rated, the warnings, the rating on leaving,
// and the menu's commands and pages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Button.h"
#include "sandbox/CustomerService.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"

namespace conversationtest {
namespace {

constexpr const char* kService = sandbox::CustomerService::kDemoServiceId;

// A public-service command as the server received it: {"cmd", "data"}.
nlohmann::json commandOf(const sandbox::ImRequest& request) {
    vexaro::UpStreamMessage message;
    EXPECT_TRUE(message.ParseFromString(request.payload));
    EXPECT_EQ(message.classname(), "VX:PSCmd");
    return nlohmann::json::parse(message.content(), nullptr, false);
}

class ServiceScreenTest : public ConversationScreenFixture {
  protected:
    // The kit hears what arrives (the service's answers and session contents).
    std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() override {
        return VXIM::sharedPointer();
    }
    void InstallServices() override {
        ConversationScreenFixture::InstallServices();
        service_.install(server_);
    }

    // The customer service's conversation, once its hand-shake was answered and its mode shown.
    std::shared_ptr<VXConversationViewController> openService(int serviceType = 3) {
        sandbox::CustomerService::Script script;
        script.serviceType = serviceType;
        service_.setScript(script);
        auto screen = open(VXConversationTypeCustomerService, kService);
        EXPECT_TRUE(waitFor([&] { return screen->currentServiceStatus() != 0 && screen->config(); }));
        return screen;
    }
    size_t sent(const std::string& objectName) const {
        const auto all = service_.received();
        return static_cast<size_t>(std::count_if(
            all.begin(), all.end(), [&](const auto& received) { return received.objectName == objectName; }));
    }
    // Types a text on the bar and sends it with the return key.
    void say(VXConversationViewController& screen, const std::string& text) {
        screen.didTouchKeyboardReturnKey(*screen.chatSessionInputBarControl(), text);
    }
    // Asks for an agent with the robot bar's switch, until the agent serves.
    bool switchToAgent(VXConversationViewController& screen) {
        auto button = screen.chatSessionInputBarControl()->robotSwitchButton();
        EXPECT_TRUE(button && driver_.tap(button));
        return button && waitFor([&] { return screen.currentServiceStatus() == 1; });
    }
    // The publishes of a topic the server received, in order.
    std::vector<sandbox::ImRequest> published(const std::string& topic) const {
        std::vector<sandbox::ImRequest> found;
        for (const auto& received : server_.received()) {
            if (received.type == sandbox::im::kPublish && received.request &&
                received.request->topic == topic)
                found.push_back(*received.request);
        }
        return found;
    }
    bool onStack(const std::shared_ptr<ui::ViewController>& screen) const {
        const auto& stack = nav_->viewControllers();
        return std::find(stack.begin(), stack.end(), screen) != stack.end();
    }

    sandbox::CustomerService service_;
};

TEST_F(ServiceScreenTest, EachModeSetsWhoServesAndShapesTheBar) {
    // A mode the service reports, or (robotBar) the bar switched by hand, which leaves who serves.
    struct Case {
        std::string name;
        std::optional<int> mode;
        std::optional<bool> robotBar;
        int32_t status;
        bool robotSwitch;  // the robot bar (type 2)
        bool fullRow;      // style 0: voice switch and plus beside text and emoji
    };
    const std::vector<Case> cases{
        {"mode 0", 0, std::nullopt, 0, false, true},
        {"mode 1", 1, std::nullopt, 2, false, false},
        {"mode 2", 2, std::nullopt, 1, false, true},
        {"robot bar by hand", std::nullopt, true, 1, true, false},
        {"ordinary bar by hand", std::nullopt, false, 1, false, true},
        {"mode 3", 3, std::nullopt, 2, true, false},
        // Any other mode serves nobody and leaves the bar as the robot mode made it.
        {"mode 7", 7, std::nullopt, 0, true, false},
    };
    auto screen = openService();
    // The service's own start: robot first, with the switch.
    EXPECT_EQ(screen->currentServiceStatus(), 2);
    EXPECT_NE(screen->chatSessionInputBarControl()->robotSwitchButton(), nullptr);
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        if (tc.mode) screen->onCustomServiceModeType(*tc.mode);
        if (tc.robotBar) screen->switchRobotInputType(*tc.robotBar);
        auto bar = screen->chatSessionInputBarControl();
        EXPECT_EQ(screen->currentServiceStatus(), tc.status);
        EXPECT_EQ(bar->robotSwitchButton() != nullptr, tc.robotSwitch);
        EXPECT_EQ(bar->switchButton()->frame().width() > 0, tc.fullRow);
        EXPECT_EQ(bar->additionalButton()->frame().width() > 0, tc.fullRow);
        EXPECT_GT(bar->inputTextView()->frame().width(), 0);
        EXPECT_EQ(screen->currentBottomBarStatus(), 0);
    }
}

TEST_F(ServiceScreenTest, TheRobotBarsSwitchAsksForAnAgentWhoseModeOpensTheFullBar) {
    auto screen = openService();
    ASSERT_EQ(sent("VX:CSCha"), 0u);
    ASSERT_TRUE(switchToAgent(*screen));
    EXPECT_EQ(sent("VX:CSCha"), 1u);
    auto bar = screen->chatSessionInputBarControl();
    EXPECT_EQ(bar->robotSwitchButton(), nullptr);
    EXPECT_GT(bar->switchButton()->frame().width(), 0);
    EXPECT_GT(bar->additionalButton()->frame().width(), 0);
    // The agent answers from now on.
    say(*screen, "我想咨询招聘");
    const std::string answer = sandbox::CustomerService::answerTo("我想咨询招聘", true).text;
    ASSERT_TRUE(waitFor([&] { return driver_.hasText(answer); }));
}

TEST_F(ServiceScreenTest, AnAnswerRatedNotSolvedSendsItsKnowledgeIdAndOnlyItLosesItsButtons) {
    auto screen = openService();
    for (const char* question : {"怎么投递简历？", "面试要带什么？"}) {
        say(*screen, question);
        const std::string answer = sandbox::CustomerService::answerTo(question, false).text;
        ASSERT_TRUE(waitFor([&] { return driver_.hasText(answer); }));
    }
    // The robot's two answers, each asking to be rated.
    std::vector<int> answers;
    const auto& rows = screen->conversationDataRepository();
    for (size_t i = 0; i < rows.size(); ++i) {
        auto row = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(rows[i]);
        if (row && row->isNeedEvaluate()) answers.push_back(static_cast<int>(i));
    }
    ASSERT_EQ(answers.size(), 2u);
    const auto first = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(rows[answers[0]]);
    const std::string knowledgeId = first->evaluateId.value_or("");
    ASSERT_FALSE(knowledgeId.empty());

    auto cell = std::dynamic_pointer_cast<VXTextMessageCell>(cellAt(*screen, answers[0]));
    ASSERT_TRUE(cell && cell->rejectBtn());
    const double tall = cell->frame().height();
    ASSERT_TRUE(driver_.tap(cell->rejectBtn()));
    ASSERT_TRUE(waitFor([&] { return !service_.evaluations().empty(); }));
    const auto rating = service_.evaluations().back();
    EXPECT_EQ(rating.value("sid", ""), knowledgeId);
    EXPECT_EQ(rating.value("isresolve", -1), 0);
    EXPECT_EQ(rating.value("type", ""), "0");

    EXPECT_FALSE(first->isNeedEvaluate());
    cell = std::dynamic_pointer_cast<VXTextMessageCell>(cellAt(*screen, answers[0]));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->rejectBtn(), nullptr);
    EXPECT_EQ(cell->acceptBtn(), nullptr);
    EXPECT_LT(cell->frame().height(), tall);
    auto second = std::dynamic_pointer_cast<VXTextMessageCell>(cellAt(*screen, answers[1]));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->rejectBtn(), nullptr);
    EXPECT_NE(second->acceptBtn(), nullptr);
}

TEST_F(ServiceScreenTest, AFailedStartWarnsWithItsTextAndLeavesWithoutRatingOrEnding) {
    struct Case {
        sandbox::CustomerService::Script script;
        std::string warning;
        bool offline = false;  // the hand-shake cannot go out: the library gives no text
    };
    sandbox::CustomerService::Script refused;
    refused.handShakeAccepted = false;
    refused.failureMessage = "客服暂未上班";
    sandbox::CustomerService::Script refusedSilently;
    refusedSilently.handShakeAccepted = false;
    sandbox::CustomerService::Script blacklisted;
    blacklisted.blacklisted = true;
    const std::vector<Case> cases{{refused, "客服暂未上班"},
                                  {refusedSilently, "连接客服失败!"},
                                  {blacklisted, "你已被加入黑名单"},
                                  {{}, "连接客服失败，请稍后再试", true}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.warning);
        service_.setScript(tc.script);
        if (tc.offline) client().disconnect();
        const size_t endsBefore = sent("VX:CsSp");
        auto screen = open(VXConversationTypeCustomerService, kService);
        ASSERT_TRUE(waitFor([&] { return driver_.hasText(tc.warning); }));
        EXPECT_EQ(driver_.topmostAlertView(), screen->csAlertView());
        ASSERT_TRUE(driver_.pressAlertButton("确定"));
        driver_.settle();
        EXPECT_FALSE(onStack(screen));
        EXPECT_TRUE(screen->isClear());
        EXPECT_EQ(ui::AlertWindow::showing(), nullptr);  // no rating asked
        EXPECT_EQ(sent("VX:CsSp"), endsBefore);
        EXPECT_TRUE(service_.evaluations().empty());
    }
}

// Leaving customer service used to run the clean-up only and leave a dead screen showing.
TEST_F(ServiceScreenTest, TheServiceEndingTheSessionWarnsEndsItAsksForARatingDueAndLeaves) {
    struct Case {
        std::string name;
        bool agent;
        double served;                         // seconds of the session before the service ends it
        std::string dialog;                    // the rating dialog's class, or none
        std::vector<int> stars;                // touched on the agent's dialog
        bool robotSolved;                      // the robot dialog's choice
        std::string pressed;                   // on the rating dialog
        std::optional<nlohmann::json> rating;  // what the service got: {"type", "source" or "isresolve"}
    };
    const std::vector<Case> cases{
        {"robot after two minutes",
         false,
         120,
         "VXRobotEvaluationView",
         {},
         false,
         "提交",
         nlohmann::json{{"type", "0"}, {"isresolve", 0}}},
        {"robot after 30 s", false, 30, "", {}, true, "", std::nullopt},
        {"agent, fourth star",
         true,
         120,
         "VXAdminEvaluationView",
         {3},
         true,
         "提交",
         nlohmann::json{{"type", "1"}, {"source", 4}}},
        {"agent, no star", true, 120, "VXAdminEvaluationView", {}, true, "提交", std::nullopt},
        {"agent, cancelled", true, 120, "VXAdminEvaluationView", {4}, true, "取消", std::nullopt},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const size_t ratingsBefore = service_.evaluations().size();
        const size_t endsBefore = sent("VX:CsSp");
        auto screen = openService();
        if (tc.agent) ASSERT_TRUE(switchToAgent(*screen));
        base::Clock::advance(tc.served);
        const auto session = service_.sessionOf(kUser);
        ASSERT_TRUE(session);
        ASSERT_EQ(service_.sendEnd(kUser, 0, std::nullopt, session), 1);
        ASSERT_TRUE(waitFor([&] { return driver_.hasText("客服会话已结束!"); }));
        EXPECT_EQ(screen->csAlertView()->tag(), 7);  // quit, rate, end
        // The library leaves the ended session by itself; the warning's OK ends it once more.
        ASSERT_TRUE(waitFor([&] { return sent("VX:CsSp") == endsBefore + 1; }));
        ASSERT_TRUE(driver_.pressAlertButton("确定"));
        ASSERT_TRUE(waitFor([&] { return sent("VX:CsSp") == endsBefore + 2; }));

        if (!tc.dialog.empty()) {
            auto dialog = driver_.topmostAlertView();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->className(), tc.dialog);
            EXPECT_TRUE(onStack(screen));  // leaving waits for the rating
            if (auto admin = std::dynamic_pointer_cast<VXAdminEvaluationView>(dialog)) {
                for (int star : tc.stars) ASSERT_TRUE(driver_.tap(admin->starButtonArray()[star]));
            }
            if (auto robot = std::dynamic_pointer_cast<VXRobotEvaluationView>(dialog)) {
                ASSERT_TRUE(driver_.tap(tc.robotSolved ? robot->yesButton() : robot->noButton()));
            }
            ASSERT_TRUE(driver_.pressAlertButton(tc.pressed));
        }
        EXPECT_EQ(ui::AlertWindow::showing(), nullptr);
        driver_.settle();
        EXPECT_FALSE(onStack(screen));
        EXPECT_TRUE(screen->isClear());
        if (tc.rating) {
            ASSERT_TRUE(waitFor([&] { return service_.evaluations().size() == ratingsBefore + 1; }));
            const auto rating = service_.evaluations().back();
            for (const auto& [key, value] : tc.rating->items()) EXPECT_EQ(rating.at(key), value) << key;
        } else {
            // A marker sent after the screen left arrives after anything the screen sent.
            client().evaluateCustomServiceRobotValueSuggest(kService, true, std::string("marker"));
            ASSERT_TRUE(waitFor([&] { return service_.evaluations().size() == ratingsBefore + 1; }));
            EXPECT_EQ(service_.evaluations().back().value("suggest", ""), "marker");
        }
    }
}

// The app's screens set no unread kinds, so its conversations had no custom back button: back
// popped the screen, left the session open on the server and never asked for a rating.
TEST_F(ServiceScreenTest, EveryUsersBackEndsTheSessionAndAsksForARatingOnlyAfterAMinute) {
    enum class Way { BarButton, EdgeSwipe, AppBackItem };
    struct Case {
        std::string name;
        Way way;
        double served;
        bool rating;  // the robot's rating dialog before the screen goes
    };
    const std::vector<Case> cases{
        {"the bar's back button within a minute", Way::BarButton, 30, false},
        {"the bar's back button after a minute", Way::BarButton, 61, true},
        {"the edge swipe after a minute", Way::EdgeSwipe, 61, true},
        {"an app's back item within a minute", Way::AppBackItem, 59, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const size_t ends = sent("VX:CsSp");
        auto screen = openService();
        base::Clock::advance(tc.served);
        switch (tc.way) {
            case Way::BarButton:
                ASSERT_TRUE(driver_.tapBack());
                break;
            case Way::EdgeSwipe:
                window_->touchBegan(9, {5, 300});
                for (double x = 25; x <= 305; x += 20) {
                    base::Clock::advance(0.02);
                    window_->touchMoved(9, {x, 300});
                }
                window_->touchEnded(9, {305, 300});
                break;
            case Way::AppBackItem:
                nav_->goBack(true);
                break;
        }
        driver_.settle();
        ASSERT_TRUE(waitFor([&] { return sent("VX:CsSp") == ends + 1; }));
        if (tc.rating) {
            auto dialog = driver_.topmostAlertView();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->className(), "VXRobotEvaluationView");
            EXPECT_TRUE(onStack(screen)) << "leaving waits for the rating";
            ASSERT_TRUE(driver_.pressAlertButton("取消"));
            driver_.settle();
        }
        EXPECT_EQ(ui::AlertWindow::showing(), nullptr);
        EXPECT_FALSE(onStack(screen));
        EXPECT_TRUE(screen->isClear());
        EXPECT_EQ(sent("VX:CsSp"), ends + 1);
    }
}

// The warning's OK used to leave a dead conversation under the screen the user had opened.
TEST_F(ServiceScreenTest, TheServiceEndingTheSessionUnderAnotherScreenTakesTheConversationFromUnderIt) {
    // The rating follows the time served, not the phone's date, which may be set meanwhile.
    struct Case {
        double served;
        double dateSetForward;
    };
    for (const auto [served, dateSetForward] : {Case{30, 0}, Case{120, 0}, Case{30, 7200}}) {
        SCOPED_TRACE(std::to_string(served) + " s served, date set " + std::to_string(dateSetForward) +
                     " s on");
        auto screen = openService();
        auto over = std::make_shared<ui::ViewController>();
        nav_->pushViewController(over, false);
        driver_.settle();
        base::Clock::advance(served);
        base::Clock::setNow(base::Clock::now() + dateSetForward);
        const auto session = service_.sessionOf(kUser);
        ASSERT_TRUE(session);
        ASSERT_EQ(service_.sendEnd(kUser, 0, std::nullopt, session), 1);
        ASSERT_TRUE(waitFor([&] { return driver_.hasText("客服会话已结束!"); }));
        ASSERT_TRUE(driver_.pressAlertButton("确定"));
        driver_.settle();
        if (served > VXConversationViewController::kCustomServiceRatingAfter) {
            ASSERT_NE(std::dynamic_pointer_cast<VXRobotEvaluationView>(driver_.topmostAlertView()), nullptr);
            EXPECT_TRUE(onStack(screen));
            ASSERT_TRUE(driver_.pressAlertButton("提交"));
            driver_.settle();
        }
        EXPECT_FALSE(onStack(screen));
        EXPECT_TRUE(screen->isClear());
        EXPECT_EQ(nav_->topViewController(), over);
        EXPECT_EQ(nav_->viewControllers().size(), 2u);
        // The screen over it goes back to what lay below the conversation.
        ASSERT_TRUE(driver_.tapBack());
        driver_.settle();
        EXPECT_EQ(nav_->viewControllers().size(), 1u);
    }
}

TEST_F(ServiceScreenTest, ASecondWarningClosesTheFirstAgainSoItsFlagsActAgain) {
    auto screen = openService();
    const size_t ends = sent("VX:CsSp");
    screen->customServiceWarning("会话即将结束", false, false, true);
    auto first = screen->csAlertView();
    ASSERT_TRUE(driver_.hasText("会话即将结束"));
    ASSERT_TRUE(driver_.pressAlertButton("确定"));
    ASSERT_TRUE(waitFor([&] { return sent("VX:CsSp") == ends + 1; }));
    EXPECT_FALSE(first->isVisible());

    screen->customServiceWarning("请稍候", false, false, false);
    ASSERT_TRUE(waitFor([&] { return sent("VX:CsSp") == ends + 2; }));
    EXPECT_NE(screen->csAlertView(), first);
    EXPECT_EQ(driver_.topmostAlertView(), screen->csAlertView());
    EXPECT_TRUE(driver_.hasText("请稍候"));
    // A warning that only informs closes and nothing else happens.
    ASSERT_TRUE(driver_.pressAlertButton("确定"));
    EXPECT_TRUE(onStack(screen));
    EXPECT_EQ(ui::AlertWindow::showing(), nullptr);
}

TEST_F(ServiceScreenTest, MenuItemsSendTheirCommandAndAPageItemAlsoOpensItsPage) {
    struct Case {
        unsigned type;
        std::optional<std::string> command;  // "VIEW" or "CLICK", none for nothing sent
        std::string data;
        bool pushesPage;
    };
    const std::string page = "http://127.0.0.1:1/mp/articles/2.html";
    const std::vector<Case> cases{
        {VXPublicServiceMenuItemView, "VIEW", page, true},
        {VXPublicServiceMenuItemClick, "CLICK", "jobs-subscribe", false},
        {VXPublicServiceMenuItemGroup, std::nullopt, "", false},
        {5, std::nullopt, "", false},
    };
    auto screen = open(VXConversationTypeAppPublicService, "kqx-jobs");
    // The service was told of the entry.
    ASSERT_TRUE(waitFor([&] { return published("pmcMsgN").size() == 1; }));
    const size_t rows = screen->conversationDataRepository().size();
    size_t commands = 1;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.type);
        VXPublicServiceMenuItem item;
        item.type = tc.type;
        item.id = "jobs-subscribe";
        item.url = page;
        item.name = "菜单";
        screen->onPublicServiceMenuItemSelected(item);
        driver_.settle();
        auto top = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
        EXPECT_EQ(top != nullptr, tc.pushesPage);
        if (top) {
            EXPECT_EQ(top->url(), page);
            nav_->popViewControllerAnimated(false);
        }
        if (tc.command) {
            ++commands;
            ASSERT_TRUE(waitFor([&] { return published("pmcMsgN").size() == commands; }));
            const auto body = commandOf(published("pmcMsgN").back());
            EXPECT_EQ(body.value("cmd", ""), *tc.command);
            EXPECT_EQ(body.value("data", ""), tc.data);
        }
        // Commands are never listed.
        EXPECT_EQ(screen->conversationDataRepository().size(), rows);
    }
    // Nothing else was sent: a marker command arrives right after the last one.
    client().sendMessage(
        VXConversationTypeAppPublicService, std::string("kqx-jobs"),
        VXPublicServiceCommandMessage::messageWithCommand(std::string("marker"), std::nullopt), std::nullopt,
        [](int64_t) {}, [](int, int64_t) {});
    ASSERT_TRUE(waitFor([&] { return published("pmcMsgN").size() >= commands + 1; }));
    EXPECT_EQ(published("pmcMsgN").size(), commands + 1);
    EXPECT_EQ(commandOf(published("pmcMsgN").back()).value("cmd", ""), "marker");
}

TEST_F(ServiceScreenTest, AnArticlesLinkGoesOnTheScreensOwnStack) {
    auto screen = open(VXConversationTypeAppPublicService, "kqx-jobs");
    // Signed in, the window's root is a tab bar; the screen's own stack takes the page.
    screen->didTapUrlInPublicServiceMessageCell("http://127.0.0.1:1/mp/articles/1.html", nullptr);
    driver_.settle();
    auto top = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->url(), "http://127.0.0.1:1/mp/articles/1.html");
    EXPECT_EQ(screen->navigationController(), nav_);
}

}  // namespace
}  // namespace conversationtest
