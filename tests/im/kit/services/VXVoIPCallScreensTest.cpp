#include <gtest/gtest.h>

#include <arpa/inet.h>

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
#include "platform/base/NotificationCenter.h"
#include "platform/device/AudioSession.h"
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
    } cases[] = {
        {"callee offline", 401, "VoIP_Offline"},
        {"callee talking", 404, "VoIP_Talking"},
        {"server busy", 503, "VoIP_Net_busy"},
        {"no reply", std::nullopt, "ConnectionIsNotReachable"},
    };
    voip::testing::setTimeoutSeconds(0.3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox::VoiceCallServer::ReplyScript script;
        if (c.callStatus) {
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
    // The answer timer is gone with the ring-back.
    base::Clock::advance(61);
    driver_.settle(0.1);
    EXPECT_EQ(alertText(), "");
    EXPECT_EQ(topScreen()->className(), "VXVoIPAcceptViewController");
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

    // On the screen it starts at once and follows the clock.
    auto talking = std::make_shared<VXVoIPAcceptViewController>(kPeer, "s-1", "王经理", "");
    talking->view()->setFrame(ui::Screen::main().bounds());
    talking->viewDidLoad();
    EXPECT_EQ(talking->timeConsumingLabel()->text(), "00:00");
    base::Clock::advance(65);
    EXPECT_EQ(talking->timeConsumingLabel()->text(), "01:05");
    talking->stopCalculateTime();
    EXPECT_FALSE(talking->isClockRunning());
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

}  // namespace
