/*
 * Runs the app's screens against a demo backend and a messaging service that work from one data
 * folder made for the test. SetUp fills the folder, loads and installs the backend, starts the
 * messaging world on the backend's port, points the client at it and opens the window; TearDown
 * takes this down with the screens first and the messaging world last. The helpers find views by
 * accessibility label and act on them through the driver. Answers cross threads, so the helpers
 * poll with waitFor and settle the main loop before results are read. Scripted answers replace the
 * demo's handlers until answerAsDemo installs them again.
 */
#include "tests/support/AccountScreensFixture.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Classes/Foundation/AppDelegate.h"
#include "Classes/Foundation/KQDeviceIdentifier.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/HttpTransfer.h"
#include "im/engine/MessageStore.h"
#include "im/engine/Navigation.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Queue.h"
#include "platform/base/Settings.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "sandbox/BackendCipher.h"
#include "sandbox/BackendText.h"
#include "sandbox/Clock.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/DemoData.h"
#include "sandbox/DemoMessagingWorld.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

namespace {

// Four accounts: the seeker and the company, who log in by phone with the given password, and two
// with fixed ids that have no login names.
nlohmann::json accountsFile(const char* seekerId, const char* seekerPhone, const char* companyId,
                            const char* password) {
    auto record = [](const std::string& id, const std::string& type, const std::string& phone) {
        return nlohmann::json{{"UserId", id},
                              {"UserType", type},
                              {"Phone", phone},
                              {"LoginName", "demo " + id},
                              {"Token", "token-" + id}};
    };
    // nlohmann makes a braced list an object only if each element is a pair starting with a
    // string, and an array otherwise. So "accounts" is an array of four objects and "loginNames"
    // an array of one phone. Adding or removing a brace level can change the type without a
    // compile error.
    return {{"accounts",
             {{{"password", password},
               {"loginNames", {seekerPhone}},
               {"record", record(seekerId, "0", seekerPhone)}},
              {{"password", password},
               {"loginNames", {"13900139000"}},
               {"record", record(companyId, "1", "13900139000")}},
              {{"password", "908172k"}, {"record", record("69135588", "0", "")}},
              {{"password", "908172k"}, {"record", record("91437669", "1", "")}}}}};
}

}  // namespace

// Defined here and not in the header, where DemoBackend and DemoMessagingWorld are only forward
// declared: the unique_ptr members need the complete types to destroy them.
AccountScreensTest::AccountScreensTest() = default;
AccountScreensTest::~AccountScreensTest() = default;

