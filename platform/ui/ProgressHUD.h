#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace base {
class DelayedCall;
}

namespace ui {

class Label;

enum class ProgressHUDMode { Indeterminate, Determinate, CustomView, Text };

// A box of progress or a short message over a view. It takes no touches: a tap on it goes
// to whatever lies under it. Hiding fades it out (0.3 s on the clock when animated) and then
// removes it from its view.
class ProgressHUD : public View {
  public:
    static constexpr double kFadeDuration = 0.3;
    // How dark a dimmed background is: black at this alpha over the whole HUD.
    static constexpr double kDimAlpha = 0.4;

    explicit ProgressHUD(Rect frame = {});
    ~ProgressHUD() override;
    std::string className() const override { return "ProgressHUD"; }

    // Adds a HUD over view (nullptr: the application's last window) and shows it.
    static std::shared_ptr<ProgressHUD> showHUDAddedTo(View* view, bool animated);
    // Hides the HUD most recently added to view (nullptr: the last window) that is not
    // already going; returns whether there was one.
    static bool hideHUDForView(View* view, bool animated);
    // Hides every HUD on view; returns how many.
    static size_t hideAllHUDsForView(View* view, bool animated);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(View* view);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(const std::string& text);
    const Font& labelFont() const { return labelFont_; }
    void setLabelFont(const Font& font);
    const Font& detailsLabelFont() const { return detailsFont_; }
    void setDetailsLabelFont(const Font& font);
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    bool dimBackground() const { return dimBackground_; }
    void setDimBackground(bool dim) { dimBackground_ = dim; }
    double progress = 0;  // Determinate mode, 0...1
    double margin = 20;
    double xOffset = 0;
    double yOffset = 0;
    Size minSize;
    Color color = Color::white(0, 0.8);
    bool removeFromSuperViewOnHide = true;
    std::function<void()> completionBlock;

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterDelay);
    // Shown and not on its way out.
    bool isShowing() const { return shown_ && !hiding_; }

    std::shared_ptr<View> hitTest(Point point) override { return nullptr; }
    bool pointInside(Point point) const override { return false; }
    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& rect) const override;

    // The box's frame in the HUD, after layout.
    Rect boxFrame() const { return box_; }

  private:
    void refreshContent();
    void done();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::string labelText_;
    std::string detailsText_;
    Font labelFont_ = Font::boldSystemFont(16);
    Font detailsFont_ = Font::boldSystemFont(12);
    std::shared_ptr<View> customView_;
    std::shared_ptr<View> indicator_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> details_;
    bool dimBackground_ = false;
    bool shown_ = false;
    bool hiding_ = false;
    Rect box_;
    std::shared_ptr<base::DelayedCall> hideCall_;
};

}  // namespace ui
