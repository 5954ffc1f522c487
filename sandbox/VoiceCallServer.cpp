/*
 * Runs both UDP ports on a single thread: serve() polls them, records each datagram and passes it
 * to onControl() or onRelay(), which update the sessions and queue their answers through reply().
 * The queue is sent by sendDue() once an answer's time has come, so a scripted delay does not hold
 * up the loop, while media skips the queue and is sent on at once. Sessions, scripts, queues and
 * counters are shared with the threads that call the public methods, so they are touched only
 * under lock_, which serve() already holds when it calls its helpers.
 */
#include "sandbox/VoiceCallServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace sandbox {
namespace {

// The most datagrams kept for received(); a test's calls stay far below it.
constexpr size_t kVoiceRecordLimit = 100000;

// The server's own reading of the signalling framing: four zero bytes, then strings with a
// 16-bit big-endian length each.
bool voiceSignalling(const std::string& bytes) {
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
}

// Skips the first four bytes unchecked, so callers test voiceSignalling() first. The bytes 0 0 0 0
// 0 3 'e' 'n' 'd' give {"end"}; a cut-off length or text rejects the whole datagram, and four zero
// bytes alone give an empty list.
std::optional<std::vector<std::string>> voiceRequestStrings(const std::string& bytes) {
    std::vector<std::string> strings;
    size_t at = 4;
    while (at < bytes.size()) {
        if (bytes.size() - at < 2) return std::nullopt;
        // The casts keep bytes from 0x80 up from turning negative where char is signed. 0x01 0x2C
        // reads as 256 + 44 = 300.
        const size_t length =
            (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
        at += 2;
        if (bytes.size() - at < length) return std::nullopt;
        strings.push_back(bytes.substr(at, length));
        at += length;
    }
    return strings;
}

// An answer starts with the status as a big-endian 32-bit number where a request has its four
// zeros: 200 becomes 00 00 00 C8. The length field has 16 bits, so a text must stay below 65536
// bytes.
std::string voiceAnswer(int32_t status, const std::vector<std::string>& strings = {}) {
    std::string bytes;
    const auto value = static_cast<uint32_t>(status);
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    for (const auto& text : strings) {
        bytes.push_back(static_cast<char>((text.size() >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(text.size() & 0xFF));
        bytes += text;
    }
    return bytes;
}

// The host must be a dotted IPv4 address, as inet_pton() resolves no names. getsockname()
// overwrites the address with the one really bound, which is how a requested port 0 becomes the
// port the system picked.
int boundUdpSocket(const std::string& host, int port, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    boundPort = ntohs(address.sin_port);
    return fd;
}

// 128 random bits as 32 lower-case hexadecimal digits.
std::string randomVoiceSessionId() {
    // Shared by all servers in the process, each drawing on its own thread, hence a mutex besides
    // the servers' own locks.
    static std::mutex drawing;
    static std::random_device source;
    std::lock_guard guard(drawing);
    std::string id;
    for (int word = 0; word < 4; ++word) {
        // Eight digits and the terminating zero. The padding in %08x keeps leading zeros, so four
        // words always make 32 digits.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(source()));
        id += hex;
    }
    return id;
}

// Resetting to -1 makes a repeated close harmless: stop() can run after a failed start(), by an
// explicit call and again from the destructor.
void closeVoiceSocket(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

VoiceCallServer::VoiceCallServer(Options options) : options_(std::move(options)) {}

VoiceCallServer::~VoiceCallServer() {
    stop();
}

bool VoiceCallServer::start() {
    int unused = 0;
    controlFd_ = boundUdpSocket(options_.host, options_.controlPort, controlPort_);
    relayFd_ = boundUdpSocket(options_.host, options_.relayPort, relayPort_);
    forgeryFd_ = boundUdpSocket(options_.host, 0, unused);
    // All three sockets are tried before this check, and stop() closes whichever did open; no
    // thread is running yet.
    if (controlFd_ < 0 || relayFd_ < 0 || forgeryFd_ < 0) {
        stop();
        return false;
    }
    stopping_.store(false);
    thread_ = std::thread([this] { serve(); });
    return true;
}

void VoiceCallServer::stop() {
    stopping_.store(true);
    // serve() uses the descriptors until it returns, so they may be closed only after the join.
    if (thread_.joinable()) thread_.join();
    closeVoiceSocket(controlFd_);
    closeVoiceSocket(relayFd_);
    closeVoiceSocket(forgeryFd_);
}

std::string VoiceCallServer::controlAddress() const {
    return options_.host + ":" + std::to_string(controlPort_);
}

// Affects replies made from now on; those already queued or held keep the content and time they
// were given.
void VoiceCallServer::script(Request request, std::optional<ReplyScript> reply) {
    std::lock_guard guard(lock_);
    if (reply) {
        scripts_[request] = *reply;
    } else {
        scripts_.erase(request);
    }
}

void VoiceCallServer::releaseHeld() {
    std::lock_guard guard(lock_);
    for (Outgoing& out : held_) {
        // The old due time is replaced, so a held reply's delaySeconds no longer counts once it is
        // released.
        out.due = std::chrono::steady_clock::now();
        outgoing_.push_back(std::move(out));
    }
    held_.clear();
}

std::vector<VoiceCallServer::Received> VoiceCallServer::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

size_t VoiceCallServer::forwardedCount() const {
    std::lock_guard guard(lock_);
    return forwarded_;
}

size_t VoiceCallServer::droppedCount() const {
    std::lock_guard guard(lock_);
    return dropped_;
}

size_t VoiceCallServer::acceptedCount() const {
    std::lock_guard guard(lock_);
    return accepted_;
}

// The ids come in the map's sorted order, not in order of opening, and include sessions whose
// callee has not accepted yet.
std::vector<std::string> VoiceCallServer::openSessions() const {
    std::lock_guard guard(lock_);
    std::vector<std::string> ids;
    for (const auto& [id, session] : sessions_) ids.push_back(id);
    return ids;
}

void VoiceCallServer::serve() {
    // Larger than any UDP payload, so no datagram is cut short.
    char buffer[65536];
    while (!stopping_.load()) {
        pollfd watched[2] = {{controlFd_, POLLIN, 0}, {relayFd_, POLLIN, 0}};
        // Waits at most 20 ms, so that a stop, an expiry or a reply queued by releaseHeld() is
        // noticed soon. A reply due in 7 ms shortens the wait to 7, an overdue one to 0. The lock
        // is released before poll(), leaving other threads free to call in.
        int wait = 20;
        {
            std::lock_guard guard(lock_);
            for (const auto& out : outgoing_) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      out.due - std::chrono::steady_clock::now())
                                      .count();
                wait = std::clamp(static_cast<int>(left), 0, wait);
            }
        }
        const int ready = ::poll(watched, 2, wait);
        for (int i = 0; ready > 0 && i < 2; ++i) {
            if (!(watched[i].revents & POLLIN)) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            // Poll can report a datagram that is then discarded; without MSG_DONTWAIT the read
            // could block and stall both ports.
            const ssize_t count = ::recvfrom(watched[i].fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                             reinterpret_cast<sockaddr*>(&from), &length);
            // An empty datagram has count 0 and goes on: it is recorded, and on the relay port it
            // is treated as media.
            if (count < 0) continue;
            const Endpoint sender{from.sin_addr.s_addr, ntohs(from.sin_port)};
            const std::string bytes(buffer, static_cast<size_t>(count));
            char address[INET_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
            // Recording and handling share one lock, so whoever sees a datagram in received() also
            // sees its effect on the sessions.
            std::lock_guard guard(lock_);
            // A long call through kqx-sandbox would otherwise keep every packet of its audio.
            if (received_.size() >= kVoiceRecordLimit)
                received_.erase(received_.begin(), received_.begin() + kVoiceRecordLimit / 2);
            received_.push_back({i == 1, address, sender.port, bytes});
            if (i == 0) {
                onControl(sender, bytes);
            } else {
                onRelay(sender, bytes);
            }
        }
        // Runs in every round, even without traffic, since delayed replies and expiry depend on
        // time alone.
        std::lock_guard guard(lock_);
        sendDue();
        expireSessions();
    }
}

// A script changes only the datagram sent back. The callers have already updated the sessions, so
// a "call" scripted as silent still opens one.
void VoiceCallServer::reply(Request request, int fd, const Endpoint& to, const std::string& answer) {
    Outgoing out(fd, to, answer, std::chrono::steady_clock::now());
    if (const auto it = scripts_.find(request); it != scripts_.end()) {
        const ReplyScript& script = it->second;
        if (script.silent) return;
        if (script.status) out.bytes = voiceAnswer(*script.status);
        // Applied after the status, so raw bytes win when a script sets both.
        if (script.raw) out.bytes = *script.raw;
        if (script.fromOtherPort) out.fd = forgeryFd_;
        out.due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(script.delaySeconds));
        if (script.held) {
            held_.push_back(std::move(out));
            return;
        }
    }
    outgoing_.push_back(std::move(out));
}

// Goes through the whole queue rather than stopping at the first entry not yet due, so a delayed
// reply can be overtaken by later ones. Each entry is sent once and removed whatever sendto()
// returns.
void VoiceCallServer::sendDue() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = outgoing_.begin(); it != outgoing_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = it->to.address;
        to.sin_port = htons(it->to.port);
        ::sendto(it->fd, it->bytes.data(), it->bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        it = outgoing_.erase(it);
    }
}

// lastTraffic is renewed by a registration, an acceptance and forwarded media, not by refused
// requests. With the default of 120 seconds, a session whose last media passed at second 50 goes
// after second 170.
void VoiceCallServer::expireSessions() {
    const auto now = std::chrono::steady_clock::now();
    const auto expiry = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(options_.sessionExpirySeconds));
    std::erase_if(sessions_, [&](const auto& entry) { return now - entry.second.lastTraffic > expiry; });
}

// Counts sessions not yet accepted too, so a user who is still being called is already busy.
bool VoiceCallServer::partyToOpenSession(const std::string& userId) const {
    return std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& entry) {
        return entry.second.caller == userId || entry.second.callee == userId;
    });
}

