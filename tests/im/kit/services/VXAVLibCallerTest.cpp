#include "im/kit/services/VXAVLibCaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "im/kit/services/VXAVLibEngineCalls.h"
#include "platform/kits/VoiceEngine.h"
#include "protocol-stack/Voip/VoipSockets.h"
#include "tests/protocol-stack/Voip/VoipTestSupport.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/VoiceTesting.h"

namespace {

// Every engine call the bridge makes, by its name and arguments, passed on to the real engine.
struct BridgeCallLog {
    std::mutex lock;
    std::vector<std::string> calls;
    void add(std::string call) {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> take() {
        std::lock_guard guard(lock);
        return std::exchange(calls, {});
    }
};

BridgeCallLog& bridgeCallLog() {
    static BridgeCallLog log;
    return log;
}

template <int (*Call)(int)>
int loggedSessionCall(const char* name, int value) {
    bridgeCallLog().add(std::string(name) + "(" + std::to_string(value) + ")");
    return Call(value);
}

#define BRIDGE_LOGGED(call) [](int value) { return loggedSessionCall<call>(#call, value); }

const VXAVLibEngineCalls& loggedEngineCalls() {
    static const VXAVLibEngineCalls calls{
        [](const UMCS_EngineConfig* config) {
            bridgeCallLog().add("UMCS_Engine_Init(" + std::to_string(config->sessionKind) + "," +
                                std::to_string(config->transportMode) + "," +
                                std::to_string(config->traceFilter) + ")");
            return UMCS_Engine_Init(config);
        },
        [] {
            bridgeCallLog().add("UMCS_Engine_Uninit()");
            return UMCS_Engine_Uninit();
        },
        BRIDGE_LOGGED(UMCS_Audio_CreateLocal),
        BRIDGE_LOGGED(UMCS_Audio_SetLocalCodec),
        [](const char* ownIp, int localPort, const char* remoteIp, int remotePort,
           UMCS_TransportNotify notify, const char* session) {
            bridgeCallLog().add(std::string("UMCS_Transport_Start(") + ownIp + "," +
                                std::to_string(localPort) + "," + remoteIp + "," +
                                std::to_string(remotePort) + "," + (session ? session : "null") + ")");
            return UMCS_Transport_Start(ownIp, localPort, remoteIp, remotePort, notify, session);
        },
        BRIDGE_LOGGED(UMCS_Audio_CreateRemote),
        BRIDGE_LOGGED(UMCS_Audio_StartRecvRemote),
        BRIDGE_LOGGED(UMCS_Audio_StartSendLocal),
        BRIDGE_LOGGED(UMCS_Audio_StopSendLocal),
        BRIDGE_LOGGED(UMCS_Audio_SetMute),
        BRIDGE_LOGGED(UMCS_Audio_SetLoudspeakerStatus),
        BRIDGE_LOGGED(UMCS_Audio_DeleteLocal),
        BRIDGE_LOGGED(UMCS_Audio_StopRecvRemote),
        BRIDGE_LOGGED(UMCS_Audio_DeleteRemote),
        UMCS_Transport_RelayDatagrams,
    };
    return calls;
}

#undef BRIDGE_LOGGED

size_t bridgeProcessThreads() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

class VXAVLibCallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bridgeCallLog().take();
        VXAVLibCallerTesting::useEngineCalls(loggedEngineCalls());
        ASSERT_TRUE(kits::VoiceEngine::shared().usePacing(kits::VoicePacing::Stepped));
        bridge.setVoipLocalPort(kqx::testing::freeCallPort());
    }
    void TearDown() override { bridge.UnInitAVSDK(); }

    VXAVLibCaller& bridge = VXAVLibCaller::sharedAVLibCaller();
    kqx::testing::LoopbackUdp relay;
};

