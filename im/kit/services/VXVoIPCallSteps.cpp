/*
 * Holds the operations that the outgoing and incoming call screens have in common, with no state
 * of its own. Work on the media engine and the signalling is posted to the hub's queue, and work
 * on screens to the main queue. Ids and addresses are copied into the posted blocks, so a step
 * completes even when the screen that asked for it has gone.
 */
#include "im/kit/services/VXVoIPCallSteps.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPCallingViewController.h"
#include "im/kit/services/VXVoIPInComingViewController.h"
#include "im/kit/services/VXVoIPManager.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "platform/base/Queue.h"
#include "platform/ui/AlertView.h"

namespace VXVoIPCallSteps {

// The result must hold a callable, as it is invoked without a check; a caller with no interest in
// it passes an empty lambda.
void sendToOtherParty(const std::string& callId, std::shared_ptr<VXMessageContent> content,
                      SendResult result) {
    // The success block, the error block and the refusal below all need the same callable, which
    // can be moved only once, so they share it.
    auto shared = std::make_shared<SendResult>(std::move(result));
    auto sent = VXIMClient::sharedVXIMClient().sendMessage(
        VXConversationTypePrivate, callId, std::move(content), std::nullopt, std::nullopt,
        [shared](int64_t) { (*shared)(true, 0); }, [shared](int code, int64_t) { (*shared)(false, code); });
    // This report comes on the calling thread, before the function returns, with -1 as the code.
    if (!sent) (*shared)(false, -1);
}

std::shared_ptr<VXMessageContent> finishFor(const std::string& callId, uint64_t finishState) {
    auto finish = std::make_shared<VXVoIPFinishMessage>();
    finish->toId = callId;
    finish->finishState = finishState;
    return finish;
}

// The media goes down before the end request within one block. The follow-up is posted once
// endVoipWith has returned; it does not wait for the request's result, which both empty blocks
// ignore.
void tearDownAndEnd(const std::string& callId, const std::string& sessionId, std::function<void()> then) {
    VXVoIPMessageCenter::sharedInstance().voipSubQueue().async([callId, sessionId, then = std::move(then)] {
        VXAVLibCaller::sharedAVLibCaller().UnInitAVSDK();
        VXVoIPManager::sharedVoipManager().endVoipWith(
            callId, sessionId, [](const std::string&, int32_t) {}, [](int32_t, const std::string&) {});
        if (then) base::mainQueue().async(then);
    });
}

void endStaleSession(const std::string& callId, const std::string& sessionId, const std::string& relayIp,
                     int relayPort, int serverPort, int localPort) {
    VXVoIPMessageCenter::sharedInstance().voipSubQueue().async(
        [callId, sessionId, relayIp, relayPort, serverPort, localPort] {
            VXVoIPManager::sharedVoipManager().endVoipSessionWith(
                callId, sessionId, relayIp, relayPort, serverPort, localPort,
                [](const std::string&, int32_t) {}, [](int32_t, const std::string&) {});
        });
}

void closeCallScreens() {
    base::mainQueue().async([] { VXVoIPMessageCenter::sharedInstance().dismissVoIPViewController(); });
}

int32_t drawLocalPort() {
    return VXAVLibCaller::sharedAVLibCaller().drawVoipLocalPort();
}

// Both makers return the base type, so the hub needs no knowledge of the concrete screens. A
// missing name or portrait address becomes an empty string.
void installCallScreens() {
    VXVoIPMessageCenter::sharedInstance().setCallScreenMakers(
        [](const std::string& callerId, const std::optional<std::string>& name,
           const std::optional<std::string>& portraitUri,
           const std::shared_ptr<VXVoIPCallMessage>& invitation) {
            auto screen = std::make_shared<VXVoIPInComingViewController>(callerId, name.value_or(""),
                                                                         portraitUri.value_or(""));
            // Set before the hub receives the screen, because answering does nothing without an
            // invitation.
            screen->setVoipMsg(invitation);
            return std::static_pointer_cast<VXVoIPBaseViewController>(screen);
        },
        [](const std::string& calleeId, const std::optional<std::string>& name,
           const std::optional<std::string>& portraitUri) {
            return std::static_pointer_cast<VXVoIPBaseViewController>(
                std::make_shared<VXVoIPCallingViewController>(calleeId, name.value_or(""),
                                                              portraitUri.value_or("")));
        });
}

void showAlert(const std::string& textKey, std::function<void()> onOk) {
    auto alert = ui::AlertView::make("", VXKitLocalizedString(textKey), {}, VXKitLocalizedString("OK"));
    // With no follow-up the handler stays unset. The button index is ignored, since the alert has
    // a single button.
    if (onOk) alert->clickedHandler = [onOk = std::move(onOk)](ui::AlertView&, int) { onOk(); };
    alert->show();
}

}  // namespace VXVoIPCallSteps
