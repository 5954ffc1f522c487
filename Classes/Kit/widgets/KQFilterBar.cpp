/*
 * Builds the parts of a filter screen: a bar of tabs with a nearby switch, a reset and confirm
 * footer, and hidden panels embedded as child controllers. The bar's labels and arrows come back
 * to the caller, who passes them to the highlight function with the index of the open tab. Footer
 * and panels start hidden, and showing them is left to the caller. Nothing is stored here between
 * calls; all state lives in the views.
 */
#include "Classes/Kit/widgets/KQFilterBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kFilterBarArrowSide = 12;
constexpr double kFilterBarMinimumTitleScale = 0.75;

// The small triangle beside a tab's name: pointing down while the tab's panel is closed, up in
// the theme colour while it is open.
std::shared_ptr<const ui::Image> filterBarArrow(const ui::Color& color, bool up) {
    constexpr int kScale = 2;
    // 12 points at scale 2 give 24 by 12 pixels, a triangle half as high as it is wide.
    const int width = static_cast<int>(kFilterBarArrowSide * kScale), height = width / 2;
    const auto byte = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    // Full alpha, so the premultiplied colour equals the plain one.
    const uint32_t pixel = 0xFF000000u | byte(color.red) << 16 | byte(color.green) << 8 | byte(color.blue);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // Rows narrow towards the point.
        const int fromPoint = up ? y : height - 1 - y;
        // Each row away from the point adds one pixel on either side. With height 12, the point
        // row covers x 11 to 12 and the last row 0 to 23, the full width.
        for (int x = height - 1 - fromPoint; x <= height + fromPoint && x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = pixel;
    }
    return ui::Image::fromPixels(width, height, std::move(pixels), kScale);
}

}  // namespace

KQFilterBar::Views KQFilterBar::make(ui::View& root, double height, const std::vector<Tab>& tabs,
                                     std::function<void(ui::Control&)> nearby) {
    Views views;
    const double width = root.bounds().width();
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, height));
    bar->setAccessibilityLabel("headerView");
    bar->setBackgroundColor(ui::Color::white());
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(bar);
    views.bar = bar;

    auto line = std::make_shared<ui::View>(ui::Rect::make(0, height - 0.5, width, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    bar->addSubview(line);

    // The tabs and the nearby switch share the bar in equal parts.
    const double part = width / static_cast<double>(tabs.size() + 1);
    // Both arrows are drawn once and shared by all the tabs of this bar.
    auto down = filterBarArrow(ui::Color::rgb255(153, 153, 153), false);
    auto up = filterBarArrow(KQThemeColor(), true);
    double x = 0;
    for (const Tab& spec : tabs) {
        auto tab = KQFormControls::button(*bar, spec.outlet, ui::Rect::make(x, 0, part, height - 0.5), "",
                                          spec.action);
        // The label ends 20 points before the tab's right edge and the arrow starts at 18, leaving
        // a gap of 2. In a tab 93.75 wide the label spans 4 to 73.75 and the arrow 75.75 to 87.75.
        auto label = KQFormControls::label(
            *tab, spec.labelOutlet, ui::Rect::make(4, 0, part - kFilterBarArrowSide - 12, height - 0.5), 14,
            ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Right);
        label->setText(spec.title);
        // A chosen option names the tab ("应届毕业生"): it shrinks a little rather than lose its end.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(kFilterBarMinimumTitleScale);
        label->setHighlightedTextColor(KQThemeColor());
        // Touches on the text must reach the tab button beneath, which carries the action.
        label->setUserInteractionEnabled(false);
        auto image = std::make_shared<ui::ImageView>(
            ui::Rect::make(part - kFilterBarArrowSide - 6, (height - kFilterBarArrowSide / 2) / 2,
                           kFilterBarArrowSide, kFilterBarArrowSide / 2));
        image->setAccessibilityLabel(spec.imageOutlet);
        image->setImage(down);
        // With both pictures in place, opening or closing a tab only flips the highlighted flag.
        image->setHighlightedImage(up);
        tab->addSubview(image);
        // Kept in the order of the given tabs, since highlight finds the open tab by its position.
        views.tabs.push_back({label, image});
        x += part;
    }

    // Takes whatever width is left instead of another equal part, so rounding leaves no gap at the
    // right edge. With no tabs it fills the whole bar.
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(x, 0, width - x, height - 0.5));
    button->setAccessibilityLabel("nearbyBtn");
    button->setTitle("附近");
    // Only the looks of the two states are set up here; tapping runs the given handler.
    button->setTitle("附近 ✓", ui::ControlStateSelected);
    button->setTitleColor(ui::Color::rgb255(51, 51, 51));
    button->setTitleColor(KQThemeColor(), ui::ControlStateSelected);
    button->titleLabel()->setFont(ui::Font::systemFont(14));
    button->addTarget(bar.get(), ui::ControlEventTouchUpInside, std::move(nearby));
    bar->addSubview(button);
    views.nearby = button;
    return views;
}

