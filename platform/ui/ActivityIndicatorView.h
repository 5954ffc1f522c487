/*
 * Declares a view whose size and default colour come from its style and whose visibility follows
 * whether it is animating.
 */
#pragma once

#include "platform/ui/View.h"

namespace ui {

// WhiteLarge measures 37 by 37, the others 20 by 20; Gray is drawn gray by default, the other two
// white.
enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner. Stopped, it hides itself unless told not to.
class ActivityIndicatorView : public View {
  public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorViewStyle style() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    // When set, it replaces the colour the style implies.
    std::optional<Color> color;

    // The size offered is ignored; the style alone decides.
    Size sizeThatFits(Size) const override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    ActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