void AccountScreensTest::SetUp() {
    const std::string folder = sandboxHome() + "/backend";
    std::filesystem::create_directories(folder);
    // The demo world's data and pages; the accounts are the fixture's own.
    for (const auto& entry : std::filesystem::directory_iterator(kqx::testing::demoDataFolder())) {
        const auto name = entry.path().filename().string();
        // accounts.json is written below with the fixture's accounts; answers.json is left out, so
        // the backend loads from a folder without it.
        if (name == "accounts.json" || name == "answers.json") continue;
        std::filesystem::copy(entry.path(), std::filesystem::path(folder) / name,
                              std::filesystem::copy_options::recursive);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before load() reads the folder.
    std::ofstream(folder + "/accounts.json")
        << accountsFile(kSeekerId, kSeekerPhone, kCompanyId, kPassword).dump();
    demo_ = std::make_unique<sandbox::DemoBackend>(folder);
    std::string error;
    ASSERT_TRUE(demo_->load(&error)) << error;
    demo_->install(*backend);
    Vexaro::ResetNavigationRetryForTests();
    // Shares the backend's folder and needs its port, so both must exist by now. Its navigation
    // URL is read only after start() has succeeded.
    messaging = std::make_unique<sandbox::DemoMessagingWorld>(sandbox::DemoMessagingWorld::Options{
        folder, 0, "http://127.0.0.1:" + std::to_string(backend.port())});
    ASSERT_TRUE(messaging->start(&error)) << error;
    // The callbacks hold a plain pointer to the messaging world and do not keep it alive; TearDown
    // clears them before it destroys the world.
    demo_->setAccountAdded([world = messaging.get()](const nlohmann::json& record) { world->addAccount(record); });
    demo_->setGroupChanged([world = messaging.get()](const std::string& groupId, const std::string& name,
                                                     const std::vector<std::string>& members) {
        world->setGroup(groupId, name, members);
    });
    Vexaro::ConnectionManager::SetNavigationUrl(messaging->navigationUrl());
    // As the launch starts the kit (a launch in the test starts it again with the same key).
    VXIM::sharedVXIM().initWithAppKey(base::Settings::string("vexaro.appKey", AppDelegate::kIMAppKey));
    window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    window->makeKeyAndVisible();
}

void AccountScreensTest::TearDown() {
    // Let answers still on their way land while the screens are alive.
    driver.settle(2);
    // The fixture's hold on the screens goes before the engine and the services they talk to.
    window.reset();
    stopMessagingEngine();
    // demo_ outlives the messaging world, so its callbacks must let go of the world's pointer
    // before the reset below.
    demo_->setAccountAdded(nullptr);
    demo_->setGroupChanged(nullptr);
    messaging.reset();
}

int AccountScreensTest::messagingConnectionStatus() {
    return VXIMClient::sharedVXIMClient().getConnectionStatus();
}

// The engine is reached through process-wide objects, so whatever stays running would leak into
// the next test. The steps go from the client inwards: queued sends, logout, connection, engine,
// then the threads and transfers, and the message store is closed last, when nothing should be
// using it any more.
void AccountScreensTest::stopMessagingEngine() {
    VXIMClient& client = VXIMClient::sharedVXIMClient();
    // Engine calls still queued must find the engine before it goes.
    client.state().sendMessageQueue->sync([] {});
    client.logout();
    Vexaro::ConnectionManager::DisconnectCurrent(4);
    if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->Uninit();
    // These are EXPECTs and not ASSERTs, so that a timeout is reported and the store is still
    // closed.
    EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kCrossThreadLimit));
    EXPECT_TRUE(Vexaro::WaitForTransfers(kCrossThreadLimit));
    Vexaro::MessageStore::Instance().Close();
}

// Writes straight to the account store without a login request, so the backend sees nothing of it.
// The password is stored encrypted, not as plain text.
void AccountScreensTest::signIn(const std::string& userId, const std::string& userType,
                                const std::string& password) {
    KQAccount account;
    account.UserId = userId;
    account.UserType = userType;
    account.passwd = Des::encryp(password);
    KQAccountTool::saveAccount(account);
}

void AccountScreensTest::signInAsVisitor() {
    KQAccount account = KQAccount::personalVisitorAccount();
    account.UserType = "0";
    account.setVisitor(true);
    KQAccountTool::saveAccount(account);
}

std::shared_ptr<ui::View> AccountScreensTest::find(const std::string& outlet) {
    return driver.findByAccessibilityLabel(outlet);
}

// The tap gives the field the focus that clearing and typing rely on. An empty text just clears
// the field. A failed ASSERT leaves only this method; the calling test runs on unless it checks
// for fatal failures.
void AccountScreensTest::type(const std::string& outlet, const std::string& text) {
    auto field = find(outlet);
    ASSERT_NE(field, nullptr) << outlet;
    ASSERT_TRUE(driver.tap(field)) << outlet;
    driver.clearText();
    if (!text.empty()) driver.typeText(text);
}

// False both when no view has the label and when the tap itself fails.
bool AccountScreensTest::tap(const std::string& outlet) {
    auto view = find(outlet);
    return view && driver.tap(view);
}

bool AccountScreensTest::tapBesideBusyView(const std::string& outlet) {
    auto control = find(outlet);
    if (!control || !window) return false;
    driver.settle();
    // In the window's coordinates, which hitTest and tapAt use. A control spanning x 20 to 355 and
    // y 100 to 144 is touched at (24, 122).
    const ui::Rect shown = control->convertRectToView(control->bounds(), nullptr);
    const ui::Point point{shown.minX() + 4, shown.midY()};
    bool reaches = false;
    // The hit may be a subview of the control, so the walk climbs the superviews until it meets
    // the control. If another view covers the point, the climb runs out without meeting it and no
    // tap is made.
    for (auto hit = window->hitTest(point); hit && !reaches; hit = hit->superview()) reaches = hit == control;
    return reaches && driver.tapAt(point);
}

