/*
 * Drives the voice call server over real UDP sockets on loopback, each socket playing one party. A
 * call is requested on the control port, which answers with a session id and the relay's address;
 * the caller then registers on the relay port, the callee accepts there, and from then on media
 * passes between the two. Ending goes back to the control port. Most expectations depend on what
 * earlier datagrams did to the session, so the order of sends matters. The last test runs the same
 * server inside the demo messaging world.
 */
#include "sandbox/VoiceCallServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

#include "sandbox/DemoMessagingWorld.h"
#include "sandbox/NavigationServer.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/LoopbackHttp.h"
#include "tests/sandbox/MessagingTestClient.h"
#include "tests/support/TestEnvironment.h"

namespace sandbox {
namespace {

// Builds a request: four zero bytes, then each string behind its length in two bytes, high byte
// first. "238514" becomes 00 06 and its six characters; a string of 300 would start with 01 2C.
// Strings must stay below 65536 bytes, as higher length bits are cut off.
std::string voiceRequest(std::initializer_list<std::string> strings) {
    std::string bytes(4, '\0');
    for (const auto& text : strings) {
        bytes.push_back(static_cast<char>(text.size() >> 8));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
    }
    return bytes;
}

// A party's UDP socket on 127.0.0.1, or another loopback address (port 0: any free one).
class VoiceParty {
  public:
    explicit VoiceParty(int port = 0, const char* host = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The checks here are EXPECT because a fatal ASSERT cannot be used in a constructor.
        EXPECT_EQ(::inet_pton(AF_INET, host, &address.sin_addr), 1);
        address.sin_port = htons(static_cast<uint16_t>(port));
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        // Read back from the socket, since with port 0 the system has picked the number during
        // bind.
        port_ = ntohs(address.sin_port);
    }
    // The object owns its descriptor, so the tables below refer to parties by pointer and never
    // copy one.
    ~VoiceParty() { ::close(fd_); }
    [[nodiscard]] int port() const { return port_; }

