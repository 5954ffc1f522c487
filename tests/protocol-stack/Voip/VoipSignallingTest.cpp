#include "protocol-stack/Voip/Voip.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "protocol-stack/Voip/VoipDatagram.h"
#include "protocol-stack/Voip/VoipNavigation.h"
#include "protocol-stack/Voip/VoipRelayTrust.h"
#include "protocol-stack/Voip/VoipSockets.h"
#include "protocol-stack/Voip/VoipTesting.h"
#include "tests/protocol-stack/Voip/VoipTestSupport.h"

namespace {

using kqx::testing::freeCallPort;
using kqx::testing::kVoipTestAppKey;
using kqx::testing::RecordedVoipReport;
using kqx::testing::voipDatagramsAt;
using sandbox::VoiceCallServer;

// The demo company's messaging token, with which the callee finds the voice-call server.
constexpr const char* kCalleeToken = "demo-im-token-561207";

std::string signallingBytes(std::initializer_list<std::string> strings) {
    std::string bytes(4, '\0');
    for (const auto& text : strings) {
        bytes.push_back(static_cast<char>(text.size() >> 8));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
    }
    return bytes;
}

std::string statusBytes(uint32_t status) {
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((status >> shift) & 0xFF));
    return bytes;
}

// A reply: the status, then each string with its length.
std::string replyBytes(uint32_t status, std::initializer_list<std::string> strings) {
    return statusBytes(status) + signallingBytes(strings).substr(4);
}

// Whether a socket without address reuse can take the UDP port: only when no one holds it.
bool udpPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// The session a completed call start reported: its data up to the first bar.
std::string sessionOf(const RecordedVoipReport& report) {
    const std::string data = report.data().value_or("");
    return data.substr(0, data.find('|'));
}

class VoipSignallingTest : public ::testing::Test {
  protected:
    // Starts a call from the demo seeker to the demo company and waits for its report.
    void startCall(RecordedVoipReport& report, int localPort, const char* token = "demo-im-token-238514",
                   const std::string& callee = "561207") {
        StartVoip(kVoipTestAppKey, token, "238514", callee.c_str(), localPort, &report);
        ASSERT_TRUE(report.wait());
    }
    std::string relayPortText() const { return std::to_string(world.voice.relayPort()); }

    kqx::testing::VoipSandbox world;
};

TEST_F(VoipSignallingTest, CallStartNavigatesOnceAsksForASessionAndRegistersWithTheRelay) {
    const int port = freeCallPort();
    RecordedVoipReport first;
    startCall(first, port, "a+b/c d");
    ASSERT_TRUE(first.data()) << first.code() << " " << first.message();
    const std::string session = sessionOf(first);
    EXPECT_EQ(session.size(), 32u);
    EXPECT_EQ(*first.data(),
              session + "|127.0.0.1|" + relayPortText() + "|" + std::to_string(world.voice.controlPort()));

    const auto requests = world.navigation.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0],
        "POST /navi.xml HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAccept: text/html, text/xml, "
        "*/*;\r\n"
        "User-Agent: Vexaro.VOIP\r\nContent-Length: 19\r\nContent-type: application/x-www-form-urlencoded\r\n"
        "appId: k7tq2mzr9hvy4\r\n\r\ntoken=a%2Bb%2Fc%20d");

    const auto datagrams = world.voice.received();
    ASSERT_EQ(datagrams.size(), 2u);
    EXPECT_FALSE(datagrams[0].relay);
    EXPECT_EQ(datagrams[0].bytes, signallingBytes({"call", kVoipTestAppKey, "238514", "561207"}));
    EXPECT_TRUE(datagrams[1].relay);
    EXPECT_EQ(datagrams[1].bytes, signallingBytes({kVoipTestAppKey, "238514", session}));
    for (const auto& datagram : datagrams) EXPECT_EQ(datagram.fromPort, port);
    EXPECT_GE(voip::testing::callSocket(), 0);
    EXPECT_FALSE(udpPortFree(port));

    // The next call asks no navigation again, and closes the call socket of the one it replaces.
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    RecordedVoipReport second;
    StartVoip(kVoipTestAppKey, "demo-im-token-238514", "238514", "700001", freeCallPort(), &second);
    ASSERT_TRUE(second.wait());
    EXPECT_TRUE(second.data());
    EXPECT_EQ(world.navigation.requestCount(), 1u);
    EXPECT_TRUE(udpPortFree(port));
}

