/*
 * Lays out a text message in its bubble and passes touches on to the cell's delegate. Binding a
 * model runs setDataModel and then setAutoLayout, which measures the text, derives the bubble's
 * size from it, adds rating buttons if wanted and places everything by message direction. The
 * measurement is kept in the model, so row sizing and the cell can share one result. Label, long
 * press and rating buttons each have a handler that looks up the delegate when the event comes.
 */
#include "im/kit/conversation/VXTextMessageCell.h"

#include <algorithm>
#include <cmath>

#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/conversation/VXMessageBubble.h"
#include "im/kit/core/VXIM.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace {

// Null for a missing model as well as for content that is not text; the pointer is borrowed from
// the model and valid only while that content lives.
const VXTextMessage* textContentOf(const VXMessageModel* model) {
    return model ? dynamic_cast<const VXTextMessage*>(model->content.get()) : nullptr;
}

}  // namespace

VXTextMessageCell::VXTextMessageCell(ui::Rect frame) : VXMessageCell(frame) {
    bubbleBackgroundView_ = std::make_shared<ui::ImageView>();
    messageContentView()->addSubview(bubbleBackgroundView_);

    textLabel_ = std::make_shared<VXAttributedLabel>();
    textLabel_->setAttributeDictionary(attributeDictionary());
    textLabel_->setHighlightedAttributeDictionary(highlightedAttributeDictionary());
    textLabel_->setFont(ui::Font::systemFont(kTextFontSize));
    textLabel_->setNumberOfLines(0);
    textLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    textLabel_->setTextAlignment(ui::TextAlignment::Left);
    textLabel_->setTextColor(ui::Color::black());
    textLabel_->setUserInteractionEnabled(true);
    bubbleBackgroundView_->addSubview(textLabel_);

    // The label and the rating buttons lie inside the bubble, so it has to let touches through for
    // them to work.
    bubbleBackgroundView_->setUserInteractionEnabled(true);
    bubbleBackgroundView_->addGestureRecognizer(
        std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& g) { longPressed(g); }));
}

VXTextMessageCell::~VXTextMessageCell() = default;

VXTextAttributesByType VXTextMessageCell::attributeDictionary() {
    ui::TextAttributes blue;
    blue.foregroundColor = ui::Color::rgb(0, 0, 1);
    return {{ui::TextCheckingTypeLink, blue}, {ui::TextCheckingTypePhoneNumber, blue}};
}

// A row 375 wide with portraits 46 wide gives 375 - 2 * 66 - 40 = 203.
double VXTextMessageCell::maxTextWidth(double rowWidth) {
    const ui::Size portrait = VXIM::sharedVXIM().globalMessagePortraitSize();
    return rowWidth - 2 * (portrait.width + 20) - 40;
}

ui::Size VXTextMessageCell::measureMessageText(const std::string& text, double rowWidth) {
    return measureText(text, ui::Font::systemFont(kTextFontSize), {maxTextWidth(rowWidth), 8000});
}

ui::Size VXTextMessageCell::measureMessageText(VXMessageModel& model, double rowWidth) {
    const VXTextMessage* content = textContentOf(&model);
    if (!content || !content->content) return {0, 0};
    const std::string& text = *content->content;
    auto& measured = model.measuredText;
    // Measures anew only if the text or the row width differs from the kept result, as after an
    // edit or a rotation.
    if (measured.rowWidth != rowWidth || measured.text != text) {
        measured = {text, rowWidth, measureMessageText(text, rowWidth)};
    }
    return measured.size;
}

void VXTextMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    // The label reports to the cell; the cell is shared only once made, so it says so here.
    if (textLabel_->delegate.expired()) {
        // If no shared pointer owns the cell yet, the delegate stays unset and the next binding
        // tries again. Once set, it is left alone.
        if (auto self = weak_from_this().lock()) textLabel_->delegate = std::static_pointer_cast<VXTextMessageCell>(self);
    }
    // Must come before setAutoLayout, which takes everything it shows from model().
    VXMessageCell::setDataModel(model);
    setAutoLayout();
}

