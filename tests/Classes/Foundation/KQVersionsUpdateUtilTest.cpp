/*
 * Runs the version check against a local test backend and observes what the user would see: a
 * passing notice, an alert, an opened address or the app closing. A test sets the backend's
 * answer, calls check() to send the request and wait for the address to be stored, then presses
 * buttons through the driver. The updater and the application are shared objects, so the address
 * and the opened URLs carry over between steps, and tests reset or count them where it matters.
 */
#include "Classes/Foundation/KQVersionsUpdateUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Bundle.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/support/BackendTestServer.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

class KQVersionsUpdateUtilTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
        // Records the exit code so that tests can check it. The callback captures this fixture
        // while the application is shared, so TearDown has to remove it.
        app().onTerminate = [this](int code) { exitCodes.push_back(code); };
    }

    void TearDown() override {
        app().onTerminate = nullptr;
        // Alerts can be stacked, so the topmost is dismissed until none is left for the next test
        // to find.
        while (auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView()))
            alert->dismissWithClickedButtonIndex(0, false);
        driver.settle(2);
    }

    void answer(nlohmann::json envelope) {
        // The envelope is captured by value because the handler runs after this call has returned.
        // Tests call this again to change the answer between checks.
        backend->handle("HomeContacts", "GetSysVersions",
                        [envelope](const sandbox::BackendRequest&) { return envelope; });
    }
    void answerUpdate(int updateType, const std::string& url = "https://example.com/app") {
        // A successful answer carries a list with one record. Its message is fixed, and the tests
        // look for that text in the notice and the alert.
        answer(sandbox::envelope(
            "1", "",
            nlohmann::json::array({{{"URL", url}, {"Message", "新版本"}, {"UpdateType", updateType}}})));
    }

    // Runs a check and waits until its answer has set the update address to `expected`. An
    // answer that changes nothing is given a short while to prove it.
    void check(const std::optional<std::string>& expected, bool changes = true) {
        // Counted before the check starts, so that the wait below ends on this request and not on
        // an earlier one.
        const size_t before = backend->requests().size();
        KQVersionsUpdateUtil::shareInstance().checkVersionsUpdate();
        // A failure here leaves check() but not the calling test, which goes on.
        ASSERT_TRUE(waitFor([&] { return backend->requests().size() > before; }, kCrossThreadLimit));
        // When a change is awaited, `expected` must differ from the address stored before the
        // call, or the wait ends before the answer arrives. Callers therefore use a new address or
        // reset it with setUrl first.
        const bool reached =
            waitFor([&] { return util().url() == expected; }, changes ? kCrossThreadLimit : 0.5);
        EXPECT_TRUE(reached || !changes);
        // The condition is never true, so this is a plain delay: 0.05 seconds for an alert or
        // notice to follow the address, or 0.5 seconds for an answer that should change nothing to
        // show any effect.
        waitFor([] { return false; }, changes ? 0.05 : 0.5);
    }

    static KQVersionsUpdateUtil& util() { return KQVersionsUpdateUtil::shareInstance(); }
    static ui::Application& app() { return ui::Application::shared(); }

    kqx::testing::BackendTestServer backend;
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;
    std::vector<int> exitCodes;
};

TEST_F(KQVersionsUpdateUtilTest, AsksWithTheSystemTypeAndTheBuildNumber) {
    // Type 0 stores the address without showing anything, which leaves no alert to clear away
    // after the request is inspected.
    answerUpdate(0, "https://example.com/zero");
    check("https://example.com/zero");
    auto request = backend->lastRequest("GetSysVersions");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->valueOr("SystemType"), "IOS");
    EXPECT_EQ(request->valueOr("Version"), base::Bundle::main().build());
    EXPECT_FALSE(request->has("userPwd"));
}

TEST_F(KQVersionsUpdateUtilTest, EachUpdateTypeHasItsReaction) {
    // Expected reaction for one update type: type 1 shows a passing notice, types 2 to 4 show
    // alerts with the listed buttons, and 0 and the unknown 9 show nothing.
    struct Case {
        int updateType;
        bool hud;
        std::vector<std::string> alertButtons;
        const char* press;  // nullptr: taken away in code, as there is nothing to press but "更新"
    } cases[] = {
        {1, true, {}, nullptr},
        {2, false, {"我知道了"}, "我知道了"},
        {3, false, {"取消", "更新"}, "取消"},
        {4, false, {"更新"}, nullptr},
        {0, false, {}, nullptr},
        {9, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateType);
        // The type is part of the address, so each round changes it, for example from app1 to
        // app2, and check() has a change to wait for.
        answerUpdate(c.updateType, "https://example.com/app" + std::to_string(c.updateType));
        check("https://example.com/app" + std::to_string(c.updateType));
        EXPECT_EQ(util().url(), "https://example.com/app" + std::to_string(c.updateType));
        const auto huds = driver.hudTexts();
        EXPECT_EQ(!huds.empty() && huds.back() == "新版本", c.hud);
        EXPECT_EQ(driver.alertButtonTitles(), c.alertButtons);
        if (!c.alertButtons.empty()) EXPECT_NE(driver.findByText("新版本"), nullptr);
        if (c.press) {
            ASSERT_TRUE(driver.pressAlertButton(c.press));
        } else if (auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver.topmostAlertView())) {
            // Index 0 is the update button in the type 4 alert, yet the checks after the loop
            // expect no opened address and no exit. Dismissing in code must therefore not count as
            // a press.
            alert->dismissWithClickedButtonIndex(0, false);
        }
        // Long enough for the notice to disappear, and longer than the delay before an update
        // closes the app, so an unwanted exit would be recorded by the end of the loop.
        driver.settle(1.5);
        EXPECT_TRUE(driver.hudTexts().empty());
        EXPECT_EQ(driver.topmostAlertView(), nullptr);
    }
    // Informing, cancelling and a passing notice never leave the app.
    EXPECT_TRUE(app().openedURLs().empty());
    EXPECT_TRUE(exitCodes.empty());
}

