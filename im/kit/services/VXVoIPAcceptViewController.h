#pragma once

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

// The talking screen both parties see once the call is connected: mute, loudspeaker, hang-up
// and a call clock that runs from loading until the call ends. Hang-up or the other party's
// finish tears the media down, sends this side's end request on the hub's queue and closes the
// call screens. So does a call whose transport hears nothing from the relay (neither speech
// nor keep-alives: the far side's app died, the network went) for kMediaSilenceTimeOutSeconds:
// it sends the other party a finish and says the connection failed. Main thread only; send
// results and notifications hop to it.
class VXVoIPAcceptViewController : public VXVoIPBaseViewController {
  public:
    // A talk whose media falls silent this long ends, on the app's clock.
    static constexpr double kMediaSilenceTimeOutSeconds = 60;
    // How often the screen looks at what the transport heard.
    static constexpr double kMediaWatchSeconds = 1;

    VXVoIPAcceptViewController(const std::string& targetId, const std::string& sessionId,
                               const std::string& targetName, const std::string& portraitUri);
    ~VXVoIPAcceptViewController() override;
    std::string className() const override { return "VXVoIPAcceptViewController"; }

    void configureGUI() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void receivedVoIPCallStateNotification(const std::shared_ptr<VXMessageContent>& content) override;

    void muteStatusWillChange();
    void speakerStatusWillChange();
    void dropVoIPCallEvent();
    void startCalculateTime();
    void stopCalculateTime();
    void updateTimeConsumingIndicator();

    // The clock for so many whole seconds: "mm:ss", from an hour "hh:mm:ss", the hours
    // staying at 99 from 360,000 seconds on.
    static std::string timeConsumingText(int64_t seconds);

    [[nodiscard]] std::shared_ptr<ui::Label> timeConsumingLabel() const { return timeConsumingLabel_; }
    [[nodiscard]] std::shared_ptr<ui::Button> muteButton() const { return muteButton_; }
    [[nodiscard]] std::shared_ptr<ui::Button> speakerButton() const { return speakerButton_; }
    [[nodiscard]] std::shared_ptr<ui::Button> dropButton() const { return dropButton_; }
    [[nodiscard]] bool isClockRunning() const;

  private:
    void endCall();
    // Every kMediaWatchSeconds: what the transport heard since the last look.
    void watchMedia();
    void mediaWentSilent();

    double startTime_ = 0;  // uptime
    bool ending_ = false;
    std::shared_ptr<base::Timer> callConsumeTimer_;
    std::shared_ptr<base::Timer> mediaWatch_;
    // The transport's count of datagrams from the relay at the last look, and when (uptime)
    // it last moved; both taken first when the talk starts.
    int64_t heardDatagrams_ = -1;
    double heardAt_ = 0;
    std::shared_ptr<ui::Label> timeConsumingLabel_;
    std::shared_ptr<ui::Button> muteButton_;
    std::shared_ptr<ui::Button> speakerButton_;
    std::shared_ptr<ui::Button> dropButton_;
};