void VXTextMessageCell::setAutoLayout() {
    const double W = baseContentView()->bounds().width();
    const ui::Size portrait = VXIM::sharedVXIM().globalMessagePortraitSize();
    const VXTextMessage* content = textContentOf(model().get());
    // A text without words shows none: the earlier row's text and its links must not stay.
    if (content) textLabel_->setText(content->content.value_or(""));

    // Sizes in single precision, as the bubble has always been measured.
    const float M = static_cast<float>(maxTextWidth(W));
    const ui::Size measured = model() ? measureMessageText(*model(), W) : ui::Size{0, 0};
    // Rounding up and the 5 spare points keep the label from being narrower than its measured
    // text, which would wrap it differently.
    const float lw = std::min(std::ceil(static_cast<float>(measured.width)), M) + 5;
    const float lh = std::ceil(static_cast<float>(measured.height)) + 5;
    // A text measured 100.3 x 19.1 gives a label of 106 x 25 and a bubble of 138 x 35. The
    // minimums hold for very short texts: an empty one still gets 50 x 35.
    double bw = std::max(lw + 32.0f, 50.0f);
    double bh = std::max(lh + 10.0f, 35.0f);

    auto* service = dynamic_cast<VXCustomServiceMessageModel*>(model().get());
    const bool rating = service && service->isNeedEvaluate();
    if (rating) {
        // The extra 20 points make a strip below the text for the buttons, and a width of 80 is
        // enough for both side by side.
        bh += 20;
        bw = std::max(bw, 80.0);
    }
    // Called even when no rating is wanted, so that a reused cell loses its old buttons, and only
    // once bw and bh are final, since the buttons are placed from the bubble's right and bottom
    // edges.
    layoutRatingButtons(rating, bw, bh);

    const ui::Rect area = messageContentView()->frame();
    const bool received = model() && model()->messageDirection == VXMessageDirectionReceive;
    if (received) {
        messageContentView()->setFrame(ui::Rect::make(area.x(), area.y(), bw, bh));
        bubbleBackgroundView_->setFrame(ui::Rect::make(-8, 0, bw, bh));
        // The label's position is relative to the bubble. A received text has 20 points on its
        // left and 12 on its right; an own one has the reverse.
        textLabel_->setFrame(ui::Rect::make(20, 5, lw, lh));
    } else {
        // The content area's right edge comes out at W - portrait.width - 6 whatever the bubble's
        // width, so own messages line up on the right. With W = 375, a portrait of 46 and bw =
        // 138, it starts at 177, is 146 wide and ends at 323.
        messageContentView()->setFrame(
            ui::Rect::make(W - (bw + 8 + 12 + portrait.width + 10) + 16, area.y(), bw + 8, bh));
        bubbleBackgroundView_->setFrame(ui::Rect::make(0, 0, bw, bh));
        textLabel_->setFrame(ui::Rect::make(12, 5, lw, lh));
        // The status area sits 5 points closer to this bubble than to other contents.
        ui::Rect status = statusContentView()->frame();
        status.origin.x += 5;
        statusContentView()->setFrame(status);
    }
    const unsigned direction = model() ? model()->messageDirection : 0;
    auto image = VXMessageBubbleArtwork(direction);
    if (!image) {
        // Without artwork the picture is cleared, or a reused cell would keep the bubble of its
        // earlier row.
        bubbleBackgroundView_->setImage(nullptr);
        return;
    }
    // The stretchable bubble is made once per artwork: a reused cell keeps both of its own.
    auto& [source, stretchable] = bubbleImages_[received ? 0 : 1];
    // Compares image objects, not their pixels. The binding above is a reference, so the
    // assignments below fill the cell's own slot for this direction.
    if (source != image) {
        source = image;
        stretchable = VXStretchableMessageBubble(*image, direction);
    }
    bubbleBackgroundView_->setImage(stretchable);
}

void VXTextMessageCell::layoutRatingButtons(bool needed, double bw, double bh) {
    // Goes through the members' addresses so that reset empties the members themselves;
    // acceptBtn() and rejectBtn() then return null unless new buttons follow.
    for (auto* button : {&acceptBtn_, &rejectBtn_}) {
        if (*button) (*button)->removeFromSuperview();
        button->reset();
    }
    if (!needed) return;
    auto make = [&](ui::Rect frame, const char* title, void (VXTextMessageCell::*action)()) {
        auto button = std::make_shared<ui::Button>(frame);
        button->setTitle(std::string(title));
        button->setTitleColor(ui::Color::rgb(0, 0, 1));
        button->titleLabel()->setFont(ui::Font::systemFont(10));
        button->addTarget(this, ui::ControlEventTouchDown, [this, action](auto&&...) { (this->*action)(); });
        bubbleBackgroundView_->addSubview(button);
        return button;
    };
    // In an 80 x 55 bubble the buttons span 20 to 40 and 45 to 75, from 32 down to 42, just below
    // a one-line label that ends at 30.
    acceptBtn_ = make(ui::Rect::make(bw - 60, bh - 23, 20, 10), "解决", &VXTextMessageCell::didAccepted);
    rejectBtn_ = make(ui::Rect::make(bw - 35, bh - 23, 30, 10), "未解决", &VXTextMessageCell::didRejected);
}

void VXTextMessageCell::longPressed(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Began || !model()) return;
    if (auto d = delegate()) d->didLongTouchMessageCell(model(), bubbleBackgroundView_);
}

// Both rating buttons end here; the buttons stay in place until the next layout.
void VXTextMessageCell::evaluate(bool resolved) {
    if (auto d = delegate()) d->didTapCustomServiceRobotResoluved(model(), resolved);
}

void VXTextMessageCell::attributedLabelDidSelectLinkWithURL(VXAttributedLabel&, const std::string& url) {
    // The helper takes a bare pointer, so d keeps the delegate alive during the call.
    if (auto d = delegate()) VXMessageCellReportUrl(d.get(), url, model());
}

void VXTextMessageCell::attributedLabelDidSelectLinkWithPhoneNumber(VXAttributedLabel&, const std::string& phoneNumber) {
    if (auto d = delegate()) VXMessageCellReportDetectedPhoneNumber(d.get(), phoneNumber, model());
}

// The tapped text is not needed, since the delegate is given the whole message.
void VXTextMessageCell::attributedLabelDidTapLabel(VXAttributedLabel&, const std::string&) {
    if (auto d = delegate()) d->didTapMessageCell(model());
}