TEST_F(VoipSignallingTest, AcceptAndEndReportEveryStatusAndEndClosesTheCall) {
    const int callerPort = freeCallPort();
    RecordedVoipReport call;
    startCall(call, callerPort);
    ASSERT_TRUE(call.data());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    // The callee, another process in life, accepts with what the invitation carried.
    const int calleePort = freeCallPort();
    const std::string session = sessionOf(call);
    RecordedVoipReport accept;
    AcceptVoip(kVoipTestAppKey, kCalleeToken, session.c_str(), "238514", "127.0.0.1", world.voice.relayPort(),
               calleePort, world.voice.controlPort(), &accept);
    ASSERT_TRUE(accept.wait());
    EXPECT_EQ(accept.code(), 200);
    EXPECT_EQ(accept.message(), "status code");
    EXPECT_FALSE(accept.data());
    EXPECT_EQ(world.voice.acceptedCount(), 1u);
    EXPECT_FALSE(udpPortFree(calleePort));
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    RecordedVoipReport end;
    EndVoip(kVoipTestAppKey, session.c_str(), "561207", &end);
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code(), 200);
    EXPECT_EQ(end.message(), "status code");
    const auto last = world.voice.received().back();
    EXPECT_EQ(last.bytes, signallingBytes({"end", session, relayPortText()}));
    EXPECT_EQ(last.fromPort, calleePort + 10);
    EXPECT_TRUE(world.voice.openSessions().empty());
    EXPECT_EQ(voip::testing::callSocket(), -1);
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    // The session is over: a late acceptance is refused, and still reported by its status.
    RecordedVoipReport late;
    AcceptVoip(kVoipTestAppKey, kCalleeToken, session.c_str(), "238514", "127.0.0.1", world.voice.relayPort(),
               freeCallPort(), world.voice.controlPort(), &late);
    ASSERT_TRUE(late.wait());
    EXPECT_EQ(late.code(), 403);
    EXPECT_EQ(late.message(), "status code");
}

TEST_F(VoipSignallingTest, TheEndLeavesFromTheLocalPortPlusTen) {
    const int port = freeCallPort();
    RecordedVoipReport call;
    startCall(call, port);
    ASSERT_TRUE(call.data());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    RecordedVoipReport end;
    EndVoip(kVoipTestAppKey, sessionOf(call).c_str(), "561207", &end);
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code(), 200);
    EXPECT_EQ(world.voice.received().back().fromPort, port + 10);
    EXPECT_TRUE(udpPortFree(port));
}

TEST_F(VoipSignallingTest, AnEndWhileTheCallStartRunsLeavesTheStartAlone) {
    RecordedVoipReport earlier;
    startCall(earlier, freeCallPort(), "demo-im-token-238514", "700001");
    ASSERT_TRUE(earlier.data());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    world.voice.script(VoiceCallServer::Request::Call, VoiceCallServer::ReplyScript{.delaySeconds = 0.3});
    const int port = freeCallPort();
    RecordedVoipReport start, end;
    StartVoip(kVoipTestAppKey, "demo-im-token-238514", "238514", "561207", port, &start);
    // Neither the earlier call's relay nor the starting call's socket is the end's to use.
    EndVoip(kVoipTestAppKey, "the starting call's", "561207", &end);
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code(), -4);
    ASSERT_TRUE(start.wait());
    EXPECT_EQ(start.data().value_or(""), sessionOf(start) + "|127.0.0.1|" + relayPortText() + "|" +
                                             std::to_string(world.voice.controlPort()));
    EXPECT_NE(sessionOf(start), sessionOf(earlier));
    EXPECT_FALSE(udpPortFree(port));
    EXPECT_EQ(world.voice.openSessions().size(), 2u);
}

