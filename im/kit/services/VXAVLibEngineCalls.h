#pragma once

#include "platform/kits/VoiceEngineCalls.h"

// The voice engine's calls the bridge makes, by their names in the engine's C interface. The
// bridge reaches the engine only through this table, so that tests can see the order of the
// calls while the engine still does the work.
struct VXAVLibEngineCalls {
    int (*engineInit)(const UMCS_EngineConfig* config);
    int (*engineUninit)();
    int (*audioCreateLocal)(int session);
    int (*audioSetLocalCodec)(int codec);
    int (*transportStart)(const char* ownIp, int localPort, const char* remoteIp, int remotePort,
                          UMCS_TransportNotify notify, const char* session);
    int (*audioCreateRemote)(int session);
    int (*audioStartRecvRemote)(int session);
    int (*audioStartSendLocal)(int session);
    int (*audioStopSendLocal)(int session);
    int (*audioSetMute)(int flag);
    int (*audioSetLoudspeakerStatus)(int flag);
    int (*audioDeleteLocal)(int session);
    int (*audioStopRecvRemote)(int session);
    int (*audioDeleteRemote)(int session);
    int64_t (*transportRelayDatagrams)();

    // The engine's own functions.
    static const VXAVLibEngineCalls& engine();
};

// Test hook: the table the shared bridge calls through (the engine's own after a reset).
struct VXAVLibCallerTesting {
    static void useEngineCalls(const VXAVLibEngineCalls& calls);
};
