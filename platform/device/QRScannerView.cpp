/*
 * Paints a viewfinder and moves an image inside it. Both take their geometry from scanRect, so the
 * clear square and the animation stay aligned when the view changes size. updateAnimation turns
 * clock time into a phase, and layoutSubviews turns that phase into a frame within clip_, which
 * cuts off what reaches beyond the square. Use make to create the view, since the constructor
 * prepares the subviews but does not attach them.
 */
#include "platform/device/QRScannerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace device {

QRScannerView::QRScannerView(ui::Rect frame, QRScannerStyle style) : View(frame), style_(std::move(style)) {
    setBackgroundColor(ui::Color::clear());
    setUserInteractionEnabled(false);
    clip_ = std::make_shared<ui::View>();
    clip_->setClipsToBounds(true);
    auto image = ui::Image::named(style_.animationImage);
    if (!image) image = ui::Image::withColor(style_.cornerColor, {1, 2});
    animationView_ = std::make_shared<ui::ImageView>(image);
    animationView_->setHidden(true);
}

std::shared_ptr<QRScannerView> QRScannerView::make(ui::Rect frame, QRScannerStyle style) {
    auto view = std::make_shared<QRScannerView>(frame, std::move(style));
    view->addSubview(view->clip_);
    view->clip_->addSubview(view->animationView_);
    return view;
}

ui::Rect QRScannerView::scanRect() const {
    const ui::Rect b = bounds();
    // The side comes from the width alone and stops at 0 when the margins take more than there is.
    // With the default style and bounds of 375 by 667 the side is 375 - 120 = 255, the centre
    // 333.5 - 44 = 289.5 and the top edge 162.
    const double side = std::max(0.0, b.width() - 2 * style_.sideMargin);
    const double centerY = b.midY() - style_.centerUpOffset;
    return ui::Rect::make(b.x() + style_.sideMargin, centerY - side / 2, side, side);
}

void QRScannerView::startAnimating() {
    // With the style None, isAnimating() stays false even after a start.
    animating_ = style_.animationStyle != ScanAnimationStyle::None;
    animationView_->setHidden(!animating_);
    setNeedsLayout();
}

void QRScannerView::stopAnimating() {
    animating_ = false;
    animationView_->setHidden(true);
}

void QRScannerView::updateAnimation(double uptime) {
    // The phase runs from 0 to just under 1 and depends on the clock, not on when the animation
    // started: an uptime of 5 s gives 1 s into the period, so 0.5.
    phase_ = std::fmod(std::max(0.0, uptime), kAnimationPeriod) / kAnimationPeriod;
    // Called directly so that the image has moved by the time this returns.
    layoutSubviews();
}

void QRScannerView::layoutSubviews() {
    const ui::Rect rect = scanRect();
    clip_->setFrame(rect);
    const auto image = animationView_->image();
    const double width = rect.width();
    // The image keeps its proportions across the rectangle's width.
    double height = 2;
    // An image of 100 by 20 across a width of 255 becomes 51 high. The width test avoids dividing
    // by zero.
    if (image && image->size().width > 0) height = width * image->size().height / image->size().width;
    height = std::min(height, rect.height());
    switch (style_.animationStyle) {
        // At phase 0 the image sits wholly above the square, hidden by clip_. With a square of
        // 255, a height of 51 and phase 0.5 its top is at 76.5 and its lower edge at 127.5.
        case ScanAnimationStyle::LineMove:
            // Its lower edge travels from the top edge to the bottom one.
            animationView_->setFrame(ui::Rect::make(0, phase_ * rect.height() - height, width, height));
            break;
        // Here the height follows the phase alone, so the image's proportions are not kept.
        case ScanAnimationStyle::NetGrid: {
            const double shown = phase_ * rect.height();
            animationView_->setFrame(ui::Rect::make(0, 0, width, shown));
            break;
        }
        case ScanAnimationStyle::LineStill:
            animationView_->setFrame(ui::Rect::make(0, (rect.height() - height) / 2, width, height));
            break;
        case ScanAnimationStyle::None:
            break;
    }
}

void QRScannerView::draw(ui::Canvas& canvas, const ui::Rect&) const {
    const ui::Rect b = bounds();
    const ui::Rect r = scanRect();
    // The surroundings, darkened in four bands around the rectangle.
    canvas.fillRect(ui::Rect::make(b.x(), b.y(), b.width(), r.minY() - b.y()), style_.outsideColor);
    canvas.fillRect(ui::Rect::make(b.x(), r.maxY(), b.width(), b.maxY() - r.maxY()), style_.outsideColor);
    // The side bands span only the square's height; meeting the top and bottom bands without
    // overlap keeps a translucent colour even.
    canvas.fillRect(ui::Rect::make(b.x(), r.minY(), r.minX() - b.x(), r.height()), style_.outsideColor);
    canvas.fillRect(ui::Rect::make(r.maxX(), r.minY(), b.maxX() - r.maxX(), r.height()), style_.outsideColor);
    if (style_.showsScanRect) canvas.strokeRect(r.insetBy(0.5, 0.5), style_.rectColor, 1);

    // Each corner mark is an L of two bars whose outer edges lie inside, outside or across
    // the rectangle's edge.
    const double t = style_.frameLineWidth;
    const double shift = style_.cornerStyle == ScanCornerStyle::Inner   ? 0
                         : style_.cornerStyle == ScanCornerStyle::Outer ? t
                                                                        : t / 2;
    // A negative inset enlarges. With t = 4, Outer moves the edge out by 4, so the bars lie wholly
    // outside, and On by 2, so they straddle it.
    const ui::Rect outer = r.insetBy(-shift, -shift);
    const double w = style_.cornerWidth;
    const double h = style_.cornerHeight;
    // Corners count top left, top right, bottom left, bottom right: odd ones are right, 2 and up
    // are bottom.
    for (int corner = 0; corner < 4; ++corner) {
        const bool right = corner % 2 == 1;
        const bool bottom = corner >= 2;
        const double x = right ? outer.maxX() - w : outer.minX();
        const double y = bottom ? outer.maxY() - h : outer.minY();
        canvas.fillRect(ui::Rect::make(x, bottom ? outer.maxY() - t : outer.minY(), w, t),
                        style_.cornerColor);
        canvas.fillRect(ui::Rect::make(right ? outer.maxX() - t : outer.minX(), y, t, h), style_.cornerColor);
    }
}

}  // namespace device
