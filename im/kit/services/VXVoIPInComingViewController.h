#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "im/kit/services/VXVoIPBaseViewController.h"

class VXVoIPCallMessage;
namespace base {
class Timer;
}
namespace ui {
class Button;
}

// The callee's screen: it rings until answer, reject or the caller's finish. Answering accepts
// the call at the signalling server, sets up the media towards the invitation's relay, sends
// the acceptance and shows the talking screen (a second answer meanwhile is ignored); a refused
// acceptance or media that cannot be set up leave the screen up with an alert, so that
// rejecting still ends the call (or answering tries again). A screen
// still up kRingTimeOutSeconds after it came (the caller's finish never arrived: its app died,
// its network went) ends as a missed call: a finish to the caller, the media down and the end
// request once answer was pressed, and the screens closed, so that the next call can come in.
// Main thread; signalling and send results hop to the hub's queue or the main queue.
class VXVoIPInComingViewController : public VXVoIPBaseViewController {
  public:
    // The caller's own answer time-out.
    static constexpr double kRingTimeOutSeconds = 60;

    VXVoIPInComingViewController(const std::string& inComingId, const std::string& targetName,
                                 const std::string& portraitUri);
    ~VXVoIPInComingViewController() override;
    std::string className() const override { return "VXVoIPInComingViewController"; }

    void setVoipMsg(std::shared_ptr<VXVoIPCallMessage> voipMsg) { voipMsg_ = std::move(voipMsg); }
    [[nodiscard]] std::shared_ptr<VXVoIPCallMessage> voipMsg() const { return voipMsg_; }

    void configureGUI() override;
    void viewDidLoad() override;
    void receivedVoIPCallStateNotification(const std::shared_ptr<VXMessageContent>& content) override;

    void acceptVoIPCallEvent();
    void rejectVoIPCallEvent();
    void ringTimeOut();

    [[nodiscard]] std::shared_ptr<ui::Button> answerButton() const { return answerButton_; }
    [[nodiscard]] std::shared_ptr<ui::Button> rejectButton() const { return rejectButton_; }
    [[nodiscard]] uint64_t finishState() const { return finishState_; }

  private:
    // On the hub's queue, after the server took the acceptance.
    void setUpMediaAndAccept();
    void showAcceptFailure(const std::string& textKey);
    void stopRingTimer();

    std::shared_ptr<VXVoIPCallMessage> voipMsg_;
    std::string remoteIP_;
    int32_t remotePort_ = 0;
    int32_t remoteControlPort_ = 0;
    uint64_t finishState_ = 1;
    // From answer until the acceptance failed or the talk began: a second answer sends nothing.
    bool answering_ = false;
    // Set on the main thread, read on the hub's queue: the call ended here, or went on to the
    // talking screen.
    std::atomic<bool> closed_{false};
    std::shared_ptr<base::Timer> ringTimer_;
    std::shared_ptr<ui::Button> answerButton_;
    std::shared_ptr<ui::Button> rejectButton_;
};
