#pragma once

#include <memory>
#include <string>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/View.h"

struct KQInterviewDetailsModel;
struct KQResumeStateCellModel;

namespace ui {
class Button;
class Label;
}  // namespace ui

// The interview of an application: contact person, time, telephone and address, with a call
// to the recruiter and the refusal of the interview. Only an invitation the seeker has not
// refused (the row's `Status` kRefusableStatus) can be refused; calling stays possible. As high
// as its content down to the bottom of its buttons (layoutForWidth).
class KQInterviewDetailsInfoView : public ui::View, public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kRefuseMessage = "您确定拒绝此面试?";

    static std::shared_ptr<KQInterviewDetailsInfoView> make();
    std::string className() const override { return "KQInterviewDetailsInfoView"; }

    // The row record first, then the details record; the latter fills the labels.
    void setRsmodel(std::shared_ptr<KQResumeStateCellModel> rsmodel) { rsmodel_ = std::move(rsmodel); }
    void setModel(std::shared_ptr<KQInterviewDetailsModel> model);
    // The refusal is no longer offered.
    void controlsReadOnly();
    // Lays the block out at the width and takes the height of its content.
    void layoutForWidth(double width);

    // Offers the recruiter's numbers; a chosen one is recorded, then dialled.
    void contactBtnClick(ui::Button& sender);
    // Asks before refusing the interview.
    void rejectBtnClick(ui::Button& sender);
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

    // A button of a read-only block: disabled and grey.
    static void greyOut(ui::Button& button);

    [[nodiscard]] std::shared_ptr<ui::Label> linkman() const { return linkman_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> interviewTime() const { return interviewTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> telephone() const { return telephone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> interviewAddress() const { return interviewAddress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> btnView() const { return btnView_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> contactBtn() const { return contactBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Button> rejectBtn() const { return rejectBtn_.lock(); }

  private:
    void build();
    void refuse();
    void call(const std::string& number);

    std::shared_ptr<KQInterviewDetailsModel> model_;
    std::shared_ptr<KQResumeStateCellModel> rsmodel_;
    std::weak_ptr<ui::View> mainView_;
    std::weak_ptr<ui::Label> linkman_;
    std::weak_ptr<ui::Label> interviewTime_;
    std::weak_ptr<ui::Label> telephone_;
    std::weak_ptr<ui::Label> interviewAddress_;
    std::weak_ptr<ui::View> btnView_;
    std::weak_ptr<ui::Button> contactBtn_;
    std::weak_ptr<ui::Button> rejectBtn_;
    // A request of the block is under way: its buttons send nothing more meanwhile.
};
