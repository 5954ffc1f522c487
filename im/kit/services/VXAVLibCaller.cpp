#include "im/kit/services/VXAVLibCaller.h"

#include <cstdio>
#include <random>

#include "im/kit/services/VXAVLibEngineCalls.h"
#include "platform/base/Reset.h"
#include "platform/device/NetworkInterfaces.h"
#include "protocol-stack/Voip/Voip.h"
#include "protocol-stack/Voip/VoipDatagram.h"

namespace {

// The media session of every call.
constexpr int kAVLibSession = 1;
// Codec table entry 7: 16 kHz, 320-sample frames, mono, 32,000 bit/s.
constexpr int kAVLibCallCodec = 7;
constexpr int kAVLibTraceFilter = UMCS_TRACE_WARNING;

// Used only in the external-transport modes, which calls never use: the length is all it
// can safely tell (the bytes are audio, not text).
void avLibExternalData(const char* data, int length) {
    std::fprintf(stderr, "audio data: %d bytes\r\n", length);
}

void avLibTrace(int level, const char* text) {
    std::fprintf(stderr, "level:[%d]-%s\r\n", level, text ? text : "");
}

void avLibTransportNotify(int code, const char* text) {
    std::fprintf(stderr, "audio connect failed\r\n");
}

}  // namespace

const VXAVLibEngineCalls& VXAVLibEngineCalls::engine() {
    static const VXAVLibEngineCalls calls{
        UMCS_Engine_Init,
        UMCS_Engine_Uninit,
        UMCS_Audio_CreateLocal,
        UMCS_Audio_SetLocalCodec,
        UMCS_Transport_Start,
        UMCS_Audio_CreateRemote,
        UMCS_Audio_StartRecvRemote,
        UMCS_Audio_StartSendLocal,
        UMCS_Audio_StopSendLocal,
        UMCS_Audio_SetMute,
        UMCS_Audio_SetLoudspeakerStatus,
        UMCS_Audio_DeleteLocal,
        UMCS_Audio_StopRecvRemote,
        UMCS_Audio_DeleteRemote,
        UMCS_Transport_RelayDatagrams,
    };
    return calls;
}

void VXAVLibCallerTesting::useEngineCalls(const VXAVLibEngineCalls& calls) {
    VXAVLibCaller::sharedAVLibCaller().engine_ = &calls;
}

VXAVLibCaller::VXAVLibCaller() : engine_(&VXAVLibEngineCalls::engine()) {}

