#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class VXMessageContent;
class VXUserInfo;
namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

// The base of the three call screens: the other party's portrait, name and a state line on
// black, kept up to date from the call hub's notifications. Loading the view observes the
// hub's user-info answers and, once loaded, its call-state notifications, until the screen
// goes. A subclass adds its own views by overriding configureGUI, calling this one first; the
// base calls it when the view loads and again, on the main thread, whenever a late user-info
// answer brings a new name or portrait. Main thread only, except that the notifications may
// come from any thread.
class VXVoIPBaseViewController : public ui::ViewController {
  public:
    VXVoIPBaseViewController();
    ~VXVoIPBaseViewController() override;
    std::string className() const override { return "VXVoIPBaseViewController"; }

    void loadView() override;
    void viewDidLoad() override;

    // Builds the screen's views anew (the state line empty). Subclasses call it first.
    virtual void configureGUI();
    // Takes the answer's name and portrait and builds the views again; nothing for none or
    // for an answer about another user than callId.
    void receivedUserinfoUpdate(const std::shared_ptr<VXUserInfo>& userInfo);
    // A received acceptance or finish, on the main thread; the base does nothing.
    virtual void receivedVoIPCallStateNotification(const std::shared_ptr<VXMessageContent>& content) {}

    // The other party's user id (the callee when calling out, the caller when called).
    [[nodiscard]] const std::string& callId() const { return callId_; }
    void setCallId(std::string callId) { callId_ = std::move(callId); }
    [[nodiscard]] const std::string& sessionId() const { return sessionId_; }
    void setSessionId(std::string sessionId) { sessionId_ = std::move(sessionId); }
    [[nodiscard]] const std::string& targetName() const { return targetName_; }
    void setTargetName(std::string name) { targetName_ = std::move(name); }
    [[nodiscard]] const std::string& portraitImageUri() const { return portraitImageUri_; }
    void setPortraitImageUri(std::string uri) { portraitImageUri_ = std::move(uri); }
    // The portrait shown: the local file of portraitImageUri when it lies in the app's
    // sandbox folder or resources and reads as an image, else the default portrait.
    [[nodiscard]] std::shared_ptr<const ui::Image> portraitImage() const { return portraitImage_; }

    [[nodiscard]] std::shared_ptr<ui::Label> callingStateLabel() const { return callingStateLabel_; }
    [[nodiscard]] std::shared_ptr<ui::Label> targetNameLabel() const { return targetNameLabel_; }
    [[nodiscard]] std::shared_ptr<ui::ImageView> portraitView() const { return portraitView_; }

  private:
    void observeUserInfo();
    void observeCallState();

    std::string callId_;
    std::string sessionId_;
    std::string targetName_;
    std::string portraitImageUri_;
    std::shared_ptr<const ui::Image> portraitImage_;
    std::shared_ptr<ui::ImageView> portraitView_;
    std::shared_ptr<ui::Label> targetNameLabel_;
    std::shared_ptr<ui::Label> callingStateLabel_;
};
