/*
 * Builds a one-button warning dialog whose height depends on whether a title was given, and tells
 * a delegate when the button is pressed. The constructor creates and fills both labels before it
 * calls createDemoView, because that method moves contentLabel_ and adds both labels to the
 * content. A press reaches the delegate first and close() second, so the delegate is called before
 * this press closes the dialog.
 */
#include "im/kit/services/VXCSAlertView.h"

#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXServiceDialogLabel.h"
#include "platform/ui/Label.h"

namespace {

// Without a title line the dialog gives up its room.
constexpr double kCSAlertTitleRoom = 50;

}  // namespace

std::shared_ptr<VXCSAlertView> VXCSAlertView::initWithTitle(const std::optional<std::string>& title,
                                                            const std::string& warning,
                                                            std::weak_ptr<VXCSAlertViewDelegate> delegate) {
    return makeOwnDelegate<VXCSAlertView>(title, warning, std::move(delegate));
}

VXCSAlertView::VXCSAlertView(const std::optional<std::string>& title, const std::string& warning,
                             std::weak_ptr<VXCSAlertViewDelegate> delegate)
    : csAlertViewDelegate_(std::move(delegate)) {
    setButtonTitles({VXKitLocalizedString("OK")});
    const std::string placeholder = VXKitLocalizedString("EvaluateCustomerService");
    titleLabel_ = VXServiceDialogLabel(ui::Rect::make(10, 10, 200, 40), placeholder);
    contentLabel_ = VXServiceDialogLabel(ui::Rect::make(10, 60, 200, 50), placeholder);
    titleLabel_->setText(title.value_or(""));
    contentLabel_->setText(warning);
    // Presence counts, not length: an empty string passed as title still keeps the title's room.
    setContainerView(createDemoView(title.has_value()));
}

VXCSAlertView::~VXCSAlertView() = default;

std::shared_ptr<ui::View> VXCSAlertView::createDemoView(bool hasTitle) {
    // Without a title the content is 120 - 50 = 70 high and the warning moves from y 60 to y 10.
    // It then ends at 60 instead of 110, so 10 points stay free below it in both layouts.
    const double lower = hasTitle ? 0 : kCSAlertTitleRoom;
    auto content = std::make_shared<ui::View>(ui::Rect::make(0, 0, 220, 120 - lower));
    if (lower > 0) {
        ui::Rect frame = contentLabel_->frame();
        frame.origin.y -= lower;
        contentLabel_->setFrame(frame);
    }
    content->addSubview(titleLabel_);
    content->addSubview(contentLabel_);
    return content;
}

void VXCSAlertView::customAlertViewButtonTouchUpInside(ui::CustomAlertView&, int) {
    if (auto delegate = csAlertViewDelegate()) delegate->willCSAlertViewDismiss(*this);
    close();
}
