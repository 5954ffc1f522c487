/*
 * Runs a small messaging server over TCP whose answers, pushes and failures can be set while it
 * runs. One thread accepts sockets and gives each its own thread, which decodes frames, asks
 * whether the connection is to be cut, records the frame and answers it from the current settings
 * or a registered route. Pushes and drops come from other threads through a snapshot of the open
 * connections. The shared lock_ guards the connection list, user ids, settings, routes and
 * records, while a connection's writeLock guards writing to its socket and closing it. The two are
 * not held together here, and routes run with neither held.
 */
#include "sandbox/MessagingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/base/BriefLook.h"
#include "sandbox/Clock.h"
#include "sandbox/MessagingServerSockets.h"

namespace sandbox {

MessagingServer::MessagingServer(Options options) : options_(std::move(options)) {}

MessagingServer::~MessagingServer() {
    stop();
}

std::string MessagingServer::address() const {
    return options_.host + ":" + std::to_string(port());
}

// Returns the port the listener was bound to, or -1 when listening fails, in which case no thread
// is started. stopping_ is cleared before the thread starts, since after an earlier stop()
// acceptLoop would otherwise return at once.
int MessagingServer::start() {
    int bound = 0;
    listenFd_ = imsocket::listenOn(options_.host, options_.port, bound);
    if (listenFd_ < 0) return -1;
    port_.store(bound);
    stopping_.store(false);
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return bound;
}

// Must not run on a connection's own thread, for instance from a route, because it joins those
// threads. Calling it again is harmless to the joins, as joinable() is false by then, and the
// destructor relies on that.
void MessagingServer::stop() {
    stopping_.store(true);
    // The accept thread goes first: once it has ended nothing can be added to connections_, and
    // the listening socket is no longer in use when it is closed.
    if (acceptThread_.joinable()) acceptThread_.join();
    imsocket::closeFd(listenFd_);
    // The shutdown wakes threads blocked in recv, without which the joins below could wait
    // forever. Connections already in cut() are not in the open list and leave by seeing stopping_
    // instead.
    dropConnections();
    std::vector<std::shared_ptr<Connection>> all;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Joined from a copy, outside lock_, since a thread on its way out may still need lock_ in
        // cutAt() or handle().
        all = connections_;
    }
    for (auto& connection : all)
        if (connection->thread.joinable()) connection->thread.join();
    std::lock_guard<std::mutex> guard(lock_);
    connections_.clear();
}

void MessagingServer::acceptLoop() {
    while (!stopping_.load()) {
        // The wait is bounded so that stopping_ is looked at again about every 20 milliseconds
        // even when no client arrives.
        if (imsocket::waitReadable(listenFd_, 20) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Finished connections are collected when a new one arrives, so the list does not grow
        // with every client that has come and gone.
        reapClosed();
        auto connection = std::make_shared<Connection>();
        connection->fd = fd;
        connection->id = ++accepted_;
        std::lock_guard<std::mutex> guard(lock_);
        connections_.push_back(connection);
        connection->thread = std::thread([this, connection] { serve(connection); });
    }
}

// Takes closed connections out of the list under lock_ but joins them after releasing it: closed
// can be set while the thread still runs, as cut() does, and other connections need lock_
// meanwhile.
void MessagingServer::reapClosed() {
    std::vector<std::shared_ptr<Connection>> closed;
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->closed.load()) {
                closed.push_back(*it);
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& connection : closed)
        if (connection->thread.joinable()) connection->thread.join();
}