// Matches a whole HUD text, not a part of one.
bool AccountScreensTest::hudShows(const std::string& text) {
    auto texts = driver.hudTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool AccountScreensTest::waitForHud(const std::string& text) {
    return waitFor([&] { return hudShows(text); });
}

bool AccountScreensTest::allAnswersLanded() {
    // A transfer counts as under way until its completion has been queued on the main loop.
    if (!waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; })) return false;
    // Runs the completions just queued. The count is not read again afterwards, so a request that
    // one of these answers sends may still be under way on return.
    driver.settle();
    return true;
}

bool AccountScreensTest::waitForAlert(const std::string& message) {
    return waitFor([&] { return driver.findByText(message) != nullptr; });
}

void AccountScreensTest::refuse(const std::string& controller, const std::string& action,
                                const std::string& message) {
    // The message is captured by value because the handler runs later, when the argument is gone.
    backend->handle(controller, action,
                    [message](const sandbox::BackendRequest&) { return sandbox::envelope("0", message); });
}

void AccountScreensTest::failToAnswer(const std::string& controller, const std::string& action) {
    backend->handleRaw(controller, action, [](const sandbox::BackendRequest&) {
        return sandbox::RawAnswer{503, "unavailable"};
    });
}

// Only the day is computed; clockTime is appended unchanged. On the 14th, 2 days with "09:30" and
// the format "%d" give "16 09:30".
std::string AccountScreensTest::wallDayAt(int days, const std::string& clockTime, const char* dayFormat) {
    return sandbox::localTimeText(sandbox::nowMillis() + days * sandbox::kDayMillis, dayFormat) + " " +
           clockTime;
}

// Reads the original demo data, not the test's copy, so nothing a test does to its own folder
// moves the number. A position without a CompanyId counts only when all companies are asked for.
std::size_t AccountScreensTest::demoOpenPositionCount(const std::string& companyId) {
    std::ifstream in(kqx::testing::demoDataFolder() + "/positions.json");
    const auto file = nlohmann::json::parse(in);
    return std::count_if(file["positions"].begin(), file["positions"].end(),
                         [&](const nlohmann::json& position) {
                             return (companyId.empty() || position.value("CompanyId", "") == companyId) &&
                                    sandbox::positionOpen(position);
                         });
}

void AccountScreensTest::answerAsDemo() {
    demo_->install(*backend);
}

// Matches the action alone, whatever the controller.
size_t AccountScreensTest::requestCount(const std::string& action) {
    auto all = backend->requests();
    return std::count_if(all.begin(), all.end(),
                         [&](const sandbox::BackendRequest& r) { return r.action == action; });
}

// The count is a total over all requests recorded so far, not of new ones: to wait for one more,
// pass the earlier requestCount plus one.
bool AccountScreensTest::waitForRequest(const std::string& action, size_t count) {
    return waitFor([&] { return requestCount(action) >= count; });
}

// A header sent twice is listed twice.
std::vector<std::string> AccountScreensTest::headerNames(const sandbox::BackendRequest& request) {
    std::vector<std::string> names;
    for (const auto& [name, value] : request.rawHeaders)
        if (request.has(name)) names.push_back(name);
    return names;
}

// Backing off first gives a list that already stands at its end some way to travel. With a maximum
// of 900 and an offset of 800, it goes back to 500 and then forward by 400. The second distance is
// worked out after the first scroll; at an offset of 300 or less there is no step back.
void AccountScreensTest::dragToEnd(const std::shared_ptr<ui::ScrollView>& list) {
    if (list->contentOffset().y > 300) driver.scroll(list, -300);
    driver.scroll(list, list->maxContentOffset().y - list->contentOffset().y);
}

