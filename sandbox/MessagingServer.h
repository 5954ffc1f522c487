#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/ImPacketCodec.h"

namespace sandbox {

// The loopback stand-in for the messaging service's protocol server: accepts CONNECT with a
// token it knows (answering CONNACK 0 with the user id, else status 4), answers PINGREQ,
// acknowledges PUBLISH and QUERY, and records every frame it receives. Tests script its
// faults: a refusal status for every CONNECT (6 is the redirect), silence after CONNECT,
// after a ping or after a request, a server DISCONNECT, a corrupt frame, a dropped
// connection. Each connection runs on a thread of its own; every method is thread-safe.
// Nothing a client sends (tokens, payloads) is ever logged.
class MessagingServer {
  public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0 = a free port
        ImMask mask = defaultImMask();
        std::map<std::string, std::string> tokens;
        // Keep the newest frames for received(); a long-running service or a benchmark
        // may turn it off.
        bool recordFrames = true;
        // How long (real time) a connection's thread looks for the next frame after one
        // before it sleeps (see serve); 0 never looks.
        int nextFramePollMicros = 50;
    };

    struct Received {
        int connection = 0;
        uint8_t type = 0;
        bool duplicate = false;
        uint8_t qos = 0;
        std::string body;
        std::optional<ImConnect> connect;
        std::optional<ImRequest> request;
    };

    // Who sent a request: the connection and the user its CONNECT signed in.
    struct Session {
        int connection = 0;
        std::string userId;
    };
    // The answer of a QUERY: its status and payload; `answer` false sends nothing. `after` runs
    // once the answer went out (or would have), for pushes that must follow it.
    struct QueryReply {
        uint16_t status = 0;
        std::string payload;
        bool answer = true;
        std::function<void()> after;
    };
    // The acknowledgement of a PUBLISH with QoS 1: status, UID and the server time; a time
    // of 0 stands for now. `answer` false sends nothing. `after` runs once the acknowledgement
    // went out (or would have: QoS 0 has none), for pushes that must follow it.
    struct PublishReply {
        uint16_t status = 0;
        std::string uid;
        uint32_t seconds = 0;
        uint16_t millis = 0;
        bool answer = true;
        std::function<void()> after;
    };
    // A cut of a connection between two frames, as a network failure at that moment would
    // make it. At a PUBLISH the cut either comes after the server has handled and acknowledged
    // it, or the publish is dropped unread; at any other frame the same two choices apply
    // (handled first, or not). Frames the client sends after the cut are never handled.
    enum class Cut { None, AfterAnswer, DropUnread };
    // Asked for every complete frame a connection reads, before it is handled.
    using CutRule = std::function<Cut(const Session&, uint8_t frameType)>;
    using QueryRoute = std::function<QueryReply(const Session&, const ImRequest&)>;
    using PublishRoute = std::function<PublishReply(const Session&, const ImRequest&, uint8_t qos)>;

    explicit MessagingServer(Options options);
    ~MessagingServer();
    MessagingServer(const MessagingServer&) = delete;
    MessagingServer& operator=(const MessagingServer&) = delete;

    // Listens; the port, or -1 when it cannot.
    int start();
    // Closes every connection and joins every thread.
    void stop();
    [[nodiscard]] int port() const { return port_.load(); }
    [[nodiscard]] std::string address() const;

    // A token of an account made while the server runs (a registration), accepted from now on
    // beside Options::tokens. Empty texts are ignored.
    void acceptToken(const std::string& token, const std::string& userId);

    // Scripting, effective for frames that arrive afterwards.
    void setConnAckStatus(std::optional<int> status);
    void setAnswerConnects(bool answer);
    void setAnswerPings(bool answer);
    void setAnswerRequests(bool answer);
    void setQueryAnswer(uint16_t status, std::string payload);

    // The services behind the protocol. A query topic without a route gets the scripted
    // answer of setQueryAnswer; a publish without a route gets a fresh UID. Routes run on
    // the connection's thread and may call the push operations below. Set before start().
    void routeQuery(const std::string& topic, QueryRoute route);
    void routePublish(PublishRoute route);
    // Customer service: the publish route now in place, for a service that goes in front of it.
    [[nodiscard]] PublishRoute publishRoute() const;

