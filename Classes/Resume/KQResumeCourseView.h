#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Resume/ResumeCourseModel.h"
#include "platform/ui/Nib.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class Button;
}  // namespace ui

// The course of one application (the nib "KQResumeCourseView"): a header row with a switch
// button; the first opening fetches the steps (MemberContacts/GetResumeCourse) and adds one
// KQResumeCourseCellView per step below the header; closing shrinks the view to its header.
// A successful load, even of no steps, is never fetched again; a failed one is fetched at the
// next opening; an opening while a load runs waits for it. The host loads the nib, sets both ids, adds the view and stacks it by its
// fitting height (sizeThatFits), which follows the switch.
class KQResumeCourseView : public ui::StackedView, public ui::NibAwaking {
  public:
    static constexpr const char* kNibName = "KQResumeCourseView";
    static constexpr double kHeadHeight = 44;
    // Registers the nibs of the view and of its rows; repeating is harmless.
    static void registerNib();
    static std::shared_ptr<KQResumeCourseView> loadFromNib();
    std::string className() const override { return "KQResumeCourseView"; }
    void awakeFromNib() override;

    void setToUserId(std::string toUserId) { toUserId_ = std::move(toUserId); }
    void setPositionId(std::string positionId) { positionId_ = std::move(positionId); }
    [[nodiscard]] const std::string& toUserId() const { return toUserId_; }
    [[nodiscard]] const std::string& positionId() const { return positionId_; }

    // Opens or closes the list (the switch button's action).
    void switchBtnClick(ui::Button& sender);

    [[nodiscard]] std::shared_ptr<ui::Button> switchBtn() const { return switchBtn_.lock(); }
    [[nodiscard]] std::shared_ptr<ui::View> headView() const { return headView_.lock(); }
    // The steps of the last successful load; absent until then.
    [[nodiscard]] const std::optional<std::vector<std::shared_ptr<ResumeCourseModel>>>& resumeCourseArr() const {
        return resumeCourseArr_;
    }
    [[nodiscard]] std::shared_ptr<ui::View> lastView() const { return lastView_.lock(); }

  private:
    static std::shared_ptr<ui::View> fromNib();
    void loadResumeCourse();
    void showResumeCourseList();
    // Pins the bottom to the header, or to the last row while open.
    void updateBottom();

    std::string toUserId_;
    std::string positionId_;
    std::weak_ptr<ui::Button> switchBtn_;
    std::weak_ptr<ui::View> headView_;
    std::optional<std::vector<std::shared_ptr<ResumeCourseModel>>> resumeCourseArr_;
    std::weak_ptr<ui::View> lastView_;
    ui::StackConstraints::Id bottomConstraint_ = 0;
};