TEST_F(KQVersionsUpdateUtilTest, UpdatingOpensTheAddressAndClosesTheAppAboutASecondLater) {
    for (int updateType : {3, 4}) {
        SCOPED_TRACE(updateType);
        exitCodes.clear();
        // The first round leaves the window transparent and shrunk to a point, so the second has
        // to start from a restored one.
        window->setAlpha(1);
        window->setFrame(ui::Rect::make(0, 0, 375, 667));
        // The list of opened addresses keeps growing over the rounds, so only the increase is
        // checked.
        const size_t opened = app().openedURLs().size();
        // Both rounds use the same address; without clearing it, check() would be satisfied by the
        // first round's value.
        util().setUrl(std::nullopt);
        answerUpdate(updateType);
        check("https://example.com/app");
        ASSERT_TRUE(driver.pressAlertButton("更新"));
        ASSERT_EQ(app().openedURLs().size(), opened + 1);
        EXPECT_EQ(app().openedURLs().back(), "https://example.com/app");
        driver.settle(1.0);
        EXPECT_TRUE(exitCodes.empty());
        // The exit must fall between 1.0 and 1.35 seconds after the press.
        driver.settle(0.35);
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        EXPECT_DOUBLE_EQ(window->alpha(), 0);
        // Half of 375 by 667: the window shrinks to zero size at its own centre.
        EXPECT_EQ(window->frame(), ui::Rect::make(187.5, 333.5, 0, 0));
    }
}

TEST_F(KQVersionsUpdateUtilTest, AnUpdateAddressThatIsNotAWebAddressIsNeverOpened) {
    for (const char* url :
         {"javascript:alert(1)", "file:///etc/passwd", "tel:10086", "", "itms-services://x"}) {
        SCOPED_TRACE(url);
        exitCodes.clear();
        // Differs from every address in the list, so check() waits for the new one to be stored.
        util().setUrl("(before)");
        answerUpdate(4, url);
        // The address is stored exactly as received; the restriction to web addresses shows when
        // the button is pressed.
        check(url);
        ASSERT_TRUE(driver.pressAlertButton("更新"));
        driver.settle(1.5);
        EXPECT_TRUE(app().openedURLs().empty());
        // A forced update still ends this build.
        EXPECT_EQ(exitCodes, std::vector<int>{0});
    }
}

TEST_F(KQVersionsUpdateUtilTest, AMissingRecordClearsTheAddressAndARefusalKeepsIt) {
    answerUpdate(0, "https://example.com/old");
    check("https://example.com/old");

    // A refused answer leaves the old address alone, while the successful answer with an empty
    // list further down clears it.
    answer(sandbox::envelope("0", "failed"));
    check("https://example.com/old", false);
    EXPECT_EQ(util().url(), "https://example.com/old");

    answer(sandbox::envelope("1", "", nlohmann::json::array()));
    check(std::nullopt);
    EXPECT_EQ(util().url(), std::nullopt);
    EXPECT_EQ(driver.topmostAlertView(), nullptr);
    EXPECT_TRUE(driver.hudTexts().empty());
}

TEST_F(KQVersionsUpdateUtilTest, NoNetworkOrAnUndecodableAnswerIsSilent) {
    backend->handleRaw("HomeContacts", "GetSysVersions", [](const sandbox::BackendRequest&) {
        // The status is 200, so the request itself succeeds and it is the body that cannot be
        // decoded.
        return sandbox::RawAnswer{200, "%%%"};
    });
    util().setUrl("kept");
    check("kept", false);
    backend->stop();
    // Called directly because check() waits for the backend to receive a request, which a stopped
    // backend cannot do.
    KQVersionsUpdateUtil::shareInstance().checkVersionsUpdate();
    driver.settle(1);
    EXPECT_FALSE(
        waitFor([&] { return driver.topmostAlertView() != nullptr || !driver.hudTexts().empty(); }, 1));
}

}  // namespace
