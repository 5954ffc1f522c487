#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceProfileBaseCell.h"

class VXPublicServiceProfile;
namespace ui {
class Switch;
}

// The profile row whose switch says whether the account's messages are pushed. Flipping it asks
// the client library to block or deliver the conversation's pushes; while that request runs the
// switch takes no further flip, and when the library refuses it the switch goes back to where it
// was, so it never shows a setting that was not made.
class VXPublicServiceProfileRcvdMsgCell : public VXPublicServiceProfileBaseCell {
  public:
    VXPublicServiceProfileRcvdMsgCell();
    std::string className() const override { return "VXPublicServiceProfileRcvdMsgCell"; }

    void setTitleText(const std::string& title);
    // Sets the switch (no request).
    void setOn(bool on);
    void setServiceProfile(std::shared_ptr<VXPublicServiceProfile> profile);

    [[nodiscard]] const std::shared_ptr<VXPublicServiceProfile>& serviceProfile() const {
        return serviceProfile_;
    }
    [[nodiscard]] const std::shared_ptr<ui::Label>& title() const { return title_; }
    [[nodiscard]] const std::shared_ptr<ui::Switch>& switcher() const { return switcher_; }
    // The switch's handler.
    void switchAction();

  private:
    void setup();
    void updateFrame();
    // The request's outcome, on the main queue: the switch shows `on` and takes flips again.
    void settle(bool on);

    std::shared_ptr<VXPublicServiceProfile> serviceProfile_;
    std::shared_ptr<ui::Label> title_;
    std::shared_ptr<ui::Switch> switcher_;
};