// Fault: a call start whose result came after a newer call had begun wrote its relay into the
// process's call state and made its socket the call socket (closing the newer call's), and an
// end request that finished after a newer call began closed that call's socket. A late result
// still reports, so that its session can be ended on its own terms, and touches nothing else.
TEST_F(VoipSignallingTest, ARequestOfAnEarlierCallThatEndsLateLeavesTheNewerCallAlone) {
    using Request = VoiceCallServer::Request;
    const auto callRequests = [&] { return voipDatagramsAt(world.voice, false); };
    world.voice.script(Request::Call, VoiceCallServer::ReplyScript{.held = true});
    const int stalePort = freeCallPort();
    RecordedVoipReport stale;
    StartVoip(kVoipTestAppKey, "demo-im-token-238514", "238514", "561207", stalePort, &stale);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return callRequests() == 1; }));
    world.voice.script(Request::Call, std::nullopt);

    const int port = freeCallPort();
    RecordedVoipReport current;
    startCall(current, port, "demo-im-token-238514", "700001");
    ASSERT_TRUE(current.data());
    const int callSocket = voip::testing::callSocket();
    ASSERT_GE(callSocket, 0);

    world.voice.releaseHeld();
    ASSERT_TRUE(stale.wait());
    ASSERT_TRUE(stale.data());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_EQ(voip::testing::callSocket(), callSocket);
    EXPECT_TRUE(udpPortFree(stalePort));
    EXPECT_FALSE(udpPortFree(port));

    // The late call ends on its own terms: from its port + 10, the current call's socket kept.
    RecordedVoipReport staleEnd;
    EndVoipSession(kVoipTestAppKey, sessionOf(stale).c_str(), "561207", "127.0.0.1", world.voice.relayPort(),
                   world.voice.controlPort(), stalePort, &staleEnd);
    ASSERT_TRUE(staleEnd.wait());
    EXPECT_EQ(staleEnd.code(), 200);
    EXPECT_EQ(world.voice.received().back().fromPort, stalePort + 10);
    EXPECT_EQ(world.voice.openSessions(), std::vector<std::string>{sessionOf(current)});
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_EQ(voip::testing::callSocket(), callSocket);

    // The current call's end, answered only after yet another call began, leaves that one's socket.
    world.voice.script(Request::End, VoiceCallServer::ReplyScript{.held = true});
    RecordedVoipReport end;
    EndVoip(kVoipTestAppKey, sessionOf(current).c_str(), "700001", &end);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return world.voice.openSessions().empty(); }));
    world.voice.script(Request::End, std::nullopt);
    RecordedVoipReport next;
    startCall(next, freeCallPort(), "demo-im-token-238514", "700002");
    ASSERT_TRUE(next.data());
    const int nextSocket = voip::testing::callSocket();
    world.voice.releaseHeld();
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code(), 200);
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_EQ(voip::testing::callSocket(), nextSocket);
    EXPECT_TRUE(udpPortFree(port));
}

