#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQInvitePositonModel.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
class TextField;
}  // namespace ui

// The host of an invitation form: told once the form is done, YES after the backend took the
// invitation, NO when the user cancelled. The host removes the form in both cases.
class KQInviteViewDelegate {
  public:
    virtual ~KQInviteViewDelegate() = default;
    virtual void inviteViewRemoveFromeSuperViewWithStatus(bool status) { (void)status; }
};

// The compact invitation form shown over a candidate's resume (the nib "KQInviteView"): position,
// contact, time, telephone and address. It invites (MemberContacts/CompanyIntervie), or with
// isUpdate only moves the arranged interview to another time (UpdateInterviewTime). A position
// the record was received for is fixed, and looked up so that the position's telephone and
// address fill in; in reschedule mode that lookup fills only what the interview left empty.
// Main thread only; the form never removes itself.
class KQInviteView : public ui::View {
  public:
    static constexpr const char* kNibName = "KQInviteView";
    static constexpr const char* kCompanyIntervie = "CompanyIntervie";
    static constexpr const char* kUpdateInterviewTime = "UpdateInterviewTime";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm";
    static constexpr const char* kIncompleteText = "请输入完整";
    // The position field may show a post that is no position of the company (the candidate's
    // wished one): what is missing is one to invite for.
    static constexpr const char* kNoCompanyPositionText = "请点击面试岗位，选择本公司的招聘职位";
    static constexpr const char* kBusyText = "正在发送邀请";
    static constexpr const char* kSentText = "邀请成功";
    static constexpr const char* kPickerTitle = "选择日期";
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 330;

    static void registerNib();
    static std::shared_ptr<KQInviteView> loadFromNib();
    std::string className() const override { return "KQInviteView"; }

    // Set before setModel: setModel reads it.
    bool isUpdate = false;
    std::weak_ptr<KQInviteViewDelegate> delegate;
    // The position the invitation is for.
    std::string postID;
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    // Keeps the record (the host's own: a success writes PositionId, and after a reschedule the
    // new time, into it) and fills the form from it.
    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQInvitePositonModel>& positonModel() const { return positonModel_; }

    // The nib's actions.
    void selectInvitePost();
    void selectInviteTime();
    void confirm() { send(); }
    void send();
    void cancel();

    [[nodiscard]] std::shared_ptr<ui::TextField> invitePost() const { return invitePost_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> contactPerson() const { return contactPerson_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> inviteTime() const { return inviteTime_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> contactTel() const { return contactTel_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::TextField> inviteAddress() const { return inviteAddress_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();
    // A position chosen in the chooser or found by the lookup.
    void fill(const std::shared_ptr<KQInvitePositonModel>& position);
    // Whether what the request sends is there and well formed; else says what is wrong.
    [[nodiscard]] bool checkFields() const;
    void sent();
    void tellDelegate(bool status);

    std::shared_ptr<KQReceiveResumeModel> model_;
    std::shared_ptr<KQInvitePositonModel> positonModel_;
    std::weak_ptr<ui::TextField> invitePost_, contactPerson_, inviteTime_, contactTel_, inviteAddress_;
};
