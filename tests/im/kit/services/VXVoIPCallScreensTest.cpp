#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPAcceptViewController.h"
#include "im/kit/services/VXVoIPCallingViewController.h"
#include "im/kit/services/VXVoIPInComingViewController.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "im/kit/services/VXVoIPUtilites.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/NotificationCenter.h"
#include "platform/device/AudioSession.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "platform/kits/MediaPacket.h"
#include "platform/kits/VoiceEngine.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "protocol-stack/Voip/VoipTesting.h"
#include "sandbox/AccountService.h"
#include "sandbox/ImPacketCodec.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/protocol-stack/Voip/VoipTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/VoiceTesting.h"

namespace {

using clienttest::kPeer;
using clienttest::kUser;
using kqx::testing::waitFor;

// The call datagram codec as the server reads it: four zero bytes, then each string with a
// two-byte length.
std::string callScreensRequest(std::initializer_list<std::string> strings) {
    std::string bytes(4, '\0');
    for (const auto& text : strings) {
        bytes.push_back(static_cast<char>(text.size() >> 8));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
    }
    return bytes;
}

std::string callContent(const std::string& objectName, const nlohmann::json& body) {
    return objectName + " " + body.dump();
}

// A reply's status and strings.
std::pair<uint32_t, std::vector<std::string>> callScreensReply(const std::string& bytes) {
    if (bytes.size() < 4) return {0, {}};
    uint32_t status = 0;
    for (int i = 0; i < 4; ++i) status = status << 8 | static_cast<uint8_t>(bytes[i]);
    std::vector<std::string> strings;
    for (size_t at = 4; at + 2 <= bytes.size();) {
        const size_t length = static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]);
        strings.push_back(bytes.substr(at + 2, length));
        at += 2 + length;
    }
    return {status, strings};
}

// The kit signed in as the seeker, its call screens over a window, the voice-call server and
// relay on loopback; the company is played by hand: contents pushed from it, calls placed from
// a socket of the test's.
class VoIPCallScreensTest : public clienttest::SignedInClientTest {
  protected:
    void InstallServices() override {
        accounts_.addDemoData();
        accounts_.install(server_);
    }
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        auto& kit = VXIM::sharedVXIM();
        kit.initWithAppKey(kAppKey);
        PointEngineAtSandbox();
        // The voice-call server serves the messaging app key of the demo world.
        hub().setCurrentAppKey(kqx::testing::kVoipTestAppKey);
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window_->setRootViewController(std::make_shared<ui::ViewController>());
        window_->makeKeyAndVisible();
        auto connected = std::make_shared<std::atomic<bool>>(false);
        kit.connectWithToken(
            "token-238514", [connected](const std::string&) { *connected = true; }, nullptr, nullptr);
        ASSERT_TRUE(waitFor([&] { return connected->load(); }));
        ASSERT_TRUE(waitFor([&] { return !requests("pullMsg").empty(); }));
        barrier();
    }
    void TearDown() override {
        hub().dismissVoIPViewController();
        driver_.settle();
        VXAVLibCaller::sharedAVLibCaller().UnInitAVSDK();
        window_->setRootViewController(nullptr);
        window_.reset();
        SignedInClientTest::TearDown();
    }

    static VXVoIPMessageCenter& hub() { return VXVoIPMessageCenter::sharedInstance(); }

    std::shared_ptr<ui::ViewController> topScreen() const {
        auto navigation = hub().VoIPViewController();
        return navigation ? navigation->topViewController() : nullptr;
    }
    template <class Screen>
    std::shared_ptr<Screen> screen() const {
        return std::dynamic_pointer_cast<Screen>(topScreen());
    }
    bool waitForScreen(const std::string& className) {
        return waitFor([&] {
            driver_.settle(0.05);
            auto top = topScreen();
            return className.empty() ? top == nullptr : top && top->className() == className;
        });
    }
    std::string stateLine() const {
        auto top = std::dynamic_pointer_cast<VXVoIPBaseViewController>(topScreen());
        return top && top->callingStateLabel() ? top->callingStateLabel()->text() : "";
    }
    // The message of the alert on top, empty when none is up.
    std::string alertText() const {
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(driver_.findByClassName("AlertView", true));
        return alert ? alert->message() : "";
    }
    bool waitForAlert(const std::string& key) {
        return waitFor([&] {
            driver_.settle(0.05);
            return alertText() == VXKitLocalizedString(key);
        });
    }

    // The call contents the seeker sent the company, as "object name body", in order.
    std::vector<std::string> sentCallContents() const {
        std::vector<std::string> sent;
        for (const auto& received : server_.received()) {
            if (received.type != sandbox::im::kPublish || !received.request ||
                received.request->topic != "ppMsgP") {
                continue;
            }
            vexaro::UpStreamMessage body;
            if (!body.ParseFromString(received.request->payload)) continue;
            if (body.classname().rfind("VX:Voip", 0) == 0) {
                sent.push_back(
                    callContent(body.classname(), nlohmann::json::parse(body.content(), nullptr, false)));
            }
        }
        return sent;
    }
    size_t endRequests() const {
        size_t count = 0;
        for (const auto& datagram : voip_.voice.received()) {
            if (!datagram.relay && datagram.bytes.size() > 9 &&
                datagram.bytes.compare(4, 5, std::string("\0\3end", 5)) == 0) {
                ++count;
            }
        }
        return count;
    }
    void fromCompany(const std::string& objectName, const nlohmann::json& body) {
        push(message(kPeer, 1, objectName, body.dump()));
    }

    // Calls to the seeker's waiting screen: the outgoing screen up, the invitation sent.
    void callTheCompany() {
        VXIM::sharedVXIM().startVoIPCallWithTargetId(kPeer);
        ASSERT_TRUE(waitFor([&] {
            driver_.settle(0.05);
            return stateLine() == VXKitLocalizedString("WaitingForAcceptInvitation");
        }));
    }
    // The company's call start at the server, as its device makes it: the session and relay.
    nlohmann::json companyCalls() {
        std::vector<std::string> strings;
        const std::string reply = [&] {
            companySocket_.sendTo(voip_.voice.controlPort(),
                                  callScreensRequest({"call", kqx::testing::kVoipTestAppKey, kPeer, kUser}));
            return companySocket_.receive(kqx::testing::kCrossThreadLimit);
        }();
        auto [status, fields] = callScreensReply(reply);
        EXPECT_EQ(status, 200u);
        fields.resize(3);
        return {{"sessionId", fields[0]},
                {"ip", fields[1]},
                {"remoteTransferPort", std::stoi(fields[2].empty() ? "0" : fields[2])},
                {"remoteControlPort", voip_.voice.controlPort()},
                {"toId", kUser},
                {"toUserName", ""},
                {"fromId", kPeer},
                {"fromUserName", ""}};
    }
    // The company's invitation shown on the incoming screen.
    nlohmann::json companyInvites() {
        auto invitation = companyCalls();
        fromCompany("VX:VoipCallMsg", invitation);
        EXPECT_TRUE(waitForScreen("VXVoIPInComingViewController"));
        return invitation;
    }

    // The company takes its place at the relay for the seeker's session, as its device does on
    // answering, from the test's socket; from now on the relay passes on what it sends.
    void companyJoinsTheRelay() {
        std::string session;
        for (const auto& content : sentCallContents()) {
            if (content.rfind("VX:VoipCallMsg ", 0) != 0) continue;
            session = nlohmann::json::parse(content.substr(15)).value("sessionId", "");
        }
        ASSERT_FALSE(session.empty());
        companySocket_.sendTo(voip_.voice.relayPort(),
                              callScreensRequest({kqx::testing::kVoipTestAppKey, kUser, session}));
        // The seeker's speech may come first.
        std::string reply;
        ASSERT_TRUE(waitFor([&] {
            reply = companySocket_.receive(0);
            return reply.size() >= 4 && reply.compare(0, 3, std::string(3, '\0')) == 0;
        }));
        EXPECT_EQ(callScreensReply(reply).first, 200u);
    }
    // The company ends its own call at the server, as its device does: from its port + 10.
    void companyEnds(const std::string& session) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(companySocket_.port() + 10));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const std::string end = callScreensRequest({"end", session, std::to_string(voip_.voice.relayPort())});
        address.sin_port = htons(static_cast<uint16_t>(voip_.voice.controlPort()));
        ::sendto(fd, end.data(), end.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
        EXPECT_TRUE(waitFor([&] {
            const auto open = voip_.voice.openSessions();
            return std::find(open.begin(), open.end(), session) == open.end();
        }));
    }
    // A keep-alive from the company reaches the seeker's engine.
    void companyKeepsAlive() {
        auto& engine = kits::VoiceEngine::shared();
        const size_t before = engine.counters().keepAlivesReceived;
        companySocket_.sendTo(voip_.voice.relayPort(), kits::writeKeepAlivePacket(0, 0, 99));
        ASSERT_TRUE(waitFor([&] { return engine.counters().keepAlivesReceived > before; }));
    }

    // Calls the company and takes its acceptance: the talking screen with the media up.
    std::shared_ptr<VXVoIPAcceptViewController> talkToTheCompany() {
        callTheCompany();
        fromCompany("VX:VoipAcceptMsg", {{"toId", kUser}});
        EXPECT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
        return screen<VXVoIPAcceptViewController>();
    }

    sandbox::AccountService accounts_;
    kqx::testing::VoipSandbox voip_;
    kqx::testing::LoopbackUdp companySocket_;
    std::shared_ptr<ui::Window> window_;
    ui::testing::Driver driver_;
};

