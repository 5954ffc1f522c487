#pragma once

// The voice engine's C interface: the calls a call's media bridge makes. Each works on the
// process's one engine (kits::VoiceEngine::shared()) and returns 0 on success and -1 when it
// is refused (the engine not initialised, a channel missing, an argument out of range), unless
// said otherwise. The media session number is 1; other numbers are refused.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// External-transport callbacks: used only in transport modes other than 0, which this
// engine does not offer.
typedef int (*UMCS_ExternalSend)(const void* data, int length);
typedef void (*UMCS_ExternalData)(const char* data, int length);
// Receives the engine's trace lines whose level is among the configuration's filter bits.
typedef void (*UMCS_Trace)(int level, const char* text);
// Told when the transport cannot carry the call's audio any more (a send failed).
typedef void (*UMCS_TransportNotify)(int code, const char* text);

// Trace levels (bits of the filter).
enum { UMCS_TRACE_STATE = 1, UMCS_TRACE_INFO = 2, UMCS_TRACE_WARNING = 4 };

typedef struct UMCS_EngineConfig {
    uint8_t sessionKind;    // 0: the standard media session
    int32_t transportMode;  // 0: the engine's own UDP transport
    UMCS_ExternalSend externalSendRtp;
    UMCS_ExternalSend externalSendRtcp;
    UMCS_ExternalSend externalSendVideoRtp;
    UMCS_ExternalSend externalSendVideoRtcp;
    UMCS_ExternalData externalData;
    int32_t traceFilter;
    UMCS_Trace trace;
} UMCS_EngineConfig;

// Readies the engine for channels; 0 at once when it is up already. Refused without a
// configuration, or for a session kind or transport mode other than 0.
int UMCS_Engine_Init(const UMCS_EngineConfig* config);
// Stops sending and receiving, joins the engine's threads, closes the transport and forgets
// the channels; the engine can be initialised again. 0 also when it was not up.
int UMCS_Engine_Uninit(void);

// A sending channel; the loudspeaker goes off.
int UMCS_Audio_CreateLocal(int session);
// The sending channel's codec: entry 7 of the codec table (Opus, 16 kHz, 320-sample frames,
// mono, 32,000 bit/s) is the only one.
int UMCS_Audio_SetLocalCodec(int codec);
// Opens the UDP transport: a socket bound, with address reuse, to the own IPv4 address and
// the call's local port, sending only to the relay and taking datagrams only from the relay's
// address and port. Refused (-1, nothing sent) when an address is not dotted IPv4 (the text
// "error" included) or not one host's (the wildcard, broadcast, a multicast group), a port is
// outside 1 to 65535, or the socket cannot be bound. The
// session text is not used.
int UMCS_Transport_Start(const char* ownIp, int localPort, const char* remoteIp, int remotePort,
                         UMCS_TransportNotify notify, const char* session);
// A receiving channel.
int UMCS_Audio_CreateRemote(int session);
// The relay's audio is decoded and played.
int UMCS_Audio_StartRecvRemote(int session);
// The microphone's audio is coded and sent, 20 ms at a time. While the transport is open and
// no speech is sent (before this, after stopping, while muted), a keep-alive without sound goes
// to the relay once a second.
int UMCS_Audio_StartSendLocal(int session);
int UMCS_Audio_StopSendLocal(int session);
// While muted (flag not 0) no speech is sent.
int UMCS_Audio_SetMute(int flag);
// Recorded: the audio comes from the loudspeaker (not 0) or the earpiece.
int UMCS_Audio_SetLoudspeakerStatus(int flag);
int UMCS_Audio_DeleteLocal(int session);
int UMCS_Audio_StopRecvRemote(int session);
int UMCS_Audio_DeleteRemote(int session);
// How many datagrams the transport took from the relay since it opened, speech and keep-alives
// alike: what tells a call whose far side went silent from one that lives; -1 without a
// transport.
int64_t UMCS_Transport_RelayDatagrams(void);

#ifdef __cplusplus
}
#endif
