/*
 * Builds a five-star rating dialog and reports its outcome to a delegate. The constructor makes
 * the stars first, then paints them through setStarValue and places them through createDemoView;
 * both walk starButtonArray_, so the array must be filled before either runs. Touching a star
 * changes only starValue_ and the pictures, and the value leaves the dialog when the submit button
 * is pressed.
 */
#include "im/kit/services/VXAdminEvaluationView.h"

#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXServiceDialogLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

std::shared_ptr<const ui::Image> adminEvaluationImage(const char* name) {
    return VXKitUtility::imageNamed(name, kVexaroResourceBundle);
}

}  // namespace

std::shared_ptr<VXAdminEvaluationView> VXAdminEvaluationView::initWithDelegate(
    std::weak_ptr<VXAdminEvaluationViewDelegate> delegate) {
    return makeOwnDelegate<VXAdminEvaluationView>(std::move(delegate));
}

VXAdminEvaluationView::VXAdminEvaluationView(std::weak_ptr<VXAdminEvaluationViewDelegate> delegate)
    : adminEvaluationViewDelegate_(std::move(delegate)) {
    // Stars are 42 wide with a gap of 10, hence the step of 52: they start at 20, 72, 124, 176 and
    // 228. The last one ends at 270, which leaves 20 on both sides of the 290 wide content.
    for (int i = 0; i < kStarCount; ++i) {
        auto star = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(20 + 52 * i, 65, 42, 40));
        star->setTag(i);
        star->setBackgroundImage(adminEvaluationImage("custom_service_star_selected"));
        // The stars live inside this dialog, which takes its actions off them when it goes.
        star->addTarget(this, ui::ControlEventTouchDown,
                        [this](ui::Control& sender) { setStarValue(sender.tag()); });
        starButtonArray_.push_back(std::move(star));
    }
    // Tags start at 0, so -1 leaves every star unlit and replaces the picture given in the loop.
    setStarValue(-1);
    setButtonTitles({VXKitLocalizedString("Submit"), VXKitLocalizedString("Cancel")});
    setContainerView(createDemoView());
}

VXAdminEvaluationView::~VXAdminEvaluationView() {
    // The handlers capture a bare this, and starButtonArray() hands out shared pointers, so a star
    // can outlive the dialog.
    for (const auto& star : starButtonArray_) star->removeTarget(this);
}

std::shared_ptr<ui::View> VXAdminEvaluationView::createDemoView() {
    auto content = std::make_shared<ui::View>(ui::Rect::make(0, 0, 290, 120));
    titleLabel_ =
        VXServiceDialogLabel(ui::Rect::make(10, 10, 270, 40), VXKitLocalizedString("Admin_Comment_Title"));
    content->addSubview(titleLabel_);
    for (const auto& star : starButtonArray_) content->addSubview(star);
    return content;
}

void VXAdminEvaluationView::setStarValue(int32_t value) {
    starValue_ = value;
    // The whole row is repainted, so going from 3 back to 1 darkens stars 2 and 3 again.
    for (const auto& star : starButtonArray_) {
        star->setBackgroundImage(adminEvaluationImage(star->tag() <= value
                                                          ? "custom_service_evaluation_star_hover"
                                                          : "custom_service_evaluation_star"));
    }
}

void VXAdminEvaluationView::customAlertViewButtonTouchUpInside(ui::CustomAlertView&, int buttonIndex) {
    // The locked pointer keeps the delegate alive during the call; when it is already gone, the
    // dialog still closes.
    if (auto delegate = adminEvaluationViewDelegate()) {
        if (buttonIndex == kSubmitIndex) delegate->adminEvaluateViewDidEvaluateValue(*this, starValue_);
        if (buttonIndex == kCancelIndex) delegate->adminEvaluateViewCancel(*this);
    }
    close();
}
