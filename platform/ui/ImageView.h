#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

// Shows an image (or its highlighted image), drawn by the view's content mode; animation
// images cycle on the clock while animating.
class ImageView : public View {
public:
    explicit ImageView(Rect frame = {});
    explicit ImageView(std::shared_ptr<const Image> image);
    ~ImageView() override;
    std::string className() const override { return "ImageView"; }

    std::shared_ptr<const Image> image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image) { image_ = std::move(image); }
    std::shared_ptr<const Image> highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::shared_ptr<const Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    std::vector<std::shared_ptr<const Image>> animationImages;
    double animationDuration = 0;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The image on screen now (an animation frame while animating).
    std::shared_ptr<const Image> displayedImage() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(Canvas& canvas, const Rect& rect) const override;

private:
    std::shared_ptr<const Image> image_;
    std::shared_ptr<const Image> highlightedImage_;
    bool highlighted_ = false;
    bool animating_ = false;
    size_t frame_ = 0;
    std::shared_ptr<base::Timer> timer_;
};

}  // namespace ui