void MessagingServer::serve(const std::shared_ptr<Connection>& connection) {
    // Lives as long as the connection, so bytes of a frame split over two reads are put together
    // by the decoder.
    ImFrameDecoder decoder(options_.mask);
    char buffer[4096];
    // After a frame the next one is looked for without sleeping for a moment, as the engine
    // looks for its answers: a client on this machine that sends its next request at once (a
    // chain of sends) then finds this thread awake, which spares both sides a wake-up across
    // processors (see base::BriefLook for when it looks).
    base::BriefLook look(options_.nextFramePollMicros);
    // A blocking read: stop() and the drop scripts shut the socket down, which ends it.
    while (!stopping_.load() && !connection->closed.load()) {
        ssize_t count = -1;
        int error = 0;
        const bool looked = look.Look(
            [&] {
                count = ::recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
                // errno is saved straight after recv, before any later call can change it.
                error = errno;
                // Data, end of stream (0) and real errors all end the look; only "nothing yet" and
                // an interrupted call keep it going.
                return count >= 0 || (error != EAGAIN && error != EWOULDBLOCK && error != EINTR);
            },
            [&] { return stopping_.load(); });
        if (!looked) {
            const auto start = base::BriefLook::Clock::now();
            count = ::recv(connection->fd, buffer, sizeof buffer, 0);
            error = errno;
            // Tells the look whether the sleep ended with data and how long it took.
            look.Slept(count > 0, base::BriefLook::Clock::now() - start);
        }
        if (count < 0 && error == EINTR) continue;
        // Zero is the client's end of stream and a negative count a failed socket; both lead to
        // the close below.
        if (count <= 0) break;
        decoder.feed(buffer, static_cast<size_t>(count));
        ImFrame frame;
        ImFrameDecoder::Result result;
        bool cutNow = false;
        bool clientLeft = false;
        // One read may hold several pipelined frames, so frames are taken until the decoder has no
        // whole one left. A cut or a DISCONNECT stops this early, leaving later frames unhandled.
        while (!cutNow && !clientLeft && (result = decoder.next(frame)) == ImFrameDecoder::Result::Frame) {
            // Decided before the frame is handled, so a rule asked about a first CONNECT sees an
            // empty user id. With DropUnread the frame is neither recorded nor answered; the other
            // cuts handle it first and then end the connection.
            const Cut how = cutAt(*connection, frame);
            if (how != Cut::DropUnread) handle(*connection, frame);
            cutNow = how != Cut::None;
            // A client's DISCONNECT ends its connection here and now: nothing is pushed to it
            // any more, whenever its socket goes.
            clientLeft = frame.type == im::kDisconnect;
        }
        if (cutNow) {
            cut(*connection);
            // cut() has already closed the socket, so the close below must be skipped.
            return;
        }
        if (clientLeft || result == ImFrameDecoder::Result::Corrupt) break;
    }
    // Closing under writeLock keeps another thread from writing to the descriptor after its number
    // has been given to a different socket.
    std::lock_guard<std::mutex> guard(connection->writeLock);
    connection->closed.store(true);
    imsocket::closeFd(connection->fd);
}

MessagingServer::Cut MessagingServer::cutAt(const Connection& connection, const ImFrame& frame) {
    std::lock_guard<std::mutex> guard(lock_);
    // A cut ordered for a user works once and comes before the general rule. If "u1" is set to
    // DropUnread, the first PUBLISH on any of that user's connections removes the entry, and the
    // next one falls through to cutRule_.
    if (frame.type == im::kPublish && !connection.userId.empty()) {
        const auto found = publishCuts_.find(connection.userId);
        if (found != publishCuts_.end()) {
            const Cut how = found->second;
            publishCuts_.erase(found);
            return how;
        }
    }
    if (!cutRule_) return Cut::None;
    // The rule is called with lock_ held, so it must not call methods of this server that take
    // lock_; it would deadlock.
    return cutRule_(Session{connection.id, connection.userId}, frame.type);
}

void MessagingServer::cut(Connection& connection) {
    ++cuts_;
    {
        // Nothing is written after the cut; what was written (an acknowledgement) goes out
        // before the end of the stream.
        std::lock_guard<std::mutex> guard(connection.writeLock);
        connection.closed.store(true);
        ::shutdown(connection.fd, SHUT_WR);
    }
    // Read and drop what the client still sends until it closes too: closing with unread
    // bytes resets the stream, and a reset makes the client drop what it has not read yet,
    // the acknowledgements on their way among them. A client still sending pipelined frames
    // is read to its end however much it sent. One that keeps a silent socket open is given
    // half a minute, then closed on: a client starved of the processor may take seconds to
    // read the end of the stream, and closing before then makes its next write draw a reset.
    char buffer[4096];
    // idle counts silent waits in a row: 1500 waits of 20 milliseconds make 30 seconds, and any
    // data sets it back to 0.
    for (int idle = 0; idle < 1500 && !stopping_.load();) {
        const int ready = imsocket::waitReadable(connection.fd, 20);
        if (ready < 0) break;
        if (ready == 0) {
            ++idle;
            continue;
        }
        const ssize_t count = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        idle = 0;
    }
    // Taken again for the close, as shutDown() and connectionAddressesOf() may still hold this
    // connection and use its descriptor under writeLock.
    std::lock_guard<std::mutex> guard(connection.writeLock);
    imsocket::closeFd(connection.fd);
}

// Cut::None withdraws a pending cut, and a second call for the same user replaces the first.
void MessagingServer::cutUserAtNextPublish(const std::string& userId, Cut how) {
    std::lock_guard<std::mutex> guard(lock_);
    if (how == Cut::None) {
        publishCuts_.erase(userId);
    } else {
        publishCuts_[userId] = how;
    }
}

