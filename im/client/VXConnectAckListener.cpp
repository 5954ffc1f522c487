/*
 * Takes the engine's answer to a connect over to the main queue and turns it into handler calls,
 * delegate news, a stored status and the start or stop of retries. The setters fill three handler
 * slots under a mutex, and handleAnswer empties them, so a second answer to the same connect finds
 * none. Handlers run on the global queue, while the status and watch delegates are called on the
 * main one.
 */
#include "im/client/VXConnectAckListener.h"

#include <cstdio>
#include <string>

#include "im/client/VXIMClientState.h"
#include "im/client/VXIMInternalClient.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "platform/base/Queue.h"

void VXConnectAckListener::setHandlers(VXIMClient::ConnectSuccess success, VXIMClient::ErrorHandler error,
                                       VXIMClient::TokenIncorrect tokenIncorrect) {
    std::lock_guard lock(mutex_);
    success_ = std::move(success);
    error_ = std::move(error);
    tokenIncorrect_ = std::move(tokenIncorrect);
}

// An answer empties all three slots, so after one only setHandlers puts a token-incorrect handler
// back.
void VXConnectAckListener::setSuccessAndError(VXIMClient::ConnectSuccess success,
                                              VXIMClient::ErrorHandler error) {
    std::lock_guard lock(mutex_);
    success_ = std::move(success);
    error_ = std::move(error);
}

void VXConnectAckListener::OnConnectAck(int status, const char* text) {
    // The engine's text lives only during this call.
    std::string userId = text ? text : "";
    base::mainQueue().async([this, status, userId = std::move(userId)] { handleAnswer(status, userId); });
}

void VXConnectAckListener::handleAnswer(int status, const std::string& userId) {
    auto& client = VXIMClient::sharedVXIMClient();
    auto& state = client.state();
    auto& internal = VXIMInternalClient::sharedVXIMInternalClient();
    internal.clearConnectTimer();

    // Each connect's handlers run at most once.
    VXIMClient::ConnectSuccess success;
    VXIMClient::ErrorHandler error;
    VXIMClient::TokenIncorrect tokenIncorrect;
    {
        // The lock covers only the swap. The handlers are called after it is released, so one of
        // them may store new handlers without a deadlock.
        std::lock_guard lock(mutex_);
        success.swap(success_);
        error.swap(error_);
        tokenIncorrect.swap(tokenIncorrect_);
    }
    auto tellDelegate = [&state](int value) {
        if (auto delegate = state.connectionDelegate()) delegate->onConnectionStatusChanged(value);
    };

    if (status != 0) {
        std::fprintf(stderr, "VXConnectAckListener status ==>%d\n", status);
        // An answer to a connect the user has since signed out of changes nothing.
        if (state.lastStatus() == VXConnectionStatusSignedOut) return;
        // Both ends count: 30002 and 31000 start a retry, 30001 and 31004 do not.
        if (status >= vxcode::kNetworkUnavailable && status <= vxcode::kConnectAckTimeout)
            internal.startRetry();
        if (status == vxcode::kTokenIncorrect) {
            internal.clearCurrentToken();
            // With a handler set, the delegate is not told of the refused token, though the stored
            // status still becomes unconnected below. Without one, the delegate gets the raw
            // 31004.
            if (tokenIncorrect) {
                base::globalQueue().async([tokenIncorrect] { tokenIncorrect(); });
            } else {
                base::mainQueue().async([tellDelegate] { tellDelegate(vxcode::kTokenIncorrect); });
            }
        } else {
            if (error) base::globalQueue().async([error, status] { error(status); });
            // The delegate is called before the new status is stored, so it still finds the
            // earlier one in the state.
            tellDelegate(VXConnectionStatusUnconnected);
        }
        state.setLastStatus(VXConnectionStatusUnconnected);
    } else {
        auto user = state.currentUserInfo();
        // A record already held for the same id is kept, because the new one would carry nothing
        // but the id.
        if (!user || user->userId() != userId)
            state.setCurrentUserInfo(std::make_shared<VXUserInfo>(userId, std::nullopt, std::nullopt));
        if (success) {
            // The id is read when the block runs, not when the answer came.
            base::globalQueue().async([success, &state] { success(state.currentUserId().value_or("")); });
        }
        tellDelegate(VXConnectionStatusConnected);
        state.setLastStatus(VXConnectionStatusConnected);
        internal.stopRetry();
    }
    if (auto watch = state.watchKitStatusDelegate())
        watch->notifyWatchKitConnectionStatusChanged(state.lastStatus());
}