TEST_F(VoIPCallScreensTest, OutgoingCallEndsInTheTextOfItsFailure) {
    using Request = sandbox::VoiceCallServer::Request;
    struct Case {
        const char* name;
        std::optional<int32_t> callStatus;
        const char* alert;
        std::optional<std::string> raw = std::nullopt;
    } cases[] = {
        {"callee offline", 401, "VoIP_Offline"},
        {"callee talking", 404, "VoIP_Talking"},
        {"server busy", 503, "VoIP_Net_busy"},
        {"no reply", std::nullopt, "ConnectionIsNotReachable"},
        // 200 without the session and relay it must carry: the start fails with -5.
        {"unreadable reply", std::nullopt, "ConnectionIsNotReachable", std::string("\0\0\0\xC8", 4)},
    };
    voip::testing::setTimeoutSeconds(0.3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox::VoiceCallServer::ReplyScript script;
        if (c.raw) {
            script.raw = c.raw;
        } else if (c.callStatus) {
            script.status = *c.callStatus;
        } else {
            script.silent = true;
        }
        voip_.voice.script(Request::Call, script);
        VXIM::sharedVXIM().startVoIPCallWithTargetId(kPeer);
        ASSERT_TRUE(waitForAlert(c.alert));
        EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
        ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
        EXPECT_TRUE(waitForScreen(""));
    }
    EXPECT_TRUE(sentCallContents().empty());
}

// The invitation itself refused by the messaging service: the media set up for it is torn
// down and the call ended at the call server before the alert says why.
TEST_F(VoIPCallScreensTest, AnInvitationTheServiceRefusesEndsTheCallThenSaysWhy) {
    struct Case {
        const char* name;
        bool blacklisted;
        std::optional<uint16_t> refusal;
        const char* alert;
    } cases[] = {
        {"the company blacklisted the seeker", true, std::nullopt, "VoIP_Rejected_By_Blacklist"},
        {"another refusal", false, sandbox::MessageService::kForbidden, "VoIP_CallingFailed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool blacklisted = c.blacklisted;
        messages_.setBlacklistLookup([blacklisted](const std::string& userId) {
            return blacklisted && userId == kPeer ? std::vector<std::string>{kUser} : std::vector<std::string>{};
        });
        messages_.setPublishRefusal(c.refusal);
        const size_t endsBefore = endRequests();
        VXIM::sharedVXIM().startVoIPCallWithTargetId(kPeer);
        ASSERT_TRUE(waitForAlert(c.alert));
        EXPECT_TRUE(waitFor([&] { return endRequests() == endsBefore + 1; }));
        EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
        ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
        EXPECT_TRUE(waitForScreen(""));
    }
    messages_.setBlacklistLookup(nullptr);
    messages_.setPublishRefusal(std::nullopt);
}

TEST_F(VoIPCallScreensTest, MediaWithoutAnOwnAddressEndsTheCallBeforeAnyoneIsInvited) {
    kqx::testing::SettingsOverride noAddress(
        nlohmann::json{{"device.wifiAddress", ""}, {"vexaro.navigationUrl", voip_.navigation.url()}});
    VXIM::sharedVXIM().startVoIPCallWithTargetId(kPeer);
    ASSERT_TRUE(waitForAlert("VoIP_CallingFailed"));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_TRUE(sentCallContents().empty());
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    EXPECT_TRUE(waitForScreen(""));
}

TEST_F(VoIPCallScreensTest, UnansweredForAMinuteTheCallerSendsFinishThenSaysSo) {
    callTheCompany();
    base::Clock::advance(59);
    driver_.settle(0.1);
    EXPECT_EQ(alertText(), "");
    base::Clock::advance(1);
    ASSERT_TRUE(waitForAlert("VoIP_Not_Accept"));
    EXPECT_TRUE(waitFor([&] { return sentCallContents().size() == 2; }));
    const auto sent = sentCallContents();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].rfind("VX:VoipCallMsg", 0), 0u);
    EXPECT_EQ(sent[1], callContent("VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", 0}}));
    EXPECT_TRUE(
        waitFor([&] { return endRequests() == 1 && !VXAVLibCaller::sharedAVLibCaller().hasInited(); }));
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    EXPECT_TRUE(waitForScreen(""));
}

