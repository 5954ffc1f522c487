/*
 * Puts an account screen on a window and drives it by accessibility label, with its requests
 * answered by a demo backend loaded from a file written for the test. SetUp installs the request
 * hook, writes and loads the accounts, installs the demo backend on the test server and then shows
 * the window. A test calls show() or push(), acts through type() and tap(), and reads the outcome
 * from HUD texts, alerts or recorded requests. The waiting helpers are there because an answer
 * lands some time after the action that asked for it.
 */
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "Classes/Foundation/NSString+Des.h"
#include "Classes/Foundation/RequestOperationManager+Swizzling.h"
#include "platform/base/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/DemoBackend.h"
#include "tests/Classes/Foundation/BackendTestServer.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// The login, registration and password screens on a key window, against the demo backend
// on loopback with a small account file of its own.
class AccountScreensTest : public ::testing::Test {
  protected:
    static constexpr const char* kSeekerId = "238514";
    static constexpr const char* kSeekerPhone = "13800138000";
    static constexpr const char* kCompanyId = "561207";
    static constexpr const char* kPassword = "demo123";

    void SetUp() override {
        installRequestHook();
        const std::string folder = sandboxHome() + "/backend";
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before load() reads it.
        std::ofstream(folder + "/accounts.json") << accounts().dump();
        demo_ = std::make_unique<sandbox::DemoBackend>(folder);
        std::string error;
        // A failure here makes googletest skip the test body, while TearDown still runs.
        ASSERT_TRUE(demo_->load(&error)) << error;
        demo_->install(*backend);
        window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        // Let answers still on their way land while the screens are alive.
        driver.settle(2);
        window.reset();
    }

    static nlohmann::json accounts() {
        auto record = [](const std::string& id, const std::string& type, const std::string& phone) {
            return nlohmann::json{{"UserId", id},
                                  {"UserType", type},
                                  {"Phone", phone},
                                  {"LoginName", "demo " + id},
                                  {"Token", "token-" + id}};
        };
        // nlohmann::json makes an object of a brace list whose items are all pairs led by a
        // string, and an array of any other list. So each account is an object and the four
        // together are an array. The last two have no loginNames and an empty Phone.
        return {{"accounts",
                 {{{"password", kPassword},
                   {"loginNames", {kSeekerPhone}},
                   {"record", record(kSeekerId, "0", kSeekerPhone)}},
                  {{"password", kPassword},
                   {"loginNames", {"13900139000"}},
                   {"record", record(kCompanyId, "1", "13900139000")}},
                  {{"password", "908172k"}, {"record", record("69135588", "0", "")}},
                  {{"password", "908172k"}, {"record", record("91437669", "1", "")}}}}};
    }

    // Puts screen as the root of a new navigation stack on the window.
    template <class Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        window->setRootViewController(KQCustormNavigationController::withRootViewController(screen));
        driver.settle();
        return screen;
    }

    // Pushes screen on the stack of the window's root navigation controller.
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        // ASSERT macros need a function returning void, so a wrong root is only recorded here and
        // the next line guards the push.
        EXPECT_NE(navigation, nullptr);
        if (navigation) navigation->pushViewController(screen, false);
        driver.settle();
        return screen;
    }

    std::shared_ptr<ui::View> find(const std::string& outlet) {
        return driver.findByAccessibilityLabel(outlet);
    }

    // Taps the field named by its outlet and types text into it (replacing what it holds).
    void type(const std::string& outlet, const std::string& text) {
        auto field = find(outlet);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next step.
        ASSERT_NE(field, nullptr) << outlet;
        ASSERT_TRUE(driver.tap(field)) << outlet;
        driver.clearText();
        if (!text.empty()) driver.typeText(text);
    }

    bool tap(const std::string& outlet) {
        auto view = find(outlet);
        return view && driver.tap(view);
    }

    bool hudShows(const std::string& text) {
        auto texts = driver.hudTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool waitForHud(const std::string& text) {
        return waitFor([&] { return hudShows(text); });
    }
    bool waitForAlert(const std::string& message) {
        return waitFor([&] { return driver.findByText(message) != nullptr; });
    }

    size_t requestCount(const std::string& action) {
        auto all = backend->requests();
        return std::count_if(all.begin(), all.end(),
                             [&](const sandbox::BackendRequest& r) { return r.action == action; });
    }
    bool waitForRequest(const std::string& action, size_t count = 1) {
        // More requests than asked for also satisfy the wait. A test that needs an exact number
        // has to compare requestCount() itself.
        return waitFor([&] { return requestCount(action) >= count; });
    }
    // The header's value as it travelled (nullopt when absent).
    static std::optional<std::string> rawHeader(const sandbox::BackendRequest& request,
                                                const std::string& name) {
        // The name must match exactly, including case, and the first match wins.
        for (const auto& [field, value] : request.rawHeaders) {
            if (field == name) return value;
        }
        return std::nullopt;
    }

    std::string rootClassName() const {
        auto root = window ? window->rootViewController() : nullptr;
        return root ? root->className() : std::string();
    }

    static std::string titleOf(const std::shared_ptr<ui::View>& view) {
        // A view that is no button, a null view and a button without a title all give the empty
        // string.
        auto button = std::dynamic_pointer_cast<ui::Button>(view);
        return button ? button->currentTitle().value_or("") : std::string();
    }

    // Moves the clock on one second and waits until the button shows title.
    bool tickTo(const std::shared_ptr<ui::View>& button, const std::string& title) {
        // The clock moves once, outside the polled condition, so one call is one second however
        // often the title is checked.
        base::Clock::advance(1.0);
        return waitFor([&] { return titleOf(button) == title; }, 5);
    }

    BackendTestServer backend;
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;

  private:
    std::unique_ptr<sandbox::DemoBackend> demo_;
};

}  // namespace kqx::testing