void MessagingServer::setCutRule(CutRule rule) {
    std::lock_guard<std::mutex> guard(lock_);
    cutRule_ = std::move(rule);
}

void MessagingServer::handle(Connection& connection, const ImFrame& frame) {
    Received record{connection.id, frame.type,   frame.duplicate, frame.qos,
                    frame.body,    std::nullopt, std::nullopt};
    // A body that does not parse leaves the optional empty: such a CONNECT matches no token, and
    // such a PUBLISH or QUERY is recorded but gets no answer.
    if (frame.type == im::kConnect) record.connect = parseImConnect(frame.body);
    if (frame.type == im::kPublish || frame.type == im::kQuery) record.request = parseImRequest(frame.body);
    std::optional<int> status;
    bool answerConnects, answerPings, answerRequests;
    uint16_t queryStatus;
    std::string queryPayload;
    std::optional<std::string> tokenUser;
    {
        // All settings are copied in one go, so a frame is answered from one consistent state and
        // nothing is written to a socket while lock_ is held.
        std::lock_guard<std::mutex> guard(lock_);
        if (frame.type == im::kConnect && record.connect) {
            auto known = options_.tokens.find(record.connect->password);
            auto added = addedTokens_.find(record.connect->password);
            // A token given in the options wins over the same token added later by acceptToken().
            if (known != options_.tokens.end()) {
                tokenUser = known->second;
            } else if (added != addedTokens_.end()) {
                tokenUser = added->second;
            }
        }
        // Only the newest frames are kept, so that a long-running sandbox does not grow.
        if (options_.recordFrames) {
            // The older half goes at once, so the costly shift of the vector is rare. With a limit
            // of 1000, the frame arriving at 1000 records removes 500 and leaves 501.
            if (received_.size() >= kMaxRecorded)
                received_.erase(received_.begin(), received_.begin() + kMaxRecorded / 2);
            received_.push_back(record);
        }
        status = connAckStatus_;
        answerConnects = answerConnects_;
        answerPings = answerPings_;
        answerRequests = answerRequests_;
        queryStatus = queryStatus_;
        queryPayload = queryPayload_;
    }
    switch (frame.type) {
        case im::kConnect: {
            if (!answerConnects) return;
            ImBodyWriter body;
            std::string userId;
            // A forced status goes before the token check, so even a known token then leaves the
            // connection without a user id, and pushToUser() will not find it.
            if (status) {
                body.u16(static_cast<uint16_t>(*status));
            } else if (tokenUser) {
                userId = *tokenUser;
                body.u16(0).text(userId);
            } else {
                body.u16(4);
            }
            // The user id is stored before the CONNACK is written, so a client that has seen its
            // acknowledgement can already be reached by pushToUser(). lock_ is needed because
            // openList() reads the id from other threads.
            if (!userId.empty()) {
                std::lock_guard<std::mutex> guard(lock_);
                connection.userId = userId;
            }
            writeFrame(connection, im::kConnAck, 0, body.bytes());
            return;
        }
        case im::kPingReq:
            if (answerPings) writeFrame(connection, im::kPingResp, 0, {});
            return;
        case im::kPublish: {
            if (!answerRequests || !record.request) return;
            PublishRoute route;
            Session session;
            {
                std::lock_guard<std::mutex> guard(lock_);
                // The route is copied so that it can run without lock_; it may then push to users
                // or change routes itself.
                route = publishRoute_;
                session = Session{connection.id, connection.userId};
            }
            PublishReply reply;
            if (route) reply = route(session, *record.request, frame.qos);
            // QoS 0 gets no acknowledgement whatever the route says, yet the follow-up still runs.
            if (frame.qos == 0 || !reply.answer) {
                if (reply.after) reply.after();
                return;
            }
            // Only the default answer gets a made-up uid; a route that leaves it empty has it sent
            // empty.
            if (reply.uid.empty() && !route) reply.uid = "SBX-" + std::to_string(++nextUid_);
            // Zero seconds means no time was chosen, and the millis are then replaced too.
            // 1700000000123 becomes 1700000000 seconds and 123 millis.
            if (reply.seconds == 0) {
                const int64_t millis = nowMillis();
                reply.seconds = static_cast<uint32_t>(millis / 1000);
                reply.millis = static_cast<uint16_t>(millis % 1000);
            }
            writePubAck(connection, record.request->messageId, reply.seconds, reply.status, reply.millis,
                        reply.uid, false);
            // Runs after the acknowledgement is written, so whatever it pushes on this connection
            // arrives behind it.
            if (reply.after) reply.after();
            return;
        }
        case im::kQuery: {
            if (!answerRequests || !record.request) return;
            QueryRoute route;
            Session session;
            {
                std::lock_guard<std::mutex> guard(lock_);
                const auto found = queryRoutes_.find(record.request->topic);
                if (found != queryRoutes_.end()) route = found->second;
                session = Session{connection.id, connection.userId};
            }
            // The answer from setQueryAnswer() stands for topics without a route; a route's reply
            // replaces it whole.
            QueryReply reply{queryStatus, queryPayload, true, {}};
            if (route) reply = route(session, *record.request);
            if (reply.answer) {
                ImBodyWriter body;
                // The request's message id is sent back so that the client can match the answer to
                // its query.
                body.u16(record.request->messageId).u32(nowSeconds()).u16(reply.status).raw(reply.payload);
                writeFrame(connection, im::kQueryAck, 1, body.bytes());
            }
            if (reply.after) reply.after();
            return;
        }
        default:
            return;
    }
}