TEST_F(VoIPCallScreensTest, TheAcceptanceBringsTheTalkingScreenWithTheSameSession) {
    callTheCompany();
    const std::string session = screen<VXVoIPCallingViewController>()->sessionId();
    EXPECT_FALSE(session.empty());
    EXPECT_TRUE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    fromCompany("VX:VoipAcceptMsg", {{"toId", kUser}});
    ASSERT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
    EXPECT_EQ(screen<VXVoIPAcceptViewController>()->sessionId(), session);
    EXPECT_FALSE(VXVoIPUtilites::sharedInstance().isPlayingRing());
    // The answer timer is gone with the ring-back (the company's keep-alive keeps the talk).
    companyJoinsTheRelay();
    base::Clock::advance(30);
    companyKeepsAlive();
    base::Clock::advance(31);
    driver_.settle(0.1);
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(topScreen()->className(), "VXVoIPAcceptViewController");
}

// Fault: the caller's microphone streamed to the relay from the moment its media was set up,
// before anyone had accepted. Now it holds the relay's way with keep-alives until the callee's
// acceptance comes.
TEST_F(VoIPCallScreensTest, TheCallersMicrophoneSendsNoSpeechBeforeTheAcceptance) {
    const auto speechAtRelay = [&] {
        size_t count = 0;
        for (const auto& datagram : voip_.voice.received()) {
            count += datagram.relay && kits::readMediaPacket(datagram.bytes) ? 1 : 0;
        }
        return count;
    };
    callTheCompany();
    auto& engine = kits::VoiceEngine::shared();
    EXPECT_TRUE(engine.isTransportOpen());
    EXPECT_FALSE(engine.isSending());
    // The microphone runs (its frames go nowhere), a second's worth at least.
    ASSERT_TRUE(waitFor([&] { return engine.counters().keepAlivesSent > 0; }));
    EXPECT_EQ(engine.counters().sent, 0u);
    EXPECT_EQ(speechAtRelay(), 0u);

    fromCompany("VX:VoipAcceptMsg", {{"toId", kUser}});
    ASSERT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
    EXPECT_TRUE(waitFor([&] { return engine.isSending() && speechAtRelay() > 0; }));
}

TEST_F(VoIPCallScreensTest, EndWhileTheHubReportsNoRunningCallStillClosesAndSendsNothing) {
    callTheCompany();
    const size_t sentBefore = sentCallContents().size();
    // The hub lost track of the call (a dismissal elsewhere), the screen stays.
    auto waiting = screen<VXVoIPCallingViewController>();
    ASSERT_TRUE(waiting);
    auto navigation = hub().VoIPViewController();
    hub().dismissVoIPViewController();
    window_->rootViewController()->view()->addSubview(navigation->view());
    ASSERT_FALSE(hub().isRunning());
    std::vector<bool> running;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kVoIPRunningStateNotification,
        [&](const base::Notification& n) { running.push_back(*n.objectAs<bool>()); });
    ASSERT_TRUE(driver_.tap(waiting->endButton()));
    // Closing is the hub's dismissal, which reports no running call.
    EXPECT_TRUE(waitFor([&] { return running == std::vector<bool>{false}; }));
    base::NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(waitFor([&] { return !VXAVLibCaller::sharedAVLibCaller().hasInited(); }));
    EXPECT_FALSE(kits::VoiceEngine::shared().isInited());
    EXPECT_FALSE(VXVoIPUtilites::sharedInstance().isPlayingRing());
    driver_.settle(0.5);
    EXPECT_EQ(sentCallContents().size(), sentBefore);
    EXPECT_EQ(endRequests(), 0u);
}

TEST_F(VoIPCallScreensTest, AResultAfterEndSetsUpNoMediaAndEndsItsSession) {
    using Request = sandbox::VoiceCallServer::Request;
    sandbox::VoiceCallServer::ReplyScript late;
    late.delaySeconds = 0.5;
    voip_.voice.script(Request::Call, late);
    VXIM::sharedVXIM().startVoIPCallWithTargetId(kPeer);
    ASSERT_TRUE(waitForScreen("VXVoIPCallingViewController"));
    ASSERT_TRUE(driver_.tap(screen<VXVoIPCallingViewController>()->endButton()));
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_TRUE(voip_.voice.openSessions().empty());
}

// Fault: a call start's result that came after End tore down the shared engine and sent the end
// request with the process's call state, so that a call begun meanwhile lost its audio and its
// socket. The late result now ends only its own session, from its own port.
TEST_F(VoIPCallScreensTest, AStaleStartResultAfterANewCallLeavesTheNewCallsMediaRunning) {
    using Request = sandbox::VoiceCallServer::Request;
    const auto callRequests = [&] {
        return kqx::testing::voipDatagramsAt(voip_.voice, false) - endRequests();
    };
    voip_.voice.script(Request::Call, sandbox::VoiceCallServer::ReplyScript{.held = true});
    // Another callee first: the server takes no second call to one party to an open session.
    VXIM::sharedVXIM().startVoIPCallWithTargetId("700001");
    ASSERT_TRUE(waitForScreen("VXVoIPCallingViewController"));
    ASSERT_TRUE(waitFor([&] { return callRequests() == 1; }));
    voip_.voice.script(Request::Call, std::nullopt);
    ASSERT_TRUE(driver_.tap(screen<VXVoIPCallingViewController>()->endButton()));
    ASSERT_TRUE(waitForScreen(""));

    callTheCompany();
    const std::string session = screen<VXVoIPCallingViewController>()->sessionId();
    auto& engine = kits::VoiceEngine::shared();
    ASSERT_TRUE(engine.isTransportOpen());
    const int callSocket = voip::testing::callSocket();
    ASSERT_GE(callSocket, 0);
    ASSERT_EQ(voip_.voice.openSessions().size(), 2u);

    voip_.voice.releaseHeld();
    ASSERT_TRUE(waitFor([&] { return endRequests() == 1 && voip_.voice.openSessions().size() == 1; }));
    EXPECT_EQ(voip_.voice.openSessions(), std::vector<std::string>{session});
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_TRUE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_TRUE(engine.isTransportOpen());
    EXPECT_EQ(voip::testing::callSocket(), callSocket);
    EXPECT_TRUE(ui::Application::shared().idleTimerDisabled);

    // The new call goes on, and ends with its own end request.
    fromCompany("VX:VoipAcceptMsg", {{"toId", kUser}});
    ASSERT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
    EXPECT_TRUE(waitFor([&] { return engine.isSending() && engine.counters().sent > 0; }));
    ASSERT_TRUE(driver_.tap(screen<VXVoIPAcceptViewController>()->dropButton()));
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 2 && voip_.voice.openSessions().empty(); }));
}