// Compares only the IP address, both sides in network order; the port is left free. An address
// that does not parse is skipped, and an empty list refuses everyone.
bool VoiceCallServer::fromCallee(const Session& session, const Endpoint& from) const {
    if (!options_.signallingAddressesOf) return true;
    for (const std::string& address : options_.signallingAddressesOf(session.callee)) {
        in_addr known{};
        if (::inet_pton(AF_INET, address.c_str(), &known) == 1 && known.s_addr == from.address) return true;
    }
    return false;
}

// Bytes that do not parse as signalling get no answer at all, while a well-formed request of the
// wrong shape gets 400.
void VoiceCallServer::onControl(const Endpoint& from, const std::string& bytes) {
    const auto strings = voiceSignalling(bytes) ? voiceRequestStrings(bytes) : std::nullopt;
    if (!strings || strings->empty()) return;
    const auto& verb = (*strings)[0];
    if (verb == "call" && strings->size() == 4) {
        const auto& appKey = (*strings)[1];
        const auto& caller = (*strings)[2];
        const auto& callee = (*strings)[3];
        if (appKey != options_.appKey) return reply(Request::Call, controlFd_, from, voiceAnswer(403));
        // The callbacks in options_ run with lock_ held, and the mutex is not recursive: they must
        // not call this server's locking methods such as received() or script().
        if (options_.isOnline && !options_.isOnline(callee))
            return reply(Request::Call, controlFd_, from, voiceAnswer(401));
        if (partyToOpenSession(callee)) return reply(Request::Call, controlFd_, from, voiceAnswer(404));
        std::string id = randomVoiceSessionId();
        while (sessions_.count(id)) id = randomVoiceSessionId();
        // The sender's address and port are kept as the caller's identity, so the registration on
        // the relay port must come from the same socket address.
        sessions_.emplace(id, Session(appKey, caller, callee, from, std::chrono::steady_clock::now()));
        reply(Request::Call, controlFd_, from,
              voiceAnswer(200, {id, options_.host, std::to_string(relayPort_)}));
        return;
    }
    if (verb == "end" && strings->size() >= 2) {
        const auto it = sessions_.find((*strings)[1]);
        // The end request leaves from the party's local port + 10.
        const auto fromParty = [&](const Endpoint& party) {
            return party.address == from.address && party.port + 10 == from.port;
        };
        // Until the callee has accepted, calleeEndpoint is empty and only the caller can end the
        // session. A repeated "end" finds no session and gets 403.
        if (it == sessions_.end() || !(fromParty(it->second.callerEndpoint) ||
                                       (it->second.calleeEndpoint && fromParty(*it->second.calleeEndpoint))))
            return reply(Request::End, controlFd_, from, voiceAnswer(403));
        sessions_.erase(it);
        reply(Request::End, controlFd_, from, voiceAnswer(200));
        return;
    }
    // An unknown verb is answered under the script for Call.
    reply(verb == "end" ? Request::End : Request::Call, controlFd_, from, voiceAnswer(400));
}

