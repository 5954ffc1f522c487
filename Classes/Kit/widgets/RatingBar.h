#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

class RatingBar;

class RatingBarDelegate {
  public:
    virtual ~RatingBarDelegate() = default;
    // Each rating the bar displays, from code or from a touch.
    virtual void ratingBarRatingChanged(RatingBar& bar, float rating) = 0;
};

// Five stars rated in half steps. A finger moving or lifting on the bar picks the rating
// from where it is; the first contact alone does not, so a tap that slides off keeps the
// last value shown.
class RatingBar : public ui::View {
  public:
    explicit RatingBar(ui::Rect frame = {});
    std::string className() const override { return "RatingBar"; }

    // Loads the star images by name (no half image: the empty star stands in), sizes the
    // bar to hold five stars at its current width or more, and shows no rating.
    void setImageDeselected(const std::string& deselectedName,
                            const std::optional<std::string>& halfSelectedName,
                            const std::string& fullSelectedName, std::weak_ptr<RatingBarDelegate> delegate);

    void displayRating(float rating);
    [[nodiscard]] float rating() const { return starRating_; }
    [[nodiscard]] float lastRating() const { return lastRating_; }

    [[nodiscard]] bool isIndicator() const { return isIndicator_; }
    // A read-only bar ignores touches; displayRating still works.
    void setIsIndicator(bool indicator) { isIndicator_ = indicator; }

    std::shared_ptr<RatingBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RatingBarDelegate> delegate) { delegate_ = std::move(delegate); }

    [[nodiscard]] ui::Size starSize() const { return {width_, height_}; }
    // Star 1...5 from the left; nullptr before the images are set.
    [[nodiscard]] std::shared_ptr<ui::ImageView> star(int index) const;

    // The rating a touch at x gives on a bar of barWidth with stars starWidth wide.
    [[nodiscard]] static float ratingForPosition(double x, double barWidth, double starWidth);

    void touchesBegan(const ui::Touches& touches) override;
    void touchesMoved(const ui::Touches& touches) override;
    void touchesEnded(const ui::Touches& touches) override;

  private:
    void rateTouch(const ui::Touches& touches);

    float starRating_ = 0;
    float lastRating_ = 0;
    double height_ = 0;
    double width_ = 0;
    std::shared_ptr<const ui::Image> unSelectedImage_;
    std::shared_ptr<const ui::Image> halfSelectedImage_;
    std::shared_ptr<const ui::Image> fullSelectedImage_;
    std::array<std::shared_ptr<ui::ImageView>, 5> stars_;
    std::weak_ptr<RatingBarDelegate> delegate_;
    bool isIndicator_ = false;
};
