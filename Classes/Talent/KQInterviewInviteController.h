#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQInvitePositonModel.h"
#include "platform/ui/ViewController.h"

struct KQAccount;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// "面试邀请": the invitation as a recruiter's letter to the candidate (MemberContacts/AddHRLetter),
// which the seeker finds among the recruiters' letters. The opener sets the record and pushes it;
// a letter that went marks the record invited and pops the screen. The phone and address shown
// are the position's, for the company to read: the letter carries the company, the candidate,
// the time and the position.
class KQInterviewInviteController : public ui::ViewController {
  public:
    static constexpr const char* kTitle = "面试邀请";
    static constexpr const char* kPageName = "面试邀请页";
    static constexpr const char* kAction = "AddHRLetter";
    static constexpr const char* kPositionPrompt = "请选择岗位";
    static constexpr const char* kTimePrompt = "请选择时间";
    // What the display-only phone and address rows show, in grey, until the chosen position
    // brings its own.
    static constexpr const char* kPositionDetailHint = "选择岗位后显示";
    static constexpr const char* kNoPositionText = "面试岗位不能为空";
    static constexpr const char* kNoTimeText = "面试时间不能为空";
    static constexpr const char* kBusyText = "正在发送邀请";
    static constexpr const char* kSentText = "邀请成功";
    static constexpr const char* kRefusedText = "发送邀请失败，请稍后再试";
    // Six spaces indent the greeting as the first line of a letter.
    static constexpr const char* kGreetingFormat = "      %s先生/小姐，您好！";

    std::string className() const override { return "KQInterviewInviteController"; }
    std::optional<std::string> pageName() const override { return kPageName; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setModel(std::shared_ptr<KQReceiveResumeModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }
    // The position offered; created empty on first use.
    [[nodiscard]] const std::shared_ptr<KQInvitePositonModel>& model1();

    void choosePosition();
    void chooseTime();
    void send();
    void cancle();

    [[nodiscard]] static std::string greeting(const std::string& realName);

    [[nodiscard]] std::shared_ptr<ui::Label> name() const { return name_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> company() const { return company_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> chenghu() const { return chenghu_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> positon() const { return positon_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> time() const { return time_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> phone() const { return phone_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::Label> adress() const { return adress_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::ImageView> positonIndicator() const { return positonIndicator_.lock(); }

  private:
    void build();

    std::shared_ptr<KQAccount> account_;
    std::shared_ptr<KQReceiveResumeModel> model_;
    std::shared_ptr<KQInvitePositonModel> model1_;
    std::weak_ptr<ui::Label> name_, company_, chenghu_, positon_, time_, phone_, adress_;
    std::weak_ptr<ui::ImageView> positonIndicator_;
};
