/*
 * Shows an image message as a thumbnail inside a chat bubble and covers it with a progress view
 * while the message is sent. Binding a model sizes the content view, bubble and picture from the
 * thumbnail. Sending notifications then write the new status into the model at once, while changes
 * to the cover are queued on the main queue. Each queued block holds the cell weakly and acts only
 * if the cell still shows the model it was queued for.
 */
#include "im/kit/conversation/VXImageMessageCell.h"

#include "im/client/VXImageMessage.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXMessageBubble.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Written to and compared with the model's sentStatus, so they have to match the numbers used
// there. The code tests them for equality only; nothing here relies on their order.
constexpr unsigned kSending = 10;
constexpr unsigned kFailed = 20;
constexpr unsigned kSent = 30;
constexpr unsigned kRead = 50;

}  // namespace

// --- Progress cover

VXImageMessageProgressView::VXImageMessageProgressView(ui::Rect frame) : ui::View(frame) {
    auto label = std::make_shared<ui::Label>(ui::Rect::make(0, 0, 50, 30));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setText("0%");
    addSubview(label);
    label_ = label;
    setBackgroundColor(ui::Color::black());
    setAlpha(0.7);
    indicatorView_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
    indicatorView_->setFrame(ui::Rect::make(0, 0, 30, 30));
    addSubview(indicatorView_);
    // A virtual call made inside the base constructor does not reach this class's setFrame, so the
    // first placement has to be made here.
    placeContent();
}

// Offsets are taken from the centre: in a 100 by 100 cover the spinner is centred at (50, 37) and
// the label at (50, 63).
void VXImageMessageProgressView::placeContent() {
    const ui::Size size = frame().size;
    if (auto label = label_.lock()) label->setCenter({size.width / 2, size.height / 2 + 13});
    if (indicatorView_) indicatorView_->setCenter({size.width / 2, size.height / 2 - 13});
}

void VXImageMessageProgressView::setFrame(const ui::Rect& frame) {
    // The base goes first because placeContent reads the size back from frame().
    ui::View::setFrame(frame);
    placeContent();
}

// The number is printed as given, without clamping to 0–100.
void VXImageMessageProgressView::updateProgress(int64_t percent) {
    if (auto label = label_.lock()) label->setText(std::to_string(percent) + "%");
}

void VXImageMessageProgressView::startAnimating() {
    if (!indicatorView_->isAnimating()) indicatorView_->startAnimating();
}

void VXImageMessageProgressView::stopAnimating() {
    if (indicatorView_->isAnimating()) indicatorView_->stopAnimating();
}

// --- Cell

VXImageMessageCell::VXImageMessageCell(ui::Rect frame) : VXMessageCell(frame) { initialize(); }

void VXImageMessageCell::initialize() {
    bubbleBackgroundView_ = VXMakeMessageBubbleView(
        [this] { tapPicture(); },
        [this](ui::GestureRecognizer& recognizer) { longPressed(recognizer); });
    // The views nest as content view, bubble, picture, so the picture's frame is given in bubble
    // coordinates.
    messageContentView()->addSubview(bubbleBackgroundView_);
    pictureView_ = std::make_shared<ui::ImageView>(ui::Rect{});
    pictureView_->layer().cornerRadius = 2;
    pictureView_->setClipsToBounds(true);
    bubbleBackgroundView_->addSubview(pictureView_);

    // Created once and kept by the cell, but attached only while sending. The 100-point frame is
    // provisional: showProgressCover replaces it with the picture's bounds.
    progressView_ = std::make_shared<VXImageMessageProgressView>(ui::Rect::make(0, 0, 100, 100));
    // The cover shows the upload; the spinner beside the bubble would say it twice.
    setMessageActivityIndicatorView(nullptr);
}

// The limit is exclusive and looks at width only: 121 by 300 stays as it is, while 240 by 180
// becomes 120 by 90.
ui::Size VXImageMessageCell::displaySizeOfThumbnail(ui::Size thumbnail) {
    if (thumbnail.width > kMaxFullSizeWidth) return {thumbnail.width / 2, thumbnail.height / 2};
    return thumbnail;
}

void VXImageMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageCell::setDataModel(model);
    if (!model) return;
    if (auto content = std::dynamic_pointer_cast<VXImageMessage>(model->content)) {
        auto thumbnail = content->thumbnailImage();
        pictureView_->setImage(thumbnail);
        // A message without a thumbnail gets size 0 by 0, which still leaves a received bubble of
        // 12 by 4 points.
        const ui::Size size = displaySizeOfThumbnail(thumbnail ? thumbnail->size() : ui::Size{0, 0});
        const double w = size.width, h = size.height;
        const ui::Rect current = messageContentView()->frame();
        if (model->messageDirection == VXMessageDirectionReceive) {
            messageContentView()->setFrame(ui::Rect::make(current.x(), current.y(), w, h));
            // The bubble begins 8 points left of the content view. For w = 100 it is 112 wide and
            // the picture covers 10 to 110 inside it, leaving 2 points on the right, above and
            // below, and 10 on the left.
            bubbleBackgroundView_->setFrame(ui::Rect::make(-8, 0, w + 4 + 8, h + 4));
            pictureView_->setFrame(ui::Rect::make(10, 2, w, h));
        } else {
            const double B = baseContentView()->bounds().width();
            const double P = VXIM::sharedVXIM().globalMessagePortraitSize().width;
            // Sent messages are placed from the right edge. With B = 320, P = 46 and w = 100, x is
            // 320 - 173 = 147; the 113-point bubble then ends at 260, which leaves the portrait's
            // width plus 14 points.
            messageContentView()->setFrame(ui::Rect::make(B - (w + 17 + P + 10), current.y(), w, h));
            bubbleBackgroundView_->setFrame(ui::Rect::make(0, 0, w + 5 + 8, h + 4));
            pictureView_->setFrame(ui::Rect::make(2, 2, w, h));
        }
        bubbleBackgroundView_->setImage(VXMessageBubbleImage(model->messageDirection));
    }
    // Runs after the frames are set, so that a subclass can adjust them.
    setAutoLayout();
    updateStatusContentView(model);
    // Read when the block runs: a sending event of the same pass counts.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, model] {
        auto self = std::static_pointer_cast<VXImageMessageCell>(weakSelf.lock());
        if (self && self->model() == model) self->showProgressCover(model->sentStatus == kSending);
    });
}

void VXImageMessageCell::showProgressCover(bool sending) {
    if (sending) {
        // Attached before it is sized; its setFrame override then centres the spinner and label
        // for this picture. Repeated calls are harmless to the spinner, since starting and
        // stopping check its state first.
        pictureView_->addSubview(progressView_);
        progressView_->setFrame(pictureView_->bounds());
        progressView_->startAnimating();
        pictureView_->setUserInteractionEnabled(false);
    } else {
        progressView_->stopAnimating();
        progressView_->removeFromSuperview();
        pictureView_->setUserInteractionEnabled(true);
    }
}

void VXImageMessageCell::messageCellUpdateSendingStatusEvent(const base::Notification& notification) {
    auto event = notification.objectAs<VXMessageCellNotificationModel>();
    auto model = this->model();
    // Events for other messages are dropped here by comparing message ids.
    if (!event || !model || event->messageId != model->messageId) return;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    // The block keeps the model alive, so its address cannot be reused by another model before the
    // pointers are compared.
    const auto later = [weakSelf, model](auto change) {
        base::mainQueue().async([weakSelf, model, change] {
            auto self = std::static_pointer_cast<VXImageMessageCell>(weakSelf.lock());
            // A cell bound to another message since keeps that message's cover.
            if (self && self->model() == model) change(*self);
        });
    };
    const std::string& action = event->actionName;
    if (action == CONVERSATION_CELL_STATUS_SEND_BEGIN) {
        model->sentStatus = kSending;
        updateStatusContentView(model);
        later([](VXImageMessageCell& self) { self.showProgressCover(true); });
    } else if (action == CONVERSATION_CELL_STATUS_SEND_FAILED) {
        model->sentStatus = kFailed;
        updateStatusContentView(model);
        later([](VXImageMessageCell& self) { self.showProgressCover(false); });
    } else if (action == CONVERSATION_CELL_STATUS_SEND_SUCCESS) {
        // A success event that arrives after the read receipt must not take the status back from
        // 50 to 30.
        if (model->sentStatus == kRead) return;
        model->sentStatus = kSent;
        updateStatusContentView(model);
        later([](VXImageMessageCell& self) { self.showProgressCover(false); });
    } else if (action == CONVERSATION_CELL_STATUS_SEND_PROGRESS) {
        const int64_t progress = event->progress;
        later([progress](VXImageMessageCell& self) { self.progressView_->updateProgress(progress); });
    } else {
        // The read receipt: the screen has set the model to read before posting.
        if (model->sentStatus != kRead || !isDisplayReadStatus()) return;
        // The status is written again inside the block because another event may have changed it
        // between queuing and running. The views are then refreshed from that value.
        later([](VXImageMessageCell& self) {
            self.showProgressCover(false);
            self.messageHasReadStatusView()->setHidden(false);
            self.messageFailedStatusView()->setHidden(true);
            self.messageSendSuccessStatusView()->setHidden(true);
            self.model()->sentStatus = kRead;
            self.updateStatusContentView(self.model());
        });
    }
}

void VXImageMessageCell::tapPicture() {
    if (auto delegate = this->delegate()) delegate->didTapMessageCell(model());
}

void VXImageMessageCell::longPressed(const ui::GestureRecognizer& recognizer) {
    VXMessageCellLongTouch(*this, recognizer, pictureView_);
}
