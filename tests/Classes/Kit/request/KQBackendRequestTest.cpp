#include "Classes/Kit/request/KQBackendRequest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "Classes/Kit/lists/NoNetWorkView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/LoadingView.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "sandbox/BackendCipher.h"
#include "tests/support/BackendTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimits.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;

// Headers every HTTP request carries that are not parameters of the convention.
const std::set<std::string> kTransportHeaderNames = {
    "host",       "accept",          "content-length", "content-type", "user-agent", "expect",
    "connection", "accept-encoding", "remote_addr",    "remote_port",  "local_addr", "local_port"};

std::string lowerCased(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

KQAccount backendRequestSeeker() {
    KQAccount account;
    account.UserId = "123456";
    account.UserType = "0";
    account.passwd = Des::encryp("abc123");
    return account;
}

class KQBackendRequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GT(backend.port(), 0);
        backend->handle("TestContacts", "Echo", [](const sandbox::BackendRequest& request) {
            return sandbox::envelope("1", "", nlohmann::json::array({{{"text", request.valueOr("text")}}}));
        });
        window = std::make_shared<ui::Window>();
        window->makeKeyAndVisible();
    }

    // Posts and runs the main loop until the answer or the failure is in.
    struct Result {
        std::optional<nlohmann::json> envelope;
        bool failed = false;
        bool completedOnMainThread = false;
    };
    Result post(KQService service, const std::string& action, const KQBackendRequest::Headers& headers) {
        auto result = std::make_shared<Result>();
        auto answer = [result](const nlohmann::json& envelope) {
            result->envelope = envelope;
            result->completedOnMainThread = base::RunLoop::isMainThread();
        };
        auto failure = [result] {
            result->failed = true;
            result->completedOnMainThread = base::RunLoop::isMainThread();
        };
        KQBackendRequest::post(service, "TestContacts", action, headers, answer, failure);
        EXPECT_TRUE(waitFor([&] { return result->envelope || result->failed; }, kCrossThreadLimit));
        return *result;
    }

    static std::optional<std::string> rawHeader(const sandbox::BackendRequest& request,
                                                const std::string& name) {
        for (const auto& [field, value] : request.rawHeaders) {
            if (field == name) return value;
        }
        return std::nullopt;
    }

    // The text of the one HUD on the window, "" when none shows; lets it go afterwards.
    std::string shownHUDText() {
        auto huds = ui::ProgressHUD::allHUDsForView(window.get());
        std::string text;
        for (const auto& hud : huds) {
            if (hud->isShowing()) text = hud->detailsLabelText();
        }
        base::Clock::advance(KQProgressHUD::kTextDuration + ui::ProgressHUD::kFadeDuration + 0.1);
        return text;
    }

    bool busyHUDShows() const {
        for (const auto& view : window->subviews()) {
            if (dynamic_cast<LoadingView*>(view.get())) return true;
        }
        return false;
    }

    kqx::testing::BackendTestServer backend;
    std::shared_ptr<ui::Window> window;
};

TEST_F(KQBackendRequestTest, EachServiceIsCalledAtItsOwnRoot) {
    const struct {
        const char* name;
        KQService service;
        sandbox::Service reached;
    } cases[] = {
        {"centre", KQService::Center, sandbox::Service::Center},
        {"community", KQService::Community, sandbox::Service::Community},
        {"home", KQService::Home, sandbox::Service::Home},
        {"contacts", KQService::Contacts, sandbox::Service::Contacts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = post(c.service, "Echo", {{"text", c.name}});
        ASSERT_TRUE(result.envelope);
        EXPECT_EQ(KQBackendRequest::status(*result.envelope), "1");
        EXPECT_EQ(KQBackendRequest::text(KQBackendRequest::lastUserInfo(*result.envelope), "text"), c.name);
        auto request = backend->lastRequest("Echo");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->service, c.reached);
        EXPECT_EQ(request->controller, "TestContacts");
    }
}

