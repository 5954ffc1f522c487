/*
 * Asks a yes-or-no question in a dialog and hands the answer to a delegate. The constructor makes
 * both keys first, then sets the starting choice, and last builds the content that holds them. A
 * touch on a key goes through setIsResolved, which keeps isResolved_ and both selected states in
 * step; the box's button handler later reads isResolved_.
 */
#include "im/kit/services/VXRobotEvaluationView.h"

#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXServiceDialogLabel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

std::shared_ptr<VXRobotEvaluationView> VXRobotEvaluationView::initWithDelegate(
    std::weak_ptr<VXRobotEvaluationViewDelegate> delegate) {
    return makeOwnDelegate<VXRobotEvaluationView>(std::move(delegate));
}

VXRobotEvaluationView::VXRobotEvaluationView(std::weak_ptr<VXRobotEvaluationViewDelegate> delegate)
    : robotEvaluationViewDelegate_(std::move(delegate)) {
    // The keys sit evenly in the content's 290 points: 40 to 125 and 165 to 250, with 40 left at
    // each side and between them.
    yesButton_ = makeChoice(ui::Rect::make(40, 60, 85, 50), "custom_service_evaluation_yes",
                            "custom_service_evaluation_yes_hover", true);
    noButton_ = makeChoice(ui::Rect::make(165, 60, 85, 50), "custom_service_evaluation_no",
                           "custom_service_evaluation_no_hover", false);
    // Needs both keys to exist, since it sets the selected state of each.
    setIsResolved(true);
    // The order must match kSubmitIndex (0) and kCancelIndex (1), which the button handler
    // compares with.
    setButtonTitles({VXKitLocalizedString("Submit"), VXKitLocalizedString("Cancel")});
    setContainerView(createDemoView());
}

// The actions capture a plain this, and yesButton() and noButton() share ownership, so a key may
// outlive the dialog.
VXRobotEvaluationView::~VXRobotEvaluationView() {
    yesButton_->removeTarget(this);
    noButton_->removeTarget(this);
}

std::shared_ptr<ui::Button> VXRobotEvaluationView::makeChoice(ui::Rect frame, const char* image,
                                                              const char* selectedImage, bool resolved) {
    auto choice = ui::Button::make(ui::ButtonType::Custom, frame);
    choice->setBackgroundImage(VXKitUtility::imageNamed(image, kVexaroResourceBundle),
                               ui::ControlStateNormal);
    choice->setBackgroundImage(VXKitUtility::imageNamed(selectedImage, kVexaroResourceBundle),
                               ui::ControlStateSelected);
    choice->layer().cornerRadius = 3;
    choice->setClipsToBounds(true);
    // The keys live inside this dialog, which takes its actions off them when it goes.
    choice->addTarget(this, ui::ControlEventTouchDown,
                      [this, resolved](ui::Control&) { setIsResolved(resolved); });
    return choice;
}

std::shared_ptr<ui::View> VXRobotEvaluationView::createDemoView() {
    auto content = std::make_shared<ui::View>(ui::Rect::make(0, 0, 290, 120));
    titleLabel_ =
        VXServiceDialogLabel(ui::Rect::make(10, 10, 270, 40), VXKitLocalizedString("Robot_Comment_Title"));
    content->addSubview(titleLabel_);
    content->addSubview(yesButton_);
    content->addSubview(noButton_);
    return content;
}

void VXRobotEvaluationView::setIsResolved(bool resolved) {
    isResolved_ = resolved;
    yesButton_->setSelected(resolved);
    noButton_->setSelected(!resolved);
}

// The delegate is told before the dialog closes, so it can still read the view. With the delegate
// gone, the dialog just closes.
void VXRobotEvaluationView::customAlertViewButtonTouchUpInside(ui::CustomAlertView&, int buttonIndex) {
    if (auto delegate = robotEvaluationViewDelegate()) {
        if (buttonIndex == kSubmitIndex) delegate->robotEvaluateViewDidEvaluateValue(*this, isResolved_);
        if (buttonIndex == kCancelIndex) delegate->robotEvaluateViewCancel(*this);
    }
    close();
}