TEST_F(VoipSignallingTest, FailuresOfTheCallStartReportTheirCodes) {
    using Script = VoiceCallServer::ReplyScript;
    struct Case {
        const char* name;
        std::optional<std::string> voipServer;  // nullopt: the sandbox's own
        std::optional<VoiceCallServer::Request> scripted;
        Script script;
        int code;
        const char* message;  // nullptr: no reply within the time-out, with the system's text
        size_t relayDatagrams;
    } cases[] = {
        {"no voice-call server named", "", std::nullopt, {}, -1, "GetNav fail", 0},
        {"a server by name", "localhost:5000", std::nullopt, {}, -1, "GetNav fail", 0},
        {"no port", "127.0.0.1", std::nullopt, {}, -1, "GetNav fail", 0},
        {"port 0", "127.0.0.1:0", std::nullopt, {}, -1, "GetNav fail", 0},
        {"port past 65535", "127.0.0.1:65537", std::nullopt, {}, -1, "GetNav fail", 0},
        {"busy", std::nullopt, VoiceCallServer::Request::Call, Script{.status = 404}, 404, "fail", 0},
        {"offline", std::nullopt, VoiceCallServer::Request::Call, Script{.status = 401}, 401, "fail", 0},
        {"no call reply", std::nullopt, VoiceCallServer::Request::Call, Script{.silent = true}, -5, nullptr,
         0},
        {"call reply too late", std::nullopt, VoiceCallServer::Request::Call, Script{.delaySeconds = 1.5}, -5,
         nullptr, 0},
        {"a forged reply from another port", std::nullopt, VoiceCallServer::Request::Call,
         Script{.fromOtherPort = true}, -5, nullptr, 0},
        {"a reply shorter than its status", std::nullopt, VoiceCallServer::Request::Call,
         Script{.raw = std::string("\0\0", 2)}, -5, "malformed reply", 0},
        {"200 without the relay port", std::nullopt, VoiceCallServer::Request::Call,
         Script{.raw = replyBytes(200, {"s1", "1.2.3.4"})}, -5, "malformed reply", 0},
        {"a string running past the reply", std::nullopt, VoiceCallServer::Request::Call,
         Script{.raw = replyBytes(200, {"s1", "1.2.3.4"}) + std::string("\0\4"
                                                                        "50",
                                                                        4)},
         -5, "malformed reply", 0},
        {"a relay by name", std::nullopt, VoiceCallServer::Request::Call,
         Script{.raw = replyBytes(200, {"s1", "localhost", "5000"})}, -5, "malformed reply", 0},
        {"relay port 0", std::nullopt, VoiceCallServer::Request::Call,
         Script{.raw = replyBytes(200, {"s1", "1.0.0.1", "0"})}, -5, "malformed reply", 0},
        {"relay port cut to 16 bits would be the relay", std::nullopt, VoiceCallServer::Request::Call,
         Script{.raw = replyBytes(200, {"s1", "127.0.0.1", std::to_string(world.voice.relayPort() + 65536)})},
         -5, "malformed reply", 0},
        {"relay refuses", std::nullopt, VoiceCallServer::Request::Registration, Script{.status = 403}, 403,
         "status code wrong", 1},
        {"relay silent", std::nullopt, VoiceCallServer::Request::Registration, Script{.silent = true}, -5,
         nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the cases waiting in vain wait briefly; a reply on a loaded machine may be slow.
        voip::testing::setTimeoutSeconds(c.message ? kqx::testing::kCrossThreadLimit / 2 : 0.5);
        const size_t relayBefore = voipDatagramsAt(world.voice, true);
        world.navigation.setVoipServer(c.voipServer.value_or(world.voice.controlAddress()));
        if (c.scripted) world.voice.script(*c.scripted, c.script);
        const int port = freeCallPort();
        RecordedVoipReport report;
        // Each to another callee: the sessions of earlier cases stay open.
        startCall(report, port, "demo-im-token-238514", c.name);
        EXPECT_FALSE(report.data());
        EXPECT_EQ(report.code(), c.code);
        if (c.message)
            EXPECT_EQ(report.message(), c.message);
        else
            EXPECT_EQ(report.message(), std::strerror(EAGAIN));
        EXPECT_EQ(voipDatagramsAt(world.voice, true) - relayBefore, c.relayDatagrams);
        ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
        EXPECT_EQ(voip::testing::callSocket(), -1);
        EXPECT_TRUE(udpPortFree(port));
        if (c.scripted) world.voice.script(*c.scripted, std::nullopt);
    }
}

TEST_F(VoipSignallingTest, NavigationFailsWithoutKeyOrTokenAndWhenTheDocumentEndsPastItsLimit) {
    struct Case {
        const char* name;
        const char* appKey;
        const char* token;
        std::optional<std::string> answer;
        size_t navigationRequests;
    } cases[] = {
        {"no app key", nullptr, "t", std::nullopt, 0},
        {"no token", kVoipTestAppKey, "", std::nullopt, 0},
        {"not HTTP", kVoipTestAppKey, "t",
         "SIP/2.0 200 OK\r\n\r\n<navi><voipServer>127.0.0.1:5000</voipServer></navi>", 1},
        {"status 500", kVoipTestAppKey, "t",
         "HTTP/1.1 500 No\r\n\r\n<navi><voipServer>127.0.0.1:5000</voipServer></navi>", 1},
        {"</navi> past 1020 bytes", kVoipTestAppKey, "t",
         "HTTP/1.1 200 OK\r\n\r\n<navi><voipServer>127.0.0.1:5000</voipServer>" + std::string(1000, ' ') +
             "</navi>",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = world.navigation.requestCount();
        world.navigation.setRawAnswer(c.answer);
        RecordedVoipReport report;
        StartVoip(c.appKey, c.token, "238514", "561207", freeCallPort(), &report);
        ASSERT_TRUE(report.wait());
        EXPECT_EQ(report.code(), -1);
        EXPECT_EQ(report.message(), "GetNav fail");
        EXPECT_EQ(world.navigation.requestCount() - before, c.navigationRequests);
        ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    }
    EXPECT_TRUE(world.voice.received().empty());
}

// The answer used to be read with one receive: a valid answer arriving in two TCP segments
// failed navigation.
TEST_F(VoipSignallingTest, NavigationAnswerInTwoWritesWithAPauseSucceeds) {
    world.navigation.setAnswerInTwoWrites(std::make_pair(size_t{20}, 0.3));
    RecordedVoipReport report;
    startCall(report, freeCallPort());
    EXPECT_TRUE(report.data()) << report.code() << " " << report.message();
}

TEST_F(VoipSignallingTest, TheNavigationHostIsResolvedByName) {
    // "localhost" may name ::1 first, where nothing listens: the next address is tried.
    kqx::testing::SettingsOverride byName(
        nlohmann::json{{"vexaro.navigationUrl",
                        "http://localhost:" + std::to_string(world.navigation.port()) + "/navi.xml"}});
    RecordedVoipReport report;
    startCall(report, freeCallPort());
    EXPECT_TRUE(report.data()) << report.code() << " " << report.message();
    ASSERT_EQ(world.navigation.requestCount(), 1u);
    EXPECT_EQ(world.navigation.requests()[0].rfind("POST /navi.xml HTTP/1.1\r\nHost: localhost\r\n", 0), 0u);
}

TEST_F(VoipSignallingTest, BindFailureReportsMinusThreeAndAThreadThatCannotStartMinusTwo) {
    int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    RecordedVoipReport bind;
    startCall(bind, ntohs(address.sin_port));
    EXPECT_EQ(bind.code(), -3);
    EXPECT_EQ(bind.message(), std::strerror(EADDRINUSE));
    EXPECT_EQ(voipDatagramsAt(world.voice, false), 0u);
    ::close(holder);

    voip::testing::failThreadStarts(true);
    RecordedVoipReport start, accept, end;
    StartVoip(kVoipTestAppKey, "t", "238514", "561207", freeCallPort(), &start);
    AcceptVoip(kVoipTestAppKey, kCalleeToken, "s", "238514", "127.0.0.1", 5000, freeCallPort(), 5001,
               &accept);
    EndVoip(kVoipTestAppKey, "s", "238514", &end);
    for (auto* report : {&start, &accept, &end}) {
        EXPECT_EQ(report->reports(), 1);
        EXPECT_EQ(report->code(), -2);
        EXPECT_EQ(report->message(), std::strerror(EAGAIN));
    }
}

// A UDP socket on address:port that allows address reuse, as another process's call or media
// binds it; -1 when the port cannot be had.
int reusingUdpSocket(const char* address, int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &local.sin_addr);
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0) return fd;
    ::close(fd);
    return -1;
}