// What the backend receives for each kind of header value.
TEST_F(KQBackendRequestTest, EachKindOfHeaderValueTravelsInItsRequestForm) {
    const struct {
        const char* name;
        KQHeaderValue value;
        std::optional<std::string> wire;  // nullopt: the header is not sent
    } cases[] = {
        {"plain text", std::string("jade \"ring\"\nline"), Des::encryp("jade \"ring\"\nline")},
        {"text literal", "more", Des::encryp("more")},
        {"number", 20, Des::encryp("20")},
        {"long number", 1234567890123LL, Des::encryp("1234567890123")},
        {"request form, sent as it is", KQRequestForm(Des::encryp("demo123")), Des::encryp("demo123")},
        {"request form of a typed text", KQRequestForm::of("demo123"), Des::encryp("demo123")},
        {"empty request form, sent empty", KQRequestForm(""), std::string()},
        {"absent", std::nullopt, std::nullopt},
        {"absent optional text", std::optional<std::string>(), std::nullopt},
        {"present optional text", std::optional<std::string>("x"), Des::encryp("x")},
        {"empty text, enciphered", std::string(), Des::encryp("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = post(KQService::Center, "Echo", {{"Value", c.value}});
        ASSERT_TRUE(result.envelope);
        auto request = backend->lastRequest("Echo");
        ASSERT_TRUE(request);
        EXPECT_EQ(rawHeader(*request, "Value"), c.wire);
    }
}

TEST_F(KQBackendRequestTest, TheAccountHeadersCarryTheStoredIdAndPasswordOrNothing) {
    KQAccount account;
    account.UserId = "238514";
    account.passwd = Des::encryp("demo123");
    const KQBackendRequest::Headers signedIn = KQBackendRequest::accountHeaders(&account);
    EXPECT_EQ(signedIn, (KQBackendRequest::Headers{{"userId", "238514"},
                                                   {"userPwd", KQRequestForm(Des::encryp("demo123"))}}));
    EXPECT_EQ(KQBackendRequest::accountHeaders(&account, "LoginPwd").back(),
              (std::pair<std::string, KQHeaderValue>{"LoginPwd", KQRequestForm(Des::encryp("demo123"))}));
    EXPECT_EQ(KQBackendRequest::accountHeaders(nullptr),
              (KQBackendRequest::Headers{{"userId", std::nullopt}, {"userPwd", std::nullopt}}));

    // The stored password reaches the backend enciphered once, never twice.
    ASSERT_TRUE(post(KQService::Center, "Echo", signedIn).envelope);
    auto request = backend->lastRequest("Echo");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->values.at("userPwd"), "demo123");
    EXPECT_EQ(request->userId, "238514");
}

TEST_F(KQBackendRequestTest, SignedInCallCarriesOnlyCipheredHeadersAndAFreshRequestIdEveryTime) {
    const KQAccount account = backendRequestSeeker();
    KQAccountTool::saveAccount(account);
    std::set<std::string> seenUserIds;
    for (int call = 0; call < 3; ++call) {
        auto headers = KQBackendRequest::accountHeaders(&account);
        headers.emplace_back("PageIndex", 1);
        ASSERT_TRUE(post(KQService::Center, "Echo", headers).envelope);
        const auto request = backend->lastRequest("Echo");
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(request->body.empty());
        EXPECT_TRUE(request->unreadable.empty());
        for (const auto& [name, value] : request->rawHeaders) {
            if (kTransportHeaderNames.count(lowerCased(name))) continue;
            EXPECT_TRUE(request->values.count(name)) << name;
            EXPECT_NE(value, request->values.at(name)) << name << " travelled in the clear";
        }
        EXPECT_EQ(request->values.at("userPwd"), "abc123");
        EXPECT_EQ(request->values.at("PageIndex"), "1");
        EXPECT_TRUE(std::regex_match(request->values.at("userId"), std::regex("123456\\|[0-9A-F]{32}")))
            << request->values.at("userId");
        EXPECT_EQ(request->userId, "123456");
        seenUserIds.insert(request->values.at("userId"));
    }
    EXPECT_EQ(seenUserIds.size(), 3u);
}

// The request id replaces every call's userId, the login and the calls before sign-in included.
TEST_F(KQBackendRequestTest, RequestIdShapes) {
    const struct {
        const char* name;
        bool signedIn;
        KQHeaderValue userId;
        const char* pattern;
    } cases[] = {
        {"signed out, no header", false, std::nullopt, "[0-9A-F]{8}\\|[0-9A-F]{24}"},
        {"signed out, empty request form", false, KQRequestForm(""), "[0-9A-F]{8}\\|[0-9A-F]{24}"},
        {"signed in, empty text: no user", true, std::string(), "[0-9A-F]{8}\\|[0-9A-F]{24}"},
        {"signed in, no header: the stored id", true, std::nullopt, "123456\\|[0-9A-F]{32}"},
        {"signed in, empty request form: the stored id", true, KQRequestForm(""), "123456\\|[0-9A-F]{32}"},
        {"login: the typed name", true, "jade@shop", "jade@shop\\|[0-9A-F]{32}"},
        {"a number", false, 42, "42\\|[0-9A-F]{32}"},
        {"an id in request form", false, KQRequestForm(Des::encryp("77")), "77\\|[0-9A-F]{32}"},
        {"request form that does not decipher", true, KQRequestForm("garbage"), "[0-9A-F]{8}\\|[0-9A-F]{24}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signedIn) {
            KQAccountTool::saveAccount(backendRequestSeeker());
        } else {
            KQAccountTool::removeAccount();
        }
        ASSERT_TRUE(post(KQService::Center, "Echo", {{"userId", c.userId}}).envelope);
        const auto request = backend->lastRequest("Echo");
        ASSERT_TRUE(request.has_value());
        EXPECT_TRUE(std::regex_match(request->values.at("userId"), std::regex(c.pattern)))
            << request->values.at("userId");
    }
}

TEST_F(KQBackendRequestTest, TheRequestIdKeepsItsWireForm) {
    // "42|" and 32 hex digits: 35 bytes fill 5 blocks, 40 bytes, 56 Base64 characters; a text
    // with line breaks goes through the request escaping once.
    ASSERT_TRUE(post(KQService::Center, "Echo", {{"userId", "42"}}).envelope);
    auto request = backend->lastRequest("Echo");
    ASSERT_TRUE(request);
    EXPECT_EQ(rawHeader(*request, "userId")->size(), 56u);
    EXPECT_TRUE(
        std::regex_match(Des::decryp(*rawHeader(*request, "userId")), std::regex("42\\|[0-9A-F]{32}")));

    ASSERT_TRUE(post(KQService::Center, "Echo", {{"userId", "a\nb"}}).envelope);
    request = backend->lastRequest("Echo");
    ASSERT_TRUE(request);
    EXPECT_TRUE(std::regex_match(request->values.at("userId"), std::regex("a\\$@\\$b\\|[0-9A-F]{32}")));
}

TEST_F(KQBackendRequestTest, AnswersDecodeAsTheBackendWroteThem) {
    backend->handle("TestContacts", "Answer", [](const sandbox::BackendRequest&) {
        return nlohmann::json{{"status", "1"},
                              {"message", "first$@$second"},
                              {"userInfo", nlohmann::json::array({nlohmann::json{{"quote", "say $Q$hi$Q$"},
                                                                                 {"path", "C:\\jobs"},
                                                                                 {"lines", "a\nb"},
                                                                                 {"tab", "a\tb"},
                                                                                 {"count", 3}}})}};
    });
    auto result = post(KQService::Center, "Answer", {});
    ASSERT_TRUE(result.envelope);
    EXPECT_TRUE(result.completedOnMainThread);
    const auto& answer = *result.envelope;
    EXPECT_EQ(answer["status"], "1");
    EXPECT_EQ(answer["message"], "first\nsecond");
    const auto& record = answer["userInfo"].back();
    EXPECT_EQ(record["quote"], "say \u201Chi\u201C");
    EXPECT_EQ(record["path"], "C:\uFF3Cjobs");
    EXPECT_EQ(record["lines"], "a\nb");
    EXPECT_EQ(record["tab"], "a\tb");
    EXPECT_EQ(record["count"], 3);
}

TEST_F(KQBackendRequestTest, AUsersTextGoesOutAndComesBackByTheConventions) {
    // The backend stores what it receives and sends it back in a later answer.
    backend->handle("TestContacts", "Signature", [](const sandbox::BackendRequest& request) {
        return nlohmann::json{
            {"status", "1"},
            {"userInfo", nlohmann::json::array({{{"Signature", request.value("Signature")}}})}};
    });
    const std::string typed = "line one\r\nline \"two\"\nC:\\jobs\\ring";
    auto result = post(KQService::Center, "Signature", {{"Signature", typed}});
    ASSERT_TRUE(result.envelope);
    EXPECT_EQ(backend->lastRequest("Signature")->values.at("Signature"),
              "line one$@$line $Q$two$Q$$@$C:\\jobs\\ring");
    EXPECT_EQ((*result.envelope)["userInfo"][0]["Signature"],
              "line one\nline \u201Ctwo\u201C\nC:\uFF3Cjobs\uFF3Cring");
}

TEST_F(KQBackendRequestTest, FaultyBodiesArriveEmptyAndStatusesOutside2xxFailOnTheMainThread) {
    const sandbox::BackendCipher cipher("quorvale");
    const struct {
        const char* name;
        std::string body;
        bool decodes;
    } bodies[] = {
        {"raw LF between tokens", cipher.encipher("{\"status\":\n\"1\",\r\n\"userInfo\":[]}"), true},
        {"plain JSON", R"({"status":"1"})", false},
        {"garbage", "\x01\x02garbage==", false},
        {"empty", "", false},
        {"enciphered non-JSON", cipher.encipher("<html>busy</html>"), false},
    };
    for (const auto& c : bodies) {
        SCOPED_TRACE(c.name);
        backend->handleRaw("TestContacts", "Raw", [body = c.body](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{200, body};
        });
        auto result = post(KQService::Home, "Raw", {});
        ASSERT_TRUE(result.envelope);
        if (c.decodes) {
            EXPECT_EQ(KQBackendRequest::status(*result.envelope), "1");
        } else {
            EXPECT_EQ(*result.envelope, nlohmann::json::object());
        }
    }
    for (int status : {301, 404, 500, 503}) {
        SCOPED_TRACE(status);
        backend->handleRaw("TestContacts", "Fault", [status](const sandbox::BackendRequest&) {
            return sandbox::RawAnswer{status, "busy"};
        });
        auto result = post(KQService::Home, "Fault", {});
        EXPECT_TRUE(result.failed);
        EXPECT_FALSE(result.envelope);
        EXPECT_TRUE(result.completedOnMainThread);
    }
}

// A screen for the bound calls: what its answers brought.
class RequestAnsweringScreen : public ui::ViewController {
  public:
    std::vector<KQRequestOutcome> outcomes;
    std::vector<std::string> messages;
};

struct BoundRequestCall {
    std::shared_ptr<RequestAnsweringScreen> screen = std::make_shared<RequestAnsweringScreen>();

    bool send(KQRequest request) {
        return KQBackendRequest::send<RequestAnsweringScreen>(
            *screen, std::move(request), [](RequestAnsweringScreen& screen, const KQAnswer& answer) {
                screen.outcomes.push_back(answer.outcome);
                screen.messages.push_back(answer.message());
                KQBackendRequest::end(answer);
            });
    }
};

KQRequest echoTestRequest(const std::string& action) {
    return KQRequest{KQService::Center, "TestContacts", action, {}};
}

// Each outcome is named, and the common ending shows what the user reads.
TEST_F(KQBackendRequestTest, EachOutcomeIsNamedAndItsEndingShowsWhatItMeans) {
    const struct {
        const char* name;
        sandbox::RawAnswer answer;  // body enciphered unless plain
        bool encipher;
        std::string acceptedStatus;
        KQRequestOutcome outcome;
        std::string shown;
    } cases[] = {
        {"accepted", {200, R"({"status":"1","message":"ok"})"}, true, "1", KQRequestOutcome::Accepted, ""},
        {"accepted under its own code",
         {200, R"({"status":"11"})"},
         true,
         "11",
         KQRequestOutcome::Accepted,
         ""},
        {"refused with its message",
         {200, R"({"status":"0","message":"服务器繁忙"})"},
         true,
         "1",
         KQRequestOutcome::Refused,
         "服务器繁忙"},
        {"another action's success is a refusal",
         {200, R"({"status":"1","message":"不对"})"},
         true,
         "11",
         KQRequestOutcome::Refused,
         "不对"},
        {"refused without a message",
         {200, R"({"status":"0"})"},
         true,
         "1",
         KQRequestOutcome::RefusedWithoutMessage,
         KQProgressHUD::kNotNetWorkText},
        {"refused with an empty message",
         {200, R"({"status":"2","message":""})"},
         true,
         "1",
         KQRequestOutcome::RefusedWithoutMessage,
         KQProgressHUD::kNotNetWorkText},
        {"no network",
         {503, "busy"},
         false,
         "1",
         KQRequestOutcome::NoNetwork,
         KQProgressHUD::kNotNetWorkText},
        {"unreadable",
         {200, R"({"status":"1"})"},
         false,
         "1",
         KQRequestOutcome::Unreadable,
         KQProgressHUD::kNotNetWorkText},
    };
    const sandbox::BackendCipher cipher("quorvale");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox::RawAnswer answer = c.answer;
        if (c.encipher) answer.body = cipher.encipher(answer.body);
        backend->handleRaw("TestContacts", "Outcome",
                           [answer](const sandbox::BackendRequest&) { return answer; });
        BoundRequestCall call;
        KQRequest request = echoTestRequest("Outcome");
        request.acceptedStatus = c.acceptedStatus;
        request.busyText = "正在加载";
        ASSERT_TRUE(call.send(std::move(request)));
        ASSERT_TRUE(waitFor([&] { return !call.screen->outcomes.empty(); }, kCrossThreadLimit));
        EXPECT_EQ(call.screen->outcomes, std::vector<KQRequestOutcome>{c.outcome});
        EXPECT_EQ(shownHUDText(), c.shown);
    }
}