VXAVLibCaller& VXAVLibCaller::sharedAVLibCaller() {
    static VXAVLibCaller* instance = [] {
        auto* made = new VXAVLibCaller;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *instance;
}

void VXAVLibCaller::reset() {
    UnInitAVSDK();
    std::lock_guard lock(mutex_);
    engine_ = &VXAVLibEngineCalls::engine();
    voipLocalPort_ = 0;
    fixedLocalPort_.reset();
}

int32_t VXAVLibCaller::voipLocalPort() const {
    std::lock_guard lock(mutex_);
    return voipLocalPort_;
}

void VXAVLibCaller::setVoipLocalPort(int32_t port) {
    std::lock_guard lock(mutex_);
    voipLocalPort_ = port;
}

int32_t VXAVLibCaller::drawVoipLocalPort() {
    static std::mutex drawMutex;
    static std::mt19937 draws{std::random_device{}()};
    // The drawn port and the end's port 10 above are held from now on for the call's
    // signalling; a port another socket holds (another call on the device) is drawn again.
    // Past the tries the last one drawn stands, and its signalling says why it cannot be had.
    constexpr int kDraws = 32;
    {
        std::lock_guard lock(mutex_);
        if (fixedLocalPort_) return voipLocalPort_ = *fixedLocalPort_;
    }
    int32_t drawn = 0;
    for (int attempt = 0; attempt < kDraws; ++attempt) {
        {
            std::lock_guard lock(drawMutex);
            drawn = static_cast<int32_t>(draws() % 9999 + 10000);
        }
        if (ReserveVoipPorts(drawn)) break;
    }
    std::lock_guard lock(mutex_);
    voipLocalPort_ = fixedLocalPort_.value_or(drawn);
    return voipLocalPort_;
}

void VXAVLibCaller::fixVoipLocalPortDraw(std::optional<int32_t> port) {
    std::lock_guard lock(mutex_);
    fixedLocalPort_ = port;
}

bool VXAVLibCaller::hasInited() const {
    std::lock_guard lock(mutex_);
    return hasInited_;
}

int VXAVLibCaller::createAvLibLinkWithUserId(const std::string& userId, const std::string& audioSessionId,
                                             const std::string& remoteIP, int port, VXAVLibSending sending) {
    InitAVSDK();
    CreateLocalChannel();
    SetLoudSpeakerEnable(false);
    const int result = CreateTransferTunnel(std::nullopt, remoteIP, port);
    if (result != 0) {
        // Half a call's media would hold the engine's channels with nothing to carry.
        UnInitAVSDK();
        return result;
    }
    CreateRemoteAudio(sending);
    return result;
}

int VXAVLibCaller::startSendingAfterAcceptance() {
    return engine_->audioStartSendLocal(kAVLibSession);
}

int64_t VXAVLibCaller::relayDatagrams() const {
    return engine_->transportRelayDatagrams();
}

void VXAVLibCaller::InitAVSDK() {
    UMCS_EngineConfig config{};
    config.sessionKind = 0;
    config.transportMode = 0;
    config.externalData = avLibExternalData;
    config.traceFilter = kAVLibTraceFilter;
    config.trace = avLibTrace;
    engine_->engineInit(&config);
    std::lock_guard lock(mutex_);
    hasInited_ = true;
}

void VXAVLibCaller::UnInitAVSDK() {
    {
        std::lock_guard lock(mutex_);
        if (!hasInited_) return;
        hasInited_ = false;
    }
    DeleteChannel();
    engine_->engineUninit();
}

void VXAVLibCaller::CreateLocalChannel() {
    engine_->audioCreateLocal(kAVLibSession);
    engine_->audioSetLocalCodec(kAVLibCallCodec);
}

void VXAVLibCaller::CreateRemoteAudio(VXAVLibSending sending) {
    engine_->audioCreateRemote(kAVLibSession);
    engine_->audioStartRecvRemote(kAVLibSession);
    if (sending == VXAVLibSending::Now) engine_->audioStartSendLocal(kAVLibSession);
}

void VXAVLibCaller::DeleteChannel() {
    engine_->audioStopSendLocal(kAVLibSession);
    engine_->audioDeleteLocal(kAVLibSession);
    engine_->audioStopRecvRemote(kAVLibSession);
    engine_->audioDeleteRemote(kAVLibSession);
}

int VXAVLibCaller::CreateTransferTunnel(const std::optional<std::string>& session,
                                        const std::string& remoteIp, int remotePort) {
    // The relay comes from the other party's invitation: a port is never cut to 16 bits into
    // another one, and nothing goes to an address that is not plain IPv4.
    const int localPort = voipLocalPort();
    const std::string ownAddress = getIPAddress();
    if (!voip::isDottedIpv4(remoteIp) || !voip::isDottedIpv4(ownAddress) || !voip::isUsablePort(remotePort) ||
        !voip::isUsablePort(localPort)) {
        std::fprintf(stderr, "voice call: no usable address or port for the media transport\n");
        return -1;
    }
    return engine_->transportStart(ownAddress.c_str(), localPort, remoteIp.c_str(), remotePort,
                                   avLibTransportNotify, session ? session->c_str() : nullptr);
}

int VXAVLibCaller::setAudioMute(bool mute) {
    if (mute) {
        engine_->audioStopSendLocal(kAVLibSession);
    } else {
        engine_->audioStartSendLocal(kAVLibSession);
    }
    return engine_->audioSetMute(mute ? 1 : 0);
}

int VXAVLibCaller::SetLoudSpeakerEnable(bool enable) {
    return engine_->audioSetLoudspeakerStatus(enable ? 1 : 0);
}

std::string VXAVLibCaller::getIPAddress() {
    std::string wifi, cellular;
    for (const auto& entry : device::NetworkInterfaces::list()) {
        // A later entry of the same name replaces an earlier one.
        if (entry.name == "en0") wifi = entry.ipv4Address;
        if (entry.name == "pdp_ip0") cellular = entry.ipv4Address;
    }
    if (!wifi.empty()) return wifi;
    if (!cellular.empty()) return cellular;
    return "error";
}
