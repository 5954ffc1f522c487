#pragma once

#include <memory>
#include <string>

#include "Classes/Messaging/AttentionAndReportModel.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
}  // namespace ui

// The bar under a chat user's details page (the top-level object of the nib kNibName): follow
// or unfollow, report, and chat with the user its record names. Follow and report succeed
// only when the backend accepts them: the follow button then flips and the success is shown;
// a refusal shows the answer's message and a failed call the no-network notice, and the
// button stays as it was. A tap while its request runs sends nothing. Outlets carry their
// names as accessibility labels. Main thread only.
class PersonalDetailsPageToolBar : public ui::View {
  public:
    static constexpr const char* kNibName = "PersonalDetailsPageToolBar";
    static constexpr double kHeight = 49;
    static constexpr const char* kFollowDone = "操作成功!";
    static constexpr const char* kReportDone = "举报成功,我们将进行审核";
    static constexpr const char* kReportAction = "VexaroChatReport";

    using ui::View::View;
    std::string className() const override { return "PersonalDetailsPageToolBar"; }
    // Registers the nib (repeating is harmless).
    static void registerNib();

    // The record the three actions use; an empty one until the page hands over its own.
    [[nodiscard]] const std::shared_ptr<AttentionAndReportModel>& model();
    void setModel(std::shared_ptr<AttentionAndReportModel> model) { model_ = std::move(model); }

    // Follows the record's user, or unfollows when the button is selected.
    void addAttentionBtnClick(const std::shared_ptr<ui::Button>& sender);
    // Reports the record's user from where the record says.
    void ReportBtnClick();
    // The one-to-one conversation with the record's user, on the page's navigation stack.
    void talk();

    std::weak_ptr<ui::Button> addAttention;  // selected: the user is followed
    std::weak_ptr<ui::Button> report;
    std::weak_ptr<ui::Button> talkBtn;

  private:
    std::shared_ptr<AttentionAndReportModel> model_;
};