TEST_F(VoIPCallScreensTest, TheWaitingScreenClosesOnTheCalleesRejectOrTheEndButton) {
    struct Case {
        const char* name;
        bool calleeRejects;
        size_t finishesSent;
    } cases[] = {{"the callee rejects", true, 0}, {"the caller ends", false, 1}};
    size_t ends = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sentBefore = sentCallContents().size();
        callTheCompany();
        if (c.calleeRejects) {
            fromCompany("VX:VoipFinishMsg", {{"toId", kUser}, {"finish_state", 1}});
        } else {
            ASSERT_TRUE(driver_.tap(screen<VXVoIPCallingViewController>()->endButton()));
        }
        ASSERT_TRUE(waitForScreen(""));
        EXPECT_TRUE(waitFor([&] { return endRequests() == ends + 1; }));
        ends = endRequests();
        EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
        EXPECT_FALSE(VXVoIPUtilites::sharedInstance().isPlayingRing());
        const auto sent = sentCallContents();
        EXPECT_EQ(sent.size(), sentBefore + 1 + c.finishesSent);
        if (c.finishesSent) {
            EXPECT_EQ(sent.back(), callContent("VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", 0}}));
        }
    }
}

TEST_F(VoIPCallScreensTest, AnAnswerRefusedWith403SaysSoAndARejectThenEndsTheCall) {
    companyInvites();
    sandbox::VoiceCallServer::ReplyScript refused;
    refused.status = 403;
    voip_.voice.script(sandbox::VoiceCallServer::Request::Accept, refused);
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->answerButton()));
    ASSERT_TRUE(waitForAlert("VoIP_SessionIDWrong"));
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle();
    EXPECT_EQ(topScreen()->className(), "VXVoIPInComingViewController");
    EXPECT_TRUE(sentCallContents().empty());
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->rejectButton()));
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_EQ(sentCallContents(), std::vector<std::string>{callContent(
                                      "VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", 0}})});
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
}

TEST_F(VoIPCallScreensTest, IncomingCallRejectedBeforeAnswerSendsFinishOneAndNoEndRequest) {
    companyInvites();
    EXPECT_EQ(stateLine(), VXKitLocalizedString("VoIP_invite"));
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->rejectButton()));
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_EQ(sentCallContents(), std::vector<std::string>{callContent(
                                      "VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", 1}})});
    driver_.settle(0.5);
    EXPECT_EQ(endRequests(), 0u);
}

TEST_F(VoIPCallScreensTest, AnsweredTheCalleeSetsUpMediaSendsTheAcceptanceAndTalks) {
    const auto invitation = companyInvites();
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->answerButton()));
    ASSERT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
    EXPECT_EQ(screen<VXVoIPAcceptViewController>()->sessionId(), invitation["sessionId"]);
    EXPECT_TRUE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_EQ(sentCallContents(),
              std::vector<std::string>{callContent("VX:VoipAcceptMsg", {{"toId", kPeer}})});
}

// Fault: a second tap on Answer sent a second acceptance, which the relay refused, and
// "VoIP_SessionIDWrong" showed over a working talk.
TEST_F(VoIPCallScreensTest, ASecondAnswerWhileTheFirstRunsSendsOneAcceptance) {
    const auto invitation = companyInvites();
    const std::string acceptance = callScreensRequest(
        {kqx::testing::kVoipTestAppKey, kPeer, invitation["sessionId"].get<std::string>()});
    const auto acceptances = [&] {
        size_t count = 0;
        for (const auto& datagram : voip_.voice.received())
            count += datagram.relay && datagram.bytes == acceptance;
        return count;
    };
    auto incoming = screen<VXVoIPInComingViewController>();
    ASSERT_TRUE(driver_.tap(incoming->answerButton()));
    ASSERT_TRUE(driver_.tap(incoming->answerButton()));
    ASSERT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
    incoming->acceptVoIPCallEvent();  // from below the talking screen, too late
    driver_.settle(0.5);
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_EQ(acceptances(), 1u);
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(sentCallContents(),
              std::vector<std::string>{callContent("VX:VoipAcceptMsg", {{"toId", kPeer}})});
}

// Fault: the relay an invitation named was trusted as given. Beside a public voice-call server,
// an invitation naming this machine's loopback (or a private address) gets no acceptance.
TEST_F(VoIPCallScreensTest, AnInvitationsLoopbackRelayBesideAPublicServerGetsNoAcceptance) {
    const auto invitation = companyInvites();
    const size_t relayDatagrams = kqx::testing::voipDatagramsAt(voip_.voice, true);
    voip_.navigation.setVoipServer("198.51.100.7:" + std::to_string(voip_.voice.controlPort()));
    ASSERT_EQ(invitation["ip"], "127.0.0.1");
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->answerButton()));
    ASSERT_TRUE(waitForAlert("ConnectionIsNotReachable"));
    EXPECT_EQ(kqx::testing::voipDatagramsAt(voip_.voice, true), relayDatagrams);
    EXPECT_TRUE(sentCallContents().empty());
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->rejectButton()));
    EXPECT_TRUE(waitForScreen(""));
}

TEST_F(VoIPCallScreensTest, AnAnswerWithoutAnOwnAddressSendsNoAcceptanceAndLeavesTheScreenUp) {
    companyInvites();
    kqx::testing::SettingsOverride noAddress(
        nlohmann::json{{"device.wifiAddress", ""}, {"vexaro.navigationUrl", voip_.navigation.url()}});
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->answerButton()));
    ASSERT_TRUE(waitForAlert("ConnectionIsNotReachable"));
    EXPECT_TRUE(sentCallContents().empty());
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
    driver_.settle();
    EXPECT_EQ(topScreen()->className(), "VXVoIPInComingViewController");
    // Rejecting still ends the call, now with its session.
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->rejectButton()));
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_EQ(sentCallContents(), std::vector<std::string>{callContent(
                                      "VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", 0}})});
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
}

