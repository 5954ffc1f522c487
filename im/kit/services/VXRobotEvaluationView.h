#pragma once

#include <memory>

#include "platform/ui/CustomAlertView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class VXRobotEvaluationView;

// Hears whether the robot solved the user's problem.
class VXRobotEvaluationViewDelegate {
  public:
    virtual ~VXRobotEvaluationViewDelegate() = default;
    virtual void robotEvaluateViewCancel(VXRobotEvaluationView& view) = 0;
    virtual void robotEvaluateViewDidEvaluateValue(VXRobotEvaluationView& view, bool resolved) = 0;
};

// The dialog asking whether the robot solved the problem: a title above a "solved" and a
// "not solved" key (exactly one selected, "solved" at first; a touch-down selects) and the
// buttons "Submit" (0) and "Cancel" (1). Either button tells the delegate (held weakly) and
// closes the dialog. Everything is built when it is made; main thread only.
class VXRobotEvaluationView : public ui::CustomAlertView, public ui::CustomAlertViewDelegate {
  public:
    static constexpr int kSubmitIndex = 0;
    static constexpr int kCancelIndex = 1;

    // The dialog as its own box's delegate.
    static std::shared_ptr<VXRobotEvaluationView> initWithDelegate(
        std::weak_ptr<VXRobotEvaluationViewDelegate> delegate);
    explicit VXRobotEvaluationView(std::weak_ptr<VXRobotEvaluationViewDelegate> delegate);
    ~VXRobotEvaluationView() override;
    std::string className() const override { return "VXRobotEvaluationView"; }

    [[nodiscard]] std::shared_ptr<VXRobotEvaluationViewDelegate> robotEvaluationViewDelegate() const {
        return robotEvaluationViewDelegate_.lock();
    }
    [[nodiscard]] bool isResolved() const { return isResolved_; }
    void setIsResolved(bool resolved);
    [[nodiscard]] const std::shared_ptr<ui::Button>& yesButton() const { return yesButton_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& noButton() const { return noButton_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    void customAlertViewButtonTouchUpInside(ui::CustomAlertView& alertView, int buttonIndex) override;

  private:
    std::shared_ptr<ui::Button> makeChoice(ui::Rect frame, const char* image, const char* selectedImage,
                                           bool resolved);
    std::shared_ptr<ui::View> createDemoView();

    std::weak_ptr<VXRobotEvaluationViewDelegate> robotEvaluationViewDelegate_;
    bool isResolved_ = true;
    std::shared_ptr<ui::Button> yesButton_;
    std::shared_ptr<ui::Button> noButton_;
    std::shared_ptr<ui::Label> titleLabel_;
};