bool AccountScreensTest::removeTopRowTwiceAnsweredInOrder(const std::shared_ptr<ui::TableView>& list,
                                                          const std::string& action, const std::string& header,
                                                          const std::string& upper) {
    backend->holdAnswers([action](const sandbox::BackendRequest& request) { return request.action == action; });
    // Waiting for the first request before swiping again fixes the order of the two. The second
    // swipe is on row 0 too, since the next row has moved up by then.
    if (!driver.swipeToDelete(list, 0, 0) || !waitForRequest(action)) return false;
    if (!driver.swipeToDelete(list, 0, 0) || !waitFor([&] { return backend->heldCount() == 2; })) return false;
    // Releases only the answer whose header holds the first row's value; the other stays held.
    backend->releaseHeld(
        [header, upper](const sandbox::BackendRequest& request) { return request.valueOr(header) == upper; });
    // One transfer left means that the first answer's completion is queued on the main loop.
    // Settling then lets the list take it before the second answer is released; without this the
    // two could land together.
    if (!waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 1; })) return false;
    driver.settle();
    backend->releaseHeld();
    return allAnswersLanded();
}

// Compares names exactly, case included, although HTTP ignores case: this shows the spelling that
// was sent. The first match wins.
std::optional<std::string> AccountScreensTest::rawHeader(const sandbox::BackendRequest& request,
                                                         const std::string& name) {
    for (const auto& [field, value] : request.rawHeaders) {
        if (field == name) return value;
    }
    return std::nullopt;
}

// Empty when there is no window or no root controller.
std::string AccountScreensTest::rootClassName() const {
    auto root = window ? window->rootViewController() : nullptr;
    return root ? root->className() : std::string();
}

// Empty for a null view, for one that is not a button and for a button without a title, so an
// empty result does not tell these apart.
std::string AccountScreensTest::titleOf(const std::shared_ptr<ui::View>& view) {
    auto button = std::dynamic_pointer_cast<ui::Button>(view);
    return button ? button->currentTitle().value_or("") : std::string();
}

void AccountScreensTest::keychainKeepsNothing() {
    const std::string library = base::files::join(base::paths::home(), "Library");
    ASSERT_TRUE(base::files::createDirectories(library));
    ASSERT_TRUE(base::files::writeAtomically(base::files::join(library, "Keychain"), "not a folder"));
    // Proves that the blocked folder took effect, so a test cannot go on with an identifier still
    // available.
    ASSERT_EQ(KQDeviceIdentifier::deviceIdentifier(), std::nullopt);
}

// Stores the same fields as signInAsSeeker().
void AccountScreensTest::storeSeekerAccount() {
    KQAccount account;
    account.UserId = kSeekerId;
    account.UserType = "0";
    account.passwd = Des::encryp(kPassword);
    KQAccountTool::saveAccount(account);
}

// The nesting is spliced into the serialised text, so no json value of that depth is built here;
// depth 3 puts in [[[]]]. The envelope needs a non-empty userInfo array whose last record is an
// object, since back() on an empty array is undefined.
sandbox::RawAnswer AccountScreensTest::deeplyNestedAnswer(const nlohmann::json& envelope, int depth) {
    // The quotes belong to the placeholder, so the whole string value gives way to the arrays and
    // the result is still valid JSON.
    constexpr std::string_view kPlaceholder = "\"nested here\"";
    nlohmann::json marked = envelope;
    marked["userInfo"].back()["Extra"] = "nested here";
    std::string text = sandbox::answerText(marked);
    const size_t at = text.find(kPlaceholder);
    text.replace(at, kPlaceholder.size(), std::string(depth, '[') + std::string(depth, ']'));
    sandbox::RawAnswer answer;
    // Enciphering comes last, since the placeholder can only be found in the plain text.
    answer.body = sandbox::BackendCipher("quorvale").encipher(text);
    return answer;
}

// The clock moves once, before the wait; waiting longer does not advance it. A countdown therefore
// needs one call for each second, each with the title expected at that point.
bool AccountScreensTest::tickTo(const std::shared_ptr<ui::View>& button, const std::string& title) {
    base::Clock::advance(1.0);
    return waitFor([&] { return titleOf(button) == title; });
}

}  // namespace kqx::testing