void VoiceCallServer::onRelay(const Endpoint& from, const std::string& bytes) {
    if (!voiceSignalling(bytes)) {
        // Finds the session by the sender's address, since media names none. Sessions without a
        // callee are passed over, so media sent before the acceptance counts as dropped.
        for (auto& [id, session] : sessions_) {
            if (!session.calleeEndpoint) continue;
            const Endpoint* to = from == session.callerEndpoint    ? &*session.calleeEndpoint
                                 : from == *session.calleeEndpoint ? &session.callerEndpoint
                                                                   : nullptr;
            if (!to) continue;
            session.lastTraffic = std::chrono::steady_clock::now();
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = to->address;
            address.sin_port = htons(to->port);
            ::sendto(relayFd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                     sizeof address);
            ++forwarded_;
            return;
        }
        ++dropped_;
        return;
    }
    const auto strings = voiceRequestStrings(bytes);
    // Decided before the checks below so that a refusal, too, follows the right script. A
    // malformed request or an unknown session counts as an acceptance.
    const bool fromCaller = [&] {
        if (!strings || strings->size() != 3) return false;
        const auto it = sessions_.find((*strings)[2]);
        return it != sessions_.end() && it->second.callerEndpoint == from;
    }();
    const Request kind = fromCaller ? Request::Registration : Request::Accept;
    if (!strings || strings->size() != 3) return reply(kind, relayFd_, from, voiceAnswer(403));
    const auto it = sessions_.find((*strings)[2]);
    if (it == sessions_.end() || it->second.appKey != (*strings)[0] || it->second.caller != (*strings)[1])
        return reply(kind, relayFd_, from, voiceAnswer(403));
    Session& session = it->second;
    // A refused acceptance leaves the session as it was, for the callee still to come.
    if (!fromCaller && (session.calleeEndpoint || !fromCallee(session, from)))
        return reply(kind, relayFd_, from, voiceAnswer(403));
    session.lastTraffic = std::chrono::steady_clock::now();
    if (fromCaller) return reply(kind, relayFd_, from, voiceAnswer(200));
    // From here on the relay forwards media between the two endpoints.
    session.calleeEndpoint = from;
    ++accepted_;
    reply(kind, relayFd_, from, voiceAnswer(200));
}

}  // namespace sandbox