// The lock keeps frames from different threads from mixing on the stream. Once the connection is
// closed the bytes are dropped silently, which matters because callers work from a snapshot that
// may be out of date.
void MessagingServer::write(Connection& connection, const std::string& bytes) {
    std::lock_guard<std::mutex> guard(connection.writeLock);
    if (connection.closed.load() || connection.fd < 0) return;
    imsocket::writeAll(connection.fd, bytes);
}

void MessagingServer::writeFrame(Connection& connection, uint8_t type, uint8_t qos, const std::string& body,
                                 bool duplicate) {
    write(connection, encodeImFrame({type, duplicate, qos, body}, options_.mask));
}

std::string MessagingServer::publishBody(const std::string& topic, const std::string& targetId,
                                         uint16_t messageId, const std::string& payload) {
    ImBodyWriter body;
    body.raw(std::string(8, '\0')).u32(0).text(topic).text(targetId).u16(messageId).raw(payload);
    return body.bytes();
}

// Replaces an earlier route for the same topic.
void MessagingServer::routeQuery(const std::string& topic, QueryRoute route) {
    std::lock_guard<std::mutex> guard(lock_);
    queryRoutes_[topic] = std::move(route);
}

void MessagingServer::routePublish(PublishRoute route) {
    std::lock_guard<std::mutex> guard(lock_);
    publishRoute_ = std::move(route);
}

// Customer service: the route a service in front of it hands on to.
MessagingServer::PublishRoute MessagingServer::publishRoute() const {
    std::lock_guard<std::mutex> guard(lock_);
    return publishRoute_;
}

// Returns how many connections were picked, not how many received the message. With connections 3
// and 5 open and 3 excepted, only 5 is written to and the result is 1. A messageId of 0 draws a
// fresh id for each connection, while another value is used for all of them.
int MessagingServer::pushToUser(const std::string& userId, const std::string& topic, const std::string& targetId,
                                uint8_t qos, const std::string& payload, int exceptConnection, bool duplicate,
                                uint16_t messageId) {
    auto targets = openList(userId);
    std::erase_if(targets, [&](const auto& connection) { return connection->id == exceptConnection; });
    for (auto& connection : targets) {
        const uint16_t id = messageId != 0 ? messageId : ++nextServerMessageId_;
        writeFrame(*connection, im::kPublish, qos, publishBody(topic, targetId, id, payload), duplicate);
    }
    return static_cast<int>(targets.size());
}

// Lets an acknowledgement be sent apart from its PUBLISH, later or repeated. An id that is unknown
// or closed does nothing.
void MessagingServer::sendPubAck(int connectionId, uint16_t messageId, uint32_t seconds, uint16_t status,
                                 uint16_t millis, const std::string& uid, bool duplicate) {
    for (auto& connection : openList())
        if (connection->id == connectionId)
            writePubAck(*connection, messageId, seconds, status, millis, uid, duplicate);
}

void MessagingServer::writePubAck(Connection& connection, uint16_t messageId, uint32_t seconds, uint16_t status,
                                  uint16_t millis, const std::string& uid, bool duplicate) {
    ImBodyWriter body;
    body.u16(messageId).u32(seconds).u16(status).u16(millis).text(uid);
    writeFrame(connection, im::kPubAck, 0, body.bytes(), duplicate);
}

std::vector<int> MessagingServer::connectionsOf(const std::string& userId) const {
    std::vector<int> ids;
    for (const auto& connection : openList(userId)) ids.push_back(connection->id);
    return ids;
}

