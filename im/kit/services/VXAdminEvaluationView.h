#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/CustomAlertView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class VXAdminEvaluationView;

// Hears the customer-service agent's rating.
class VXAdminEvaluationViewDelegate {
  public:
    virtual ~VXAdminEvaluationViewDelegate() = default;
    virtual void adminEvaluateViewCancel(VXAdminEvaluationView& view) = 0;
    // The chosen star's index, 0 to 4, or -1 when none was touched.
    virtual void adminEvaluateViewDidEvaluateValue(VXAdminEvaluationView& view, int32_t value) = 0;
};

// The dialog rating a human agent with one to five stars: a title above five stars (lit up to
// the one touched, on touch-down) and the buttons "Submit" (0) and "Cancel" (1). Either
// button tells the delegate (held weakly) and closes the dialog. Everything is built when it
// is made; main thread only.
class VXAdminEvaluationView : public ui::CustomAlertView, public ui::CustomAlertViewDelegate {
  public:
    static constexpr int kStarCount = 5;
    static constexpr int kSubmitIndex = 0;
    static constexpr int kCancelIndex = 1;

    // The dialog as its own box's delegate.
    static std::shared_ptr<VXAdminEvaluationView> initWithDelegate(
        std::weak_ptr<VXAdminEvaluationViewDelegate> delegate);
    // Builds the content; initWithDelegate makes it hear its buttons.
    explicit VXAdminEvaluationView(std::weak_ptr<VXAdminEvaluationViewDelegate> delegate);
    ~VXAdminEvaluationView() override;
    std::string className() const override { return "VXAdminEvaluationView"; }

    [[nodiscard]] std::shared_ptr<VXAdminEvaluationViewDelegate> adminEvaluationViewDelegate() const {
        return adminEvaluationViewDelegate_.lock();
    }
    [[nodiscard]] int32_t starValue() const { return starValue_; }
    // Stars 0..value light up, the others go dark.
    void setStarValue(int32_t value);
    // Index and tag are the position from the left.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& starButtonArray() const {
        return starButtonArray_;
    }
    [[nodiscard]] const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    void customAlertViewButtonTouchUpInside(ui::CustomAlertView& alertView, int buttonIndex) override;

  private:
    std::shared_ptr<ui::View> createDemoView();

    std::weak_ptr<VXAdminEvaluationViewDelegate> adminEvaluationViewDelegate_;
    int32_t starValue_ = -1;
    std::vector<std::shared_ptr<ui::Button>> starButtonArray_;
    std::shared_ptr<ui::Label> titleLabel_;
};