    // Sends to the ordinary loopback address whatever address the party itself is bound to. The
    // result of sendto is not looked at; a datagram that got lost shows up as a missing reply.
    void send(int port, const std::string& bytes) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram, waited for at most `seconds`; nullopt when none came.
    [[nodiscard]] std::optional<std::string> receive(double seconds = kqx::testing::kCrossThreadLimit) const {
        // The limit is in milliseconds here, so 0.05 seconds becomes 50. A timeout and a poll
        // error both end as nullopt.
        pollfd watched{fd_, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(seconds * 1000)) <= 0) return std::nullopt;
        // One recv takes one whole datagram; anything beyond 2048 bytes of it would be cut off.
        char buffer[2048];
        const ssize_t count = ::recv(fd_, buffer, sizeof buffer, 0);
        return count < 0 ? std::nullopt
                         : std::optional<std::string>(std::string(buffer, static_cast<size_t>(count)));
    }
    // Sends and returns the reply's status (-1: no reply), the strings after it in `strings`.
    int ask(int port, const std::string& bytes, std::vector<std::string>* strings = nullptr) const {
        // Takes the next datagram as the reply, whatever it is, so media still waiting on this
        // socket must be received before asking.
        send(port, bytes);
        const auto reply = receive();
        if (!reply || reply->size() < 4) return -1;
        if (strings) {
            // The strings use the same length prefix as requests. If a length claims more than is
            // left, substr returns the rest and the advanced position ends the loop, so a short
            // reply cannot cause a read past its end.
            for (size_t at = 4; at + 2 <= reply->size();) {
                const size_t length = (static_cast<unsigned char>((*reply)[at]) << 8) |
                                      static_cast<unsigned char>((*reply)[at + 1]);
                strings->push_back(reply->substr(at + 2, length));
                at += 2 + length;
            }
        }
        // The status sits in bytes 2 and 3, high byte first: 00 C8 is 200. Without the unsigned
        // casts, C8 would count as -56 where char is signed.
        return (static_cast<unsigned char>((*reply)[2]) << 8) | static_cast<unsigned char>((*reply)[3]);
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// The standalone servers are set up with this key, and requests must repeat it. The demo world's
// test sends it too, so it has to match the key that world uses.
constexpr const char* kVoiceKey = "k7tq2mzr9hvy4";

TEST(VoiceCallServer, RelaysMediaOnlyBetweenTheTwoPartiesOfAnAcceptedOpenSession) {
    // Port 0 lets the system choose, which keeps parallel runs from colliding; the real numbers
    // come from controlPort() and relayPort(). With no online check given, a call to a callee who
    // never connected still goes through.
    VoiceCallServer server({"127.0.0.1", 0, 0, kVoiceKey, nullptr, 120, nullptr});
    ASSERT_TRUE(server.start());
    VoiceParty caller, callee, stranger;
    std::vector<std::string> call;
    ASSERT_EQ(caller.ask(server.controlPort(), voiceRequest({"call", kVoiceKey, "238514", "561207"}), &call),
              200);
    // The reply to a call holds the session id, the relay's address and its port as text. The
    // count is asserted because the entries are indexed next.
    ASSERT_EQ(call.size(), 3u);
    EXPECT_EQ(call[1], "127.0.0.1");
    EXPECT_EQ(call[2], std::to_string(server.relayPort()));
    const std::string session = call[0];
    const int relay = server.relayPort();

    // The steps run in order against one session. The first, fourth and fifth send identical
    // bytes, so what separates registration, acceptance and refusal is who sends them and what has
    // happened before.
    struct Step {
        const VoiceParty* from;
        std::string bytes;
        int status;
    } signalling[] = {
        {&caller, voiceRequest({kVoiceKey, "238514", session}), 200},    // registration
        {&callee, voiceRequest({kVoiceKey, "238514", "voip-99"}), 403},  // unknown session
        {&callee, voiceRequest({kVoiceKey, "561207", session}), 403},    // another triple
        {&callee, voiceRequest({kVoiceKey, "238514", session}), 200},    // acceptance
        {&stranger, voiceRequest({kVoiceKey, "238514", session}), 403},  // accepted already
    };
    // The first of the three datagrams that must be dropped. Media here begins with 0x80, while
    // signalling begins with a zero byte.
    caller.send(relay, "\x80media before the acceptance");
    for (const auto& step : signalling) {
        SCOPED_TRACE(step.status);
        EXPECT_EQ(step.from->ask(relay, step.bytes), step.status);
    }
    // The literal is split because a hex escape takes in every hex digit that follows: in
    // "\x80from" the f would become part of the number.
    caller.send(relay,
                "\x80"
                "from the caller");
    EXPECT_EQ(callee.receive(),
              "\x80"
              "from the caller");
    callee.send(relay,
                "\x80"
                "from the callee");
    EXPECT_EQ(caller.receive(),
              "\x80"
              "from the callee");
    stranger.send(relay,
                  "\x80"
                  "from a third port");
    // Ending from elsewhere than a party's local port + 10 is refused.
    EXPECT_EQ(stranger.ask(server.controlPort(), voiceRequest({"end", session, std::to_string(relay)})), 403);
    // If the caller's socket has port 40000, this one binds 40010, from where the server accepts
    // the end of the call. The refused attempt before it must have left the session open for this
    // to give 200.
    VoiceParty callerEnd(caller.port() + 10);
    EXPECT_EQ(callerEnd.ask(server.controlPort(), voiceRequest({"end", session, std::to_string(relay)})),
              200);
    EXPECT_TRUE(server.openSessions().empty());
    caller.send(relay,
                "\x80"
                "after the end");
    // The three drops are the media before the acceptance, the stranger's and the one after the
    // end. Waiting for the count also shows that the server has handled them all, so the short
    // waits for silence below are enough.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server.droppedCount() == 3; }));
    EXPECT_EQ(server.forwardedCount(), 2u);
    EXPECT_FALSE(callee.receive(0.05));
    EXPECT_FALSE(caller.receive(0.05));
}

// Fault: sessions were named voip-1, voip-2, ..., and an acceptance counted from any address,
// so that a third party who sent the next session's acceptance took the call (and its audio)
// and kept the real callee out. The acceptance now needs the session's random id, which only
// the invitation carries, from the callee's own address; refused ones leave the session be.
TEST(VoiceCallServer, OnlyTheCalleeWithTheSessionsRandomIdCanAccept) {
    VoiceCallServer::Options options{"127.0.0.1", 0, 0, kVoiceKey, nullptr, 120, nullptr};
    // Gives an address for 561207 alone. An empty list does not prevent a call, as the one to
    // 700001 still gets 200.
    options.signallingAddressesOf = [](const std::string& userId) {
        return userId == "561207" ? std::vector<std::string>{"127.0.0.1"} : std::vector<std::string>{};
    };
    VoiceCallServer server(options);
    ASSERT_TRUE(server.start());
    // The stranger is bound to a second loopback address so that the server sees a different
    // sender address; Linux accepts the whole 127 block without setup.
    VoiceParty caller, callee, otherCaller, stranger(0, "127.0.0.2");
    std::vector<std::string> call, other;
    ASSERT_EQ(caller.ask(server.controlPort(), voiceRequest({"call", kVoiceKey, "238514", "561207"}), &call),
              200);
    ASSERT_EQ(
        otherCaller.ask(server.controlPort(), voiceRequest({"call", kVoiceKey, "238514", "700001"}), &other),
        200);
    const std::string session = call.at(0);
    // The match covers the whole string, so the id is exactly 32 lower-case hex digits, which is
    // room for 128 bits.
    EXPECT_TRUE(std::regex_match(session, std::regex("[0-9a-f]{32}"))) << session;
    EXPECT_NE(session, other.at(0));
    const int relay = server.relayPort();
    ASSERT_EQ(caller.ask(relay, voiceRequest({kVoiceKey, "238514", session})), 200);

    // The attempts fail for separate reasons: a wrong id, a right id from a wrong address, and a
    // right address with a nearly right id. The last keeps 31 digits and changes the final one: a
    // 0 becomes 1, anything else becomes 0, so it always differs.
    struct Attempt {
        const char* what;
        const VoiceParty* from;
        std::string session;
    } refused[] = {
        {"a guessed id", &stranger, "voip-2"},
        {"another call's id", &stranger, other.at(0)},
        {"the id, leaked, from an address not the callee's", &stranger, session},
        {"the callee with a guessed id", &callee,
         session.substr(0, 31) + (session.back() == '0' ? "1" : "0")},
    };
    for (const auto& attempt : refused) {
        SCOPED_TRACE(attempt.what);
        EXPECT_EQ(attempt.from->ask(relay, voiceRequest({kVoiceKey, "238514", attempt.session})), 403);
    }
    caller.send(relay,
                "\x80"
                "before anyone accepted");
    // The count is 1 although four acceptances were refused before: refused signalling is not
    // counted as dropped media.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return server.droppedCount() == 1; }));
    EXPECT_EQ(server.acceptedCount(), 0u);

    // The callee still gets in, and only the two of them hear each other.
    EXPECT_EQ(callee.ask(relay, voiceRequest({kVoiceKey, "238514", session})), 200);
    caller.send(relay,
                "\x80"
                "caller speaks");
    EXPECT_EQ(callee.receive(),
              "\x80"
              "caller speaks");
    callee.send(relay,
                "\x80"
                "callee speaks");
    EXPECT_EQ(caller.receive(),
              "\x80"
              "callee speaks");
    // The stranger must have heard nothing, neither the refused attempts' session nor the media
    // that the other two exchanged.
    EXPECT_FALSE(stranger.receive(0.05));
    EXPECT_EQ(server.forwardedCount(), 2u);
}

TEST(VoiceCallServer, CallsNeedTheAppKeyAnOnlineCalleeAndOneWithoutAnOpenSession) {
    VoiceCallServer server(
        {"127.0.0.1", 0, 0, kVoiceKey, [](const std::string& id) { return id != "offline"; }, 120, nullptr});
    ASSERT_TRUE(server.start());
    VoiceParty caller;
    // The rows run in order on one server. The third opens a session with 561207, so the same call
    // then gets 404, as does 238514 calling itself while in that session. The last row shows that
    // a caller with an open session may still call somebody who is free.
    struct Case {
        const char* appKey;
        const char* callee;
        int status;
    } cases[] = {
        {"another key", "561207", 403}, {kVoiceKey, "offline", 401}, {kVoiceKey, "561207", 200},
        {kVoiceKey, "561207", 404},     {kVoiceKey, "238514", 404},  {kVoiceKey, "700001", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.appKey) + " " + c.callee);
        EXPECT_EQ(caller.ask(server.controlPort(), voiceRequest({"call", c.appKey, "238514", c.callee})),
                  c.status);
    }
    // One session for each of the two rows with 200; the refused calls leave none behind.
    EXPECT_EQ(server.openSessions().size(), 2u);
}

TEST(VoiceCallServer, SessionsWithoutTrafficExpire) {
    // The limit is 0.2 seconds here in place of 120, so the test sees a session expire without a
    // long wait.
    VoiceCallServer server({"127.0.0.1", 0, 0, kVoiceKey, nullptr, 0.2, nullptr});
    ASSERT_TRUE(server.start());
    VoiceParty caller;
    ASSERT_EQ(caller.ask(server.controlPort(), voiceRequest({"call", kVoiceKey, "238514", "561207"})), 200);
    EXPECT_TRUE(kqx::testing::waitFor([&] { return server.openSessions().empty(); }));
    // A callee in an open session would give 404, so 200 shows that expiry has freed both parties
    // for a new call.
    EXPECT_EQ(caller.ask(server.controlPort(), voiceRequest({"call", kVoiceKey, "238514", "561207"})), 200);
}

TEST(VoiceCallServer, TheDemoWorldNamesItInItsNavigationAndCallsOnlyConnectedUsers) {
    DemoMessagingWorld world{{kqx::testing::demoDataFolder(), 0, "http://127.0.0.1:1"}};
    std::string error;
    ASSERT_TRUE(world.start(&error)) << error;
    ASSERT_NE(world.voiceCalls(), nullptr);
    const auto navigation = world.navigationUrl();
    // Searches from the end because the scheme has a colon too. stoi stops at the first character
    // that is not a digit, so a path after the port does no harm: ":18080/x" gives 18080.
    const int navigationPort = std::stoi(navigation.substr(navigation.rfind(':') + 1));
    // Written out by hand as raw HTTP, so Content-Length must match the body: "token=t" is 7
    // bytes.
    const std::string answer = loopback::exchange(
        navigationPort, "POST /navi.xml HTTP/1.1\r\nHost: 127.0.0.1\r\nappId: " + std::string(kVoiceKey) +
                            "\r\nContent-Length: 7\r\n\r\ntoken=t");
    EXPECT_NE(answer.find("<voipServer>127.0.0.1:" + std::to_string(world.voiceCalls()->controlPort()) +
                          "</voipServer>"),
              std::string::npos);

    VoiceParty caller;
    const int control = world.voiceCalls()->controlPort();
    // Nobody has connected as 561207 yet, hence 401. The same request gets 200 once the messaging
    // client below has signed in, and that client stays in scope until the end of the test.
    EXPECT_EQ(caller.ask(control, voiceRequest({"call", kVoiceKey, "238514", "561207"})), 401);
    const std::string messaging = world.messagingAddress();
    testing::MessagingTestClient company(std::stoi(messaging.substr(messaging.rfind(':') + 1)),
                                         "demo-im-token-561207");
    ASSERT_TRUE(company.signedIn());
    std::vector<std::string> call;
    ASSERT_EQ(caller.ask(control, voiceRequest({"call", kVoiceKey, "238514", "561207"}), &call), 200);
    // The acceptance counts from where the company's messaging connection comes (127.0.0.1).
    const std::string acceptance = voiceRequest({kVoiceKey, "238514", call.at(0)});
    const int relay = world.voiceCalls()->relayPort();
    VoiceParty stranger(0, "127.0.0.2"), callee;
    // Both sockets send the same bytes, so the different answers come from the sender alone. The
    // refusal goes first to show that it does not use up the session.
    EXPECT_EQ(stranger.ask(relay, acceptance), 403);
    EXPECT_EQ(callee.ask(relay, acceptance), 200);
}

}  // namespace
}  // namespace sandbox
