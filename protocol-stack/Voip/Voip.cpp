#include "protocol-stack/Voip/Voip.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Reset.h"
#include "platform/base/Settings.h"
#include "protocol-stack/Voip/VoipDatagram.h"
#include "protocol-stack/Voip/VoipNavigation.h"
#include "protocol-stack/Voip/VoipRelayTrust.h"
#include "protocol-stack/Voip/VoipSockets.h"
#include "protocol-stack/Voip/VoipTesting.h"

namespace {

constexpr double kVoipDefaultTimeoutSeconds = 30;
// The relays the server named that an invitation may name too; a process calls seldom.
constexpr size_t kVoipAnnouncedRelays = 16;
constexpr const char* kVoipNavigationUrlKey = "vexaro.navigationUrl";
constexpr const char* kVoipDefaultNavigationUrl = "http://127.0.0.1:18081/navi.xml";

// The one call of the process and what the signalling knows about the service.
struct VoipProcessState {
    std::mutex lock;
    std::condition_variable threadEnded;
    // All guarded by lock.
    // The voice-call server the navigation named, for the rest of the process.
    std::string serverHost;  // empty until a navigation succeeded
    int serverPort = 0;
    // Where the current call's end goes (on the relay's host): the server's port once a call
    // start or an acceptance went through, 0 before.
    int controlPort = 0;
    std::string relayAddress;
    int relayPort = 0;
    int localPort = 0;
    int callSocket = -1;
    // The ports the next call drew, held since the draw: the call's port and its end's.
    int reservedPort = 0;
    int reservedSockets[2] = {-1, -1};
    // The relays the server's call replies named in this process.
    std::vector<std::string> announcedRelays;
    // Counts the calls StartVoip and AcceptVoip began: a request of an earlier one is stale and
    // leaves the call state alone.
    uint64_t callGeneration = 0;
    double timeoutSeconds = kVoipDefaultTimeoutSeconds;
    bool failThreadStarts = false;
    int runningThreads = 0;
};

VoipProcessState& voipState() {
    static VoipProcessState* const state = [] {
        auto* made = new VoipProcessState;
        base::registerReset([made] {
            std::lock_guard guard(made->lock);
            made->serverHost.clear();
            made->serverPort = 0;
            made->controlPort = 0;
            made->announcedRelays.clear();
            made->relayAddress.clear();
            made->relayPort = 0;
            made->localPort = 0;
            voip::closeSignallingSocket(made->callSocket);
            made->callSocket = -1;
            made->reservedPort = 0;
            for (int& reserved : made->reservedSockets) {
                voip::closeSignallingSocket(reserved);
                reserved = -1;
            }
            made->timeoutSeconds = kVoipDefaultTimeoutSeconds;
            made->failThreadStarts = false;
        });
        return made;
    }();
    return *state;
}

double voipTimeout() {
    std::lock_guard guard(voipState().lock);
    return voipState().timeoutSeconds;
}

// The signalling socket on localPort: the one held since the port was drawn, else a new one.
int openCallSocket(int localPort, voip::VoipOutcome& outcome) {
    int fd = -1;
    {
        std::lock_guard guard(voipState().lock);
        auto& state = voipState();
        if (state.reservedPort != 0 &&
            (localPort == state.reservedPort || localPort == state.reservedPort + 10))
            std::swap(fd, state.reservedSockets[localPort == state.reservedPort ? 0 : 1]);
    }
    if (fd < 0) return voip::openSignallingSocket(localPort, voipTimeout(), outcome);
    voip::prepareSignallingSocket(fd, voipTimeout());
    outcome = {};
    return fd;
}

// Makes fd the call socket, closing the one it replaces, while the call of that generation
// is the current one; a stale call's socket is closed instead.
void keepCallSocket(int fd, uint64_t generation) {
    int closing = fd;
    {
        std::lock_guard guard(voipState().lock);
        if (voipState().callGeneration == generation) {
            closing = voipState().callSocket;
            voipState().callSocket = fd;
        }
    }
    voip::closeSignallingSocket(closing);
}

// Closes the call socket, if any, while that generation's call is the current one: a new call
// or an end request no longer needs it.
void dropCallSocket(uint64_t generation) {
    keepCallSocket(-1, generation);
}

std::string copied(const char* text) {
    return text ? std::string(text) : std::string();
}

void reportError(IVoipCallback* callback, int code, const std::string& message) {
    if (callback) callback->OnError(code, message.c_str());
}

struct VoipCallRequest {
    std::string appKey, token, userId, targetId;
    int localPort = 0;
    uint64_t generation = 0;  // the call's
    IVoipCallback* callback = nullptr;
};

// An end of a named session leaves the current call (its call socket) alone.
enum class VoipRequestKind { Accept, End, EndSession };

struct VoipPlainRequest {
    VoipRequestKind kind = VoipRequestKind::Accept;
    std::string appKey, token, sessionId, callerId;
    std::string relayAddress;
    int relayPort = 0;
    int serverPort = 0;
    int localPort = 0;
    uint64_t generation = 0;  // the call's
    IVoipCallback* callback = nullptr;
};

// Finds the voice-call server unless an earlier request of the process did.
bool navigateOnce(const std::string& appKey, const std::string& token, std::string& host, int& port) {
    {
        std::lock_guard guard(voipState().lock);
        host = voipState().serverHost;
        port = voipState().serverPort;
    }
    if (!host.empty()) return true;
    if (appKey.empty() || token.empty()) {
        std::fprintf(stderr, "appId and token cannot be NULL.\n");
        return false;
    }
    const auto url =
        voip::parseNavigationUrl(base::Settings::string(kVoipNavigationUrlKey, kVoipDefaultNavigationUrl));
    if (!url) {
        std::fprintf(stderr, "GetNav fail.\n");
        return false;
    }
    std::string answer;
    const auto fetched = voip::fetchNavigation(
        url->host, url->port, voip::navigationRequest(*url, appKey, token), voipTimeout(), answer);
    const auto server = fetched.ok() ? voip::readNavigationReply(answer) : std::nullopt;
    if (!server) {
        std::fprintf(stderr, "GetNav fail.\n");
        return false;
    }
    std::lock_guard guard(voipState().lock);
    voipState().serverHost = server->host;
    voipState().serverPort = server->port;
    host = server->host;
    port = server->port;
    return true;
}

// Sends the datagram and reads the reply's status and `strings` strings; a reply that cannot
// be read is no usable reply.
voip::VoipOutcome askVoipPeer(int fd, const std::string& address, int port, const std::string& datagram,
                              size_t strings, std::optional<voip::VoipReply>& reply) {
    std::string bytes;
    auto outcome = voip::exchangeDatagram(fd, address, port, datagram, voipTimeout(), bytes);
    if (!outcome.ok()) return outcome;
    reply = voip::readReply(bytes, strings);
    if (!reply) return {kVoipNoReply, "malformed reply"};
    if (reply->status != 200) std::fprintf(stderr, "voip connect status code error: %d\n", reply->status);
    return {};
}

void runCallStart(const VoipCallRequest& request) {
    IVoipCallback* const callback = request.callback;
    std::string serverHost;
    int serverPort = 0;
    if (!navigateOnce(request.appKey, request.token, serverHost, serverPort))
        return reportError(callback, kVoipNavigationFailed, "GetNav fail");
    voip::VoipOutcome outcome;
    const int fd = openCallSocket(request.localPort, outcome);
    if (fd < 0) return reportError(callback, outcome.code, outcome.message);
    auto fail = [&](int code, const std::string& message) {
        voip::closeSignallingSocket(fd);
        reportError(callback, code, message);
    };

    std::optional<voip::VoipReply> call;
    outcome =
        askVoipPeer(fd, serverHost, serverPort,
                    voip::encodeRequest({"call", request.appKey, request.userId, request.targetId}), 3, call);
    if (!outcome.ok()) return fail(outcome.code, outcome.message);
    if (call->status != 200) return fail(call->status, "fail");
    const auto& sessionId = call->strings[0];
    const auto& relayAddress = call->strings[1];
    const auto& relayPortText = call->strings[2];
    const auto relayPort = relayPortText ? voip::portFromText(*relayPortText) : std::nullopt;
    // A reply without its three strings, or naming no usable relay, is no answer to go on
    // with: the registration and later the media would go wherever it says.
    if (!sessionId || !relayAddress || !relayPort || !voip::isDottedIpv4(*relayAddress))
        return fail(kVoipNoReply, "malformed reply");
    {
        // A start that a newer call replaced reports its session (so that it can be ended) but
        // is no longer the call the process knows.
        std::lock_guard guard(voipState().lock);
        if (voipState().callGeneration == request.generation) {
            voipState().relayAddress = *relayAddress;
            voipState().relayPort = *relayPort;
            voipState().controlPort = serverPort;
        }
        auto& announced = voipState().announcedRelays;
        if (std::find(announced.begin(), announced.end(), *relayAddress) == announced.end()) {
            if (announced.size() == kVoipAnnouncedRelays) announced.erase(announced.begin());
            announced.push_back(*relayAddress);
        }
    }

    std::optional<voip::VoipReply> registration;
    outcome = askVoipPeer(fd, *relayAddress, *relayPort,
                          voip::encodeRequest({request.appKey, request.userId, *sessionId}), 0, registration);
    if (!outcome.ok()) return fail(outcome.code, outcome.message);
    if (registration->status != 200) return fail(registration->status, "status code wrong");
    keepCallSocket(fd, request.generation);
    const std::string data =
        *sessionId + "|" + *relayAddress + "|" + *relayPortText + "|" + std::to_string(serverPort);
    if (callback) callback->OnData(data.c_str(), static_cast<int>(data.size()));
}

// A request's own strings and listener; the caller fills in where it goes.
std::unique_ptr<VoipPlainRequest> plainRequest(VoipRequestKind kind, const char* appKey,
                                               const char* sessionId, const char* userId,
                                               IVoipCallback* callback) {
    auto request = std::make_unique<VoipPlainRequest>();
    request->kind = kind;
    request->appKey = copied(appKey);
    request->sessionId = copied(sessionId);
    request->callerId = copied(userId);
    request->callback = callback;
    return request;
}

// An acceptance goes only to a relay of the voice-call server's (found first, when no request
// of the process has yet): the invitation names it, and anyone can send an invitation. Taken,
// it becomes the call's relay; refused, the listener hears it and nothing is sent. The call's
// end goes to the server's own port: a caller puts it in its invitation, and another one
// named there is not taken (nor does any port named there move the server of later calls).
bool takeInvitationsRelay(const VoipPlainRequest& request) {
    std::string serverHost;
    int serverPort = 0;
    if (!navigateOnce(request.appKey, request.token, serverHost, serverPort)) {
        reportError(request.callback, kVoipNavigationFailed, "GetNav fail");
        return false;
    }
    std::vector<std::string> announced;
    {
        std::lock_guard guard(voipState().lock);
        announced = voipState().announcedRelays;
    }
    if (!voip::isTrustedRelay(request.relayAddress, serverHost, announced)) {
        std::fprintf(stderr,
                     "voip: the invitation's relay %s is none of the voice-call server's; nothing sent\n",
                     request.relayAddress.c_str());
        reportError(request.callback, kVoipSendFailed, "the relay is not the voice-call server's");
        return false;
    }
    if (request.serverPort != serverPort)
        std::fprintf(
            stderr,
            "voip: the invitation's control port %d is not the voice-call server's; its own is used\n",
            request.serverPort);
    std::lock_guard guard(voipState().lock);
    if (voipState().callGeneration == request.generation) {
        voipState().controlPort = serverPort;
        voipState().relayPort = request.relayPort;
        voipState().relayAddress = request.relayAddress;
    }
    return true;
}

void runPlainRequest(const VoipPlainRequest& request) {
    IVoipCallback* const callback = request.callback;
    const bool accept = request.kind == VoipRequestKind::Accept;
    // Only the end of the current call closes the call socket.
    const bool endsCall = request.kind == VoipRequestKind::End;
    const int destinationPort = accept ? request.relayPort : request.serverPort;
    // Checked before a socket exists: a peer-given address or port that is no usable one gets
    // nothing from us.
    if (!voip::isDottedIpv4(request.relayAddress) || !voip::isUsablePort(destinationPort) ||
        (accept && !voip::isUsablePort(request.serverPort))) {
        // No call is known (or its relay was refused): there is no call socket of its own.
        reportError(callback, kVoipSendFailed, "no usable destination address and port");
        return;
    }
    if (accept && !takeInvitationsRelay(request)) return;
    voip::VoipOutcome outcome;
    const int fd = openCallSocket(accept ? request.localPort : request.localPort + 10, outcome);
    if (fd < 0) {
        if (endsCall) dropCallSocket(request.generation);
        reportError(callback, outcome.code, outcome.message);
        return;
    }
    const std::string datagram =
        accept ? voip::encodeRequest({request.appKey, request.callerId, request.sessionId})
               : voip::encodeRequest({"end", request.sessionId, std::to_string(request.relayPort)});
    std::optional<voip::VoipReply> reply;
    outcome = askVoipPeer(fd, request.relayAddress, destinationPort, datagram, 0, reply);
    if (accept && outcome.ok()) {
        keepCallSocket(fd, request.generation);
    } else {
        voip::closeSignallingSocket(fd);
        if (endsCall) dropCallSocket(request.generation);
    }
    if (!outcome.ok()) return reportError(callback, outcome.code, outcome.message);
    reportError(callback, reply->status, "status code");
}

template <class Request>
void* runVoipThread(void* argument) {
    std::unique_ptr<Request> request(static_cast<Request*>(argument));
    if constexpr (std::is_same_v<Request, VoipCallRequest>) {
        runCallStart(*request);
    } else {
        runPlainRequest(*request);
    }
    request.reset();
    std::lock_guard guard(voipState().lock);
    --voipState().runningThreads;
    voipState().threadEnded.notify_all();
    return nullptr;
}

// Starts the request's thread; when none can start, the listener hears it at once.
template <class Request>
void startVoipRequest(std::unique_ptr<Request> request) {
    IVoipCallback* const callback = request->callback;
    {
        std::lock_guard guard(voipState().lock);
        ++voipState().runningThreads;
    }
    const int failed = StartThread(&runVoipThread<Request>, request.get());
    if (failed == 0) {
        request.release();
        return;
    }
    {
        std::lock_guard guard(voipState().lock);
        --voipState().runningThreads;
        voipState().threadEnded.notify_all();
    }
    reportError(callback, kVoipSocketFailed, std::strerror(failed));
}

}  // namespace

