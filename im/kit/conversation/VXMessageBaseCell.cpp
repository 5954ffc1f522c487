/*
 * Lays out the part that conversation rows share: an optional time label on top and a content area
 * filling the rest of the cell. Binding a model stores it, copies its direction and time flag,
 * writes the time text and then places both views from the cell's bounds. An observer registered
 * for the cell's lifetime refreshes the time after a successful send, then passes the notification
 * to a virtual hook for subclasses.
 */
#include "im/kit/conversation/VXMessageBaseCell.h"

#include <cmath>

#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextLayout.h"

namespace {

constexpr double kTimeLabelHeight = 20;
constexpr double kTimeAreaHeight = 30;

}  // namespace

VXMessageBaseCell::VXMessageBaseCell(ui::Rect frame) : ui::CollectionViewCell(frame) {
    base::NotificationCenter::defaultCenter().addObserver(
        this, KNotificationMessageBaseCellUpdateSendingStatus, [this](const base::Notification& note) {
            // Whatever a subclass does with the state, the row now holds the time the service
            // acknowledged, which the conversation list shows.
            auto event = note.objectAs<VXMessageCellNotificationModel>();
            if (event && model_ && event->messageId == model_->messageId &&
                event->actionName == CONVERSATION_CELL_STATUS_SEND_SUCCESS) {
                refreshMessageTime();
            }
            messageCellUpdateSendingStatusEvent(note);
        });
    baseContentView_ = std::make_shared<ui::View>();
    contentView()->addSubview(baseContentView_);
}

VXMessageBaseCell::~VXMessageBaseCell() {
    // The observer's block captures this, so the registration must not outlive the cell.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<VXTipLabel> VXMessageBaseCell::messageTimeLabel() {
    if (!messageTimeLabel_) {
        messageTimeLabel_ = VXTipLabel::greyTipLabel();
        contentView()->addSubview(messageTimeLabel_);
    }
    return messageTimeLabel_;
}

void VXMessageBaseCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    // The content view joins the cell once the cell is owned; a cell bound outside a
    // collection view shows its views too.
    contentView();
    model_ = model;
    messageDirection_ = model ? model->messageDirection : 0;
    isDisplayMessageTime_ = model && model->isDisplayMessageTime;
    refreshMessageTime();
}

void VXMessageBaseCell::refreshMessageTime() {
    if (isDisplayMessageTime_ && model_) {
        messageTimeLabel()->setText(VXKitUtility::ConvertChatMessageTime(model_->sentTime / 1000), false);
    }
    setBaseAutoLayout();
}

void VXMessageBaseCell::setBaseAutoLayout() {
    const ui::Size size = bounds().size;
    // A row without a time never creates the label; one left from an earlier binding is only
    // hidden and can be shown again later.
    if (!isDisplayMessageTime_) {
        if (messageTimeLabel_) messageTimeLabel_->setHidden(true);
        baseContentView_->setFrame(ui::Rect::make(0, 0, size.width, size.height));
        return;
    }
    auto label = messageTimeLabel();
    const ui::Size measured =
        measureText(label->text(), ui::Font::systemFont(12.5), {size.width, kTimeLabelHeight});
    // The text gets 10 extra points, rounded up: 61.3 wide gives ceil(71.3) = 72, and in a
    // 320-wide cell the label then starts at (320 - 72) / 2 = 124.
    const double width = std::ceil(static_cast<float>(measured.width + 10));
    label->setHidden(false);
    label->setFrame(ui::Rect::make((size.width - width) / 2, 10, width, kTimeLabelHeight));
    // The label spans y 10 to 30, so the content starts at its lower edge; a 100-high cell leaves
    // 70 for it.
    baseContentView_->setFrame(ui::Rect::make(0, kTimeAreaHeight, size.width, size.height - kTimeAreaHeight));
}

void VXMessageBaseCell::messageCellUpdateSendingStatusEvent(const base::Notification&) {}

ui::Size VXMessageBaseCell::measureText(const std::string& text, const ui::Font& font, ui::Size maxSize) {
    return ui::boundingSize(text, font, maxSize,
                            ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading |
                                ui::StringDrawingTruncatesLastVisibleLine);
}
