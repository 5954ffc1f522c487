#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "im/kit/services/VXVoIPBaseViewController.h"

namespace base {
class Timer;
}
namespace ui {
class Button;
}

// The caller's screen while the callee has not answered: it starts the call at the signalling
// server, sets up the media towards the relay (its microphone sending nothing until the
// acceptance), sends the invitation and rings back until the acceptance (the talking screen
// follows), a finish, the end button or 60 seconds without an answer. Every failure before the answer ends in
// one alert whose button closes the call screens. A signalling result that comes after the screen was closed
// sets up no media and ends its session. Main thread; signalling and send results hop to the hub's queue or
// the main queue.
class VXVoIPCallingViewController : public VXVoIPBaseViewController {
  public:
    static constexpr double kAcceptTimeOutSeconds = 60;

    VXVoIPCallingViewController(const std::string& callId, const std::string& targetName,
                                const std::string& portraitUri);
    ~VXVoIPCallingViewController() override;
    std::string className() const override { return "VXVoIPCallingViewController"; }

    void configureGUI() override;
    void viewDidLoad() override;
    void receivedVoIPCallStateNotification(const std::shared_ptr<VXMessageContent>& content) override;

    void startVoIPCalling();
    void cancelVoIPCallingEvent();
    // Ends the call that is running; closes the call screens afterwards when asked.
    void cancelVoIPCalling(bool close);
    void updateGUIByCallingState(bool sent, int32_t errorCode);
    void showErrorAlert(const std::string& textKey);
    void acceptTimeOut();
    void startPlayRing(const std::string& path);
    void stopPlayRing();

    [[nodiscard]] std::shared_ptr<ui::Button> endButton() const { return endButton_; }
    [[nodiscard]] uint64_t finishState() const { return finishState_; }

  private:
    // On the hub's queue: the media, then the invitation.
    void setUpMediaAndInvite(const std::string& sessionId, const std::string& relayIp, int relayPort,
                             int serverPort);

    uint64_t finishState_ = 0;
    int32_t localPort_ = 0;            // this call's, drawn when the screen loads
    std::atomic<bool> closed_{false};  // set on the main thread, read on the queue
    std::shared_ptr<base::Timer> acceptTimer_;
    std::shared_ptr<ui::Button> endButton_;
};
