/*
 * Shows a location message as three nested views: the bubble holds the picture, and the picture
 * holds the name strip. They are built once in the constructor; each setDataModel then fills them
 * and sets their frames by message direction. Touches on the bubble come back to tapPicture and
 * longPressed.
 */
#include "im/kit/conversation/VXLocationMessageCell.h"

#include "im/client/VXLocationMessage.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXMessageBubble.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kNameHeight = 20;

}  // namespace

VXLocationMessageCell::VXLocationMessageCell(ui::Rect frame) : VXMessageCell(frame) { initialize(); }

void VXLocationMessageCell::initialize() {
    // The handlers capture a plain this, since a shared pointer to the cell can't be had inside
    // its constructor. They rely on the bubble view not outliving the cell that owns it.
    bubbleBackgroundView_ = VXMakeMessageBubbleView(
        [this] { tapPicture(); },
        [this](ui::GestureRecognizer& recognizer) { longPressed(recognizer); });
    pictureView_ = std::make_shared<ui::ImageView>(ui::Rect::make(0, 0, kPictureWidth, kPictureHeight));
    pictureView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill may draw past the frame, so the overflow has to be cut off.
    pictureView_->setClipsToBounds(true);
    pictureView_->layer().cornerRadius = 2;
    pictureView_->setImage(VXKitUtility::imageNamed("default_location", "Vexaro.bundle"));
    locationNameLabel_ =
        std::make_shared<ui::Label>(ui::Rect::make(0, kPictureHeight - kNameHeight, kPictureWidth, kNameHeight));
    locationNameLabel_->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    locationNameLabel_->setTextColor(ui::Color::white());
    locationNameLabel_->setTextAlignment(ui::TextAlignment::Center);
    locationNameLabel_->setFont(ui::Font::systemFont(12));
    pictureView_->addSubview(locationNameLabel_);
    bubbleBackgroundView_->addSubview(pictureView_);
    messageContentView()->addSubview(bubbleBackgroundView_);
}

void VXLocationMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    VXMessageCell::setDataModel(model);
    auto content = model ? std::dynamic_pointer_cast<VXLocationMessage>(model->content) : nullptr;
    if (content) {
        locationNameLabel_->setText(content->locationName.value_or(""));
        // A snapshot-less place shows the placeholder, also where another place showed before.
        pictureView_->setImage(content->thumbnailImage
                                   ? content->thumbnailImage
                                   : VXKitUtility::imageNamed("default_location", "Vexaro.bundle"));
        const ui::Rect current = messageContentView()->frame();
        // A received cell keeps its position. The bubble reaches from -8 to 184 in the content
        // view, and the picture sits 10 from its left edge and 2 from the others.
        if (model->messageDirection == VXMessageDirectionReceive) {
            messageContentView()->setFrame(ui::Rect::make(current.x(), current.y(), kPictureWidth, kPictureHeight));
            bubbleBackgroundView_->setFrame(ui::Rect::make(-8, 0, kPictureWidth + 12, kPictureHeight + 4));
            pictureView_->setFrame(ui::Rect::make(10, 2, kPictureWidth, kPictureHeight));
        } else {
            const double B = baseContentView()->bounds().width();
            const double P = VXIM::sharedVXIM().globalMessagePortraitSize().width;
            // Counts back from the right edge. With B 375 and P 46 the content view starts at 375
            // - 253 = 122; the 193 wide bubble ends at 315, leaving 60, which is P + 14.
            messageContentView()->setFrame(
                ui::Rect::make(B - (P + 197 + 10), current.y(), kPictureWidth, kPictureHeight));
            bubbleBackgroundView_->setFrame(ui::Rect::make(0, 0, kPictureWidth + 13, kPictureHeight + 4));
            pictureView_->setFrame(ui::Rect::make(2, 2, kPictureWidth, kPictureHeight));
        }
        // Chosen at each binding because the same cell may show a sent message after a received
        // one.
        bubbleBackgroundView_->setImage(VXMessageBubbleImage(model->messageDirection));
        locationNameLabel_->setFrame(ui::Rect::make(0, kPictureHeight - kNameHeight, kPictureWidth, kNameHeight));
    }
    setAutoLayout();
}

// Without a delegate the tap does nothing.
void VXLocationMessageCell::tapPicture() {
    if (auto delegate = this->delegate()) delegate->didTapMessageCell(model());
}

void VXLocationMessageCell::longPressed(const ui::GestureRecognizer& recognizer) {
    VXMessageCellLongTouch(*this, recognizer, pictureView_);
}
