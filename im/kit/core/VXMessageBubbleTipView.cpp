#include "im/kit/core/VXMessageBubbleTipView.h"

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"

namespace {

// The margins that stay flexible at each place, so that the badge keeps its corner when the
// parent resizes.
constexpr unsigned kAlignmentMasks[9] = {
    ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleBottomMargin,
    ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleBottomMargin,
    ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleBottomMargin,
    ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin,
    ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin | ui::AutoresizingFlexibleBottomMargin,
    ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleTopMargin,
    ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin,
    ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleTopMargin,
    ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin | ui::AutoresizingFlexibleTopMargin |
        ui::AutoresizingFlexibleBottomMargin,
};

constexpr const char* kManyText = "\u00B7\u00B7\u00B7";  // three middle dots
constexpr const char* kDotText = " ";

// The smallest rectangle on whole points that holds the rectangle.
ui::Rect integralRect(const ui::Rect& r) {
    const double x = std::floor(r.minX());
    const double y = std::floor(r.minY());
    return ui::Rect::make(x, y, std::ceil(r.maxX()) - x, std::ceil(r.maxY()) - y);
}

}  // namespace

VXMessageBubbleTipView::VXMessageBubbleTipView(ui::Rect frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clear());
    setBubbleTipAlignment(1);
}

std::shared_ptr<VXMessageBubbleTipView> VXMessageBubbleTipView::initWithParentView(
    const std::shared_ptr<ui::View>& parent, long alignment) {
    auto view = std::make_shared<VXMessageBubbleTipView>(ui::Rect{});
    view->setBubbleTipAlignment(alignment);
    if (parent) parent->addSubview(view);
    return view;
}

void VXMessageBubbleTipView::setBubbleTipNumber(int32_t number) {
    if (number <= 0) {
        setHidden(true);
        return;
    }
    if (!isShowNotificationNumber) {
        setBubbleTipText(std::string(kDotText));
    } else if (number >= 100) {
        setBubbleTipText(std::string(kManyText));
    } else {
        setBubbleTipText(std::to_string(number));
    }
}

void VXMessageBubbleTipView::setBubbleTipText(const std::optional<std::string>& text) {
    setHidden(false);
    bubbleTipText_ = text;
    layoutSubviews();
    setNeedsDisplay();
}

void VXMessageBubbleTipView::setBubbleTipAlignment(long alignment) {
    if (alignment == bubbleTipAlignment_) return;
    bubbleTipAlignment_ = alignment;
    if (alignment >= 0 && alignment <= 8) setAutoresizingMask(kAlignmentMasks[alignment]);
    setNeedsLayout();
}

void VXMessageBubbleTipView::setBubbleTipTextColor(const ui::Color& color) {
    if (color == bubbleTipTextColor_) return;
    bubbleTipTextColor_ = color;
    setNeedsDisplay();
}

void VXMessageBubbleTipView::setBubbleTipTextShadowOffset(ui::Size offset) {
    bubbleTipTextShadowOffset_ = offset;
    setNeedsDisplay();
}

void VXMessageBubbleTipView::setBubbleTipTextShadowColor(const ui::Color& color) {
    if (color == bubbleTipTextShadowColor_) return;
    bubbleTipTextShadowColor_ = color;
    setNeedsDisplay();
}

void VXMessageBubbleTipView::setBubbleTipTextFont(const ui::Font& font) {
    if (font == bubbleTipTextFont_) return;
    bubbleTipTextFont_ = font;
    setNeedsDisplay();
}

void VXMessageBubbleTipView::setBubbleTipBackgroundColor(const ui::Color& color) {
    if (color == bubbleTipBackgroundColor_) return;
    bubbleTipBackgroundColor_ = color;
    setNeedsDisplay();
}

void VXMessageBubbleTipView::setBubbleTipPositionAdjustment(ui::Point adjustment) {
    bubbleTipPositionAdjustment_ = adjustment;
    setNeedsLayout();
}

ui::Size VXMessageBubbleTipView::sizeOfTextForCurrentSettings() const {
    const std::string text = bubbleTipText_.value_or(std::string());
    const ui::Size measured = ui::boundingSize(text, bubbleTipTextFont_, ui::Size{1e6, 1e6});
    double width = measured.width;
    switch (ui::utf16Count(text)) {
        case 3: width = 20; break;
        case 2: width = 16; break;
        case 1: width = 10; break;
        default: break;
    }
    return ui::Size{std::ceil(width), std::ceil(measured.height)};
}

void VXMessageBubbleTipView::layoutSubviews() {
    ui::Size parent{0, 0};
    if (!frameToPositionInRelationWith.isEmpty()) {
        parent = frameToPositionInRelationWith.size;
    } else if (auto super = superview()) {
        parent = super->frame().size;
    }
    const double pw = parent.width;
    const double ph = parent.height;
    const double tw = sizeOfTextForCurrentSettings().width;
    double w = 8;
    double h = 14;
    ui::Size size{10, 10};
    if (isShowNotificationNumber) {
        w = tw + 8;
        h = 18;
        size = ui::Size{tw + 8, 18};
    }
    ui::Point origin = frame().origin;
    switch (bubbleTipAlignment_) {
        case 0: origin = {-w / 2, -h / 2}; break;
        case 1: origin = {pw - w / 2 - 3, 3 - h / 2}; break;
        case 2: origin = {(pw - w) / 2, -h / 2}; break;
        case 3: origin = {-w / 2, (ph - h) / 2}; break;
        case 4: origin = {pw - w / 2, (ph - h) / 2}; break;
        // Centred on the text width, not on the badge's.
        case 5: origin = {-tw / 2, ph - h / 2}; break;
        case 6: origin = {pw - w / 2, ph - h / 2}; break;
        case 7: origin = {(pw - w) / 2, ph - h / 2}; break;
        case 8: origin = {(pw - w) / 2, (ph - h) / 2}; break;
        default: break;
    }
    origin.x += bubbleTipPositionAdjustment_.x;
    origin.y += bubbleTipPositionAdjustment_.y;
    setFrame(integralRect(ui::Rect{origin, size}));
    setNeedsDisplay();
}

std::string VXMessageBubbleTipView::shownText() const {
    if (!isShowNotificationNumber) return kDotText;
    return bubbleTipText_.value_or(std::string());
}

void VXMessageBubbleTipView::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    const std::string text = shownText();
    if (text.empty()) return;
    canvas.fillRoundedRect(rect, 10, bubbleTipBackgroundColor_);
    // Width 0: the thinnest line the screen draws.
    canvas.strokeRoundedRect(rect, 10, ui::Color::white(), 0);
    const double textHeight = sizeOfTextForCurrentSettings().height;
    const ui::Rect textRect = ui::Rect::make(rect.minX(), rect.minY() + std::ceil((rect.height() - textHeight) / 2),
                                             rect.width(), textHeight);
    canvas.save();
    canvas.setShadow(bubbleTipTextShadowOffset_, 1.0, bubbleTipTextShadowColor_);
    canvas.drawText(text, textRect, bubbleTipTextFont_, ui::Color::white(), ui::TextAlignment::Center,
                    ui::LineBreakMode::CharWrap, 0, false);
    canvas.clearShadow();
    canvas.restore();
}

std::string VXMessageBubbleTipView::accessibilityText() const {
    return isShowNotificationNumber ? bubbleTipText_.value_or(std::string()) : std::string();
}
