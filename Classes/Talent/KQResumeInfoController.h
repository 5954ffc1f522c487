#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShowsResume.h"
#include "Classes/Talent/KQInviteOverlay.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ScrollView;
class StackedView;
}  // namespace ui

// "简历详情": a resume its opener holds already (the opener's own record, not a copy), laid
// out in one scroll: head, basic information, work, education, self-introduction, then the
// button "邀请面试". Three ways to show it: a seeker viewing (no invite controls; the button
// keeps its place hidden), a company from its collected resumes or an ad (inviting opens the
// letter screen), a company otherwise (inviting opens the inline form on a dimmed cover). The
// record's IsInvite, read each time the page appears, turns the controls into a disabled
// "已邀请". A change the bar made reads the candidate's state back into the bar; a hire, a
// rejection or a return to pending also runs the opener's block. Screens below this subsystem make it through the storyboard of its own name, which
// holds nothing else. Open to visitors.
class KQResumeInfoController : public ui::ViewController,
                               public KQShowsResume,
                               public KQAllowGuestAccess,
                               public KQInviteViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQResumeInfoController";
    static constexpr const char* kTitle = "简历详情";
    static constexpr const char* kPageName = "简历信息页";
    static constexpr const char* kInviteTitle = "邀请";
    static constexpr const char* kInvitedTitle = "已邀请";
    static constexpr const char* kInviteButtonTitle = "邀请面试";
    // Room along the bottom for the action bar.
    static constexpr double kBarSpace = 72;
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQResumeInfoController"; }
    std::optional<std::string> pageName() const override { return kPageName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setModel(std::shared_ptr<KQReceiveResumeModel> model) override { model_ = std::move(model); }
    void setIsPersonal(bool isPersonal) override { isPersonal_ = isPersonal; }
    void setIsFromeSearchResume(bool isFromeSearchResume) override {
        isFromeSearchResume_ = isFromeSearchResume;
    }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    [[nodiscard]] bool isPersonal() const { return isPersonal_; }
    [[nodiscard]] bool isFromeSearchResume() const { return isFromeSearchResume_; }
    // Called after each hire, rejection or return to pending the backend took through the action
    // bar (the opener's list marks itself for a reload). An invitation does not call it: the
    // record shows it.
    void setNeedsRefreshData(std::function<void()> block) { needsRefreshData_ = std::move(block); }
    [[nodiscard]] const std::function<void()>& needsRefreshData() const { return needsRefreshData_; }

    // The right item "邀请" and the button "邀请面试".
    void invite();
    void inviteViewRemoveFromeSuperViewWithStatus(bool status) override;
    void coverBtnClick() { inviteOverlay_.coverBtnClick(); }

    [[nodiscard]] std::shared_ptr<ui::Button> inviteBtn() const { return inviteBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> coverBtn() const { return inviteOverlay_.coverBtn(); }
    [[nodiscard]] const std::shared_ptr<KQInviteView>& inviteView() const {
        return inviteOverlay_.inviteView();
    }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> scrollView() const;
    [[nodiscard]] std::shared_ptr<ui::StackedView> contentView() const { return contentView_.lock(); }
    // The action bar along the bottom.
    [[nodiscard]] std::shared_ptr<KQResumeDetailsBottomView> bottomView() const { return bottomView_.lock(); }

  private:
    void setupView();
    void setupFooterView();
    // The controls as the record's IsInvite says.
    void showInvitationState();
    // After a change the bar made: the invitation controls and the bar's state.
    void changedByBar();

    std::shared_ptr<KQReceiveResumeModel> model_;
    bool isPersonal_ = false;
    bool isFromeSearchResume_ = false;
    std::function<void()> needsRefreshData_;
    std::weak_ptr<ui::Button> inviteBtn_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::StackedView> contentView_;
    std::weak_ptr<KQResumeDetailsBottomView> bottomView_;
    KQInviteOverlay inviteOverlay_;
};
