/*
 * Shows an article as a card and reports touches on it. The constructor builds the views once,
 * with the title, picture and digest inside the card; setDataModel then fills and places them for
 * each bound model, working down from the measured title height. The gesture handlers read the
 * model bound at that moment, so they need no update when the cell is reused.
 */
#include "im/kit/conversation/VXRichContentMessageCell.h"

#include <algorithm>

#include "im/client/VXRichContentMessage.h"
#include "im/kit/conversation/VXAttributedLabel.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

VXRichContentMessageCell::VXRichContentMessageCell(ui::Rect frame) : VXMessageCell(frame) {
    bubbleBackgroundView_ = std::make_shared<ui::ImageView>();
    bubbleBackgroundView_->setBackgroundColor(ui::Color::white());
    bubbleBackgroundView_->layer().cornerRadius = 4;
    bubbleBackgroundView_->setClipsToBounds(true);
    messageContentView()->addSubview(bubbleBackgroundView_);

    titleLabel_ = std::make_shared<VXAttributedLabel>();
    titleLabel_->setFont(ui::Font::boldSystemFont(16));
    titleLabel_->setNumberOfLines(3);
    bubbleBackgroundView_->addSubview(titleLabel_);

    richContentImageView_ = std::make_shared<ui::ImageView>(
        ui::Rect::make(0, 0, kRichContentPictureSide, kRichContentPictureSide));
    if (auto placeholder = VXKitUtility::imageNamed("vx_richcontentmsg_placeholder", kVexaroResourceBundle)) {
        richContentImageView_->setImage(
            placeholder->resizableImage({1, 1, 1, 1}, ui::ImageResizingMode::Stretch));
    }
    richContentImageView_->layer().cornerRadius = 2;
    richContentImageView_->setClipsToBounds(true);
    // Aspect fill covers the whole square and lets the longer side overflow; the clipping set
    // above cuts that off.
    richContentImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    bubbleBackgroundView_->addSubview(richContentImageView_);

    digestLabel_ = std::make_shared<VXAttributedLabel>();
    digestLabel_->setFont(ui::Font::systemFont(12));
    // The line count is left open here; the height given in setDataModel limits the digest
    // instead.
    digestLabel_->setNumberOfLines(0);
    bubbleBackgroundView_->addSubview(digestLabel_);

    // Both handlers hold a plain this: a shared pointer to the cell, kept by its own recognizers,
    // would keep the cell alive for good.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& g) { tapBubbleBackgroundViewEvent(g); });
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>(
        [this](ui::GestureRecognizer& g) { longPressed(g); });
    contentView()->setUserInteractionEnabled(true);
    contentView()->addGestureRecognizer(tap);
    contentView()->addGestureRecognizer(longPress);
}

void VXRichContentMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    // The base class goes first, since the content area's frame is read below and the gesture
    // handlers rely on model().
    VXMessageCell::setDataModel(model);
    // With no model, or content of another type, this is null and the title, digest and picture
    // address all become empty, so no words of an earlier row remain.
    const auto* content = model ? dynamic_cast<const VXRichContentMessage*>(model->content.get()) : nullptr;
    const std::string title = content ? content->title.value_or("") : "";
    const std::string digest = content ? content->digest.value_or("") : "";
    titleLabel_->setText(title);
    digestLabel_->setText(digest);

    const ui::Rect area = messageContentView()->frame();
    const double cw = area.width();
    const double th = measureText(title, ui::Font::systemFont(16), {cw - 8, 0}).height;
    // 76 is the 72 points left of the digest (margin 4, picture 60, gap 8) plus a right margin of
    // 4. A content width of 240 leaves 164 for the digest.
    const ui::Size digestSize = measureText(digest, ui::Font::systemFont(12), {cw - 76, 0});
    // A long digest is cut at 60 points, the height of the picture beside it.
    const double dh = std::min(digestSize.height, 60.0);

    richContentImageURL_ = content ? content->imageURL.value_or("") : "";
    if (richContentImageURL_.empty()) {
        // A reused cell may still be waiting for an earlier row's picture, which must not arrive
        // in this one.
        ui::ImageLoader::shared().cancelImageLoads(*richContentImageView_);
    } else {
        ui::ImageLoader::shared().setImageWithURL(
            *richContentImageView_, richContentImageURL_,
            ui::ImageBox(kRichContentPictureSide, kRichContentPictureSide),
            VXKitUtility::imageNamed("vx_richcontentmsg_placeholder", kVexaroResourceBundle)
                ->resizableImage({1, 1, 1, 1}, ui::ImageResizingMode::Stretch));
    }

    // With a title 20 high, the title spans 4 to 24, picture and digest start at 28, the picture
    // ends at 88 and the card at 98.
    titleLabel_->setFrame(ui::Rect::make(4, 4, cw - 8, th));
    digestLabel_->setFrame(ui::Rect::make(72, th + 8, digestSize.width, dh));
    richContentImageView_->setFrame(
        ui::Rect::make(4, th + 8, kRichContentPictureSide, kRichContentPictureSide));
    bubbleBackgroundView_->setFrame(ui::Rect::make(0, 0, cw, th + 78));
    messageContentView()->setFrame(ui::Rect::make(area.x(), area.y(), cw, th + 8 + dh + 14));
}

// The article's own address comes first, then the picture's. An article with an empty url and a
// filled imageURL therefore reports the picture's address, and one with neither counts as a tap on
// the message. Only one of the two reports is made.
void VXRichContentMessageCell::tapBubbleBackgroundViewEvent(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended || !model()) return;
    auto d = delegate();
    if (!d) return;
    const auto* content = dynamic_cast<const VXRichContentMessage*>(model()->content.get());
    // An empty address is no link (an article made without one carries an empty url).
    std::optional<std::string> link;
    if (content && content->url && !content->url->empty()) {
        link = content->url;
    } else if (content && content->imageURL && !content->imageURL->empty()) {
        link = content->imageURL;
    }
    if (link) {
        VXMessageCellReportUrl(d.get(), *link, model());
    } else {
        d->didTapMessageCell(model());
    }
}

// Acts on Began, so the report comes once, while the finger is still down, and not again when it
// lifts.
void VXRichContentMessageCell::longPressed(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Began || !model()) return;
    if (auto d = delegate()) d->didLongTouchMessageCell(model(), bubbleBackgroundView_);
}

// Reports a plain message tap even if the article has a link.
void VXRichContentMessageCell::tapMessage() {
    if (auto d = delegate()) d->didTapMessageCell(model());
}