// Two calls on one machine never share a local port: the newest socket on a shared port takes
// its datagrams, so the other call's replies would be lost to it.
TEST_F(VoipSignallingTest, ACallsPortsAreItsOwnFromTheDrawToTheEnd) {
    const int port = freeCallPort();
    ASSERT_TRUE(ReserveVoipPorts(port));
    // Held from the draw on: another call's signalling, or another reservation, is refused them.
    voip::VoipOutcome outcome;
    for (const int held : {port, port + 10}) {
        const int other = voip::openSignallingSocket(held, 1, outcome);
        EXPECT_EQ(other, -1) << held;
        EXPECT_EQ(outcome.code, kVoipBindFailed);
        voip::closeSignallingSocket(other);
    }
    EXPECT_FALSE(ReserveVoipPorts(port));

    // The call takes the held port; its own media binds the own address beside it.
    RecordedVoipReport call;
    startCall(call, port);
    ASSERT_TRUE(call.data());
    EXPECT_EQ(world.voice.received().back().fromPort, port);
    const int media = reusingUdpSocket("127.0.0.1", port);
    EXPECT_GE(media, 0);
    if (media >= 0) ::close(media);
    const int other = voip::openSignallingSocket(port, 1, outcome);
    EXPECT_EQ(other, -1);
    voip::closeSignallingSocket(other);

    // The end leaves from the held port + 10; then both ports are free again.
    RecordedVoipReport end;
    EndVoip(kVoipTestAppKey, sessionOf(call).c_str(), "561207", &end);
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code(), 200);
    EXPECT_EQ(world.voice.received().back().fromPort, port + 10);
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    EXPECT_TRUE(udpPortFree(port));
    EXPECT_TRUE(udpPortFree(port + 10));

    // A port another socket holds, even one that allows reuse (another call's media), cannot be
    // held, and a call on it sends nothing; a newer reservation lets the older one go.
    const int next = freeCallPort();
    ASSERT_TRUE(ReserveVoipPorts(next));
    for (const int held : {port, port + 10}) {
        const int holder = reusingUdpSocket("0.0.0.0", held);
        ASSERT_GE(holder, 0);
        EXPECT_FALSE(ReserveVoipPorts(port)) << held;
        ::close(holder);
    }
    EXPECT_FALSE(udpPortFree(next));
    const size_t callRequests = voipDatagramsAt(world.voice, false);
    const int holder = reusingUdpSocket("0.0.0.0", port);
    RecordedVoipReport refused;
    startCall(refused, port);
    EXPECT_EQ(refused.code(), kVoipBindFailed);
    EXPECT_EQ(refused.message(), std::strerror(EADDRINUSE));
    EXPECT_EQ(voipDatagramsAt(world.voice, false), callRequests);
    ::close(holder);
    ASSERT_TRUE(ReserveVoipPorts(port));
    EXPECT_TRUE(udpPortFree(next));
    EXPECT_TRUE(udpPortFree(next + 10));
}

