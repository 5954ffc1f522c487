#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQInviteOverlay.h"
#include "Classes/Talent/KQInviteView.h"
#include "platform/device/MessageComposeViewController.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ViewController;
}  // namespace ui

// The bar under a candidate's resume (the nib "KQResumeDetailsBottomView"): the main button's
// title and action follow the candidate's state (the leading digits of Status, a minus sign
// included; none read as 0), the others button opens a menu of the further actions of that
// state. Actions that change the state ask first, send, and call the host's refresh before they
// report success. Alerts, overlays, the composer and pushed screens use the host: the screen
// that shows the bar.
class KQResumeDetailsBottomView : public ui::View,
                                  public device::MessageComposeViewControllerDelegate,
                                  public KQInviteViewDelegate {
  public:
    using ui::View::View;
    static constexpr const char* kNibName = "KQResumeDetailsBottomView";
    static constexpr const char* kNibMainTitle = "面试邀请";
    static constexpr const char* kHiddenPhoneText = "此简历暂未公开号码, 您可以选择站内沟通";
    static constexpr const char* kAlertTitle = "提示信息";
    static constexpr const char* kNoTextMessages = "设备没有短信功能";
    static constexpr const char* kComposerTitle = "发送短信";

    enum class Action {
        Invite,
        UpdateInviteInfo,
        Employ,
        EliminateResumes,
        ToPending,
        InterviewEvaluation,
        Shoucang,
        PhoneCall,
        Message,
        Talk
    };
    struct Entry {
        std::string title;
        Action action;
    };
    // The main button of a state, none for a state outside 0 to 9 (the nib title stays).
    [[nodiscard]] static std::optional<Entry> mainEntry(int state);
    // The menu of a state, in order; empty outside 0 to 9.
    [[nodiscard]] static std::vector<Entry> menuEntries(int state);
    // The state number of a Status text.
    [[nodiscard]] static int stateOf(const std::optional<std::string>& status);

    static std::shared_ptr<KQResumeDetailsBottomView> loadFromNib();
    // The bar docked along host's bottom, height points high, acting on the record.
    static std::shared_ptr<KQResumeDetailsBottomView> dockIn(ui::View& host,
                                                             std::shared_ptr<KQReceiveResumeModel> model,
                                                             double height);
    ~KQResumeDetailsBottomView() override;
    std::string className() const override { return "KQResumeDetailsBottomView"; }

    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    // After every change the backend took (a state moved, an invitation, an evaluation).
    void setNeedsRefreshData(std::function<void()> block) { needsRefreshData_ = std::move(block); }
    // After a hire, a rejection or a return to pending the backend took, before needsRefreshData:
    // the lists that hold the candidate by its state are out of date.
    void setStateMoved(std::function<void()> block) { stateMoved_ = std::move(block); }
    // For a host that keeps its page after a change (the resume info pages): reads where the
    // candidate stands now in the record's position, writes it into the record (Status and
    // DisposeStatus) and shows that state's buttons. Until the answer the buttons are disabled,
    // the move just made may no longer be allowed; they stay so when the state cannot be read
    // (the refusal's message or the no-network notice says why).
    void reloadState();

    void othersButtonClick(ui::Button& sender);
    void moreBtnClick(ui::Button& sender);
    void run(Action action);
    void invite();
    void updateInviteInfo();
    void employ();
    void eliminateResumes();
    void toPending();
    void interviewEvaluation();
    void shoucang();
    void phoneCall();
    void message();
    void talk();
    void inviteViewRemoveFromeSuperViewWithStatus(bool status) override;
    void coverBtnClick() { inviteOverlay_.coverBtnClick(); }
    void messageComposeViewControllerDidFinishWithResult(device::MessageComposeViewController& controller,
                                                         device::MessageComposeResult result) override;

    [[nodiscard]] std::shared_ptr<ui::Button> mainButton() const { return mainButton_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> othersButton() const { return othersButton_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> coverBtn() const { return inviteOverlay_.coverBtn(); }
    [[nodiscard]] const std::shared_ptr<KQInviteView>& inviteView() const {
        return inviteOverlay_.inviteView();
    }
    [[nodiscard]] const std::shared_ptr<device::MessageComposeViewController>& controller() const {
        return controller_;
    }

  private:
    static std::shared_ptr<ui::View> fromNib();
    [[nodiscard]] std::shared_ptr<ui::ViewController> host() const;
    // A visitor gets the login screen (the host pushes nothing; its gate shows the login).
    bool sendVisitorToLogin();
    void confirmThen(const std::string& title, const std::string& question, const std::string& confirm,
                     std::function<void(KQResumeDetailsBottomView&)> then);
    void changeState(const char* question, const char* action);
    void showInviteForm(bool isUpdate);
    void back();

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::function<void()> needsRefreshData_;
    std::function<void()> stateMoved_;
    std::weak_ptr<ui::Button> mainButton_, othersButton_;
    std::shared_ptr<device::MessageComposeViewController> controller_;
    // The invitation form over the host while it is open.
    KQInviteOverlay inviteOverlay_;
};