    // A server-to-client PUBLISH to every open connection of the user, except `exceptConnection`
    // (0 for none); QoS 1 asks for an acknowledgement. The number of connections reached.
    int pushToUser(const std::string& userId, const std::string& topic, const std::string& targetId, uint8_t qos,
                   const std::string& payload, int exceptConnection = 0, bool duplicate = false,
                   uint16_t messageId = 0);
    // A publish acknowledgement the server sends unasked (an own message published by the
    // server to this connection, duplicate flag set): to one connection.
    void sendPubAck(int connection, uint16_t messageId, uint32_t seconds, uint16_t status, uint16_t millis,
                    const std::string& uid, bool duplicate);
    // The ids of the user's open connections.
    [[nodiscard]] std::vector<int> connectionsOf(const std::string& userId) const;
    // The dotted IPv4 addresses the user's open connections come from.
    [[nodiscard]] std::vector<std::string> connectionAddressesOf(const std::string& userId) const;

    // To every open connection.
    void sendDisconnect(uint16_t reason);
    void sendCorruptFrame();
    void sendRaw(const std::string& bytes);
    void publish(const std::string& topic, const std::string& targetId, uint8_t qos,
                 const std::string& payload);
    void dropConnections();
    // Cuts every open connection of the user, as a network failure would; how many.
    int dropUser(const std::string& userId);
    // Cuts the user's connection at the next PUBLISH it sends (once, for one connection).
    void cutUserAtNextPublish(const std::string& userId, Cut how);
    // Decides cuts for every frame from now on (random cuts in a long run); an empty rule
    // cuts nothing. One rule at a time; it runs on the connections' threads under the
    // server's lock, so it must not call the server.
    void setCutRule(CutRule rule);
    // How many connections were cut by the two scripts above.
    [[nodiscard]] int cutsMade() const { return cuts_.load(); }

    [[nodiscard]] std::vector<Received> received() const;
    [[nodiscard]] size_t countOf(uint8_t type) const;
    [[nodiscard]] int acceptedConnections() const { return accepted_.load(); }
    [[nodiscard]] int openConnections() const;

  private:
    struct Connection {
        int id = 0;
        int fd = -1;
        // Set once CONNACK 0 went out; guarded by the server's lock.
        std::string userId;
        std::mutex writeLock;
        std::atomic<bool> closed{false};
        std::thread thread;
    };

    static constexpr size_t kMaxRecorded = 10000;

    void acceptLoop();
    // Joins the threads of connections that have ended.
    void reapClosed();
    void serve(const std::shared_ptr<Connection>& connection);
    void handle(Connection& connection, const ImFrame& frame);
    // The cut the scripts ask for at this frame (consuming a one-shot cut).
    Cut cutAt(const Connection& connection, const ImFrame& frame);
    // Ends the connection after what was written: no further frame of it is handled.
    void cut(Connection& connection);
    void write(Connection& connection, const std::string& bytes);
    void writeFrame(Connection& connection, uint8_t type, uint8_t qos, const std::string& body,
                    bool duplicate = false);
    void writePubAck(Connection& connection, uint16_t messageId, uint32_t seconds, uint16_t status,
                     uint16_t millis, const std::string& uid, bool duplicate);
    std::string publishBody(const std::string& topic, const std::string& targetId, uint16_t messageId,
                            const std::string& payload);
    // The open connections, or only those the user signed in (none for an empty user).
    std::vector<std::shared_ptr<Connection>> openList(const std::optional<std::string>& userId = {}) const;
    // Shuts the connections' sockets down, which ends their reading threads; how many.
    static int shutDown(const std::vector<std::shared_ptr<Connection>>& connections);
    static uint32_t nowSeconds();

    Options options_;
    std::atomic<int> port_{0};
    int listenFd_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::atomic<int> accepted_{0};
    std::atomic<uint16_t> nextServerMessageId_{0};
    std::atomic<uint32_t> nextUid_{0};

    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::vector<Received> received_;
    std::optional<int> connAckStatus_;
    std::map<std::string, std::string> addedTokens_;
    bool answerConnects_ = true;
    bool answerPings_ = true;
    bool answerRequests_ = true;
    uint16_t queryStatus_ = 0;
    std::string queryPayload_;
    std::map<std::string, QueryRoute> queryRoutes_;
    PublishRoute publishRoute_;
    std::map<std::string, Cut> publishCuts_;
    CutRule cutRule_;
    std::atomic<int> cuts_{0};
};

}  // namespace sandbox
