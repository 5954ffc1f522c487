/*
 * Shows a box centred over a host view, with a spinner or custom view, a title and details stacked
 * inside it. The setters store their value and call refreshContent, which updates the subviews and
 * runs layoutSubviews; that computes box_, which draw then paints. Hiding fades the alpha to 0 and
 * ends in done, which can remove the HUD and runs the completion block. hiding_ and hideCall_ tie
 * these steps together: show clears both, which calls off a delayed hide and makes a fade already
 * running end without effect.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Queue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

constexpr double kIndicatorSize = 37;
constexpr double kPadding = 4;

// The spinning wheel, drawn still.
class ActivityIndicator : public View {
  public:
    using View::View;
    std::string className() const override { return "ActivityIndicatorView"; }
    void draw(Canvas& canvas, const Rect& rect) const override {
        // At the 37 point size the inset leaves 29, so the spokes run from 7.25 to 14.5 points
        // from the centre. The twelve stand 30 degrees apart, their opacity rising from 0.3 to 1
        // around the circle.
        const Rect b = bounds().insetBy(4, 4);
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            const Point c{b.midX(), b.midY()};
            const double r0 = b.width() / 4, r1 = b.width() / 2;
            canvas.drawLine({c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)},
                            {c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)},
                            Color::white(1, 0.3 + 0.7 * i / 11.0), 3);
        }
    }
};

// A null view means the application's last window. That may be null as well, so callers check the
// result.
View* hostFor(View* view) {
    if (view) return view;
    return Application::shared().lastWindow();
}

}  // namespace

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    indicator_ = std::make_shared<ActivityIndicator>(Rect::make(0, 0, kIndicatorSize, kIndicatorSize));
    label_ = std::make_shared<Label>();
    label_->setTextAlignment(TextAlignment::Center);
    label_->setTextColor(Color::white());
    label_->setFont(labelFont_);
    details_ = std::make_shared<Label>();
    details_->setTextAlignment(TextAlignment::Center);
    details_->setTextColor(Color::white());
    details_->setFont(detailsFont_);
    details_->setNumberOfLines(0);
    // No shared_ptr owns the HUD yet, so this call sets texts and visibility but adds no subviews;
    // a later call, such as the one in show, adds them.
    refreshContent();
}

ProgressHUD::~ProgressHUD() {
    if (hideCall_) hideCall_->cancel();
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(View* view, bool animated) {
    View* host = hostFor(view);
    // Without a host the HUD gets an empty frame and no superview, and the returned pointer is its
    // sole owner.
    auto hud = std::make_shared<ProgressHUD>(host ? host->bounds() : Rect{});
    if (host) host->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(View* view) {
    std::vector<std::shared_ptr<ProgressHUD>> huds;
    View* host = hostFor(view);
    if (!host) return huds;
    // Looks at direct subviews only, back to front. The result holds strong references, so callers
    // can hide HUDs while walking it even though that may change the host's own list.
    for (auto& sub : host->subviews())
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(sub)) huds.push_back(hud);
    return huds;
}

bool ProgressHUD::hideHUDForView(View* view, bool animated) {
    auto huds = allHUDsForView(view);
    // Walks from the front and skips HUDs already fading, so with two stacked, a second call
    // during the first fade hides the lower one.
    for (auto it = huds.rbegin(); it != huds.rend(); ++it) {
        if ((*it)->hiding_) continue;
        (*it)->hide(animated);
        return true;
    }
    return false;
}

size_t ProgressHUD::hideAllHUDsForView(View* view, bool animated) {
    size_t count = 0;
    for (auto& hud : allHUDsForView(view)) {
        if (hud->hiding_) continue;
        hud->hide(animated);
        ++count;
    }
    return count;
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    mode_ = mode;
    refreshContent();
}

void ProgressHUD::setLabelText(const std::string& text) {
    labelText_ = text;
    refreshContent();
}

void ProgressHUD::setDetailsLabelText(const std::string& text) {
    detailsText_ = text;
    refreshContent();
}

void ProgressHUD::setLabelFont(const Font& font) {
    labelFont_ = font;
    refreshContent();
}

void ProgressHUD::setDetailsLabelFont(const Font& font) {
    detailsFont_ = font;
    refreshContent();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    // A view that has since been moved to another parent is left where it is.
    if (customView_ && customView_->superviewPtr() == this) customView_->removeFromSuperview();
    customView_ = std::move(view);
    if (customView_) addSubview(customView_);
    refreshContent();
}

void ProgressHUD::refreshContent() {
    // Added on first use, not in the constructor: a view has no owner to point back to
    // while it is being made.
    if (indicator_->superviewPtr() != this && !weak_from_this().expired()) {
        // The low indices keep these three beneath a custom view that was added earlier.
        insertSubview(indicator_, 0);
        insertSubview(label_, 1);
        insertSubview(details_, 2);
    }
    label_->setText(labelText_);
    label_->setFont(labelFont_);
    label_->setHidden(labelText_.empty());
    details_->setText(detailsText_);
    details_->setFont(detailsFont_);
    details_->setHidden(detailsText_.empty());
    indicator_->setHidden(mode_ != ProgressHUDMode::Indeterminate && mode_ != ProgressHUDMode::Determinate);
    // The custom view shows only in its mode; that mode without one is text alone.
    if (customView_) customView_->setHidden(mode_ != ProgressHUDMode::CustomView);
    setNeedsLayout();
    // Laid out at once as well as marked, so box_ matches the new content before the next draw.
    layoutSubviews();
}

void ProgressHUD::layoutSubviews() {
    if (auto sup = superview()) {
        const Rect sb = sup->bounds();
        // Set only on a difference, so that a layout prompted by the new frame finds nothing left
        // to change.
        if (frame() != sb) setFrame(sb);
    }
    const Rect b = bounds();
    // Four margins: two inside the box and two outside it. With a margin of 20 in a 320 point
    // host, text gets 240 and the box 280, leaving 20 on each side.
    const double maxWidth = std::max(0.0, b.width() - 4 * margin);
    View* top = nullptr;
    if (!indicator_->isHidden())
        top = indicator_.get();
    else if (customView_ && !customView_->isHidden())
        top = customView_.get();
    Size topSize = top ? top->frame().size : Size{};
    Size labelSize{}, detailsSize{};
    if (!label_->isHidden()) {
        labelSize = boundingSize(labelText_, labelFont_, {maxWidth, 10000}, 0);
        labelSize.width = std::min(std::ceil(labelSize.width), maxWidth);
        labelSize.height = std::ceil(labelSize.height);
    }
    if (!details_->isHidden()) {
        detailsSize = boundingSize(detailsText_, detailsFont_, {maxWidth, 10000});
        detailsSize.width = std::ceil(detailsSize.width);
        detailsSize.height = std::ceil(detailsSize.height);
    }
    double contentW = std::max({topSize.width, labelSize.width, detailsSize.width});
    double contentH = topSize.height;
    // The gap is added only when something stands above. A 37 point spinner over a 60 by 20 title
    // gives a content height of 37 + 4 + 20 = 61; a title alone gives 20.
    if (labelSize.height > 0) contentH += (contentH > 0 ? kPadding : 0) + labelSize.height;
    if (detailsSize.height > 0) contentH += (contentH > 0 ? kPadding : 0) + detailsSize.height;
    double boxW = std::max(contentW + 2 * margin, minSize.width);
    double boxH = std::max(contentH + 2 * margin, minSize.height);
    // With a margin of 20 and no larger minSize, that content makes a box of 100 by 101, which in
    // a 320 by 480 host without offsets sits at 110, 190 (189.5 rounded).
    box_ = Rect::make(std::round((b.width() - boxW) / 2 + xOffset),
                      std::round((b.height() - boxH) / 2 + yOffset), boxW, boxH);
    // Centres the stack, which matters when minSize makes the box taller than its content needs.
    double y = box_.y() + (boxH - contentH) / 2;
    if (top) {
        top->setFrame(Rect::make(box_.midX() - topSize.width / 2, y, topSize.width, topSize.height));
        y += topSize.height + kPadding;
    }
    if (labelSize.height > 0) {
        label_->setFrame(Rect::make(box_.midX() - labelSize.width / 2, y, labelSize.width, labelSize.height));
        y += labelSize.height + kPadding;
    }
    if (detailsSize.height > 0)
        details_->setFrame(
            Rect::make(box_.midX() - detailsSize.width / 2, y, detailsSize.width, detailsSize.height));
}

void ProgressHUD::draw(Canvas& canvas, const Rect& rect) const {
    // One even shade over everything the HUD covers, as behind an alert: a shade that fades
    // towards the box ends somewhere in a visible edge on any host that is not square.
    if (dimBackground_) canvas.fillRect(bounds(), Color::white(0, kDimAlpha));
    canvas.fillRoundedRect(box_, 10, color);
}

void ProgressHUD::show(bool animated) {
    if (hideCall_) hideCall_->cancel();
    hideCall_.reset();
    shown_ = true;
    // done checks this flag, so a fade still running neither removes the HUD nor calls the
    // completion block.
    hiding_ = false;
    setAlpha(1);
    refreshContent();
}

void ProgressHUD::hide(bool animated) {
    if (hiding_) return;
    if (hideCall_) hideCall_->cancel();
    hideCall_.reset();
    hiding_ = true;
    // Held strongly by the animation's closures, so the HUD lives until done has run even if its
    // host lets go of it.
    auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
    View::animate(
        animated ? kFadeDuration : 0, [self] { self->setAlpha(0); }, [self](bool) { self->done(); });
}

// Replaces an earlier delayed hide. hiding_ stays false until the delay is over, so the HUD can
// still be hidden sooner by the other calls, and the weak pointer lets it be freed meanwhile.
void ProgressHUD::hide(bool animated, double afterDelay) {
    if (hideCall_) hideCall_->cancel();
    std::weak_ptr<View> weakSelf = weak_from_this();
    hideCall_ = base::mainQueue().asyncAfter(afterDelay, [weakSelf, animated] {
        if (auto self = std::static_pointer_cast<ProgressHUD>(weakSelf.lock())) {
            // Cleared first, so that hide does not cancel the very call it is running in.
            self->hideCall_.reset();
            self->hide(animated);
        }
    });
}

void ProgressHUD::done() {
    // Shown again while fading out: it stays.
    if (!hiding_) return;
    // hiding_ stays true, so further calls to hide do nothing until show is called again.
    shown_ = false;
    if (removeFromSuperViewOnHide) removeFromSuperview();
    if (completionBlock) {
        // Runs a copy, so the block may replace or clear completionBlock without destroying the
        // function being executed.
        auto keep = completionBlock;
        keep();
    }
}

}  // namespace ui