TEST(VXVoIPAcceptViewControllerTest, TheClockShowsMinutesAndSecondsThenHoursStoppingAt99) {
    struct Case {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00"},        {65, "01:05"},        {3599, "59:59"},      {3600, "01:00:00"},
                 {36000, "10:00:00"}, {359999, "99:59:59"}, {360000, "99:00:00"}, {400000, "99:06:40"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(VXVoIPAcceptViewController::timeConsumingText(c.seconds), c.text);
    }

    // On the screen it starts at once and follows the clock, whatever the uptime it starts at
    // (each later than the last one's end): a difference of two uptimes computed in doubles can
    // fall short of the whole seconds, which read 65 s as "01:04" from 77.7 s and 70 s as
    // "01:09" from 186.4 s.
    for (double uptime : {5.0, 77.7, 186.4, 40 * 86'400 + 0.3}) {
        SCOPED_TRACE(uptime);
        base::Clock::useManualAt(uptime);
        auto talking = std::make_shared<VXVoIPAcceptViewController>(kPeer, "s-1", "王经理", "");
        talking->view()->setFrame(ui::Screen::main().bounds());
        talking->viewDidLoad();
        EXPECT_EQ(talking->timeConsumingLabel()->text(), "00:00");
        base::Clock::advance(65);
        EXPECT_EQ(talking->timeConsumingLabel()->text(), "01:05");
        // The phone's date set back an hour (or the tour's dates, which stay the machine's while
        // its timers step) leaves the call's length counting.
        base::Clock::setNow(base::Clock::now() - 3600);
        base::Clock::advance(5);
        EXPECT_EQ(talking->timeConsumingLabel()->text(), "01:10");
        talking->stopCalculateTime();
        EXPECT_FALSE(talking->isClockRunning());
    }
}

TEST_F(VoIPCallScreensTest, MutingTwiceSendsAgainAndTheLoudspeakerSwitchesTheRoute) {
    auto talking = talkToTheCompany();
    ASSERT_TRUE(talking);
    auto& engine = kits::VoiceEngine::shared();
    ASSERT_TRUE(driver_.tap(talking->muteButton()));
    EXPECT_TRUE(talking->muteButton()->isSelected());
    EXPECT_TRUE(engine.isMuted());
    ASSERT_TRUE(driver_.tap(talking->muteButton()));
    EXPECT_FALSE(talking->muteButton()->isSelected());
    EXPECT_FALSE(engine.isMuted());
    EXPECT_TRUE(engine.isSending());

    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(driver_.tap(talking->speakerButton()));
        EXPECT_EQ(talking->speakerButton()->isSelected(), on);
        EXPECT_EQ(engine.isLoudspeakerOn(), on);
        EXPECT_EQ(device::AudioSession::sharedInstance().category(),
                  on ? device::kAudioSessionCategoryPlayback : device::kAudioSessionCategoryPlayAndRecord);
    }
}

// Fault: a second invitation during a talk laid another incoming screen over it, which stayed
// over the whole app once the talk was hung up.
TEST_F(VoIPCallScreensTest, ASecondInvitationDuringATalkShowsNothingAndHangingUpLeavesNoOverlay) {
    auto talking = talkToTheCompany();
    ASSERT_TRUE(talking);
    fromCompany("VX:VoipCallMsg", {{"sessionId", "second"},
                                   {"ip", "127.0.0.1"},
                                   {"remoteTransferPort", 4000},
                                   {"remoteControlPort", voip_.voice.controlPort()},
                                   {"toId", kUser},
                                   {"toUserName", ""},
                                   {"fromId", kPeer},
                                   {"fromUserName", ""}});
    driver_.settle(1.5);
    EXPECT_EQ(topScreen(), talking);
    EXPECT_EQ(hub().VoIPViewController()->viewControllers().size(), 2u);  // outgoing, then talking

    ASSERT_TRUE(driver_.tap(talking->dropButton()));
    ASSERT_TRUE(waitForScreen(""));
    driver_.settle(1.5);
    EXPECT_TRUE(window_->rootViewController()->view()->subviews().empty());
    EXPECT_TRUE(driver_.findAllByClassName("VXVoIPInComingViewController", false).empty());
    EXPECT_FALSE(hub().isRunning());
}

TEST_F(VoIPCallScreensTest, TheCompanysFinishClosesTheTalkWithThisSidesEndRequestAndNoFinish) {
    auto talking = talkToTheCompany();
    ASSERT_TRUE(talking);
    fromCompany("VX:VoipFinishMsg", {{"toId", kUser}, {"finish_state", 0}});
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_FALSE(talking->isClockRunning());
    const auto sent = sentCallContents();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind("VX:VoipCallMsg", 0), 0u);
    EXPECT_FALSE(ui::Application::shared().idleTimerDisabled);
}

// Fault: a talk whose far side went silent (its app died, the network went) ran for ever. A
// minute without a datagram from the relay, speech or keep-alive, ends it as a failed call.
TEST_F(VoIPCallScreensTest, ATalkThatHearsNothingForAMinuteEndsWithAFinishAndItsEndRequest) {
    auto talking = talkToTheCompany();
    ASSERT_TRUE(talking);
    companyJoinsTheRelay();
    base::Clock::advance(30);
    companyKeepsAlive();
    // A minute counts from the last thing heard (seen at the next look, a second later).
    base::Clock::advance(VXVoIPAcceptViewController::kMediaSilenceTimeOutSeconds - 2);
    EXPECT_EQ(topScreen(), talking);
    EXPECT_EQ(alertText(), "");
    base::Clock::advance(3);
    ASSERT_TRUE(waitForAlert("ConnectionIsNotReachable"));
    EXPECT_TRUE(waitForScreen(""));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_FALSE(talking->isClockRunning());
    EXPECT_TRUE(waitFor([&] {
        const auto sent = sentCallContents();
        return !sent.empty() &&
               sent.back() == callContent("VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", 0}});
    }));
    ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
}

