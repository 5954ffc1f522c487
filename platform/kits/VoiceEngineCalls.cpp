/*
 * Lets C callers drive the voice engine: each function hands its arguments unchanged to one method
 * of the process's shared engine and returns that method's result. No state, check or lock lives
 * here, so refusals and thread safety come from the engine. Whichever function is called first
 * also creates the engine, through shared(), but UMCS_Engine_Init must succeed before channels or
 * a transport are accepted.
 */
#include "platform/kits/VoiceEngineCalls.h"

#include "platform/kits/VoiceEngine.h"

extern "C" {

int UMCS_Engine_Init(const UMCS_EngineConfig* config) {
    return kits::VoiceEngine::shared().init(config);
}
int UMCS_Engine_Uninit(void) {
    return kits::VoiceEngine::shared().uninit();
}
int UMCS_Audio_CreateLocal(int session) {
    return kits::VoiceEngine::shared().createLocal(session);
}
int UMCS_Audio_SetLocalCodec(int codec) {
    return kits::VoiceEngine::shared().setLocalCodec(codec);
}
// The engine keeps the notify pointer, not a copy of what it points to, so the function must stay
// callable until UMCS_Engine_Uninit has returned.
int UMCS_Transport_Start(const char* ownIp, int localPort, const char* remoteIp, int remotePort,
                         UMCS_TransportNotify notify, const char* session) {
    return kits::VoiceEngine::shared().transportStart(ownIp, localPort, remoteIp, remotePort, notify,
                                                      session);
}
int UMCS_Audio_CreateRemote(int session) {
    return kits::VoiceEngine::shared().createRemote(session);
}
int UMCS_Audio_StartRecvRemote(int session) {
    return kits::VoiceEngine::shared().startRecvRemote(session);
}
int UMCS_Audio_StartSendLocal(int session) {
    return kits::VoiceEngine::shared().startSendLocal(session);
}
int UMCS_Audio_StopSendLocal(int session) {
    return kits::VoiceEngine::shared().stopSendLocal(session);
}
int UMCS_Audio_SetMute(int flag) {
    return kits::VoiceEngine::shared().setMute(flag);
}
int UMCS_Audio_SetLoudspeakerStatus(int flag) {
    return kits::VoiceEngine::shared().setLoudspeakerStatus(flag);
}
int UMCS_Audio_DeleteLocal(int session) {
    return kits::VoiceEngine::shared().deleteLocal(session);
}
int UMCS_Audio_StopRecvRemote(int session) {
    return kits::VoiceEngine::shared().stopRecvRemote(session);
}
int UMCS_Audio_DeleteRemote(int session) {
    return kits::VoiceEngine::shared().deleteRemote(session);
}
int64_t UMCS_Transport_RelayDatagrams(void) {
    return kits::VoiceEngine::shared().relayDatagrams();
}

}  // extern "C"