TEST_F(VoipSignallingTest, AnAcceptanceNamingNoUsableRelaySendsNothing) {
    const int relay = world.voice.relayPort();
    const int control = world.voice.controlPort();
    struct Case {
        const char* address;
        int relayPort;
        int controlPort;
    } cases[] = {
        {"localhost", relay, control},  {"127.0.0", relay, control},
        {"::1", relay, control},        {"", relay, control},
        {"127.0.0.1 ", relay, control}, {"127.0.0.1", 0, control},
        {"127.0.0.1", -1, control},     {"127.0.0.1", relay + 65536, control},
        {"127.0.0.1", relay, 0},        {"127.0.0.1", relay, control + 65536},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + std::to_string(c.relayPort) + " " +
                     std::to_string(c.controlPort));
        RecordedVoipReport accept;
        AcceptVoip(kVoipTestAppKey, kCalleeToken, "voip-1", "238514", c.address, c.relayPort, freeCallPort(),
                   c.controlPort, &accept);
        ASSERT_TRUE(accept.wait());
        EXPECT_EQ(accept.code(), -4);
        // Nor does the end of such a call go anywhere.
        RecordedVoipReport end;
        EndVoip(kVoipTestAppKey, "voip-1", "238514", &end);
        ASSERT_TRUE(end.wait());
        EXPECT_EQ(end.code(), -4);
        ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    }
    EXPECT_TRUE(world.voice.received().empty());
}

