/*
 * Ties a switch to the notification setting of one conversation. A flip reaches switchAction,
 * which locks the switch and sends a request; either answer ends in settle on the main queue,
 * which shows the outcome and unlocks it. The profile has to be set before a flip can be sent, and
 * the row has no height until setTitleText lays it out.
 */
#include "im/kit/services/VXPublicServiceProfileRcvdMsgCell.h"

#include <algorithm>
#include <limits>

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "platform/base/Queue.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

VXPublicServiceProfileRcvdMsgCell::VXPublicServiceProfileRcvdMsgCell() {
    setup();
}

void VXPublicServiceProfileRcvdMsgCell::setup() {
    drawsSeparators = true;
    title_ = makeTitleLabel();
    contentView()->addSubview(title_);
    switcher_ = std::make_shared<ui::Switch>();
    switcher_->setOn(false);
    switcher_->setAccessibilityLabel("receiveMessagesSwitch");
    switcher_->addTarget(this, ui::ControlEventValueChanged, [](ui::Control& control) {
        // Climbs from the switch to its row, so the handler captures no pointer.
        for (auto view = control.superview(); view; view = view->superview()) {
            if (auto row = std::dynamic_pointer_cast<VXPublicServiceProfileRcvdMsgCell>(view)) {
                row->switchAction();
                return;
            }
        }
    });
    contentView()->addSubview(switcher_);
}

void VXPublicServiceProfileRcvdMsgCell::setTitleText(const std::string& title) {
    title_->setText(title);
    updateFrame();
}

void VXPublicServiceProfileRcvdMsgCell::setOn(bool on) {
    switcher_->setOn(on);
}

void VXPublicServiceProfileRcvdMsgCell::setServiceProfile(std::shared_ptr<VXPublicServiceProfile> profile) {
    serviceProfile_ = std::move(profile);
}

void VXPublicServiceProfileRcvdMsgCell::updateFrame() {
    const double width = bounds().width();
    const ui::Size titleSize = measure(title_->text(), ui::Font::systemFont(18),
                                       {kTitleMaxWidth, std::numeric_limits<double>::max()});
    // Only the size is reused and the position is worked out afresh, so repeated layouts give the
    // same result.
    const ui::Size switchSize = switcher_->frame().size;
    // The shorter of the two is centred on the taller. A title of 22 beside a switch of 31 starts
    // at 10 + 4.5 = 14.5, and the row is 31 + 18 = 49 tall.
    const double tallest = std::max(titleSize.height, switchSize.height);
    title_->setFrame(
        ui::Rect::make(kTitleX, kTop + (tallest - titleSize.height) / 2, titleSize.width, titleSize.height));
    switcher_->setFrame(ui::Rect::make(width - 18 - switchSize.width,
                                       kTop + (tallest - switchSize.height) / 2, switchSize.width,
                                       switchSize.height));
    setCellHeight(tallest + kVerticalMargins);
}

void VXPublicServiceProfileRcvdMsgCell::switchAction() {
    // The switch has already changed by now, so this is the new setting and !chosen the one to go
    // back to.
    const bool chosen = switcher_->isOn();
    const std::string id = serviceProfile_ ? serviceProfile_->publicServiceId.value_or("") : std::string();
    // The library answers nothing for a missing id: there is nothing to set.
    if (id.empty()) {
        switcher_->setOn(!chosen);
        return;
    }
    // One request at a time.
    switcher_->setEnabled(false);
    // The callbacks hold the row strongly, so it lives until the request is answered even if the
    // screen closes.
    auto self = std::static_pointer_cast<VXPublicServiceProfileRcvdMsgCell>(shared_from_this());
    // The flag passed means "blocked", the opposite of the switch. Flipping to on sends false;
    // success settles on true, an error on false. Both answers hop to the main queue because
    // settle touches the switch.
    VXIMClient::sharedVXIMClient().setConversationNotificationStatus(
        static_cast<VXConversationType>(serviceProfile_->publicServiceType), id, !chosen,
        [self, chosen](int) { base::mainQueue().async([self, chosen] { self->settle(chosen); }); },
        [self, chosen](int) { base::mainQueue().async([self, chosen] { self->settle(!chosen); }); });
}

void VXPublicServiceProfileRcvdMsgCell::settle(bool on) {
    switcher_->setOn(on);
    switcher_->setEnabled(true);
}