std::vector<std::string> MessagingServer::connectionAddressesOf(const std::string& userId) const {
    std::vector<std::string> addresses;
    for (const auto& connection : openList(userId)) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        char text[INET_ADDRSTRLEN] = "";
        // Held so that the descriptor cannot be closed between the check and getpeername().
        std::lock_guard<std::mutex> guard(connection->writeLock);
        if (connection->fd >= 0 &&
            ::getpeername(connection->fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) {
            addresses.emplace_back(text);
        }
    }
    return addresses;
}

uint32_t MessagingServer::nowSeconds() {
    return static_cast<uint32_t>(nowMillis() / 1000);
}

// Returns shared pointers, so a connection stays valid for the caller even if it is reaped
// meanwhile. No user id means all open connections, logged in or not.
std::vector<std::shared_ptr<MessagingServer::Connection>> MessagingServer::openList(
    const std::optional<std::string>& userId) const {
    // An empty id must match nothing: connections that have not logged in have an empty userId and
    // would all be found.
    if (userId && userId->empty()) return {};
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::shared_ptr<Connection>> open;
    for (const auto& connection : connections_)
        if (!connection->closed.load() && (!userId || connection->userId == *userId)) open.push_back(connection);
    return open;
}

// Only shuts the sockets down; the connection's own thread wakes from recv, marks itself closed
// and closes the descriptor. Until then openConnections() may still count it.
int MessagingServer::shutDown(const std::vector<std::shared_ptr<Connection>>& connections) {
    for (const auto& connection : connections) {
        std::lock_guard<std::mutex> guard(connection->writeLock);
        if (connection->fd >= 0) ::shutdown(connection->fd, SHUT_RDWR);
    }
    return static_cast<int>(connections.size());
}

// An empty optional goes back to deciding by token.
void MessagingServer::setConnAckStatus(std::optional<int> status) {
    std::lock_guard<std::mutex> guard(lock_);
    connAckStatus_ = status;
}
void MessagingServer::acceptToken(const std::string& token, const std::string& userId) {
    // An empty user id is refused because it is how a connection that has not logged in is told
    // apart.
    if (token.empty() || userId.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    addedTokens_[token] = userId;
}

void MessagingServer::setAnswerConnects(bool answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answerConnects_ = answer;
}
void MessagingServer::setAnswerPings(bool answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answerPings_ = answer;
}
// When off, PUBLISH and QUERY are still recorded but their routes are not called.
void MessagingServer::setAnswerRequests(bool answer) {
    std::lock_guard<std::mutex> guard(lock_);
    answerRequests_ = answer;
}
void MessagingServer::setQueryAnswer(uint16_t status, std::string payload) {
    std::lock_guard<std::mutex> guard(lock_);
    queryStatus_ = status;
    queryPayload_ = std::move(payload);
}

// Only sends the frame; the sockets stay open on this side until the client leaves or they are
// dropped.
void MessagingServer::sendDisconnect(uint16_t reason) {
    for (auto& connection : openList())
        writeFrame(*connection, im::kDisconnect, 0, ImBodyWriter().u16(reason).bytes());
}

void MessagingServer::sendCorruptFrame() {
    // A CONNACK header whose check byte does not match its length byte.
    sendRaw(std::string("\x20\x55\x02\x00\x00", 5));
}

// The bytes go out as given, without the encoding and mask that writeFrame() applies.
void MessagingServer::sendRaw(const std::string& bytes) {
    for (auto& connection : openList()) write(*connection, bytes);
}

void MessagingServer::publish(const std::string& topic, const std::string& targetId, uint8_t qos,
                              const std::string& payload) {
    // One body, and so one message id, is shared by all connections, where pushToUser() draws an
    // id for each.
    const std::string body = publishBody(topic, targetId, ++nextServerMessageId_, payload);
    for (auto& connection : openList()) writeFrame(*connection, im::kPublish, qos, body);
}

void MessagingServer::dropConnections() {
    shutDown(openList());
}

int MessagingServer::dropUser(const std::string& userId) {
    return shutDown(openList(userId));
}

std::vector<MessagingServer::Received> MessagingServer::received() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

// Counts only the records still kept, so it can fall when old ones are discarded and stays at zero
// when recording is off.
size_t MessagingServer::countOf(uint8_t type) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<size_t>(std::count_if(received_.begin(), received_.end(),
                                             [type](const Received& r) { return r.type == type; }));
}

int MessagingServer::openConnections() const {
    return static_cast<int>(openList().size());
}

}  // namespace sandbox
