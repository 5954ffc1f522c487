#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/KQCustormNavigationController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/BackendServer.h"
#include "tests/support/BackendTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace ui {
class ScrollView;
class TableView;
}

namespace sandbox {
class DemoBackend;
class DemoMessagingWorld;
}

namespace kqx::testing {

// The app's screens on a key window, against the demo backend on loopback with a small
// account file of its own: a job seeker and a company with the password kPassword, and the
// two visitors; the rest of the demo data (companies, resumes, ads, pages) is the sandbox's. The request-id
// rewriting is installed as the app installs it. The demo messaging service of the same world
// runs beside it (the accounts' tokens are "token-<user id>"), so that a login connects as in
// the app; the messaging engine is stopped after each test.
class AccountScreensTest : public ::testing::Test {
  protected:
    static constexpr const char* kSeekerId = "238514";
    static constexpr const char* kSeekerPhone = "13800138000";
    static constexpr const char* kCompanyId = "561207";
    static constexpr const char* kPassword = "demo123";

    AccountScreensTest();
    ~AccountScreensTest() override;
    void SetUp() override;
    void TearDown() override;

    // Stores the account as a login would (UserId, UserType, the password in request form).
    static void signIn(const std::string& userId, const std::string& userType,
                       const std::string& password = kPassword);
    static void signInAsSeeker() { signIn(kSeekerId, "0"); }
    // The job seeker's visitor account.
    static void signInAsVisitor();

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
        EXPECT_NE(navigation, nullptr);
        if (navigation) navigation->pushViewController(screen, false);
        driver.settle();
        return screen;
    }

    // Runs the main loop until the predicate holds or the limit (real seconds) passes. The
    // screens' answers cross the loopback and other threads, so the default limit is the
    // cross-thread one; a test that proves something does not happen gives its own.
    static bool waitFor(const std::function<bool()>& predicate, double limit = kCrossThreadLimit) {
        return kqx::testing::waitFor(predicate, limit);
    }

    // The view whose accessibility label is the outlet's name.
    std::shared_ptr<ui::View> find(const std::string& outlet);
    // Taps the field named by its outlet and types text into it (replacing what it holds).
    void type(const std::string& outlet, const std::string& text);
    bool tap(const std::string& outlet);
    // Taps the control named by its outlet near its left end, where a finger reaches it beside
    // the busy view that lies over the window's middle while a request runs; false when
    // something else takes the touch there.
    bool tapBesideBusyView(const std::string& outlet);

    bool hudShows(const std::string& text);
    bool waitForHud(const std::string& text);
    bool waitForAlert(const std::string& message);
    // Waits until no request of the app is under way, then runs what their answers queued on
    // the main loop: every answer so far has been taken by its screen.
    bool allAnswersLanded();

    // Scripts the backend's action: a refusal (status "0" with the message), or no answer
    // the app can take (an HTTP error, a transport failure to the app).
    void refuse(const std::string& controller, const std::string& action, const std::string& message);
    void failToAnswer(const std::string& controller, const std::string& action);
    // Lets the demo backend answer every action again, with the state it had (a refusal or a
    // failure scripted above ends).
    void answerAsDemo();

    size_t requestCount(const std::string& action);
    bool waitForRequest(const std::string& action, size_t count = 1);
    // The header's value as it travelled (nullopt when absent).
    static std::optional<std::string> rawHeader(const sandbox::BackendRequest& request,
                                                const std::string& name);

    // The names of the request's headers that are not the transport's own, in the order sent.
    static std::vector<std::string> headerNames(const sandbox::BackendRequest& request);
    // Drags a list to its end from a little above it, as a finger asking for more does.
    void dragToEnd(const std::shared_ptr<ui::ScrollView>& list);
    // Swipes the top row of a list away twice while the backend holds its answers to `action`,
    // then lets the answer about the first row removed (the one whose `header` is `upper`) land
    // before the other one's: removals whose answers come back in the order they were made.
    bool removeTopRowTwiceAnsweredInOrder(const std::shared_ptr<ui::TableView>& list, const std::string& action,
                                          const std::string& header, const std::string& upper);

    std::string rootClassName() const;
    static std::string titleOf(const std::shared_ptr<ui::View>& view);
    // Takes the keychain's folder's place with a file, so that it keeps nothing: the device
    // has no identifier to send.
    static void keychainKeepsNothing();
    // Stores the job seeker's account as a password login leaves it (its id, role and password).
    static void storeSeekerAccount();
    // `days` after today by the wall clock, which the demo backend keeps, at the time of day
    // given ("HH:mm"): "yyyy-MM-dd HH:mm" as the forms write it, or the day as `dayFormat` (a
    // strftime format) writes it. The demo backend arranges no interview for a time gone by.
    static std::string wallDayAt(int days, const std::string& clockTime, const char* dayFormat = "%Y-%m-%d");
    // How many open positions the demo data gives the company (all companies: ""): what its
    // pages and the search list.
    static std::size_t demoOpenPositionCount(const std::string& companyId = "");

    // A hostile answer: envelope as the backend writes it, enciphered, with arrays nested
    // depth deep (two bytes a level) under "Extra" in its last userInfo record.
    static sandbox::RawAnswer deeplyNestedAnswer(const nlohmann::json& envelope, int depth);

    // Moves the clock on one second and waits until the button shows title.
    bool tickTo(const std::shared_ptr<ui::View>& button, const std::string& title);

    // The messaging client's last connection status.
    static int messagingConnectionStatus();
    // Ends the messaging engine's connection and waits for its threads.
    static void stopMessagingEngine();

    BackendTestServer backend;
    std::unique_ptr<sandbox::DemoMessagingWorld> messaging;
    ui::testing::Driver driver;
    std::shared_ptr<ui::Window> window;

  private:
    std::unique_ptr<sandbox::DemoBackend> demo_;
};

}  // namespace kqx::testing
