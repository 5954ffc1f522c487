#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQInviteOverlay.h"
#include "Classes/Talent/KQInviteView.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ScrollView;
class StackedView;
}  // namespace ui

// "简历信息": a candidate's resume from the company's interview management, laid out as the
// resume info page with each section's own icon over a hairline, ending in the button
// "修改面试时间". The button opens the invitation form in reschedule mode over a dimmed cover;
// a new time the backend took is written into the record (its InterviewTime and its last
// interview's). A change the action bar made reads the candidate's state back into the bar; a
// hire, a rejection or a return to pending also runs the opener's block. Not open to visitors.
class KQInterviewManageResumeController : public ui::ViewController, public KQInviteViewDelegate {
  public:
    static constexpr const char* kTitle = "简历信息";
    static constexpr const char* kPageName = "面试管理中的简历详情页";
    static constexpr const char* kButtonTitle = "修改面试时间";
    static constexpr double kBarSpace = 72;

    std::string className() const override { return "KQInterviewManageResumeController"; }
    std::optional<std::string> pageName() const override { return kPageName; }
    void viewDidLoad() override;

    void setModel(std::shared_ptr<KQReceiveResumeModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    // Called after each hire, rejection or return to pending the backend took through the action
    // bar (the interview management list marks itself for a reload).
    void setNeedsRefreshData(std::function<void()> block) { needsRefreshData_ = std::move(block); }
    [[nodiscard]] const std::function<void()>& needsRefreshData() const { return needsRefreshData_; }

    // The button: the reschedule form over the page.
    void changeInterviewTime();
    void inviteViewRemoveFromeSuperViewWithStatus(bool status) override;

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
    std::shared_ptr<KQReceiveResumeModel> model_;
    std::function<void()> needsRefreshData_;
    std::weak_ptr<ui::Button> inviteBtn_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::StackedView> contentView_;
    std::weak_ptr<KQResumeDetailsBottomView> bottomView_;
    KQInviteOverlay inviteOverlay_;
};