TEST_F(KQBackendRequestTest, AnAcceptedAnswerLiftsTheNoNetworkPlaceholder) {
    auto list = std::make_shared<ui::View>(ui::Rect{{0, 0}, {375, 600}});
    window->addSubview(list);
    const auto placeholders = [&] {
        size_t n = 0;
        for (const auto& view : list->subviews()) n += dynamic_cast<NoNetWorkView*>(view.get()) != nullptr;
        return n;
    };
    KQProgressHUD::showCustomViewNotNetWorkToView(list.get());
    ASSERT_EQ(placeholders(), 1u);
    const nlohmann::json refused = {{"status", "0"}};
    KQBackendRequest::end(KQAnswer{KQRequestOutcome::RefusedWithoutMessage, refused},
                          {.placeholderHost = list.get()});
    EXPECT_EQ(placeholders(), 1u);
    const nlohmann::json accepted = {{"status", "1"}};
    KQBackendRequest::end(KQAnswer{KQRequestOutcome::Accepted, accepted}, {.placeholderHost = list.get()});
    EXPECT_EQ(placeholders(), 0u);
}

TEST_F(KQBackendRequestTest, AnAnswerForAScreenThatIsGoneRunsNothing) {
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "Echo"; });
    auto ran = std::make_shared<int>(0);
    auto screen = std::make_shared<RequestAnsweringScreen>();
    KQRequest request = echoTestRequest("Echo");
    request.busyText = "正在加载";
    request.oneAtATime = "";
    ASSERT_TRUE(KQBackendRequest::send<RequestAnsweringScreen>(
        *screen, std::move(request), [ran](RequestAnsweringScreen&, const KQAnswer&) { ++*ran; }));
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }, kCrossThreadLimit));
    std::weak_ptr<RequestAnsweringScreen> gone = screen;
    screen.reset();
    ASSERT_TRUE(gone.expired());

    ASSERT_TRUE(busyHUDShows());
    // The answer still comes and hides the busy HUD, but runs nothing of the screen.
    backend->releaseHeld();
    ASSERT_TRUE(waitFor([&] { return !busyHUDShows(); }, kCrossThreadLimit));
    EXPECT_EQ(*ran, 0);
}