// Sets each tab on or off, so the tab that was open before is cleared in the same pass. An index
// that matches no tab, such as -1, turns all of them off. Missing labels or images are skipped.
void KQFilterBar::highlight(const std::vector<TabViews>& tabs, int open) {
    for (size_t i = 0; i < tabs.size(); ++i) {
        const bool on = static_cast<int>(i) == open;
        if (const auto& label = tabs[i].label) {
            label->setHighlighted(on);
            label->setNeedsDisplay();
        }
        if (const auto& image = tabs[i].image) {
            image->setHighlighted(on);
            image->setNeedsDisplay();
        }
    }
}

std::shared_ptr<ui::View> KQFilterBar::confirmBar(ui::View& root, double top, double height,
                                                  std::function<void()> reset, std::function<void()> ok) {
    const double width = root.bounds().width(), half = width / 2;
    auto footer = std::make_shared<ui::View>(ui::Rect::make(0, top, width, height));
    footer->setAccessibilityLabel("footer2View");
    footer->setBackgroundColor(ui::Color::white());
    // The flexible top margin keeps the footer at the same distance from the root's bottom edge
    // when the root's height changes.
    footer->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    footer->setHidden(true);
    root.addSubview(footer);
    auto resetButton = KQFormControls::button(*footer, "reSelection", ui::Rect::make(0, 0, half, height),
                                              "重置", std::move(reset));
    resetButton->setTitleColor(ui::Color::rgb255(51, 51, 51));
    resetButton->setBackgroundColor(ui::Color::rgb255(238, 238, 238));
    // The left half may grow in width and right margin, the right half in width and left margin,
    // so the border between them stays in the middle.
    resetButton->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleRightMargin);
    auto okButton = KQFormControls::button(*footer, "okSelection", ui::Rect::make(half, 0, half, height),
                                           "确定", std::move(ok));
    okButton->setTitleColor(ui::Color::white());
    okButton->setBackgroundColor(KQThemeColor());
    okButton->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleLeftMargin);
    return footer;
}

// Here bottom is a y position in the host's view, not a height: top 44 and bottom 600 give a panel
// 556 high. A null panel is ignored.
void KQFilterBar::embedPanel(ui::ViewController& host, const std::shared_ptr<ui::ViewController>& panel,
                             double top, double bottom) {
    if (!panel) return;
    // The child is added before its view joins the host's, and told of the move only afterwards,
    // the order that controller containment expects.
    host.addChildViewController(panel);
    auto panelView = panel->view();
    auto& root = *host.view();
    panelView->setFrame(ui::Rect::make(0, top, root.bounds().width(), bottom - top));
    panelView->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    panelView->setHidden(true);
    root.addSubview(panelView);
    panel->didMoveToParentViewController(&host);
}

// The gesture belongs to the navigation controller, not to the screen, so the setting also holds
// for the other screens on its stack until it is changed back. Outside a navigation controller the
// call does nothing.
void KQFilterBar::setSwipeBack(ui::ViewController& screen, bool enabled) {
    auto navigation = screen.navigationController();
    if (!navigation) return;
    if (auto gesture = navigation->interactivePopGestureRecognizer()) gesture->setEnabled(enabled);
}
