#pragma once

#include <memory>

#include "platform/device/QRScannerStyle.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
}

namespace device {

// The scanner's viewfinder laid over the camera's picture: the surroundings darkened, the
// scan rectangle's outline and corner marks, and the animation moving inside it.
class QRScannerView : public ui::View {
  public:
    // One pass of the moving animations, in seconds of the clock.
    static constexpr double kAnimationPeriod = 2.0;

    QRScannerView(ui::Rect frame, QRScannerStyle style);
    // The viewfinder with its animation in place (a view knows its subviews' superview only
    // once it is shared).
    static std::shared_ptr<QRScannerView> make(ui::Rect frame, QRScannerStyle style);
    std::string className() const override { return "QRScannerView"; }

    const QRScannerStyle& style() const { return style_; }
    // The scan rectangle in this view's coordinates.
    [[nodiscard]] ui::Rect scanRect() const;

    // The animation follows the clock while it runs; stopping hides it.
    void startAnimating();
    void stopAnimating();
    [[nodiscard]] bool isAnimating() const { return animating_; }
    // Moves the animation to where it is at the clock's uptime.
    void updateAnimation(double uptime);
    std::shared_ptr<ui::ImageView> animationView() const { return animationView_; }

    void layoutSubviews() override;
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

  private:
    QRScannerStyle style_;
    std::shared_ptr<ui::View> clip_;
    std::shared_ptr<ui::ImageView> animationView_;
    bool animating_ = false;
    double phase_ = 0;
};

}  // namespace device