// The outliving call's accepted-only form: its work lands once the screen is gone, and only on
// acceptance; any other answer ends as every call does.
TEST_F(KQBackendRequestTest, AnOutlivingAcceptedCallLandsOnlyOnAcceptanceWhenTheScreenIsGone) {
    const struct {
        const char* name;
        std::string status;
        bool lands;
        std::string shown;
    } cases[] = {
        {"accepted", "1", true, ""},
        {"refused", "0", false, "群已解散"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend->handle("TestContacts", "Leave",
                        [c](const sandbox::BackendRequest&) { return sandbox::envelope(c.status, c.shown); });
        backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "Leave"; });
        auto screen = std::make_shared<RequestAnsweringScreen>();
        auto landed = std::make_shared<std::optional<std::string>>();
        KQRequest request = echoTestRequest("Leave");
        request.busyText = "操作中...";
        ASSERT_TRUE(KQBackendRequest::sendOutlivingAccepted(
            *screen, std::move(request),
            [landed](const nlohmann::json& envelope) { *landed = KQBackendRequest::status(envelope); }));
        ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 1; }, kCrossThreadLimit));
        screen.reset();
        backend->releaseHeld();
        ASSERT_TRUE(waitFor([&] { return !busyHUDShows(); }, kCrossThreadLimit));
        EXPECT_EQ(landed->has_value(), c.lands);
        if (c.lands) EXPECT_EQ(**landed, c.status);
        EXPECT_EQ(shownHUDText(), c.shown);
    }
}