// Fault: the relay an invitation named was trusted as given, so that a caller could send the
// callee's acceptance, and then its audio, to any host: its own server, a machine on the
// callee's network, the callee's own loopback.
TEST_F(VoipSignallingTest, AnInvitationsRelayThatIsNoneOfTheServersGetsNothing) {
    voip::testing::setTimeoutSeconds(0.5);
    const std::string control = std::to_string(world.voice.controlPort());
    world.navigation.setVoipServer("198.51.100.7:" + control);
    for (const char* relay : {"127.0.0.1", "192.168.1.20", "10.0.0.3", "169.254.1.1", "203.0.113.9"}) {
        SCOPED_TRACE(relay);
        RecordedVoipReport accept;
        AcceptVoip(kVoipTestAppKey, kCalleeToken, "s", "238514", relay, world.voice.relayPort(),
                   freeCallPort(), world.voice.controlPort(), &accept);
        ASSERT_TRUE(accept.wait());
        EXPECT_EQ(accept.code(), -4);
        EXPECT_EQ(accept.message(), "the relay is not the voice-call server's");
        // Nor is it where the end of this call would go.
        RecordedVoipReport end;
        EndVoip(kVoipTestAppKey, "s", "238514", &end);
        ASSERT_TRUE(end.wait());
        EXPECT_EQ(end.code(), -4);
        ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
        EXPECT_EQ(voip::testing::callSocket(), -1);
    }
    EXPECT_TRUE(world.voice.received().empty());
    // The callee found the server once, for all of them.
    EXPECT_EQ(world.navigation.requestCount(), 1u);
}

// Fault: one field held both the navigated server's port and the call's control port. An
// acceptance whose relay was refused left it 0, and one naming another control port left that
// port there: every later call start of the process went to it, and so did the call's end. The
// server's port stays the server's, and the call's end goes there whatever the invitation said.
TEST_F(VoipSignallingTest, AnInvitationsControlPortMovesNeitherTheServerNorTheEnd) {
    voip::testing::setTimeoutSeconds(0.5);
    const std::string control = std::to_string(world.voice.controlPort());
    RecordedVoipReport first;
    startCall(first, freeCallPort(), "demo-im-token-238514", "700001");
    ASSERT_TRUE(first.data());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    RecordedVoipReport refused;
    AcceptVoip(kVoipTestAppKey, kCalleeToken, "s", "238514", "192.168.1.20", world.voice.relayPort(),
               freeCallPort(), world.voice.controlPort(), &refused);
    ASSERT_TRUE(refused.wait());
    EXPECT_EQ(refused.code(), -4);
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    RecordedVoipReport call;
    startCall(call, freeCallPort());
    ASSERT_TRUE(call.data()) << call.code() << " " << call.message();
    EXPECT_TRUE(call.data()->ends_with("|" + control));
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    // The callee's side (another process in life): the invitation names a port where nothing
    // answers.
    RecordedVoipReport accept;
    AcceptVoip(kVoipTestAppKey, kCalleeToken, sessionOf(call).c_str(), "238514", "127.0.0.1",
               world.voice.relayPort(), freeCallPort(), freeCallPort(), &accept);
    ASSERT_TRUE(accept.wait());
    EXPECT_EQ(accept.code(), 200);
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    RecordedVoipReport end;
    EndVoip(kVoipTestAppKey, sessionOf(call).c_str(), "238514", &end);
    ASSERT_TRUE(end.wait());
    EXPECT_EQ(end.code(), 200);
    EXPECT_EQ(world.voice.received().back().bytes,
              signallingBytes({"end", sessionOf(call), relayPortText()}));
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));

    RecordedVoipReport next;
    startCall(next, freeCallPort(), "demo-im-token-238514", "700002");
    ASSERT_TRUE(next.data()) << next.code() << " " << next.message();
    EXPECT_TRUE(next.data()->ends_with("|" + control));
    EXPECT_EQ(world.navigation.requestCount(), 1u);
}

// On this machine's sandbox (a loopback server) a relay the server's call reply named counts
// as well; one it never named does not.
TEST_F(VoipSignallingTest, ARelayTheServerNamedCountsAndAnotherDoesNot) {
    voip::testing::setTimeoutSeconds(0.5);
    world.voice.script(
        VoiceCallServer::Request::Call,
        VoiceCallServer::ReplyScript{.raw = replyBytes(200, {"s1", "127.0.0.2", relayPortText()})});
    RecordedVoipReport call;
    startCall(call, freeCallPort());
    EXPECT_EQ(call.code(), -5);  // 127.0.0.2 does not answer the registration
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    const struct {
        const char* relay;
        int code;
    } cases[] = {{"127.0.0.2", -5}, {"127.0.0.3", -4}, {"127.0.0.1", 403}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relay);
        RecordedVoipReport accept;
        AcceptVoip(kVoipTestAppKey, kCalleeToken, "s", "238514", c.relay, world.voice.relayPort(),
                   freeCallPort(), world.voice.controlPort(), &accept);
        ASSERT_TRUE(accept.wait());
        EXPECT_EQ(accept.code(), c.code);
        ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    }
}

