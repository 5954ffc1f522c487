/*
 * Scrolls content by moving the origin of the view's bounds, with setBounds as the point where
 * offset changes turn into callbacks. A touch drag runs from Pan through handlePan to beginDrag,
 * dragOffset and setBounds, and on lifting to endDrag, which takes the resting place from
 * restingOffset and leaves the final callback to a delayed call. A pinch runs through handlePinch
 * and setZoomScale, which resizes the content before the offset is corrected. The two delayed
 * calls, the drag flags and the hold on the run loop's Tracking mode are shared state, so a new
 * drag first cancels what the previous movement left pending.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/Slider.h"

namespace ui {

namespace {

// Scroll views holding the run loop in Tracking mode; the loop returns to Default when the
// last one lets go (a table inside a dragged page keeps it while either moves).
int gTrackingHolders = 0;
// A test that ends mid-drag leaves its scroll views behind; the next one starts with none.
[[maybe_unused]] const bool kTrackingHoldersReset =
    (base::registerReset([] { gTrackingHolders = 0; }), true);

// How far the content follows the finger beyond its edges.
constexpr double kRubberBand = 0.5;

}  // namespace

// The drag recogniser. It gives way when the finger moves along an axis the content cannot
// scroll (a horizontal swipe on a table row is the row's, or an outer pager's), and when the
// finger started on a slider that is following it.
class ScrollView::Pan : public PanGestureRecognizer {
  public:
    explicit Pan(ScrollView* owner) : owner_(owner) {}
    std::string className() const override { return "ScrollViewPanGestureRecognizer"; }
    // The window may hold the recogniser for a touch that outlives the scroll view.
    void forgetOwner() { owner_ = nullptr; }

    // The start point is taken from the first finger alone, since movedFirst measures the drag's
    // direction from it. When a pinch takes over, an active drag is cancelled, which handlePan
    // answers by ending it with zero velocity, while a drag not yet recognised fails.
    void touchesBegan(const Touches& touches) override {
        // A second finger on zoomable content pinches: the drag gives way.
        if (owner_ && !touches_.empty() && owner_->canZoom()) {
            remember(touches);
            if (isActive())
                setState(GestureState::Cancelled);
            else if (state() == GestureState::Possible)
                setState(GestureState::Failed);
            return;
        }
        PanGestureRecognizer::touchesBegan(touches);
        if (!touches.empty() && touches_.size() == 1) start_ = touches.front().windowLocation;
    }
    void touchesMoved(const Touches& touches) override {
        // Only the first finger drags.
        if (!touches_.empty() && !touches.empty() && touches.front().id != touches_.front().id) {
            remember(touches);
            return;
        }
        movedFirst(touches);
    }
    // Lifting another finger is merely recorded; the drag ends when the finger that started it
    // lifts.
    void touchesEnded(const Touches& touches) override {
        if (!touches_.empty() && !touches.empty() && touches.front().id != touches_.front().id) {
            remember(touches);
            return;
        }
        PanGestureRecognizer::touchesEnded(touches);
    }
    // Decides once the finger is 10 points from its start whether this drag belongs to the scroll
    // view. A move of (12, 5) is 13 points long and horizontal, so it fails if the content cannot
    // scroll horizontally, even if it could vertically. Equal distances count as vertical. A move
    // of (6, 7) is about 9.2 points long, so no axis is judged yet.
    void movedFirst(const Touches& touches) {
        if (!owner_) {
            remember(touches);
            if (state() == GestureState::Possible) setState(GestureState::Failed);
            return;
        }
        if (state() == GestureState::Possible && !touches.empty()) {
            const Point p = touches.front().windowLocation;
            const double dx = p.x - start_.x, dy = p.y - start_.y;
            if (std::hypot(dx, dy) >= 10) {
                const bool horizontal = std::abs(dx) > std::abs(dy);
                bool give = horizontal ? !owner_->canScrollHorizontally() : !owner_->canScrollVertically();
                // The touch holds its view weakly, so the view may be gone by now. A slider that
                // is tracking keeps the finger whichever way it moves.
                if (auto v = touches.front().view.lock()) {
                    auto* control = dynamic_cast<Control*>(v.get());
                    if (control && control->isTracking() &&
                        (dynamic_cast<Slider*>(control) || dynamic_cast<RangeSlider*>(control)))
                        give = true;
                }
                if (give) {
                    remember(touches);
                    setState(GestureState::Failed);
                    return;
                }
            }
        }
        PanGestureRecognizer::touchesMoved(touches);
    }

  private:
    ScrollView* owner_;
    Point start_;
};

// The recognisers are made here but join the view later, in setScrollEnabled, because no
// shared_ptr owns the view during construction. Their targets capture a raw this, which is why the
// destructor removes them.
ScrollView::ScrollView(Rect frame) : View(frame) {
    setClipsToBounds(true);
    pan_ = std::make_shared<Pan>(this);
    pan_->addTarget([this](GestureRecognizer&) { handlePan(); });
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->addTarget([this](GestureRecognizer&) { handlePinch(); });
}

// The recognisers can outlive the view, so their targets and the owner pointer are cleared here.
// Giving up the Tracking hold matters when the view dies in mid-drag or while decelerating:
// otherwise the main run loop would stay in Tracking mode.
ScrollView::~ScrollView() {
    if (pendingAnimationEnd_) pendingAnimationEnd_->cancel();
    if (pendingDecelerationEnd_) pendingDecelerationEnd_->cancel();
    pan_->removeAllTargets();
    pinch_->removeAllTargets();
    std::static_pointer_cast<Pan>(pan_)->forgetOwner();
    setTrackingMode(false);
}

// Subclasses hear of the new size before the observers do. The offset is left as it is, even if it
// now lies beyond the new edges.
void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    contentSizeDidChange();
    visibleRectDidChange();
    forEachObserver([this](ScrollViewObserver& o) { o.scrollViewContentSizeDidChange(*this); });
}

// Insets move the offsets at which content rests, just as a size change does, so observers are
// told through the same callback. The offset itself does not move.
void ScrollView::setContentInset(const EdgeInsets& inset) {
    if (inset == contentInset_) return;
    contentInset_ = inset;
    forEachObserver([this](ScrollViewObserver& o) { o.scrollViewContentSizeDidChange(*this); });
}

// Applies the stored setting again, since a call made before a shared_ptr owned the view could
// only store it.
void ScrollView::didMoveToSuperview() {
    setScrollEnabled(scrollEnabled_);
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    if (weak_from_this().expired()) return;  // still being made: joins when placed
    // The recogniser joins the view only while scrolling is possible, so that a scroll view
    // switched off never swallows a drag meant for its ancestors.
    if (enabled && std::ranges::find(gestureRecognizers(), pan_) == gestureRecognizers().end()) {
        addGestureRecognizer(pan_);
        addGestureRecognizer(pinch_);
    } else if (!enabled) {
        removeGestureRecognizer(pan_.get());
        removeGestureRecognizer(pinch_.get());
    }
}

// The old bounds are read before the base class overwrites them. A changed origin counts as
// scrolling and reaches the delegate and observers; a change of size alone reaches just the
// subclass hook, and equal bounds reach nobody.
void ScrollView::setBounds(const Rect& bounds) {
    const Rect old = this->bounds();
    View::setBounds(bounds);
    if (old == bounds) return;
    if (old.origin != bounds.origin) {
        notifyScroll();
    } else {
        visibleRectDidChange();
    }
}

// Moving the view without resizing it tells nobody here. A new size shifts the furthest resting
// offset, so observers get the content size callback although the content is the same.
void ScrollView::setFrame(const Rect& frame) {
    const Size old = bounds().size;
    View::setFrame(frame);
    if (old == frame.size) return;
    visibleRectDidChange();
    forEachObserver([this](ScrollViewObserver& o) { o.scrollViewContentSizeDidChange(*this); });
}

// The local shared_ptr keeps the view alive if a callback drops its last owner. shared_from_this
// throws when no shared_ptr owns the view, so the offset must not change before then.
void ScrollView::notifyScroll() {
    auto keep = shared_from_this();
    visibleRectDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
    forEachObserver([this](ScrollViewObserver& o) { o.scrollViewDidScroll(*this); });
}

// Walks a copy of the list, so a callback may add or remove observers. One added during the pass
// is first called in the next pass; one removed during it is still called if it is alive. The
// locked pointer keeps each observer alive through its call.
template <typename F>
void ScrollView::forEachObserver(F&& f) {
    std::erase_if(observers_, [](auto& w) { return w.expired(); });
    for (auto& w : std::vector(observers_))
        if (auto o = w.lock()) f(*o);
}

// Duplicates are not filtered: an observer added twice is called twice, and a single removal drops
// both entries.
void ScrollView::addScrollObserver(std::weak_ptr<ScrollViewObserver> observer) {
    observers_.push_back(std::move(observer));
}

void ScrollView::removeScrollObserver(const ScrollViewObserver* observer) {
    std::erase_if(observers_, [&](auto& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

// The offset jumps at once even when animated, so did-scroll comes before this returns and just
// the end callback waits. A newer call, animated or not, cancels the end callback of an older one.
// An animated call to the current offset still gets its end callback.
void ScrollView::setContentOffset(Point offset, bool animated) {
    if (pendingAnimationEnd_) {
        pendingAnimationEnd_->cancel();
        pendingAnimationEnd_.reset();
    }
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    if (!animated) return;
    std::weak_ptr<View> weak = weak_from_this();
    pendingAnimationEnd_ = base::mainQueue().asyncAfter(kScrollAnimationDuration, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        // Cleared before the delegate runs, so that a new animated scroll started from the
        // callback keeps its own pending call.
        self->pendingAnimationEnd_.reset();
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

Point ScrollView::minContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

// Never less than the minimum, which keeps the clamps on this range valid. With a top inset of 64
// and a height of 600, content 1000 high gives 400, while content 300 high gives max(-64, -300) =
// -64, so short content has a single resting place.
Point ScrollView::maxContentOffset() const {
    const Size s = bounds().size, content = contentSize();
    const Point lo = minContentOffset();
    return {std::max(lo.x, content.width + contentInset_.right - s.width),
            std::max(lo.y, content.height + contentInset_.bottom - s.height)};
}

bool ScrollView::canScrollHorizontally() const {
    return scrollEnabled_ &&
           (alwaysBounceHorizontal ||
            contentSize().width + contentInset_.left + contentInset_.right > bounds().size.width);
}

// Content that exactly fills the bounds does not scroll: 600 points plus insets of 64 come to 664,
// which fits a height of 667. Bouncing must be asked for to drag such content.
bool ScrollView::canScrollVertically() const {
    return scrollEnabled_ &&
           (alwaysBounceVertical ||
            contentSize().height + contentInset_.top + contentInset_.bottom > bounds().size.height);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    scrollRectToVisible(rect, animated, {});
}

// Treats each axis alone, then clamps to the resting range. At offset 0, with a height of 600 and
// 250 covered at the bottom, 350 points are visible; a rect from 400 to 440 needs min(400, 440 -
// 350) = 90, so the offset becomes 90. A rect longer than the visible span and lying below it,
// such as 400 to 900, is aligned by its start at 400.
void ScrollView::scrollRectToVisible(const Rect& rect, bool animated, const EdgeInsets& covered) {
    const Size s = bounds().size;
    Point off = contentOffset();
    // How far the visible span [start, start + len) moves to hold [lo, hi], its start first.
    auto shift = [](double start, double lo, double hi, double len) {
        if (len <= 0) return 0.0;
        if (lo < start) return lo - start;
        if (hi > start + len) return std::min(lo, hi - len) - start;
        return 0.0;
    };
    off.x += shift(off.x + covered.left, rect.minX(), rect.maxX(), s.width - covered.left - covered.right);
    off.y += shift(off.y + covered.top, rect.minY(), rect.maxY(), s.height - covered.top - covered.bottom);
    const Point lo = minContentOffset(), hi = maxContentOffset();
    off.x = std::clamp(off.x, lo.x, hi.x);
    off.y = std::clamp(off.y, lo.y, hi.y);
    // When the rect is already visible nothing is set, so even an animated call brings no end
    // callback.
    if (off != contentOffset()) setContentOffset(off, animated);
}

// Without a view from the delegate, or with a scale that is not finite, nothing changes. The
// limits are ordered before clamping because std::clamp needs its low bound first, and callers may
// set the two fields in either order.
void ScrollView::setZoomScale(double scale, bool animated) {
    auto d = delegate();
    auto target = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!target || !std::isfinite(scale)) return;
    scale = std::clamp(scale, std::min(minimumZoomScale, maximumZoomScale),
                       std::max(minimumZoomScale, maximumZoomScale));
    // The size is taken once, at the first zoom, and later scales multiply it, so repeated zooming
    // does not accumulate.
    if (unzoomedSize_ == Size{}) unzoomedSize_ = target->bounds().size;
    zoomScale_ = scale;
    target->setTransform(AffineTransform::scale(scale, scale));
    // Half the scaled size as the centre puts the view's top-left corner at the content's origin:
    // 100 by 200 points at scale 2 has its centre at (100, 200) in content of 200 by 400.
    target->setCenter({unzoomedSize_.width * scale / 2, unzoomedSize_.height * scale / 2});
    setContentSize({unzoomedSize_.width * scale, unzoomedSize_.height * scale});
    d->scrollViewDidZoom(*this);
}

bool ScrollView::canZoom() const {
    return maximumZoomScale != minimumZoomScale && zoomingView() != nullptr;
}

std::shared_ptr<View> ScrollView::zoomingView() const {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(const_cast<ScrollView&>(*this)) : nullptr;
}

// Began sets the anchor and then goes on into the same step as Changed. If zooming was not
// possible at Began, zooming_ stays false and the rest of that pinch is ignored.
void ScrollView::handlePinch() {
    auto keep = shared_from_this();
    const auto state = pinch_->state();
    if (state == GestureState::Began) {
        if (!canZoom()) return;
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        if (auto target = zoomingView()) {
            if (unzoomedSize_ == Size{}) unzoomedSize_ = target->bounds().size;
            // The fingers' midpoint in the view's own, unscaled points.
            const Point at = pinch_->locationInView(this);
            const Rect f = target->frame();
            const double sx = unzoomedSize_.width > 0 ? f.width() / unzoomedSize_.width : 1;
            const double sy = unzoomedSize_.height > 0 ? f.height() / unzoomedSize_.height : 1;
            // With an unzoomed width of 100 shown 200 wide from x = 0, sx is 2, and fingers at
            // content x 150 give an anchor of 75. The checks for zero avoid dividing by an empty
            // size.
            pinchAnchor_ = {sx > 0 ? (at.x - f.minX()) / sx : 0, sy > 0 ? (at.y - f.minY()) / sy : 0};
            if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, target.get());
        }
    }
    if (!zooming_) return;
    auto target = zoomingView();
    if (state == GestureState::Began || state == GestureState::Changed) {
        if (!target) return;
        // Where the fingers are, relative to the visible area.
        const Point fingers = pinch_->locationInView(this);
        // Locations in this view include the bounds origin. The offset is subtracted before
        // zooming: at offset 100, content x 150 is 50 points from the visible left edge.
        const Point onScreen{fingers.x - contentOffset().x, fingers.y - contentOffset().y};
        setZoomScale(pinchStartScale_ * pinch_->scale());
        // The anchor's place in the zoomed content, then the offset that puts it under them.
        const Rect f = target->frame();
        // The frame is read again because setZoomScale may have clamped the scale. Continuing the
        // example at scale 3, the anchor 75 now lies at 225, so an offset of 225 - 50 = 175 puts
        // it back under the fingers.
        const double sx = unzoomedSize_.width > 0 ? f.width() / unzoomedSize_.width : zoomScale_;
        const double sy = unzoomedSize_.height > 0 ? f.height() / unzoomedSize_.height : zoomScale_;
        const Point anchor{f.minX() + pinchAnchor_.x * sx, f.minY() + pinchAnchor_.y * sy};
        Rect b = bounds();
        b.origin = {anchor.x - onScreen.x, anchor.y - onScreen.y};
        setBounds(b);
        return;
    }
    // During the pinch the offset may pass the edges; here it is clamped back before the delegate
    // hears of the end. The view passed on is null if the delegate no longer names one.
    if (state == GestureState::Ended || state == GestureState::Cancelled) {
        zooming_ = false;
        const Point lo = minContentOffset(), hi = maxContentOffset();
        Rect b = bounds();
        b.origin = {std::clamp(b.origin.x, lo.x, hi.x), std::clamp(b.origin.y, lo.y, hi.y)};
        if (b.origin != contentOffset()) setBounds(b);
        if (auto d = delegate()) d->scrollViewDidEndZooming(*this, target.get(), zoomScale_);
    }
}

// --- Dragging

void ScrollView::setTrackingMode(bool tracking) {
    // Each view counts at most once, however often this is called, so one release is enough to
    // undo its hold.
    if (tracking == holdsTrackingMode_) return;
    holdsTrackingMode_ = tracking;
    gTrackingHolders += tracking ? 1 : -1;
    // A view that still had its hold when the count was reset to zero would take it to -1 on
    // release.
    if (gTrackingHolders < 0) gTrackingHolders = 0;
    base::RunLoop::main().setMode(gTrackingHolders > 0 ? base::RunLoopMode::Tracking
                                                       : base::RunLoopMode::Default);
}

// Began falls through to Changed, so the distance covered before recognition is applied in the
// same event. The view is kept alive because the callbacks may release it.
void ScrollView::handlePan() {
    auto keep = shared_from_this();
    switch (pan_->state()) {
        case GestureState::Began:
            beginDrag();
            [[fallthrough]];
        case GestureState::Changed: {
            if (!dragging_) return;
            Rect b = bounds();
            b.origin = dragOffset(pan_->translationInView(this));
            setBounds(b);
            break;
        }
        case GestureState::Ended:
            endDrag(pan_->velocityInView(this), false);
            break;
        case GestureState::Cancelled:
            endDrag({}, true);
            break;
        default:
            break;
    }
}

// Catching content that is still decelerating drops its did-end-decelerating callback. The
// Tracking hold from that movement simply carries on. The start offset is stored before any
// callback, as dragOffset measures the whole drag from it.
void ScrollView::beginDrag() {
    if (pendingAnimationEnd_) {
        pendingAnimationEnd_->cancel();
        pendingAnimationEnd_.reset();
    }
    if (pendingDecelerationEnd_) {
        pendingDecelerationEnd_->cancel();
        pendingDecelerationEnd_.reset();
    }
    decelerating_ = false;
    tracking_ = dragging_ = true;
    dragStartOffset_ = contentOffset();
    setTrackingMode(true);
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    forEachObserver([this](ScrollViewObserver& o) { o.scrollViewWillBeginDragging(*this); });
}

// Works from the drag's start and total translation, not step by step, so a finger moving back
// retraces the same offsets. From offset 20 with a minimum of 0, a pull of 60 gives a raw -40,
// shown as -20 with bouncing and as 0 without. An axis that cannot scroll keeps its starting
// offset.
Point ScrollView::dragOffset(Point translation) const {
    const Point lo = minContentOffset(), hi = maxContentOffset();
    auto follow = [this](double raw, double min, double max) {
        if (raw < min) return bounces_ ? min - (min - raw) * kRubberBand : min;
        if (raw > max) return bounces_ ? max + (raw - max) * kRubberBand : max;
        return raw;
    };
    Point p = dragStartOffset_;
    // Offsets already beyond an edge when the drag began (a refresh header showing) count
    // from where they were.
    if (canScrollHorizontally())
        p.x = follow(dragStartOffset_.x - translation.x, std::min(lo.x, dragStartOffset_.x),
                     std::max(hi.x, dragStartOffset_.x));
    if (canScrollVertically())
        p.y = follow(dragStartOffset_.y - translation.y, std::min(lo.y, dragStartOffset_.y),
                     std::max(hi.y, dragStartOffset_.y));
    return p;
}

// Picks the place where lifted content stops, without moving it. Unpaged, offset 200 with a finger
// speed of -1000 aims at 200 + 300 = 500, clamped to the resting range. A zero velocity still
// brings content back from beyond an edge.
Point ScrollView::restingOffset(Point velocity) const {
    const Point lo = minContentOffset(), hi = maxContentOffset();
    const Point cur = contentOffset();
    const Size s = bounds().size;
    auto axis = [&](double offset, double fingerSpeed, double min, double max, double page, double content) {
        const double speed = -fingerSpeed;  // the content moves against the finger
        if (pagingEnabled_ && page > 0) {
            const double pages = std::max(1.0, std::ceil(content / page));
            double index = offset / page;
            // With pages 375 wide and content of 1125 there are three pages. At offset 400 the
            // index is about 1.07: a finger speed of -500 goes up to page 2 at 750, +500 goes down
            // to page 1 at 375, and a slow lift rounds to page 1.
            if (speed > kDecelerationThreshold)
                index = std::ceil(index);
            else if (speed < -kDecelerationThreshold)
                index = std::floor(index);
            else
                index = std::round(index);
            return std::clamp(index, 0.0, pages - 1) * page;
        }
        return std::clamp(offset - decelerationDistance(fingerSpeed), min, max);
    };
    const Size content = contentSize();
    Point p = cur;
    if (canScrollHorizontally()) p.x = axis(cur.x, velocity.x, lo.x, hi.x, s.width, content.width);
    if (canScrollVertically()) p.y = axis(cur.y, velocity.y, lo.y, hi.y, s.height, content.height);
    return p;
}

// The first resting place serves to tell the delegate and observers whether movement follows. That
// is also so for a slow lift beyond an edge, where the content must come back. A cancelled drag
// counts as having no speed.
void ScrollView::endDrag(Point velocity, bool cancelled) {
    if (!dragging_) return;
    tracking_ = dragging_ = false;
    const Point target = restingOffset(cancelled ? Point{} : velocity);
    const bool decelerate = target != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    forEachObserver(
        [this, decelerate](ScrollViewObserver& o) { o.scrollViewDidEndDragging(*this, decelerate); });
    if (!decelerate) {
        // No delayed call follows in this case, so the Tracking hold has to be released here.
        setTrackingMode(false);
        return;
    }
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    // A refresh header that began refreshing above may have moved the insets: rest where
    // the content now belongs.
    Rect b = bounds();
    b.origin = restingOffset(cancelled ? Point{} : velocity);
    setBounds(b);
    std::weak_ptr<View> weak = weak_from_this();
    // Keeps the Tracking hold until the delay has passed, although the offset is already final.
    // The weak pointer lets the view go in the meantime. All state is cleared before the delegate
    // is told, so the callback sees a view at rest.
    pendingDecelerationEnd_ = base::mainQueue().asyncAfter(kDecelerationDuration, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        self->pendingDecelerationEnd_.reset();
        self->decelerating_ = false;
        self->setTrackingMode(false);
        if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
    });
}

// --- Refresh controls

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (header == refreshHeader_) return;
    if (refreshHeader_) refreshHeader_->detach();
    refreshHeader_ = std::move(header);
    if (refreshHeader_) refreshHeader_->attach(*this);
}

// Follows the same order as the header: the old footer lets go before the new one attaches, and
// null just removes it.
void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
    if (footer == refreshFooter_) return;
    if (refreshFooter_) refreshFooter_->detach();
    refreshFooter_ = std::move(footer);
    if (refreshFooter_) refreshFooter_->attach(*this);
}

}  // namespace ui