TEST_F(KQBackendRequestTest, OneRequestAtATimePerScreenActionAndRecord) {
    backend->holdAnswers([](const sandbox::BackendRequest& request) { return request.action == "Echo"; });
    BoundRequestCall call;
    const auto keyed = [](std::string record) {
        KQRequest request = echoTestRequest("Echo");
        request.oneAtATime = std::move(record);
        return request;
    };
    const auto echoes = [&] {
        size_t n = 0;
        for (const auto& request : backend->requests()) n += request.action == "Echo";
        return n;
    };

    EXPECT_TRUE(call.send(keyed("")));
    EXPECT_TRUE(KQBackendRequest::isRunning(*call.screen, "Echo"));
    EXPECT_FALSE(call.send(keyed("")));      // the same key while it runs: nothing is sent
    EXPECT_TRUE(call.send(keyed("row 7")));  // another record of the same screen
    EXPECT_FALSE(call.send(keyed("row 7")));
    BoundRequestCall otherScreen;
    EXPECT_TRUE(otherScreen.send(keyed("")));  // the same action of another screen
    ASSERT_TRUE(waitFor([&] { return backend->heldCount() == 3; }, kCrossThreadLimit));
    EXPECT_EQ(echoes(), 3u);

    backend->releaseHeld();
    ASSERT_TRUE(
        waitFor([&] { return call.screen->outcomes.size() == 2 && otherScreen.screen->outcomes.size() == 1; },
                kCrossThreadLimit));
    EXPECT_FALSE(KQBackendRequest::isRunning(*call.screen, "Echo"));
    // After the answer the next one goes.
    EXPECT_TRUE(call.send(keyed("")));
    ASSERT_TRUE(waitFor([&] { return call.screen->outcomes.size() == 3; }, kCrossThreadLimit));
    EXPECT_EQ(echoes(), 4u);
}