TEST(VoipRelayTrustTest, ARelayIsTheServersOrOneItNamedAndLocalOnlyBesideALocalServer) {
    const std::vector<std::string> announced = {"203.0.113.20", "10.1.2.3"};
    const struct {
        const char* relay;
        const char* server;
        bool trusted;
    } cases[] = {
        {"198.51.100.7", "198.51.100.7", true},   // the server itself
        {"203.0.113.20", "198.51.100.7", true},   // named by it
        {"203.0.113.21", "198.51.100.7", false},  // named by nobody
        {"10.1.2.3", "198.51.100.7", false},      // named, but private behind a public server
        {"127.0.0.1", "198.51.100.7", false},    {"192.168.1.20", "198.51.100.7", false},
        {"172.20.0.1", "198.51.100.7", false},   {"169.254.9.9", "198.51.100.7", false},
        {"0.0.0.0", "198.51.100.7", false},      {"127.0.0.1", "127.0.0.1", true},  // the sandbox
        {"10.1.2.3", "127.0.0.1", true},         {"10.1.2.4", "127.0.0.1", false},
        {"localhost", "127.0.0.1", false},       {"127.0.0.1", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.relay) + " beside " + c.server);
        EXPECT_EQ(voip::isTrustedRelay(c.relay, c.server, announced), c.trusted);
    }
    EXPECT_TRUE(voip::isLocalNetworkAddress("172.31.255.255"));
    EXPECT_FALSE(voip::isLocalNetworkAddress("172.32.0.1"));
}

TEST_F(VoipSignallingTest, NoLogLineCarriesTheToken) {
    const std::string token = "secret-voip-token-238514";
    ::testing::internal::CaptureStderr();
    world.navigation.setVoipServer("");
    RecordedVoipReport failed;
    startCall(failed, freeCallPort(), token.c_str());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    world.navigation.setVoipServer(world.voice.controlAddress());
    world.voice.script(VoiceCallServer::Request::Call, VoiceCallServer::ReplyScript{.status = 503});
    RecordedVoipReport refused;
    startCall(refused, freeCallPort(), token.c_str());
    ASSERT_TRUE(voip::testing::waitForThreads(kqx::testing::kCrossThreadLimit));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(failed.code(), -1);
    EXPECT_EQ(refused.code(), 503);
    EXPECT_NE(log.find("GetNav fail."), std::string::npos);
    EXPECT_EQ(log.find(token), std::string::npos);
}

TEST(VoipDatagramTest, RepliesReadAsTheirLengthsSay) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::vector<std::optional<std::string>>> strings;  // nullopt: unusable
    } cases[] = {
        {"the three strings", replyBytes(200, {"s1", "1.2.3.4", "5000"}),
         std::vector<std::optional<std::string>>{"s1", "1.2.3.4", "5000"}},
        {"an empty string and one past the end", statusBytes(200) + std::string("\0\0\0\2s1", 6),
         std::vector<std::optional<std::string>>{std::nullopt, "s1", std::nullopt}},
        {"a length past the end",
         statusBytes(200) + std::string("\0\2s1\0\7"
                                        "1.2",
                                        9),
         std::nullopt},
        {"half a length", statusBytes(200) + std::string("\0", 1),
         std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, std::nullopt}},
        {"no status", std::string("\0\0\0", 3), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = voip::readReply(c.bytes, 3);
        ASSERT_EQ(reply.has_value(), c.strings.has_value());
        if (!reply) continue;
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->strings, *c.strings);
    }
    EXPECT_EQ(voip::readReply(statusBytes(0xFFFFFFFB), 0)->status, -5);
}

}  // namespace
