/*
 * Exercises the feedback form from typing to the answer: a commit checks that both texts are there
 * and within the limit, strips line breaks, shows progress and sends. An accepted answer brings
 * the thanks and, after a moment, pops the page; a refusal or a failure leaves the form and its
 * texts in place. SetUp opens one form that most tests share, and the limit test opens a fresh one
 * for each case. Messages linger on screen, so the loops let each one run out before the next case
 * looks for its own.
 */
#include "Classes/Foundation/KQAdviseController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "tests/Classes/Kit/TextTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

class KQAdviseControllerTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQAdviseController::registerScenes();
        signInAsSeeker();
        show(std::make_shared<ui::ViewController>());
        form = open(KQCustormTabBarController::kProfileStoryboard);
    }

    // Pushes the page only if the storyboard gave the expected type; otherwise the failure is
    // recorded and null is returned.
    std::shared_ptr<KQAdviseController> open(const char* storyboard) {
        auto scene = ui::Storyboard::storyboardWithName(storyboard)
                         ->instantiateViewControllerWithIdentifier(KQAdviseController::kScene);
        auto made = std::dynamic_pointer_cast<KQAdviseController>(scene);
        EXPECT_NE(made, nullptr);
        if (made) push(made);
        return made;
    }

    // Typing replaces what a field held, so a loop can refill the same form without clearing it.
    void fill(const std::string& advise, const std::string& contact) {
        type("advise", advise);
        type("contact", contact);
    }

    // Compares with the form opened in SetUp, so it says nothing about a page a test opens for
    // itself.
    bool formOnTop() { return driver.navigationController()->topViewController() == form; }

    std::shared_ptr<KQAdviseController> form;
};

TEST_F(KQAdviseControllerTest, AcceptedFeedbackIsSentWithoutLineBreaksThenThanksAndPops) {
    EXPECT_EQ(form->navigationItem().title, "意见反馈");
    EXPECT_EQ(form->advise()->placeholder(), "对于您提出的宝贵意见以及建议，都是我们向前一步的动力");
    EXPECT_EQ(form->contact()->placeholder(), "输入您的电话,EMail，QQ或其他联系方式");
    EXPECT_EQ(form->advise()->placeholderColor(), ui::Color::rgb(0.8, 0.8, 0.8, 1));

    // One break sits inside the advice and one ends the contact. Both are gone from the fields
    // right after the tap, before any answer.
    fill("希望增加\n珠宝鉴定师的职位分类", "13800138000\n");
    ASSERT_TRUE(tap("commit"));
    EXPECT_TRUE(driver.findByText("正在提交", false));
    EXPECT_EQ(form->advise()->text(), "希望增加珠宝鉴定师的职位分类");
    EXPECT_EQ(form->contact()->text(), "13800138000");
    ASSERT_TRUE(waitForHud(KQAdviseController::kThanksText));

    auto request = backend->lastRequest("AddFeedback");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->service, sandbox::Service::Center);
    EXPECT_EQ(request->controller, "MemberContacts");
    EXPECT_EQ(request->userId, kSeekerId);
    EXPECT_EQ(request->valueOr("FeedbackContent"), "希望增加珠宝鉴定师的职位分类");
    EXPECT_EQ(request->valueOr("Contact"), "13800138000");
    // The values travel as request headers; the loop skips unrelated ones, so the check concerns
    // the relative order of these four.
    std::vector<std::string> order;
    for (const auto& [name, value] : request->rawHeaders) {
        if (name == "userId" || name == "userPwd" || name == "FeedbackContent" || name == "Contact")
            order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"userId", "userPwd", "FeedbackContent", "Contact"}));

    EXPECT_TRUE(formOnTop());  // the thanks stay a moment
    driver.settle(KQAdviseController::kThanksDuration + 0.5);
    EXPECT_FALSE(formOnTop());
    // One controller left means the root: the form was popped and nothing was pushed in its place.
    EXPECT_EQ(driver.navigationController()->viewControllers().size(), 1u);
}