// Given, or made off the main thread, the parts arrive byte for byte beside the headers and the
// request id.
TEST_F(KQBackendRequestTest, MultipartBodiesReachTheBackendIntactWithARequestId) {
    KQAccountTool::saveAccount(backendRequestSeeker());
    const std::vector<net::FilePart> parts = {
        {"image", "icon20261216054400.jpeg", "image/jpeg", std::string("\xff\xd8\x00\r\n--\xff\xd9", 9)},
        {"StatusPhoto1", "b.jpeg", "image/jpeg", std::string(70000, '\x7f')},
    };
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "made off the main thread" : "given");
        backend->clearRequests();
        auto madeOnMainThread = std::make_shared<std::optional<bool>>();
        KQRequest request = echoTestRequest("Echo");
        request.headers = {{"userPwd", KQRequestForm::of("abc123")}, {"text", "with parts"}};
        if (made) {
            request.makeParts = [parts, madeOnMainThread]() -> std::optional<std::vector<net::FilePart>> {
                *madeOnMainThread = base::RunLoop::isMainThread();
                return parts;
            };
        } else {
            request.parts = parts;
        }
        BoundRequestCall call;
        ASSERT_TRUE(call.send(std::move(request)));
        ASSERT_TRUE(waitFor([&] { return !call.screen->outcomes.empty(); }, kCrossThreadLimit));
        EXPECT_EQ(call.screen->outcomes, std::vector<KQRequestOutcome>{KQRequestOutcome::Accepted});
        if (made) EXPECT_EQ(*madeOnMainThread, std::optional<bool>(false));

        const auto sent = backend->lastRequest("Echo");
        ASSERT_TRUE(sent.has_value());
        ASSERT_EQ(sent->files.size(), parts.size());
        for (const auto& part : parts) {
            SCOPED_TRACE(part.name);
            const auto file = std::find_if(sent->files.begin(), sent->files.end(),
                                           [&](const auto& file) { return file.name == part.name; });
            ASSERT_NE(file, sent->files.end());
            EXPECT_EQ(file->filename, part.fileName);
            EXPECT_EQ(file->contentType, part.mimeType);
            EXPECT_TRUE(file->content == part.data) << file->content.size() << " bytes arrived";
        }
        EXPECT_EQ(sent->values.at("userPwd"), "abc123");
        EXPECT_EQ(sent->values.at("text"), "with parts");
        EXPECT_TRUE(std::regex_match(sent->values.at("userId"), std::regex("123456\\|[0-9A-F]{32}")));
    }
}

// A body that cannot be made (a picture that does not encode) sends nothing; the call ends as
// any call does: its busy HUD goes, its key is free, and the user reads why.
TEST_F(KQBackendRequestTest, PartsThatCannotBeMadeSendNothingAndSaySo) {
    BoundRequestCall call;
    KQRequest request = echoTestRequest("Echo");
    request.makeParts = [] { return std::optional<std::vector<net::FilePart>>(); };
    request.busyText = "正在上传";
    request.oneAtATime = "";
    ASSERT_TRUE(call.send(std::move(request)));
    ASSERT_TRUE(waitFor([&] { return !call.screen->outcomes.empty(); }, kCrossThreadLimit));
    EXPECT_EQ(call.screen->outcomes, std::vector<KQRequestOutcome>{KQRequestOutcome::PartsUnmade});
    EXPECT_TRUE(backend->requests().empty());
    EXPECT_FALSE(busyHUDShows());
    EXPECT_FALSE(KQBackendRequest::isRunning(*call.screen, "Echo"));
    EXPECT_EQ(shownHUDText(), KQBackendRequest::kPartsUnmadeText);
}

}  // namespace
