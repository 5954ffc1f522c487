#include "Classes/Company/KQRefreshAllPositions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Clock.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "sandbox/BackendServer.h"
#include "tests/Classes/Company/CompanyTesting.h"
#include "tests/support/AccountScreensFixture.h"

namespace {

using kqx::testing::AccountScreensTest;

class KQRefreshAllPositionsTest : public AccountScreensTest {
  protected:
    void TearDown() override {
        backend->releaseHeld();
        AccountScreensTest::TearDown();
    }
    bool confirmationShows() { return driver.findByText(KQRefreshAllPositions::kRefreshedText) != nullptr; }
};

// The confirmation follows the backend: "1" confirms (and is gone 2 s later), a refusal shows its
// message or the no-network notice, a transport failure the no-network notice.
TEST_F(KQRefreshAllPositionsTest, TheConfirmationFollowsTheAnswer) {
    signIn(kCompanyId, "1");
    auto screen = show(std::make_shared<ui::ViewController>());

    struct Case {
        const char* name;
        std::function<void()> script;
        const char* hud;  // nullptr: the confirmation
    } cases[] = {
        {"refused with a message", [&] { refuse("MemberContacts", kRefreshAll, "您还没有正在招聘的职位"); },
         "您还没有正在招聘的职位"},
        {"refused without a message", [&] { refuse("MemberContacts", kRefreshAll, ""); },
         KQProgressHUD::kNotNetWorkText},
        {"no answer", [&] { failToAnswer("MemberContacts", kRefreshAll); }, KQProgressHUD::kNotNetWorkText},
        {"the demo's answer", [&] { answerAsDemo(); }, nullptr},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        KQRefreshAllPositions::refreshPosition(screen);
        ++sent;
        // Nothing is confirmed before the answer.
        EXPECT_FALSE(confirmationShows());
        ASSERT_TRUE(allAnswersLanded());
        if (c.hud) {
            EXPECT_TRUE(hudShows(c.hud));
            EXPECT_FALSE(confirmationShows());
        } else {
            ASSERT_TRUE(waitForAlert(KQRefreshAllPositions::kRefreshedText));
            // It stays a moment (each settle moves the clock on a little), then goes.
            driver.settle();
            EXPECT_TRUE(confirmationShows());
            base::Clock::advance(KQRefreshAllPositions::kHudSeconds);
            driver.settle();
            EXPECT_FALSE(confirmationShows());
        }
        base::Clock::advance(3.0);
        driver.settle();
        EXPECT_EQ(requestCount(kRefreshAll), sent);
    }
    auto request = backend->lastRequest(kRefreshAll);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->userId, kCompanyId);
}

// A visitor reaches the login screen through the tab's gate, and nothing is sent.
TEST_F(KQRefreshAllPositionsTest, AVisitorGetsTheLoginScreenAndNothingIsSent) {
    signIn("91437669", "1", "908172k");
    auto screen = show(std::make_shared<ui::ViewController>());
    KQRefreshAllPositions::refreshPosition(screen);
    driver.settle();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(driver.navigationController()->topViewController()->className(), "KQLoginViewController");
    EXPECT_EQ(requestCount(kRefreshAll), 0u);
    EXPECT_FALSE(confirmationShows());
}

// A second tap while the first request ran used to send it again.
TEST_F(KQRefreshAllPositionsTest, ASecondTapWhileItRunsSendsNothing) {
    signIn(kCompanyId, "1");
    auto screen = show(std::make_shared<ui::ViewController>());
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kRefreshAll; });
    KQRefreshAllPositions::refreshPosition(screen);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    KQRefreshAllPositions::refreshPosition(screen);
    driver.settle();
    EXPECT_EQ(requestCount(kRefreshAll), 1u);
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(requestCount(kRefreshAll), 1u);
    EXPECT_TRUE(confirmationShows());
}

// An answer arriving after the screen has gone shows nothing.
TEST_F(KQRefreshAllPositionsTest, NothingShowsOnceTheScreenIsGone) {
    signIn(kCompanyId, "1");
    show(std::make_shared<ui::ViewController>());
    auto screen = push(std::make_shared<ui::ViewController>());
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == kRefreshAll; });
    KQRefreshAllPositions::refreshPosition(screen);
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }));
    driver.navigationController()->popViewControllerAnimated(false);
    driver.settle();
    screen.reset();
    backend->releaseHeld();
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_FALSE(confirmationShows());
}

}  // namespace
