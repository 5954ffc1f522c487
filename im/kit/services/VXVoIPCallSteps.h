#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class VXMessageContent;

// The steps the call screens share: sending a call content to the other party, tearing the
// media down with the end request on the hub's queue, closing the call screens, drawing the
// call's local port and the alert every failure ends in.
namespace VXVoIPCallSteps {

// Called once, on a thread of the client library: sent, or not with the send's error code.
using SendResult = std::function<void(bool sent, int32_t code)>;

// As a private message to callId, without push text. A send the library refuses at once
// (signed out, say) reports not sent as well, so that the call never waits on it.
void sendToOtherParty(const std::string& callId, std::shared_ptr<VXMessageContent> content,
                      SendResult result);
// A finish content addressed to callId.
std::shared_ptr<VXMessageContent> finishFor(const std::string& callId, uint64_t finishState);

// On the hub's queue: the media down (nothing when none is up), then the end request for the
// session with blocks that do nothing (none goes out without a session). then runs on the
// main queue afterwards, when given.
void tearDownAndEnd(const std::string& callId, const std::string& sessionId, std::function<void()> then = {});
// On the hub's queue: the end request of a call that is no longer the current one, with its
// own relay, ports and local port; the media and any newer call are left alone.
void endStaleSession(const std::string& callId, const std::string& sessionId, const std::string& relayIp,
                     int relayPort, int serverPort, int localPort);
// On the main queue: the hub takes the call screens away.
void closeCallScreens();
// A local port for the call from 10000 to 19998, or the one the bridge was fixed to.
int32_t drawLocalPort();
// Hands the hub the kit's incoming and outgoing call screens.
void installCallScreens();
// A "VexaroKit" text in an alert with the single button "OK"; onOk runs when it is pressed.
void showAlert(const std::string& textKey, std::function<void()> onOk = {});

}  // namespace VXVoIPCallSteps
