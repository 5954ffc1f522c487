/*
 * Lays out five star images and turns a horizontal touch position into a rating in half steps.
 * Setting the images fixes the star size that both layout and touch bands depend on. Touches and
 * code meet in displayRating, which repaints the stars, stores the value and tells the delegate.
 */
#include "Classes/Kit/widgets/RatingBar.h"

#include <algorithm>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

RatingBar::RatingBar(ui::Rect frame) : View(frame) {}

void RatingBar::setImageDeselected(const std::string& deselectedName,
                                   const std::optional<std::string>& halfSelectedName,
                                   const std::string& fullSelectedName,
                                   std::weak_ptr<RatingBarDelegate> delegate) {
    delegate_ = std::move(delegate);
    unSelectedImage_ = ui::Image::named(deselectedName);
    halfSelectedImage_ = halfSelectedName ? ui::Image::named(*halfSelectedName) : unSelectedImage_;
    fullSelectedImage_ = ui::Image::named(fullSelectedName);

    width_ = 0;
    height_ = 0;
    for (const auto& image : {unSelectedImage_, halfSelectedImage_, fullSelectedImage_}) {
        if (!image) continue;
        width_ = std::max(width_, image->size().width);
        height_ = std::max(height_, image->size().height);
    }

    const ui::Rect old = frame();
    // The bar grows to fit five stars but never shrinks here, while its height always follows the
    // images. The rating then resets without telling the delegate.
    setFrame(ui::Rect::make(old.x(), old.y(), std::max(old.width(), 5 * width_), height_));
    starRating_ = 0;
    lastRating_ = 0;

    // Setting the images again replaces the stars instead of stacking a second row.
    const double gap = (bounds().width() - 5 * width_) / 6;
    // Six equal gaps surround the five stars. A bar 160 wide with stars 20 wide has gaps of 10, so
    // the stars start at 10, 40, 70, 100 and 130.
    for (int i = 1; i <= 5; ++i) {
        auto& view = stars_[size_t(i - 1)];
        if (view) view->removeFromSuperview();
        view = std::make_shared<ui::ImageView>(unSelectedImage_);
        view->setUserInteractionEnabled(false);
        view->setFrame(ui::Rect::make(i * gap + (i - 1) * width_, 0, width_, height_));
        addSubview(view);
    }
}

std::shared_ptr<ui::ImageView> RatingBar::star(int index) const {
    if (index < 1 || index > 5) return nullptr;
    return stars_[size_t(index - 1)];
}

// Each star takes the last image whose threshold it meets, so the order of the checks matters. For
// 3.5, stars 1 to 3 are full, star 4 is half and star 5 empty. The rating is not clamped: 7 fills
// all five and is stored as 7.
void RatingBar::displayRating(float rating) {
    for (int k = 1; k <= 5; ++k) {
        auto& view = stars_[size_t(k - 1)];
        if (!view) continue;
        view->setImage(unSelectedImage_);
        if (rating >= k - 0.5f) view->setImage(halfSelectedImage_);
        if (rating >= float(k)) view->setImage(fullSelectedImage_);
    }
    starRating_ = rating;
    lastRating_ = rating;
    if (auto d = delegate()) d->ratingBarRatingChanged(*this, rating);
}

// The gap before the first star counts for half a star; every gap after a star counts for
// that star in full. Some bands close with < and others with <=; a touch right on a
// boundary rates as it always has.
float RatingBar::ratingForPosition(double x, double W, double w) {
    // With W 160 and w 20, g is 10: x 20 gives 0.5, 25 gives 1, 45 gives 1.5 and 165 gives 0.
    const double g = (W - 5 * w) / 6;
    if (x < 0 || x > W) return 0;
    if (x <= g + 0.5 * w) return 0.5f;
    if (x < 2 * g + w) return 1;
    if (x < 2 * g + 1.5 * w) return 1.5f;
    if (x <= 3 * g + 2 * w) return 2;
    if (x <= 3 * g + 2.5 * w) return 2.5f;
    if (x <= 4 * g + 3 * w) return 3;
    if (x <= 4 * g + 3.5 * w) return 3.5f;
    if (x <= 5 * g + 4 * w) return 4;
    if (x <= 5 * g + 4.5 * w) return 4.5f;
    return 5;
}

void RatingBar::rateTouch(const ui::Touches& touches) {
    if (isIndicator_ || touches.empty()) return;
    const double x = touches.front().locationInView(this).x;
    const float rating = ratingForPosition(x, bounds().width(), width_);
    // Moves arrive in quick succession; comparing first keeps the delegate from hearing the same
    // rating again and again.
    if (rating != lastRating_) displayRating(rating);
}

void RatingBar::touchesBegan(const ui::Touches&) {}

void RatingBar::touchesMoved(const ui::Touches& touches) {
    rateTouch(touches);
}

void RatingBar::touchesEnded(const ui::Touches& touches) {
    rateTouch(touches);
}
