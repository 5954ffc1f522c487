#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sandbox {

// The loopback stand-in for the voice-call server and its media relay, two UDP ports on
// 127.0.0.1 served by one thread of its own.
//
// Control port: "call" (strings "call", app key, caller, callee) answers 200 with a new
// session id, the relay's address and the relay port as text; 403 for another app key, 401
// when the callee has no messaging connection, 404 while the callee is party to an open
// session. "end" (strings "end", session id, relay port text) from a party's local port + 10
// closes the session with 200; from anywhere else, or for an unknown session, 403.
//
// A session id is 128 random bits (32 hexadecimal digits): the caller learns it from the
// server, the callee only from the caller's invitation, so that no one else can name the
// session. The acceptance carries no callee (only the app key, the caller and the session), so
// where the server knows where the callee's own messaging connections come from
// (Options::signallingAddressesOf), it also takes the acceptance only from one of those
// addresses.
//
// Relay port: the caller's registration (the app key, caller and session triple, from the
// address that sent "call") and the callee's acceptance (the same triple from another address)
// get 200; an unknown session, another triple, an acceptance from elsewhere than the callee's
// addresses, or one of an accepted session 403, and the session goes on as it was. Every other
// datagram is media: forwarded only between the two addresses of an accepted, open session,
// dropped otherwise. Sessions without traffic expire.
//
// Its datagram codec is its own, written apart from the app's, so that the two cannot agree on
// a mistake. Tests script the replies and read every datagram and what was forwarded.
class VoiceCallServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        int controlPort = 0;  // 0: a free port
        int relayPort = 0;    // 0: a free port
        std::string appKey;
        // Whether a user has a messaging connection now; none: everyone has.
        std::function<bool(const std::string& userId)> isOnline;
        // A session without a datagram for this long is closed.
        double sessionExpirySeconds = 120;
        // The dotted IPv4 addresses a user's messaging connections come from now; none: the
        // acceptance is taken from any address.
        std::function<std::vector<std::string>(const std::string& userId)> signallingAddressesOf;
    };

    // Which of the four requests a script replaces the answer of.
    enum class Request { Call, Registration, Accept, End };
    struct ReplyScript {
        std::optional<int32_t> status;   // this status and no strings, instead of the answer
        std::optional<std::string> raw;  // exactly these bytes, instead of the answer
        bool silent = false;             // no reply at all
        bool fromOtherPort = false;      // the reply leaves from a third port (a forgery)
        double delaySeconds = 0;         // the reply leaves this much (real time) later
        bool held = false;               // the reply waits for releaseHeld()
    };

    // A datagram that reached one of the two ports.
    struct Received {
        bool relay = false;  // else the control port
        std::string fromAddress;
        int fromPort = 0;
        std::string bytes;
    };

    explicit VoiceCallServer(Options options);
    ~VoiceCallServer();
    VoiceCallServer(const VoiceCallServer&) = delete;
    VoiceCallServer& operator=(const VoiceCallServer&) = delete;

    // Binds both ports and starts serving; false when a port cannot be bound.
    [[nodiscard]] bool start();
    void stop();
    [[nodiscard]] int controlPort() const { return controlPort_; }
    [[nodiscard]] int relayPort() const { return relayPort_; }
    // "127.0.0.1:<control port>", the navigation document's "voipServer".
    [[nodiscard]] std::string controlAddress() const;

    // Replaces the answers to one kind of request until set to nullopt.
    void script(Request request, std::optional<ReplyScript> reply);
    // Sends the replies held so far (ReplyScript::held), now.
    void releaseHeld();

    // In arrival order; past a hundred thousand the older half is forgotten.
    [[nodiscard]] std::vector<Received> received() const;
    // Media datagrams passed on to the other party, and those dropped.
    [[nodiscard]] size_t forwardedCount() const;
    [[nodiscard]] size_t droppedCount() const;
    [[nodiscard]] std::vector<std::string> openSessions() const;
    // Sessions the relay accepted both parties of.
    [[nodiscard]] size_t acceptedCount() const;

  private:
    struct Endpoint {
        uint32_t address = 0;  // network order
        uint16_t port = 0;     // host order
        bool operator==(const Endpoint&) const = default;
    };
    using Time = std::chrono::steady_clock::time_point;
    struct Session {
        Session(std::string appKey, std::string caller, std::string callee, Endpoint callerEndpoint,
                Time opened)
            : appKey(std::move(appKey)),
              caller(std::move(caller)),
              callee(std::move(callee)),
              callerEndpoint(callerEndpoint),
              lastTraffic(opened) {}
        std::string appKey, caller, callee;
        Endpoint callerEndpoint;
        std::optional<Endpoint> calleeEndpoint;
        Time lastTraffic;  // from the session's opening on
    };
    struct Outgoing {
        Outgoing(int fd, Endpoint to, std::string bytes, Time due)
            : fd(fd), to(to), bytes(std::move(bytes)), due(due) {}
        int fd = -1;
        Endpoint to;
        std::string bytes;
        Time due;  // from the request's arrival on
    };

    void serve();
    void onControl(const Endpoint& from, const std::string& bytes);
    void onRelay(const Endpoint& from, const std::string& bytes);
    // Answers `to` from `fd` with `answer`, or as the request's script says. Lock held.
    void reply(Request request, int fd, const Endpoint& to, const std::string& answer);
    void sendDue();
    void expireSessions();
    [[nodiscard]] bool partyToOpenSession(const std::string& userId) const;
    // Whether the acceptance may come from there: the callee's own signalling addresses, when
    // the server knows them.
    [[nodiscard]] bool fromCallee(const Session& session, const Endpoint& from) const;

    Options options_;
    int controlFd_ = -1;
    int relayFd_ = -1;
    int forgeryFd_ = -1;
    int controlPort_ = 0;
    int relayPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    mutable std::mutex lock_;
    // Guarded by lock_.
    std::map<Request, ReplyScript> scripts_;
    std::map<std::string, Session> sessions_;
    std::vector<Received> received_;
    std::vector<Outgoing> outgoing_;
    std::vector<Outgoing> held_;
    size_t forwarded_ = 0;
    size_t dropped_ = 0;
    size_t accepted_ = 0;
};

}  // namespace sandbox
