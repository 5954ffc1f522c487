/*
 * Carries one call's audio over UDP: microphone frames are encoded and sent to a relay, and the
 * relay's packets pass through a jitter buffer to a speaker. The public methods change the shared
 * State, and the send, receive and playout threads act on it. callMutex covers the transport's
 * life and sendMutex what a send tick uses; the flags the threads read are atomic. init comes
 * first; sending then needs a local channel and a codec, receiving a remote channel, and the
 * transport may open before or after these.
 */
#include "platform/kits/VoiceEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/base/Reset.h"
#include "platform/device/CallMicrophone.h"
#include "platform/device/CallSpeaker.h"
#include "platform/kits/JitterBuffer.h"
#include "platform/kits/MediaPacket.h"
#include "platform/kits/VoiceCodec.h"

namespace kits {
namespace {

constexpr int kVoiceSession = 1;
constexpr auto kVoiceTick = std::chrono::milliseconds(20);
constexpr size_t kVoiceDatagramRoom = 2048;
// A party that says nothing sends a keep-alive once a second: the far side's silence
// time-out is a minute, a NAT's binding for UDP half of that at the least.
constexpr uint64_t kKeepAliveTicks = 50;

// The 20-ms ticks of the send and playout threads on the real clock, counted from the
// transport's start.
class VoiceTickPacer {
  public:
    void start() {
        std::lock_guard lock(mutex_);
        origin_ = std::chrono::steady_clock::now();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        origin_.reset();
        changed_.notify_all();
    }
    // Waits for the tick's time; false when the engine stops (or never started).
    bool waitTick(uint64_t tick) {
        std::unique_lock lock(mutex_);
        if (!origin_) return false;
        // Due times count from the origin, not from the last tick, so delays do not add up: tick
        // 150 is due 3 s after the start however late tick 149 ran, and a tick already overdue
        // returns at once. Time running out gives true, a cleared origin false.
        const auto due = *origin_ + tick * kVoiceTick;
        return !changed_.wait_until(lock, due, [&] { return !origin_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: when the running transport started; none while none runs.
    std::optional<std::chrono::steady_clock::time_point> origin_;
};

// A dotted IPv4 address of one host: not the wildcard, broadcast or a multicast group, which
// would spread a call's audio or take it from anyone.
std::optional<in_addr> voiceHostIpv4(const char* text) {
    in_addr address{};
    if (!text || inet_pton(AF_INET, text, &address) != 1) return std::nullopt;
    const uint32_t host = ntohl(address.s_addr);
    if (host == INADDR_ANY || host == INADDR_BROADCAST || IN_MULTICAST(host)) return std::nullopt;
    return address;
}

bool isUsableVoicePort(int port) {
    return port >= 1 && port <= 65535;
}

}  // namespace

// When both mutexes are needed, callMutex is taken first. The three loops themselves never lock
// it, which is what lets closeTransport join them while its caller holds it.
struct VoiceEngine::State {
    // Guards the calls: configuration, the transport's life and the threads.
    std::mutex callMutex;
    UMCS_EngineConfig config{};
    std::atomic<bool> inited{false};
    VoicePacing pacing = VoicePacing::RealTime;
    std::optional<device::CallMicrophone> chosenMicrophone;

    // Read by the threads, set by the calls.
    std::atomic<bool> localCreated{false}, remoteCreated{false};
    std::atomic<bool> sending{false}, receiving{false}, muted{false}, loudspeaker{false};
    std::atomic<int> codec{0};
    // Zeroed when a transport opens, not when it closes, so a finished call's totals can still be
    // read.
    std::atomic<size_t> sent{0}, received{0}, dropped{0}, played{0};
    std::atomic<size_t> keepAlivesSent{0}, keepAlivesReceived{0}, heardFromRelay{0};

    // The send thread's: guarded by sendMutex.
    std::mutex sendMutex;
    VoiceEncoder encoder;
    bool failingEncoder = false;  // useFailingEncoder()
    device::CallMicrophone microphone;
    // When the microphone of the last call gave its first frame; 0 before.
    double microphoneStart = 0;
    // The tick of the last datagram sent, counted from the transport's start (tick 0).
    uint64_t lastSentTick = 0;
    uint16_t sequence = 0;
    uint32_t source = 0;

    JitterBuffer jitter;
    // Shared, so that a caller holding the pointer from speaker() keeps the last call's speaker
    // after transportStart puts a new one here.
    std::shared_ptr<device::CallSpeaker> speaker = std::make_shared<device::CallSpeaker>();

    // The transport: set while callMutex is held and no thread runs.
    int socket = -1;
    int wake = -1;
    sockaddr_in relay{};
    UMCS_TransportNotify notify = nullptr;
    std::atomic<bool> notified{false};
    VoiceTickPacer pacer;
    uint64_t steppedTicks = 0;  // stepped pacing: the ticks taken, guarded by callMutex
    std::thread sender, receiver, player;

    void trace(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void sendLoop();
    void receiveLoop();
    void playLoop();
    void sendTick(uint64_t tick);
    void playTick();
    void take(const char* datagram, size_t length, const sockaddr_in& from);
    bool sendToRelay(const std::string& datagram);  // sendMutex held
    void closeTransport();
};

void VoiceEngine::State::trace(int level, const char* format, ...) {
    // A filter of 5 (1 + 4) passes state and warning lines and holds back level 2. Without a
    // callback nothing is formatted.
    if (!config.trace || !(config.traceFilter & level)) return;
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    config.trace(level, line);
}

void VoiceEngine::State::sendLoop() {
    for (uint64_t tick = 0; pacer.waitTick(tick); ++tick) sendTick(tick);
}

void VoiceEngine::State::sendTick(uint64_t tick) {
    // Held for the whole tick, the send included: setMute, stopSendLocal and deleteLocal take the
    // same mutex, so they return only after a running tick has finished, and the next one sees
    // their change.
    std::lock_guard lock(sendMutex);
    if (!localCreated) return;
    // The microphone runs on while muted, so that unmuting resumes with the present.
    const device::CallAudioFrame frame = microphone.nextFrame();
    // Taken from the tick and not from a packet count, so time spent muted or stopped still moves
    // the timestamp on. With 320 samples a frame, tick 50 gives 16000; the cast wraps it modulo
    // 2^32.
    const auto timestamp = static_cast<uint32_t>(tick * kVoiceCodecFrameSamples);
    if (sending && !muted && codec == kVoiceCodecEntry) {
        const std::string packet = failingEncoder ? std::string() : encoder.encode(frame.samples.data());
        if (!packet.empty()) {
            // Set before the result of the send is known: a failed send also puts off the
            // keep-alive, and it uses up its sequence number.
            lastSentTick = tick;
            if (sendToRelay(writeMediaPacket(sequence++, timestamp, source, packet))) ++sent;
            return;
        }
        // No speech went (the encoder failed): the keep-alive still tells the far side, whose
        // silence watch would end the call, that this side lives.
    }
    // If speech last went at tick 100, the next keep-alive goes at tick 150, one second later.
    // Since lastSentTick starts at 0, a silent transport sends its first at tick 50, not at once.
    if (tick < lastSentTick + kKeepAliveTicks) return;
    lastSentTick = tick;
    // The sequence is not advanced, so a keep-alive bears the number the next speech packet will
    // use and leaves no gap among the speech packets.
    if (sendToRelay(writeKeepAlivePacket(sequence, timestamp, source))) ++keepAlivesSent;
}

bool VoiceEngine::State::sendToRelay(const std::string& datagram) {
    const ssize_t result = ::sendto(socket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&relay), sizeof relay);
    if (result == static_cast<ssize_t>(datagram.size())) return true;
    // Saved first, because the trace callback may change errno before notify needs it.
    const int error = errno;
    trace(UMCS_TRACE_WARNING, "media send failed: %s", std::strerror(error));
    // The exchange lets just the first failure of a transport through, until transportStart clears
    // the flag. The callback runs with sendMutex held on the ticking thread, so it must not call
    // methods that take that mutex or join the thread.
    if (notify && !notified.exchange(true)) notify(-1, std::strerror(error));
    return false;
}

void VoiceEngine::State::receiveLoop() {
    char datagram[kVoiceDatagramRoom];
    pollfd watched[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    while (true) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            trace(UMCS_TRACE_WARNING, "media receive stopped: %s", std::strerror(errno));
            return;
        }
        // Looked at before the socket, so a steady flow of datagrams cannot hold up closing.
        if (watched[1].revents) return;
        if (!(watched[0].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC returns the datagram's full length even when the buffer holds less: one of
        // 3000 bytes gives 3000, over 2048, and is dropped instead of being parsed cut short.
        // MSG_DONTWAIT keeps the thread from blocking here, out of reach of the wake, if the
        // datagram that poll announced is gone.
        const ssize_t length = ::recvfrom(socket, datagram, sizeof datagram, MSG_DONTWAIT | MSG_TRUNC,
                                          reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length < 0) continue;
        if (static_cast<size_t>(length) > sizeof datagram) {
            ++dropped;
            continue;
        }
        take(datagram, static_cast<size_t>(length), from);
    }
}

void VoiceEngine::State::take(const char* datagram, size_t length, const sockaddr_in& from) {
    // Only the relay of the call may speak to it: anything else could inject audio.
    const bool fromRelay = from.sin_family == AF_INET && from.sin_addr.s_addr == relay.sin_addr.s_addr &&
                           from.sin_port == relay.sin_port;
    if (fromRelay) {
        // Counted before the contents are looked at, and whether or not a remote channel exists,
        // because relayDatagrams() reports that the far side lives, not that its audio was usable.
        ++heardFromRelay;
        if (isKeepAlivePacket(std::string_view(datagram, length))) {
            ++keepAlivesReceived;
            return;
        }
    }
    const std::optional<MediaPacket> packet =
        fromRelay ? readMediaPacket(std::string_view(datagram, length)) : std::nullopt;
    if (!packet || !remoteCreated || !receiving) {
        ++dropped;
        return;
    }
    if (jitter.put(packet->sequence, packet->payload) == JitterPut::Queued) {
        ++received;
    } else {
        ++dropped;
    }
}

void VoiceEngine::State::playLoop() {
    for (uint64_t tick = 0; pacer.waitTick(tick); ++tick) playTick();
}

void VoiceEngine::State::playTick() {
    if (!remoteCreated || !receiving) return;
    speaker->play(jitter.next());
    ++played;
}

// Called with callMutex held; does nothing when no transport is open. Both kinds of wait, the
// pacer's and the poll's, are ended before the joins, which would otherwise not return.
void VoiceEngine::State::closeTransport() {
    if (socket < 0) return;
    pacer.stop();
    const uint64_t one = 1;
    if (::write(wake, &one, sizeof one) != sizeof one) trace(UMCS_TRACE_WARNING, "media threads not woken");
    // Joined before the descriptors are closed: a closed number can be given to another file while
    // a thread still uses it. In stepped pacing the sender and player were not started and are
    // skipped.
    for (std::thread* thread : {&sender, &receiver, &player})
        if (thread->joinable()) thread->join();
    ::close(socket);
    ::close(wake);
    socket = wake = -1;
    // The devices are the machine's: a call that is over lets go of them (the capture ends
    // now, the output once nothing else plays), and leaves no stream growing behind it.
    speaker->end();
    {
        std::lock_guard sendLock(sendMutex);
        // Saved before the microphone is replaced, so microphoneStartTime() can still answer after
        // the call.
        microphoneStart = microphone.firstFrameTime();
        microphone = device::CallMicrophone();
    }
    trace(UMCS_TRACE_STATE, "transport closed");
}

VoiceEngine& VoiceEngine::shared() {
    static VoiceEngine* engine = [] {
        auto* created = new VoiceEngine;
        base::registerReset([created] {
            // Called before the lock is taken, since uninit locks callMutex itself and std::mutex
            // is not recursive.
            created->uninit();
            std::lock_guard lock(created->state_->callMutex);
            created->state_->pacing = VoicePacing::RealTime;
            created->state_->chosenMicrophone.reset();
            created->state_->speaker = std::make_shared<device::CallSpeaker>();
        });
        return created;
    }();
    return *engine;
}

VoiceEngine::VoiceEngine() : state_(std::make_unique<State>()) {}

VoiceEngine::~VoiceEngine() {
    // The threads must be joined by now, as destroying a joinable std::thread ends the process.
    uninit();
}

int VoiceEngine::init(const UMCS_EngineConfig* config) {
    std::lock_guard lock(state_->callMutex);
    // A repeated call returns 0 without reading its argument, and the first configuration stays in
    // force until uninit.
    if (state_->inited) return 0;
    if (!config) return -1;
    if (config->sessionKind != 0 || config->transportMode != 0) {
        std::fprintf(stderr, "voice engine: only its own UDP transport (mode 0) is offered, not mode %d\n",
                     static_cast<int>(config->transportMode));
        return -1;
    }
    // The structure is copied, so the caller's may go away; the trace function it names must stay
    // callable until uninit.
    state_->config = *config;
    state_->inited = true;
    state_->trace(UMCS_TRACE_STATE, "engine initialised");
    return 0;
}

int VoiceEngine::uninit() {
    std::lock_guard lock(state_->callMutex);
    if (!state_->inited) return 0;
    state_->sending = state_->receiving = false;
    state_->closeTransport();
    state_->localCreated = state_->remoteCreated = false;
    state_->muted = state_->loudspeaker = false;
    state_->codec = 0;
    state_->jitter.reset();
    // Traced before config is cleared, which removes the callback.
    state_->trace(UMCS_TRACE_STATE, "engine shut down");
    state_->config = {};
    state_->inited = false;
    return 0;
}

int VoiceEngine::createLocal(int session) {
    if (!state_->inited || session != kVoiceSession) return -1;
    state_->localCreated = true;
    state_->loudspeaker = false;
    return 0;
}

int VoiceEngine::setLocalCodec(int codec) {
    if (!state_->localCreated || codec != kVoiceCodecEntry) return -1;
    std::lock_guard lock(state_->sendMutex);
    state_->encoder.reset();
    state_->codec = codec;
    return 0;
}

int VoiceEngine::transportStart(const char* ownIp, int localPort, const char* remoteIp, int remotePort,
                                UMCS_TransportNotify notify, const char* /*session*/) {
    std::lock_guard lock(state_->callMutex);
    State& s = *state_;
    if (!s.inited || s.socket >= 0) return -1;
    const std::optional<in_addr> own = voiceHostIpv4(ownIp);
    const std::optional<in_addr> relay = voiceHostIpv4(remoteIp);
    if (!own || !relay || !isUsableVoicePort(localPort) || !isUsableVoicePort(remotePort)) {
        s.trace(UMCS_TRACE_WARNING,
                "transport refused: an address is not one host's dotted IPv4 or a port is out of range");
        return -1;
    }
    // The new descriptors stay in locals until both exist and the bind has succeeded, so a refusal
    // leaves the State's transport fields as they were.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // The call's signalling socket stays bound to the wildcard address and this port; the
    // more specific bind here is the one that receives the relay's media.
    const int reuse = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = *own;
    local.sin_port = htons(static_cast<uint16_t>(localPort));
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        s.trace(UMCS_TRACE_WARNING, "transport refused: cannot bind port %d: %s", localPort,
                std::strerror(errno));
        ::close(fd);
        return -1;
    }
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        ::close(fd);
        return -1;
    }
    s.socket = fd;
    s.wake = wake;
    s.relay = {};
    s.relay.sin_family = AF_INET;
    s.relay.sin_addr = *relay;
    s.relay.sin_port = htons(static_cast<uint16_t>(remotePort));
    s.notify = notify;
    s.notified = false;
    s.sent = s.received = s.dropped = s.played = 0;
    s.keepAlivesSent = s.keepAlivesReceived = s.heardFromRelay = 0;
    s.jitter.reset();
    s.speaker = std::make_shared<device::CallSpeaker>();
    {
        std::lock_guard sendLock(s.sendMutex);
        s.microphone = s.chosenMicrophone ? *s.chosenMicrophone : device::CallMicrophone::fromSetting();
        s.microphoneStart = 0;
        s.lastSentTick = 0;
        if (!s.microphone.error().empty())
            std::fprintf(stderr, "voice engine: %s\n", s.microphone.error().c_str());
        std::random_device random;
        s.sequence = static_cast<uint16_t>(random());
        s.source = random();
    }
    s.receiver = std::thread([&s] { s.receiveLoop(); });
    pthread_setname_np(s.receiver.native_handle(), "voice-receive");
    // Stepped, the ticks run on the thread that steps, so that they follow one another
    // exactly and cost no hand-over between threads.
    s.steppedTicks = 0;
    if (s.pacing == VoicePacing::RealTime) {
        // Must precede the threads: with no origin, waitTick returns false and both loops would
        // end on their first tick.
        s.pacer.start();
        s.sender = std::thread([&s] { s.sendLoop(); });
        s.player = std::thread([&s] { s.playLoop(); });
        pthread_setname_np(s.sender.native_handle(), "voice-send");
        pthread_setname_np(s.player.native_handle(), "voice-play");
    }
    s.trace(UMCS_TRACE_STATE, "transport open on port %d", localPort);
    return 0;
}

int VoiceEngine::createRemote(int session) {
    if (!state_->inited || session != kVoiceSession) return -1;
    // Emptied before the channel exists, so packets queued for an earlier one are not played.
    state_->jitter.reset();
    state_->remoteCreated = true;
    return 0;
}

int VoiceEngine::startRecvRemote(int session) {
    if (!state_->remoteCreated || session != kVoiceSession) return -1;
    state_->receiving = true;
    return 0;
}

int VoiceEngine::startSendLocal(int session) {
    // A codec must be set first; deleteLocal clears it, so a new channel has to choose again.
    if (!state_->localCreated || state_->codec == 0 || session != kVoiceSession) return -1;
    state_->sending = true;
    return 0;
}

int VoiceEngine::stopSendLocal(int session) {
    if (!state_->localCreated || session != kVoiceSession) return -1;
    // Taken so that no tick that read the old flag is still sending when this returns.
    std::lock_guard lock(state_->sendMutex);
    state_->sending = false;
    return 0;
}

int VoiceEngine::setMute(int flag) {
    if (!state_->inited) return -1;
    std::lock_guard lock(state_->sendMutex);
    // Outlives deleteLocal: a new local channel is still muted until setMute(0) or uninit.
    state_->muted = flag != 0;
    return 0;
}

int VoiceEngine::setLoudspeakerStatus(int flag) {
    if (!state_->inited) return -1;
    state_->loudspeaker = flag != 0;
    return 0;
}

int VoiceEngine::deleteLocal(int session) {
    if (!state_->localCreated || session != kVoiceSession) return -1;
    std::lock_guard lock(state_->sendMutex);
    state_->sending = false;
    // Without a local channel sendTick returns at once, so the keep-alives stop as well as the
    // speech.
    state_->localCreated = false;
    state_->codec = 0;
    return 0;
}

int VoiceEngine::stopRecvRemote(int session) {
    if (!state_->remoteCreated || session != kVoiceSession) return -1;
    state_->receiving = false;
    return 0;
}

int VoiceEngine::deleteRemote(int session) {
    if (!state_->remoteCreated || session != kVoiceSession) return -1;
    state_->receiving = false;
    state_->remoteCreated = false;
    state_->jitter.reset();
    return 0;
}

bool VoiceEngine::usePacing(VoicePacing pacing) {
    std::lock_guard lock(state_->callMutex);
    // The pacing decides at transportStart which threads exist, so it cannot change under an open
    // transport.
    if (state_->socket >= 0) return false;
    state_->pacing = pacing;
    return true;
}

bool VoiceEngine::useMicrophone(const device::CallMicrophone& microphone) {
    std::lock_guard lock(state_->callMutex);
    if (state_->socket >= 0) return false;
    state_->chosenMicrophone = microphone;
    return true;
}

bool VoiceEngine::useFailingEncoder(bool failing) {
    std::lock_guard lock(state_->callMutex);
    if (state_->socket >= 0) return false;
    std::lock_guard sendLock(state_->sendMutex);
    state_->failingEncoder = failing;
    return true;
}

bool VoiceEngine::step() {
    std::lock_guard lock(state_->callMutex);
    State& s = *state_;
    if (s.socket < 0 || s.pacing != VoicePacing::Stepped) return false;
    // callMutex is held throughout, so the transport cannot close in the middle of a step. The
    // first step runs tick 0, so a silent local channel sends its first keep-alive on the 51st
    // step.
    s.sendTick(s.steppedTicks++);
    s.playTick();
    return true;
}

bool VoiceEngine::isInited() const {
    return state_->inited;
}
bool VoiceEngine::isTransportOpen() const {
    // The socket is a plain int guarded by callMutex, unlike the atomic flags; this call may wait
    // while uninit joins the threads.
    std::lock_guard lock(state_->callMutex);
    return state_->socket >= 0;
}
bool VoiceEngine::isSending() const {
    return state_->sending;
}
bool VoiceEngine::isReceiving() const {
    return state_->receiving;
}
bool VoiceEngine::isMuted() const {
    return state_->muted;
}
bool VoiceEngine::isLoudspeakerOn() const {
    return state_->loudspeaker;
}
int VoiceEngine::localCodec() const {
    return state_->codec;
}

VoiceEngine::Counters VoiceEngine::counters() const {
    Counters counters;
    counters.sent = state_->sent;
    counters.received = state_->received;
    counters.dropped = state_->dropped;
    counters.played = state_->played;
    counters.concealed = state_->jitter.counters().concealed;
    counters.keepAlivesSent = state_->keepAlivesSent;
    counters.keepAlivesReceived = state_->keepAlivesReceived;
    counters.fromRelay = state_->heardFromRelay;
    return counters;
}

int64_t VoiceEngine::relayDatagrams() const {
    std::lock_guard lock(state_->callMutex);
    return state_->socket >= 0 ? static_cast<int64_t>(state_->heardFromRelay.load()) : -1;
}

double VoiceEngine::microphoneStartTime() const {
    std::lock_guard lock(state_->sendMutex);
    const device::CallMicrophone& present = state_->microphone;
    // Before a new call's first frame this gives the 0 set by transportStart, not the last call's
    // time; after closing, the saved time.
    return present.framesTaken() > 0 ? present.firstFrameTime() : state_->microphoneStart;
}

std::shared_ptr<const device::CallSpeaker> VoiceEngine::speaker() const {
    std::lock_guard lock(state_->callMutex);
    return state_->speaker;
}

}  // namespace kits