// Fault: an invitation whose finish never came rang for ever and held the one call the hub
// takes, so that no other call could come in. After a minute it ends as a missed call.
TEST_F(VoIPCallScreensTest, ARingWithoutAnEndStopsAfterAMinuteAndTheNextCallComesIn) {
    struct Case {
        const char* name;
        bool answerRefused;
        int finishState;
        size_t endRequests;
    } cases[] = {{"never answered", false, 1, 0}, {"answered, the acceptance refused", true, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t sentBefore = sentCallContents().size();
        const size_t endsBefore = endRequests();
        const std::string session = companyInvites()["sessionId"];
        if (c.answerRefused) {
            voip_.voice.script(sandbox::VoiceCallServer::Request::Accept,
                               sandbox::VoiceCallServer::ReplyScript{.status = 403});
            ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->answerButton()));
            ASSERT_TRUE(waitForAlert("VoIP_SessionIDWrong"));
            ASSERT_TRUE(driver_.pressAlertButton(VXKitLocalizedString("OK")));
            voip_.voice.script(sandbox::VoiceCallServer::Request::Accept, std::nullopt);
        }
        base::Clock::advance(VXVoIPInComingViewController::kRingTimeOutSeconds - 2);
        EXPECT_EQ(topScreen()->className(), "VXVoIPInComingViewController");
        base::Clock::advance(2);
        ASSERT_TRUE(waitForScreen(""));
        EXPECT_FALSE(VXVoIPUtilites::sharedInstance().isPlayingRing());
        EXPECT_TRUE(waitFor([&] { return sentCallContents().size() == sentBefore + 1; }));
        EXPECT_EQ(sentCallContents().back(),
                  callContent("VX:VoipFinishMsg", {{"toId", kPeer}, {"finish_state", c.finishState}}));
        EXPECT_TRUE(waitFor([&] { return endRequests() == endsBefore + c.endRequests; }));
        EXPECT_FALSE(hub().isRunning());
        // The finish reached the company, which ends its call.
        companyEnds(session);
    }
    // The hub takes the next invitation.
    companyInvites();
    ASSERT_TRUE(driver_.tap(screen<VXVoIPInComingViewController>()->rejectButton()));
    EXPECT_TRUE(waitForScreen(""));
}

TEST_F(VoIPCallScreensTest, HangingUpWithMessagingDownStillEndsTheCall) {
    auto talking = talkToTheCompany();
    ASSERT_TRUE(talking);
    VXIM::sharedVXIM().disconnect();
    ASSERT_TRUE(driver_.tap(talking->dropButton()));
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 1; }));
    EXPECT_FALSE(VXAVLibCaller::sharedAVLibCaller().hasInited());
    EXPECT_FALSE(kits::VoiceEngine::shared().isInited());
}

#ifdef KQX_CALL_EXECUTABLE

using kqx::testing::bestFineMatch;
using kqx::testing::HeardSpeech;
using kqx::testing::speechQuality;

HeardSpeech heardFromFiles(const std::string& wave, const std::string& times) {
    HeardSpeech heard;
    const auto samples = device::pcm::read(base::files::read(wave).value_or(""));
    std::istringstream lines(base::files::read(times).value_or(""));
    double time = 0;
    for (size_t frame = 0; lines >> time; ++frame) {
        device::CallAudioFrame played{time, {}};
        const size_t from = frame * device::kCallFrameSamples;
        if (samples && from + device::kCallFrameSamples <= samples->samples.size()) {
            played.samples.assign(samples->samples.begin() + from,
                                  samples->samples.begin() + from + device::kCallFrameSamples);
        }
        heard.frames.push_back(std::move(played));
    }
    return heard;
}

// The seeker in this process calls the company, played by kqx-call in a process of its own
// (serving, answering after 1 s, saying its clip, writing what it hears), through the sandbox.
class RealTimeCallTest : public VoIPCallScreensTest {
  protected:
    void SetUp() override {
        VoIPCallScreensTest::SetUp();
        if (HasFatalFailure()) return;
        companyHome_ = kqx::testing::sandboxHome() + "/company";
        ASSERT_TRUE(base::files::createDirectories(companyHome_));
        heardFile_ = companyHome_ + "/heard.wav";
        // The company finds the messaging and the voice-call server through one navigation.
        navigation_->setVoipServer(voip_.voice.controlAddress());
        settings_.emplace(
            nlohmann::json{{"vexaro.navigationUrl", voip_.navigation.url()},
                           {"device.callMicrophone", kqx::testing::voiceFixturePath("seeker-voice.wav")}});
    }
    void TearDown() override {
        company_.reset();
        VoIPCallScreensTest::TearDown();
        settings_.reset();
    }
    // Starts the company with these further options and calls it: the talking screen shows
    // on both sides with one session.
    void callTheCompanyProcess(const std::vector<std::string>& options = {}) {
        std::vector<std::string> command = {"/usr/bin/env", "KQX_HOME=" + companyHome_, KQX_CALL_EXECUTABLE,
                                            "--token", "token-561207", "--app-key", kqx::testing::kVoipTestAppKey,
                                            "--navi", navigation_->url(), "--serve", "--answer-after", "1",
                                            "--say", kqx::testing::voiceFixturePath("company-voice.wav"),
                                            "--heard", heardFile_};
        command.insert(command.end(), options.begin(), options.end());
        company_ = std::make_unique<kqx::testing::ChildProcess>(command);
        ASSERT_TRUE(company_->started());
        ASSERT_EQ(company_->waitForOutput(std::regex("connected user (\\d+)")), kPeer);
        VXIM::sharedVXIM().startVoIPCallWithTargetId(kPeer);
        ASSERT_TRUE(waitForScreen("VXVoIPAcceptViewController"));
        const std::string session = screen<VXVoIPAcceptViewController>()->sessionId();
        EXPECT_EQ(company_->waitForOutput(std::regex("session (\\S+)")), session);
    }
    // The finishes of a hang-up either side sent to userId.
    size_t finishesTo(const std::string& userId) const {
        const auto sent = sentCallContents();
        return static_cast<size_t>(std::count(
            sent.begin(), sent.end(), callContent("VX:VoipFinishMsg", {{"toId", userId}, {"finish_state", 0}})));
    }

    std::optional<kqx::testing::SettingsOverride> settings_;
    std::string companyHome_;
    std::string heardFile_;
    std::unique_ptr<kqx::testing::ChildProcess> company_;
};