TEST_F(VXAVLibCallerTest, SetUpRunsTheEngineInOrderAndASecondTearDownDoesNothing) {
    const std::string port = std::to_string(bridge.voipLocalPort());
    ASSERT_EQ(bridge.createAvLibLinkWithUserId("238514", "voip-1", "127.0.0.1", relay.port()), 0);
    EXPECT_TRUE(bridge.hasInited());
    EXPECT_EQ(bridgeCallLog().take(),
              (std::vector<std::string>{"UMCS_Engine_Init(0,0,4)", "UMCS_Audio_CreateLocal(1)",
                                        "UMCS_Audio_SetLocalCodec(7)", "UMCS_Audio_SetLoudspeakerStatus(0)",
                                        "UMCS_Transport_Start(127.0.0.1," + port + ",127.0.0.1," +
                                            std::to_string(relay.port()) + ",null)",
                                        "UMCS_Audio_CreateRemote(1)", "UMCS_Audio_StartRecvRemote(1)",
                                        "UMCS_Audio_StartSendLocal(1)"}));
    auto& engine = kits::VoiceEngine::shared();
    EXPECT_TRUE(engine.isTransportOpen() && engine.isSending() && engine.isReceiving());
    EXPECT_EQ(engine.localCodec(), 7);
    // The media goes to the relay.
    ASSERT_TRUE(engine.step());
    EXPECT_FALSE(relay.receive(kqx::testing::kCrossThreadLimit).empty());

    bridge.UnInitAVSDK();
    EXPECT_FALSE(bridge.hasInited());
    EXPECT_FALSE(engine.isInited());
    EXPECT_EQ(bridgeCallLog().take(),
              (std::vector<std::string>{"UMCS_Audio_StopSendLocal(1)", "UMCS_Audio_DeleteLocal(1)",
                                        "UMCS_Audio_StopRecvRemote(1)", "UMCS_Audio_DeleteRemote(1)",
                                        "UMCS_Engine_Uninit()"}));
    bridge.UnInitAVSDK();
    EXPECT_TRUE(bridgeCallLog().take().empty());
}

// The caller's media, set up before the invitation, says nothing until the callee accepted.
TEST_F(VXAVLibCallerTest, AMediaHeldForTheAcceptanceSendsOnlyOnceStarted) {
    ASSERT_EQ(bridge.createAvLibLinkWithUserId("238514", "s", "127.0.0.1", relay.port(),
                                               VXAVLibSending::AfterAcceptance),
              0);
    const auto calls = bridgeCallLog().take();
    EXPECT_EQ(calls.back(), "UMCS_Audio_StartRecvRemote(1)");
    auto& engine = kits::VoiceEngine::shared();
    EXPECT_TRUE(engine.isReceiving());
    EXPECT_FALSE(engine.isSending());
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 0u);
    EXPECT_EQ(bridge.relayDatagrams(), 0);

    EXPECT_EQ(bridge.startSendingAfterAcceptance(), 0);
    EXPECT_EQ(bridgeCallLog().take(), std::vector<std::string>{"UMCS_Audio_StartSendLocal(1)"});
    ASSERT_TRUE(engine.step());
    EXPECT_EQ(engine.counters().sent, 1u);
    bridge.UnInitAVSDK();
    EXPECT_EQ(bridge.startSendingAfterAcceptance(), -1);
    EXPECT_EQ(bridge.relayDatagrams(), -1);
}

TEST_F(VXAVLibCallerTest, MutingStopsSendingAndUnmutingStartsItAgain) {
    ASSERT_EQ(bridge.createAvLibLinkWithUserId("238514", "voip-1", "127.0.0.1", relay.port()), 0);
    bridgeCallLog().take();
    auto& engine = kits::VoiceEngine::shared();
    EXPECT_EQ(bridge.setAudioMute(true), 0);
    EXPECT_FALSE(engine.isSending());
    EXPECT_TRUE(engine.isMuted());
    EXPECT_EQ(bridge.setAudioMute(false), 0);
    EXPECT_TRUE(engine.isSending());
    EXPECT_FALSE(engine.isMuted());
    EXPECT_EQ(bridge.SetLoudSpeakerEnable(true), 0);
    EXPECT_TRUE(engine.isLoudspeakerOn());
    EXPECT_EQ(bridgeCallLog().take(),
              (std::vector<std::string>{"UMCS_Audio_StopSendLocal(1)", "UMCS_Audio_SetMute(1)",
                                        "UMCS_Audio_StartSendLocal(1)", "UMCS_Audio_SetMute(0)",
                                        "UMCS_Audio_SetLoudspeakerStatus(1)"}));
}