void StartVoip(const char* appKey, const char* token, const char* userId, const char* targetId, int localPort,
               IVoipCallback* callback) {
    auto request = std::make_unique<VoipCallRequest>(VoipCallRequest{
        copied(appKey), copied(token), copied(userId), copied(targetId), localPort, 0, callback});
    {
        // The call this one replaces is over for the signalling: its relay is not this one's.
        std::lock_guard guard(voipState().lock);
        request->generation = ++voipState().callGeneration;
        voipState().localPort = localPort;
        voipState().controlPort = 0;
        voipState().relayAddress.clear();
        voipState().relayPort = 0;
    }
    dropCallSocket(request->generation);
    startVoipRequest(std::move(request));
}

void AcceptVoip(const char* appKey, const char* token, const char* sessionId, const char* callerId,
                const char* relayAddress, int relayPort, int localPort, int controlPort,
                IVoipCallback* callback) {
    auto request = plainRequest(VoipRequestKind::Accept, appKey, sessionId, callerId, callback);
    request->token = copied(token);
    request->relayAddress = copied(relayAddress);
    request->relayPort = relayPort;
    request->serverPort = controlPort;
    request->localPort = localPort;
    {
        // The invitation's relay becomes the call's only once the request thread took it: until
        // then, and if it is refused, an end request sends nothing.
        std::lock_guard guard(voipState().lock);
        request->generation = ++voipState().callGeneration;
        voipState().localPort = localPort;
        voipState().controlPort = 0;
        voipState().relayPort = 0;
        voipState().relayAddress.clear();
    }
    dropCallSocket(request->generation);
    startVoipRequest(std::move(request));
}