TEST_F(RealTimeCallTest, RealTimeCallBetweenTwoProcessesCarriesEachVoiceToTheOther) {
    callTheCompanyProcess();
    if (HasFatalFailure()) return;
    auto& company = *company_;
    const std::string heardFile = heardFile_;

    // Both talk until the company's clip has played here in full, and a second more.
    auto& engine = kits::VoiceEngine::shared();
    const size_t companyFrames =
        kqx::testing::voiceFixture("company-voice.wav").size() / device::kCallFrameSamples;
    ASSERT_TRUE(waitFor([&] { return engine.counters().played >= companyFrames + 50; }));
    const auto seekerHeard = HeardSpeech{engine.speaker()->frames()};
    const auto seekerCounters = engine.counters();
    const double seekerMicrophoneStart = engine.microphoneStartTime();

    ASSERT_TRUE(driver_.tap(screen<VXVoIPAcceptViewController>()->dropButton()));
    ASSERT_TRUE(waitForScreen(""));
    const auto companyMicrophone = company.waitForOutput(std::regex("microphone-start (\\S+)"));
    ASSERT_TRUE(companyMicrophone);
    EXPECT_TRUE(company.waitForOutput(std::regex("(screen none)")));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 2; }));
    EXPECT_FALSE(engine.isInited());
    EXPECT_FALSE(ui::Application::shared().idleTimerDisabled);
    EXPECT_EQ(company.stopWith(SIGTERM), 0);

    const auto companyHeard = heardFromFiles(heardFile, heardFile + ".times");
    const auto seekerSaid = kqx::testing::voiceFixture("seeker-voice.wav");
    const auto companySaid = kqx::testing::voiceFixture("company-voice.wav");
    const auto atSeeker = speechQuality(companySaid, std::stod(*companyMicrophone), seekerHeard);
    const auto atCompany = speechQuality(seekerSaid, seekerMicrophoneStart, companyHeard);
    const auto seekerOwn = speechQuality(seekerSaid, seekerMicrophoneStart, seekerHeard);
    std::printf("seeker heard the company: correlation %.3f, latency median %.0f ms; concealed %zu of %zu\n",
                atSeeker.correlation, atSeeker.medianLatency * 1000, seekerCounters.concealed,
                seekerCounters.played);
    std::printf("company heard the seeker: correlation %.3f, latency median %.0f ms\n", atCompany.correlation,
                atCompany.medianLatency * 1000);
    std::printf("seeker's own voice in what it heard: correlation %.3f\n", seekerOwn.correlation);
    EXPECT_GE(atSeeker.correlation, 0.85);
    EXPECT_GE(atCompany.correlation, 0.85);
    EXPECT_LT(seekerOwn.correlation, 0.5);
    // Both ways a latency was measured: the speech aligned. How short it is depends on the
    // machine's load; its bound is bench_voiceMedia's goal "call mouth-to-ear latency median".
    EXPECT_GT(atSeeker.medianLatency, 0);
    EXPECT_GT(atCompany.medianLatency, 0);
    EXPECT_LE(seekerCounters.concealed * 20, seekerCounters.played);
    // One finish, from the side that hung up.
    EXPECT_EQ(finishesTo(kPeer), 1u);
    EXPECT_EQ(finishesTo(kUser), 0u);
}

// The largest sample of what was heard between two times (0 when nothing was).
int16_t loudestHeardBetween(const HeardSpeech& heard, double from, double to) {
    int16_t loudest = 0;
    for (const auto& frame : heard.frames) {
        if (frame.time < from || frame.time > to) continue;
        for (int16_t sample : frame.samples) loudest = std::max<int16_t>(loudest, int16_t(std::abs(sample)));
    }
    return loudest;
}

// The root mean square of a clip between two times of its speaker's timeline.
double saidLoudnessBetween(const std::vector<int16_t>& said, double microphoneStart, double from, double to) {
    const auto at = [&](double time) {
        return std::min(said.size(), static_cast<size_t>(std::max(0.0, time - microphoneStart) * 16000));
    };
    double energy = 0;
    for (size_t i = at(from); i < at(to); ++i) energy += double(said[i]) * said[i];
    return at(to) > at(from) ? std::sqrt(energy / double(at(to) - at(from))) : 0;
}

TEST_F(RealTimeCallTest, RealTimeMuteSilencesTheSeekerUntilUnmutedAndTheCompanyHangsUp) {
    // The seeker says its clip twice, so that it still speaks when unmuted.
    auto seekerSaid = kqx::testing::voiceFixture("seeker-voice.wav");
    seekerSaid.insert(seekerSaid.end(), seekerSaid.begin(), seekerSaid.end());
    const std::string twice = companyHome_ + "/seeker-twice.wav";
    ASSERT_TRUE(base::files::writeAtomically(twice, device::pcm::waveFile(seekerSaid, device::kCallSampleRate)));
    // Overrides replace each other: the navigation goes along.
    kqx::testing::SettingsOverride microphone(
        nlohmann::json{{"vexaro.navigationUrl", voip_.navigation.url()}, {"device.callMicrophone", twice}});
    callTheCompanyProcess({"--hang-up-after", "5"});
    if (HasFatalFailure()) return;
    auto& engine = kits::VoiceEngine::shared();
    auto talking = screen<VXVoIPAcceptViewController>();
    // Half a second into the talk, muted for a second, then heard again.
    const size_t playedAtTalk = engine.counters().played;
    ASSERT_TRUE(waitFor([&] { return engine.counters().played >= playedAtTalk + 25; }));
    ASSERT_TRUE(driver_.tap(talking->muteButton()));
    const double mutedAt = device::callAudioTime();
    ASSERT_TRUE(waitFor([&] { return engine.counters().played >= playedAtTalk + 75; }));
    ASSERT_TRUE(driver_.tap(talking->muteButton()));
    const double unmutedAt = device::callAudioTime();
    const double seekerMicrophoneStart = engine.microphoneStartTime();
    std::printf("muted %.2f s to %.2f s into the seeker's clip\n", mutedAt - seekerMicrophoneStart,
                unmutedAt - seekerMicrophoneStart);

    // The company hangs up: the seeker's talk closes without a finish of its own.
    ASSERT_TRUE(waitForScreen(""));
    EXPECT_TRUE(company_->waitForOutput(std::regex("(screen none)")));
    EXPECT_TRUE(waitFor([&] { return endRequests() == 2; }));
    EXPECT_FALSE(engine.isInited());
    EXPECT_FALSE(ui::Application::shared().idleTimerDisabled);
    EXPECT_EQ(company_->stopWith(SIGTERM), 0);
    EXPECT_EQ(finishesTo(kUser), 1u);
    EXPECT_EQ(finishesTo(kPeer), 0u);

    // What the company heard: nothing while muted (once what was under way has played out),
    // the seeker's voice again after, wherever the clip speaks.
    const auto companyHeard = heardFromFiles(heardFile_, heardFile_ + ".times");
    constexpr double kUnderWay = 0.3;
    ASSERT_GT(saidLoudnessBetween(seekerSaid, seekerMicrophoneStart, mutedAt, unmutedAt), 1000);
    ASSERT_GT(saidLoudnessBetween(seekerSaid, seekerMicrophoneStart, unmutedAt, unmutedAt + 1), 1000);
    EXPECT_GT(loudestHeardBetween(companyHeard, mutedAt - 1, mutedAt), 300);
    EXPECT_LT(loudestHeardBetween(companyHeard, mutedAt + kUnderWay, unmutedAt), 300);
    EXPECT_GT(loudestHeardBetween(companyHeard, unmutedAt + kUnderWay, unmutedAt + 1 + kUnderWay), 300);
}

