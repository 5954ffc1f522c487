/*
 * Chooses one picture to draw from the view's image, its highlighted image and its animation
 * frames. A repeating timer only advances the frame index; displayedImage turns that index into a
 * picture whenever draw asks.
 */
#include "platform/ui/ImageView.h"

#include "platform/base/Timer.h"
#include "platform/ui/Canvas.h"

namespace ui {

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<const Image> image)
    : View(image ? Rect{{0, 0}, image->size()} : Rect{}), image_(std::move(image)) {
    setUserInteractionEnabled(false);
}

ImageView::~ImageView() { stopAnimating(); }

void ImageView::startAnimating() {
    if (animationImages.empty()) return;
    // Ends a running timer first, so a restart never leaves two advancing the same index.
    stopAnimating();
    animating_ = true;
    frame_ = 0;
    // With no duration set each image lasts a thirtieth of a second: 15 images take 0.5 s.
    const double duration = animationDuration > 0 ? animationDuration : animationImages.size() / 30.0;
    const double step = duration / double(animationImages.size());
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = base::Timer::scheduled(step, true, [weak](base::Timer&) {
        if (auto self = std::static_pointer_cast<ImageView>(weak.lock())) {
            // The list is public and may be emptied while the timer runs; the minimum of 1 avoids
            // a modulo by zero.
            self->frame_ = (self->frame_ + 1) % std::max<size_t>(1, self->animationImages.size());
        }
    }, base::RunLoopMode::Common);
}

void ImageView::stopAnimating() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    animating_ = false;
}

std::shared_ptr<const Image> ImageView::displayedImage() const {
    if (animating_ && frame_ < animationImages.size()) return animationImages[frame_];
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{0, 0}; }

Size ImageView::intrinsicContentSize() const { return image_ ? image_->size() : Size{-1, -1}; }

void ImageView::draw(Canvas& canvas, const Rect& rect) const {
    if (auto image = displayedImage()) canvas.drawImage(*image, bounds(), contentMode());
}

}  // namespace ui