TEST_F(VXAVLibCallerTest, TheOwnAddressIsWifiElseCellularElseNoneAndWithoutOneNothingStarts) {
    struct Case {
        const char* name;
        nlohmann::json settings;
        const char* ownAddress;
    } cases[] = {
        {"Wi-Fi and cellular",
         {{"device.wifiAddress", "192.0.2.5"}, {"device.cellularAddress", "198.51.100.9"}},
         "192.0.2.5"},
        {"cellular only",
         {{"device.wifiAddress", ""}, {"device.cellularAddress", "198.51.100.9"}},
         "198.51.100.9"},
        {"neither", {{"device.wifiAddress", ""}}, "error"},
    };
    const std::string port = std::to_string(bridge.voipLocalPort());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kqx::testing::SettingsOverride settings(c.settings);
        EXPECT_EQ(VXAVLibCaller::getIPAddress(), c.ownAddress);
        // None of these addresses is this machine's: the transport cannot start, and what the
        // set-up began is torn down again.
        const size_t threads = bridgeProcessThreads();
        EXPECT_EQ(bridge.createAvLibLinkWithUserId("238514", "voip-1", "127.0.0.1", relay.port()), -1);
        EXPECT_FALSE(bridge.hasInited());
        EXPECT_FALSE(kits::VoiceEngine::shared().isInited());
        EXPECT_EQ(bridgeProcessThreads(), threads);
        const auto calls = bridgeCallLog().take();
        const std::string start = "UMCS_Transport_Start(" + std::string(c.ownAddress) + "," + port;
        const bool started = std::any_of(calls.begin(), calls.end(),
                                         [&](const std::string& call) { return call.rfind(start, 0) == 0; });
        EXPECT_EQ(started, std::string(c.ownAddress) != "error");
        EXPECT_EQ(calls.back(), "UMCS_Engine_Uninit()");
    }
}

TEST_F(VXAVLibCallerTest, ARelayThatIsNoUsableAddressAndPortGetsNothing) {
    struct Case {
        std::string address;
        int port;
    } cases[] = {
        {"localhost", relay.port()},
        {"127.0.0", relay.port()},
        {"::1", relay.port()},
        {"", relay.port()},
        {"127.0.0.1", 0},
        {"127.0.0.1", -1},
        {"127.0.0.1", 65536 + relay.port()},
    };
    // The shared engine keeps the counts of the last call an earlier test of this process made.
    const size_t sentBefore = kits::VoiceEngine::shared().counters().sent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + ":" + std::to_string(c.port));
        EXPECT_EQ(bridge.createAvLibLinkWithUserId("238514", "voip-1", c.address, c.port), -1);
        EXPECT_FALSE(bridge.hasInited());
        const auto calls = bridgeCallLog().take();
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& call) {
            return call.rfind("UMCS_Transport_Start", 0) == 0;
        }));
        EXPECT_EQ(kits::VoiceEngine::shared().counters().sent, sentBefore);
    }
}

}  // namespace

namespace {

TEST_F(VXAVLibCallerTest, TheLocalPortDrawStaysInItsRangeUnlessFixed) {
    for (int i = 0; i < 200; ++i) {
        const int32_t drawn = bridge.drawVoipLocalPort();
        ASSERT_GE(drawn, 10000);
        ASSERT_LE(drawn, 19998);
        ASSERT_EQ(bridge.voipLocalPort(), drawn);
    }
    bridge.fixVoipLocalPortDraw(23456);
    EXPECT_EQ(bridge.drawVoipLocalPort(), 23456);
    EXPECT_EQ(bridge.voipLocalPort(), 23456);
    bridge.fixVoipLocalPortDraw(std::nullopt);
    EXPECT_LE(bridge.drawVoipLocalPort(), 19998);
}

// The drawn port and the end's are the call's from the draw on: no other call takes them, and
// the next draw lets them go.
TEST_F(VXAVLibCallerTest, TheDrawnPortsAreHeldUntilTheNextDraw) {
    const auto bindable = [](int port) {
        voip::VoipOutcome outcome;
        const int fd = voip::bindCallPort(port, outcome);
        voip::closeSignallingSocket(fd);
        return fd >= 0;
    };
    const int32_t first = bridge.drawVoipLocalPort();
    EXPECT_FALSE(bindable(first));
    EXPECT_FALSE(bindable(first + 10));
    // Drawn while the first ones are held, the next ports are none of them.
    const int32_t second = bridge.drawVoipLocalPort();
    for (const int32_t held : {first, first + 10}) {
        EXPECT_NE(second, held);
        EXPECT_NE(second + 10, held);
    }
    EXPECT_FALSE(bindable(second));
    EXPECT_FALSE(bindable(second + 10));
    EXPECT_TRUE(bindable(first));
    EXPECT_TRUE(bindable(first + 10));
}

}  // namespace
