#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kits/VoiceEngineCalls.h"

namespace device {
class CallMicrophone;
class CallSpeaker;
}  // namespace device

namespace kits {

// How the engine keeps time: the real clock (20 ms a frame, on the send and playout threads),
// or steps that a test or a benchmark takes with VoiceEngine::step().
enum class VoicePacing { RealTime, Stepped };

// The voice engine behind the C interface of VoiceEngineCalls.h: one call's media at a time.
// Three threads run while the transport is open with real-time pacing: the send thread takes
// a 20-ms frame from the microphone each tick and, while sending and not muted, codes it and
// sends it to the relay; the receive thread takes the relay's media datagrams into the jitter
// buffer (other datagrams, and anything from another address or port, are dropped); the
// playout thread gives the speaker a frame each tick while receiving.
//
// The process has one (shared()), which the C interface drives; tests may make more (two
// parties in one process). The calls are thread-safe; uninit() (and the destructor) join
// the threads and let go of the call's microphone and speaker, so that the machine's input
// closes at once and its output once nothing else plays.
class VoiceEngine {
  public:
    static VoiceEngine& shared();

    VoiceEngine();
    ~VoiceEngine();
    VoiceEngine(const VoiceEngine&) = delete;
    VoiceEngine& operator=(const VoiceEngine&) = delete;

    // --- The calls of the C interface, with the same results. Once muting or stopping the
    // sending has returned, nothing more is sent.
    int init(const UMCS_EngineConfig* config);
    int uninit();
    int createLocal(int session);
    int setLocalCodec(int codec);
    int transportStart(const char* ownIp, int localPort, const char* remoteIp, int remotePort,
                       UMCS_TransportNotify notify, const char* session);
    int createRemote(int session);
    int startRecvRemote(int session);
    int startSendLocal(int session);
    int stopSendLocal(int session);
    int setMute(int flag);
    int setLoudspeakerStatus(int flag);
    int deleteLocal(int session);
    int stopRecvRemote(int session);
    int deleteRemote(int session);

    // --- Set-up before the transport opens (refused, false, while it is open).
    bool usePacing(VoicePacing pacing);
    // The microphone of the next transport; without one, the file of the setting
    // "device.callMicrophone" (device::CallMicrophone::fromSetting()).
    bool useMicrophone(const device::CallMicrophone& microphone);
    // For tests: while set, the encoder gives no packet for any frame, as a codec that failed.
    bool useFailingEncoder(bool failing);

    // Stepped pacing: runs one 20-ms tick of sending and of playout on the calling thread
    // (the receive thread still receives); false when the transport is not open or the
    // pacing is real time.
    bool step();

    // --- What the engine does, for the bridge's tests and diagnostics.
    [[nodiscard]] bool isInited() const;
    [[nodiscard]] bool isTransportOpen() const;
    [[nodiscard]] bool isSending() const;
    [[nodiscard]] bool isReceiving() const;
    [[nodiscard]] bool isMuted() const;
    [[nodiscard]] bool isLoudspeakerOn() const;
    [[nodiscard]] int localCodec() const;  // 0 until chosen
    struct Counters {
        size_t sent = 0;       // media datagrams sent
        size_t received = 0;   // media datagrams from the relay put into the jitter buffer
        size_t dropped = 0;    // datagrams dropped: another sender, not media, or not receiving
        size_t concealed = 0;  // frames the decoder made up
        size_t played = 0;     // frames given to the speaker
        size_t keepAlivesSent = 0;
        size_t keepAlivesReceived = 0;  // from the relay
        size_t fromRelay = 0;           // every datagram from the relay: media, keep-alives, others
    };
    [[nodiscard]] Counters counters() const;
    // Datagrams from the relay since the transport opened (Counters::fromRelay); -1 without
    // a transport.
    [[nodiscard]] int64_t relayDatagrams() const;
    // When the microphone of the present or last call gave its first frame (the monotonic
    // time of device::callAudioTime()); 0 before.
    [[nodiscard]] double microphoneStartTime() const;
    // The speaker of the engine's present or last call, with the frames it kept (its last
    // ones, device::CallSpeaker::kKeptFrames), until the next transport opens with a speaker
    // of its own. The last call's speaker plays nothing more.
    [[nodiscard]] std::shared_ptr<const device::CallSpeaker> speaker() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