void EndVoip(const char* appKey, const char* sessionId, const char* userId, IVoipCallback* callback) {
    auto request = plainRequest(VoipRequestKind::End, appKey, sessionId, userId, callback);
    {
        std::lock_guard guard(voipState().lock);
        request->relayAddress = voipState().relayAddress;
        request->relayPort = voipState().relayPort;
        request->serverPort = voipState().controlPort;
        request->localPort = voipState().localPort;
        request->generation = voipState().callGeneration;
    }
    startVoipRequest(std::move(request));
}

void EndVoipSession(const char* appKey, const char* sessionId, const char* userId, const char* relayAddress,
                    int relayPort, int serverPort, int localPort, IVoipCallback* callback) {
    auto request = plainRequest(VoipRequestKind::EndSession, appKey, sessionId, userId, callback);
    request->relayAddress = copied(relayAddress);
    request->relayPort = relayPort;
    request->serverPort = serverPort;
    request->localPort = localPort;
    startVoipRequest(std::move(request));
}

bool ReserveVoipPorts(int localPort) {
    voip::VoipOutcome outcome;
    const int call = voip::bindCallPort(localPort, outcome);
    const int end = call >= 0 ? voip::bindCallPort(localPort + 10, outcome) : -1;
    int released[2] = {call, end};
    if (end >= 0) {
        std::lock_guard guard(voipState().lock);
        voipState().reservedPort = localPort;
        std::swap(released, voipState().reservedSockets);
    }
    for (const int fd : released) voip::closeSignallingSocket(fd);
    return end >= 0;
}

int StartThread(void* (*function)(void*), void* argument) {
    {
        std::lock_guard guard(voipState().lock);
        if (voipState().failThreadStarts) return EAGAIN;
    }
    pthread_attr_t attributes;
    if (const int failed = pthread_attr_init(&attributes); failed != 0) return failed;
    int failed = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (failed == 0) failed = pthread_create(&thread, &attributes, function, argument);
    pthread_attr_destroy(&attributes);
    return failed;
}

namespace voip::testing {

void setTimeoutSeconds(double seconds) {
    std::lock_guard guard(voipState().lock);
    voipState().timeoutSeconds = seconds;
}

void failThreadStarts(bool fail) {
    std::lock_guard guard(voipState().lock);
    voipState().failThreadStarts = fail;
}

int runningThreads() {
    std::lock_guard guard(voipState().lock);
    return voipState().runningThreads;
}

bool waitForThreads(double seconds) {
    std::unique_lock guard(voipState().lock);
    return voipState().threadEnded.wait_for(guard, std::chrono::duration<double>(seconds),
                                            [] { return voipState().runningThreads == 0; });
}

int callSocket() {
    std::lock_guard guard(voipState().lock);
    return voipState().callSocket;
}

}  // namespace voip::testing