TEST_F(KQAdviseControllerTest, TheLimitIs300UnitsCountedBeforeLineBreaksGo) {
    // The emoji lies outside the 16-bit range and takes two UTF-16 units, so 2 + 298 makes 300 and
    // 2 + 299 makes 301. The last case would be 300 once stripped, but it is refused at 301.
    struct Case {
        const char* name;
        std::string advise;
        bool sent;
    } cases[] = {
        {"300 units with an emoji counting 2", "😀" + repeated("字", 298), true},
        {"301 units", "😀" + repeated("字", 299), false},
        {"300 plain units", repeated("a", 300), true},
        {"300 units and a line break", repeated("a", 300) + "\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the page of the previous case, since a refused one stays open.
        driver.navigationController()->popToRootViewControllerAnimated(false);
        driver.settle();
        auto screen = open(KQCustormTabBarController::kCompanyProfileStoryboard);
        fill(c.advise, "qq 12345");
        // Proves that the field itself cuts nothing, so the refusal of 301 units comes from the
        // commit.
        ASSERT_EQ(base::text::utf16Length(screen->advise()->text()), c.sent ? 300u : 301u);
        // Makes the count at the end of the loop belong to this case alone.
        backend->clearRequests();
        ASSERT_TRUE(tap("commit"));
        if (c.sent) {
            ASSERT_TRUE(waitForHud(KQAdviseController::kThanksText));
            EXPECT_EQ(backend->lastRequest("AddFeedback")->valueOr("FeedbackContent"), c.advise);
        } else {
            EXPECT_TRUE(hudShows("意见内容要在300字之内"));
            EXPECT_FALSE(driver.findByText("正在提交", false));
            // In the line break case the text still ends with its break: a refused commit does not
            // write the stripped text back.
            EXPECT_EQ(screen->advise()->text(), c.advise);
        }
        driver.settle(KQAdviseController::kThanksDuration + 0.5);
        EXPECT_EQ(requestCount("AddFeedback"), c.sent ? 1u : 0u);
    }
}

// Nothing is sent without both texts, and line breaks alone are no text.
TEST_F(KQAdviseControllerTest, EmptyTextsAreRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* advise;
        const char* contact;
    } cases[] = {
        {"", "13800138000"},
        {"界面很好用", ""},
        {"\n\n", "13800138000"},
        {"界面很好用", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.advise) + "|" + c.contact);
        fill(c.advise, c.contact);
        ASSERT_TRUE(tap("commit"));
        EXPECT_TRUE(hudShows("请输入您的建议和联系方式"));
        EXPECT_FALSE(driver.findByText("正在提交", false));
        // The breaks typed in the last two cases are still there, so the emptiness check works on
        // stripped text without changing the fields.
        EXPECT_EQ(form->advise()->text(), c.advise);
        EXPECT_EQ(form->contact()->text(), c.contact);
        EXPECT_TRUE(formOnTop());
        // Outlasts the message; the cases share one wording, and a leftover would satisfy the next
        // check.
        driver.settle(KQProgressHUD::kTextDuration + 0.5);
    }
    EXPECT_EQ(requestCount("AddFeedback"), 0u);
}

// Only an accepted answer counts as sent: a refusal or no answer at all keep the form and
// its texts for another try.
TEST_F(KQAdviseControllerTest, ARefusalOrAFailureKeepsTheFormAndItsTexts) {
    struct Case {
        const char* name;
        std::function<void()> answer;
        const char* hud;
    } cases[] = {
        {"refused",
         [&] {
             // The server's own words are shown for a refusal, whereas a 500 brings the fixed
             // network text.
             backend->handle("MemberContacts", "AddFeedback", [](const sandbox::BackendRequest&) {
                 return sandbox::envelope("0", "提交过于频繁，请稍后再试");
             });
         },
         "提交过于频繁，请稍后再试"},
        {"no answer",
         [&] {
             backend->handleRaw("MemberContacts", "AddFeedback", [](const sandbox::BackendRequest&) {
                 return sandbox::RawAnswer{500, "down"};
             });
         },
         KQProgressHUD::kNotNetWorkText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer();
        fill("希望增加珠宝鉴定师的职位分类", "13800138000");
        ASSERT_TRUE(tap("commit"));
        ASSERT_TRUE(waitForHud(c.hud));
        EXPECT_FALSE(driver.findByText("正在提交", false));
        EXPECT_FALSE(hudShows(KQAdviseController::kThanksText));
        // Waits as long as an accepted form would take to pop, so a form still on top was really
        // kept.
        driver.settle(KQAdviseController::kThanksDuration + 0.5);
        EXPECT_TRUE(formOnTop());
        EXPECT_EQ(form->advise()->text(), "希望增加珠宝鉴定师的职位分类");
        EXPECT_EQ(form->contact()->text(), "13800138000");
    }
    // The next try goes through.
    backend->handle("MemberContacts", "AddFeedback",
                    [](const sandbox::BackendRequest&) { return sandbox::envelope("1", "提交成功"); });
    // Nothing is typed again: the texts that survived both failures are what gets sent.
    ASSERT_TRUE(tap("commit"));
    ASSERT_TRUE(waitForHud(KQAdviseController::kThanksText));
}

TEST_F(KQAdviseControllerTest, ASecondTapWhileSendingSendsNothingMore) {
    // The answer waits until the backend stops, after the test.
    backend->handleRaw("MemberContacts", "AddFeedback", [](const sandbox::BackendRequest&) {
        // The long delay keeps the first request unanswered while the second tap arrives.
        return sandbox::RawAnswer{200, "", "text/plain", std::chrono::hours(1)};
    });
    fill("希望增加珠宝鉴定师的职位分类", "13800138000");
    ASSERT_TRUE(tap("commit"));
    // The request must have reached the backend before the second tap, so that the tap falls while
    // sending and not before it.
    ASSERT_TRUE(waitForRequest("AddFeedback"));
    ASSERT_TRUE(tap("commit"));
    EXPECT_EQ(driver.findAllByText("正在提交", false).size(), 1u);
}

TEST_F(KQAdviseControllerTest, ATapDuringTheThanksSendsNothingMore) {
    fill("希望增加珠宝鉴定师的职位分类", "13800138000");
    ASSERT_TRUE(tap("commit"));
    ASSERT_TRUE(waitForHud(KQAdviseController::kThanksText));
    ASSERT_TRUE(allAnswersLanded());
    // The button stays disabled after the answer has landed, until the page pops.
    EXPECT_FALSE(form->commitButton()->isEnabled());
    tap("commit");  // a disabled button may refuse the tap: either way nothing goes
    // Called directly to get past the disabled button, so commit itself has to turn a repeat down.
    form->commit();
    // Gives a request sent by mistake time to land, or the count below could be taken too early.
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount("AddFeedback"), 1u);
    driver.settle(KQAdviseController::kThanksDuration + 0.5);
    EXPECT_FALSE(formOnTop());
}

}  // namespace