// How well heard carries said, by half-second segments of said from `from` to `to` (in
// samples), each found in heard within `reach` samples either way of its own place: the
// normalised cross-correlation over all of them.
double carriedSpeech(const std::vector<int16_t>& said, const std::vector<int16_t>& heard, size_t from, size_t to,
                     size_t reach) {
    constexpr size_t kSegment = 8000;
    double product = 0, saidEnergy = 0, heardEnergy = 0;
    for (size_t at = from; at + kSegment <= std::min(to, said.size()); at += kSegment) {
        const std::vector<int16_t> part(said.begin() + static_cast<std::ptrdiff_t>(at),
                                        said.begin() + static_cast<std::ptrdiff_t>(at + kSegment));
        double energy = 0;
        for (int16_t sample : part) energy += double(sample) * sample;
        if (energy / kSegment < 1e4) continue;  // a pause aligns on nothing
        const size_t start = at > reach ? at - reach : 0;
        const size_t end = std::min(heard.size(), at + kSegment + reach);
        if (end < start + kSegment) continue;
        const std::vector<int16_t> window(heard.begin() + static_cast<std::ptrdiff_t>(start),
                                          heard.begin() + static_cast<std::ptrdiff_t>(end));
        const size_t lag = kqx::testing::bestAlignment(part, window, window.size() - kSegment).lag;
        // As speechQuality: each tenth of a second within two frames of its segment's shift.
        constexpr size_t kPiece = 1600, kSlip = 2 * device::kCallFrameSamples;
        for (size_t piece = 0; piece + kPiece <= kSegment; piece += kPiece) {
            const size_t near = piece + lag;
            const auto match = bestFineMatch(part.data() + piece, kPiece, window, near > kSlip ? near - kSlip : 0,
                                             near + kSlip);
            product += match.product;
            saidEnergy += match.partEnergy;
            heardEnergy += match.heardEnergy;
        }
    }
    return saidEnergy > 0 && heardEnergy > 0 ? product / std::sqrt(saidEnergy * heardEnergy) : 0;
}

// Both parties as kqx-call processes on the system audio backend, through SDL's disk driver:
// each one's input file is its microphone and its output file its speaker. What one says
// reaches the other's output: by half-second segments, correlated at 0.5 or more, while its
// own output does not carry it (below 0.35; it measures about 0.2). The file-to-file path
// measures 0.85 to 0.95, and down to 0.7 on a machine running six times as many threads as
// it has cores, against 0.97 for the engines' own speakers: the devices' blocks (the input's
// 16 ms, the output's 21 ms) cut into the speech where the machine runs a block late.
TEST_F(RealTimeCallTest, RealTimeCallThroughTheSoundDevicesCarriesEachInputToTheOthersOutput) {
    // Each says its clip three times over, so that it still speaks once the other listens.
    const auto thrice = [](std::vector<int16_t> clip) {
        const auto once = clip;
        for (int i = 0; i < 2; ++i) clip.insert(clip.end(), once.begin(), once.end());
        return clip;
    };
    const auto seekerSaid = thrice(kqx::testing::voiceFixture("seeker-voice.wav"));
    const auto companySaid = thrice(kqx::testing::voiceFixture("company-voice.wav"));
    const std::string folder = kqx::testing::sandboxHome() + "/sound-devices";
    ASSERT_TRUE(base::files::createDirectories(folder + "/seeker"));
    ASSERT_TRUE(base::files::createDirectories(folder + "/company"));
    ASSERT_TRUE(base::files::writeAtomically(folder + "/seeker/in.raw",
                                             device::pcm::bytesOf(seekerSaid.data(), seekerSaid.size())));
    ASSERT_TRUE(base::files::writeAtomically(folder + "/company/in.raw",
                                             device::pcm::bytesOf(companySaid.data(), companySaid.size())));
    // Only the two children take the sound devices; this process keeps the stand-in.
    const std::string settings = folder + "/settings.json";
    ASSERT_TRUE(base::files::writeAtomically(
        settings, nlohmann::json{{"vexaro.navigationUrl", voip_.navigation.url()}, {"device.audio", "system"}}.dump()));
    const auto party = [&](const std::string& name, const std::string& token, std::vector<std::string> options) {
        const std::string home = folder + "/" + name;
        std::vector<std::string> command = {"/usr/bin/env", "KQX_HOME=" + home, "KQX_SETTINGS=" + settings,
                                            "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + home + "/out.raw",
                                            "SDL_DISKAUDIOFILEIN=" + home + "/in.raw", KQX_CALL_EXECUTABLE,
                                            "--token", token, "--app-key", kqx::testing::kVoipTestAppKey,
                                            "--navi", navigation_->url()};
        command.insert(command.end(), options.begin(), options.end());
        return std::make_unique<kqx::testing::ChildProcess>(command);
    };
    auto company = party("company", "token-561207", {"--serve", "--answer-after", "1"});
    ASSERT_TRUE(company->started());
    ASSERT_EQ(company->waitForOutput(std::regex("connected user (\\d+)")), kPeer);
    auto seeker = party("seeker", "token-238514", {"--call", kPeer, "--hang-up-after", "8"});
    ASSERT_TRUE(seeker->started());
    EXPECT_TRUE(seeker->waitForOutput(std::regex("(screen VXVoIPAcceptViewController)"), 60));
    // The seeker hangs up and leaves; the company's talk closes.
    EXPECT_EQ(seeker->stopWith(0, 60), 0) << seeker->output();
    EXPECT_TRUE(company->waitForOutput(std::regex("(screen none)")));
    EXPECT_EQ(company->stopWith(SIGTERM), 0) << company->output();

    // The outputs at 48 kHz, every third sample: 16 kHz as said.
    const auto heardAt16k = [&](const std::string& name) {
        const std::string bytes = base::files::read(folder + "/" + name + "/out.raw").value_or("");
        std::vector<int16_t> heard;
        for (size_t i = 0; i + 1 < bytes.size(); i += 6)
            heard.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                                 static_cast<uint8_t>(bytes[i + 1]) << 8));
        return heard;
    };
    const auto atCompany = heardAt16k("company");
    const auto atSeeker = heardAt16k("seeker");
    // From the third to the seventh second of each clip: both listen by then, and talk on.
    constexpr size_t kFrom = 3 * 16000, kTo = 7 * 16000, kReach = 6 * 16000;
    const double seekerToCompany = carriedSpeech(seekerSaid, atCompany, kFrom, kTo, kReach);
    const double companyToSeeker = carriedSpeech(companySaid, atSeeker, kFrom, kTo, kReach);
    const double seekerToItself = carriedSpeech(seekerSaid, atSeeker, kFrom, kTo, kReach);
    std::printf("through the sound devices: the company heard the seeker at %.3f, the seeker the company at "
                "%.3f, the seeker itself at %.3f\n",
                seekerToCompany, companyToSeeker, seekerToItself);
    EXPECT_GE(seekerToCompany, 0.5);
    EXPECT_GE(companyToSeeker, 0.5);
    EXPECT_LT(seekerToItself, 0.35);
}

#endif

}  // namespace
