/*
 * Turns a notice message into text, puts it in a grey label and sizes the label around it. For a
 * discussion notice, setDataModel formats the text while asking the loader for the people's names,
 * with the cell as observer. When a user's info arrives, userInfoDidLoad moves to the main queue,
 * formats the notice again from the cache alone and repeats the layout. The label reports its taps
 * and links back to the cell, which passes them with its current model to its own delegate.
 */
#include "im/kit/conversation/VXTipMessageCell.h"

#include <cmath>

#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXUserInfoCache.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"

VXTipMessageCell::VXTipMessageCell(ui::Rect frame) : VXMessageBaseCell(frame) {
    tipMessageLabel_ = VXTipLabel::greyTipLabel();
    // The label itself finds the links and taps it reports to this cell, so it has to receive
    // touches.
    tipMessageLabel_->setUserInteractionEnabled(true);
    tipMessageLabel_->setMarginInsets({0.5, 0.5, 0.5, 0.5});
    baseContentView()->addSubview(tipMessageLabel_);
}

VXTipMessageCell::~VXTipMessageCell() {
    VXUserInfoLoader::sharedLoader().removeObserver(this);
}

void VXTipMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageBaseCell::setDataModel(model);
    // This can't be done in the constructor, where weak_from_this() is still empty. The first
    // model sets the delegate, and later models find it in place.
    if (tipMessageLabel_->delegate.expired()) {
        if (auto self = weak_from_this().lock())
            tipMessageLabel_->delegate = std::static_pointer_cast<VXTipMessageCell>(self);
    }
    const auto& content = model ? model->content : nullptr;
    if (auto notice = std::dynamic_pointer_cast<VXDiscussionNotificationMessage>(content)) {
        tipMessageLabel_->setText(formatDiscussionNotificationMessageContent(notice, true).value_or(""));
    } else if (std::dynamic_pointer_cast<VXInformationNotificationMessage>(content)) {
        tipMessageLabel_->setText(VXKitUtility::formatMessage(content.get()).value_or(""));
    }
    layoutTipLabel();
}

void VXTipMessageCell::layoutTipLabel() {
    const double width = baseContentView()->bounds().width();
    // The clamp keeps the measuring width from going negative in a cell narrower than 60, such as
    // one made with the default empty frame.
    const ui::Size text =
        measureText(tipMessageLabel_->text(), ui::Font::systemFont(12.5), {std::max(0.0, width - 60), 0});
    // In a content width of 375, a text measured at 100.3 x 14.2 gives a label of 111 x 21 at x =
    // (375 - 111) / 2 = 132.
    const double w = std::ceil(text.width) + 10;
    const double h = std::ceil(text.height) + 6;
    tipMessageLabel_->setFrame(ui::Rect::make((width - w) / 2, 10, w, h));
}

std::optional<std::string> VXTipMessageCell::formatDiscussionNotificationMessageContent(
    const std::shared_ptr<VXDiscussionNotificationMessage>& notice, bool requireUserInfo) {
    if (!notice) return std::nullopt;
    // The loader wants the cell as an observer, a base unrelated to ui::View, so the cast across
    // has to be dynamic. Without a shared owner self is null, and names come from the cache only.
    auto self = std::dynamic_pointer_cast<VXUserInfoLoaderObserver>(
        std::static_pointer_cast<ui::View>(weak_from_this().lock()));
    auto nameOf = [&](const std::string& userId) -> std::optional<std::string> {
        std::shared_ptr<VXUserInfo> info;
        if (requireUserInfo && self) {
            info = VXUserInfoLoader::sharedLoader().loadUserInfo(userId, self);
        } else {
            info = VXUserInfoCache::sharedCache().fetchUserInfo(userId);
        }
        // No stored name gives nullopt, which leaves the choice of a substitute to the formatter.
        if (info && info->storedName()) return *info->storedName();
        return std::nullopt;
    };
    return VXKitUtility::formatDiscussionNotificationMessageContent(*notice, nameOf);
}

void VXTipMessageCell::userInfoDidLoad(const base::Notification& notification) {
    if (!notification.objectAs<VXUserInfo>()) return;
    // The queued block holds the cell weakly and looks at the model only when it runs, because by
    // then the cell may be gone or show another message.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf] {
        auto self = std::static_pointer_cast<VXTipMessageCell>(weakSelf.lock());
        if (!self || !self->model()) return;
        auto notice = std::dynamic_pointer_cast<VXDiscussionNotificationMessage>(self->model()->content);
        if (!notice) return;
        // Passing false reads the cache only, so writing the text again doesn't ask for the names
        // again. Any loaded user triggers this, whether or not the notice names them.
        self->tipMessageLabel_->setText(
            self->formatDiscussionNotificationMessageContent(notice, false).value_or(""));
        self->layoutTipLabel();
    });
}

// Only web addresses reach the screen as links (a "mailto:" or script address is a tap on
// the notice), exactly as from a message's text.
void VXTipMessageCell::attributedLabelDidSelectLinkWithURL(VXAttributedLabel&, const std::string& url) {
    if (auto d = delegate()) VXMessageCellReportUrl(d.get(), url, model());
}

void VXTipMessageCell::attributedLabelDidSelectLinkWithPhoneNumber(VXAttributedLabel&,
                                                                   const std::string& phoneNumber) {
    if (auto d = delegate()) VXMessageCellReportDetectedPhoneNumber(d.get(), phoneNumber, model());
}

void VXTipMessageCell::attributedLabelDidTapLabel(VXAttributedLabel&, const std::string&) {
    if (auto d = delegate()) d->didTapMessageCell(model());
}
