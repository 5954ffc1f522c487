#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

struct VXAVLibEngineCalls;

// When a call's microphone starts sending: the callee's at once (it has accepted), the
// caller's only once the callee's acceptance came, so that nobody hears the caller's room
// while the call rings. Until then the transport holds the relay's way with keep-alives.
enum class VXAVLibSending { Now, AfterAcceptance };

// The bridge to the voice engine (platform/kits): sets up a call's local and remote audio
// channels, starts the engine's UDP transport from the phone's own address and the call's
// local port to the media relay, mutes, switches the loudspeaker and tears it all down again.
// It also holds the call's local port, which the signalling and the media share. The call
// screens run set-up and tear-down one after another on the call hub's serial queue; mute and
// loudspeaker come from other threads. Thread-safe.
class VXAVLibCaller {
  public:
    static VXAVLibCaller& sharedAVLibCaller();

    // Drawn by the call screens from 10000 to 19998 when they load.
    [[nodiscard]] int32_t voipLocalPort() const;
    void setVoipLocalPort(int32_t port);
    // The call screens' draw: a random 32-bit value modulo 9999, plus 10000, drawn again while
    // it or the port 10 above is held by another socket, and both held for the call's
    // signalling (ReserveVoipPorts); or the fixed port when one is set. Kept as voipLocalPort
    // and returned.
    int32_t drawVoipLocalPort();
    // Fixes what the draw gives (none: random again; a reset clears it). Two parties on one
    // machine (tests, a second client beside the app) must not draw the same port.
    void fixVoipLocalPortDraw(std::optional<int32_t> port);
    // Between a set-up of the engine and its tear-down.
    [[nodiscard]] bool hasInited() const;

    // A call's media towards the relay: engine, local channel with codec 7, loudspeaker off,
    // transport, remote channel receiving and the local one sending (now, or once
    // startSendingAfterAcceptance() is called). The transport's result: 0, or -1 (the relay no
    // dotted IPv4 address, a port outside 1 to 65535, no own address, a transport that cannot
    // start), after which what was started is torn down again. The user and session ids are
    // not used.
    int createAvLibLinkWithUserId(const std::string& userId, const std::string& audioSessionId,
                                  const std::string& remoteIP, int port,
                                  VXAVLibSending sending = VXAVLibSending::Now);
    // The caller's microphone starts sending, the callee having accepted; the engine's result
    // (-1 when the media is down already).
    int startSendingAfterAcceptance();
    // Datagrams the call's transport took from the relay so far; -1 without a transport.
    [[nodiscard]] int64_t relayDatagrams() const;

    void InitAVSDK();
    // Only after a set-up: channels, then the engine; a second tear-down does nothing.
    void UnInitAVSDK();
    void CreateLocalChannel();
    void CreateRemoteAudio(VXAVLibSending sending = VXAVLibSending::Now);
    void DeleteChannel();
    int CreateTransferTunnel(const std::optional<std::string>& session, const std::string& remoteIp,
                             int remotePort);
    // Muting stops sending, unmuting starts it again; the engine's mute result.
    int setAudioMute(bool mute);
    int SetLoudSpeakerEnable(bool enable);

    // The phone's own IPv4 address: Wi-Fi ("en0") when it has one, else cellular
    // ("pdp_ip0"), else the text "error".
    [[nodiscard]] static std::string getIPAddress();

    VXAVLibCaller(const VXAVLibCaller&) = delete;
    VXAVLibCaller& operator=(const VXAVLibCaller&) = delete;

  private:
    friend struct VXAVLibCallerTesting;
    VXAVLibCaller();
    void reset();

    const VXAVLibEngineCalls* engine_;  // the engine's calls; tests record them
    mutable std::mutex mutex_;
    int32_t voipLocalPort_ = 0;              // guarded by mutex_
    std::optional<int32_t> fixedLocalPort_;  // guarded by mutex_
    bool hasInited_ = false;                 // guarded by mutex_
};
