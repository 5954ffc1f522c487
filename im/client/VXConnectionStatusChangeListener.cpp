/*
 * Turns engine error codes into retries and stored connection statuses, and tells the delegates.
 * Each code hops to the main queue, where handleCode first decides about retries and then about
 * the status, and a suspended state ends the work before either.
 */
#include "im/client/VXConnectionStatusChangeListener.h"

#include <cstdio>

#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXIMInternalClient.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "platform/base/Queue.h"

void VXConnectionStatusChangeListener::OnException(int code, const char*) {
    base::mainQueue().async([code] { handleCode(code); });
}

void VXConnectionStatusChangeListener::handleCode(int code) {
    auto& state = VXIMClient::sharedVXIMClient().state();
    auto& internal = VXIMInternalClient::sharedVXIMInternalClient();
    std::fprintf(stderr, "VXConnectionStatusChangeListener ==>%d\n", code);
    std::fprintf(stderr, "__global_last_connection_status : %ld\n", static_cast<long>(state.lastStatus()));
    if (state.suspended) return;

    const int before = state.lastStatus();
    const bool holding = before == VXConnectionStatusKickedOffline ||
                         before == VXConnectionStatusConnecting || before == VXConnectionStatusSignedOut;
    switch (code) {
        case vxcode::kStoreReady:
            internal.stopRetry();
            break;
        case vxcode::kNoConnection:
        case 30013:
        case 30014:
            // A connection that is being made, was kicked or was signed out is not retried for
            // these codes; 30002 and 30011 below retry regardless.
            if (!holding) internal.startRetry();
            break;
        case vxcode::kNetworkUnavailable:
        case 30011:
            internal.startRetry();
            break;
        default:
            break;
    }

    // Read again instead of using before, so a status set during the switch counts.
    const int status = state.lastStatus();
    // While a connect is pending its own answer settles the status, so neither delegate hears of
    // this code.
    if (status == VXConnectionStatusConnecting) {
        std::fprintf(stderr, "is connecting, wait response\n");
        return;
    }
    // Kicked and signed out stay as they are whatever the code, and only the watch delegate is
    // called. Otherwise the delegate is told even when the mapped status equals the stored one.
    if (status != VXConnectionStatusKickedOffline && status != VXConnectionStatusSignedOut) {
        const int mapped = VXConnectionStatusFromCode(code);
        state.setLastStatus(mapped);
        if (auto delegate = state.connectionDelegate()) delegate->onConnectionStatusChanged(mapped);
    }
    if (auto watch = state.watchKitStatusDelegate())
        watch->notifyWatchKitConnectionStatusChanged(state.lastStatus());
}
