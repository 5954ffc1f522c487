#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace base {
class DelayedCall;
}

namespace ui {

class PanGestureRecognizer;
class PinchGestureRecognizer;
class RefreshHeader;
class RefreshFooter;
class ScrollView;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
    virtual void scrollViewDidZoom(ScrollView& scrollView) {}
    virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, double scale) {}
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& scrollView) { return nullptr; }
};

// Things riding on a scroll view that must follow its movement without taking its delegate
// (the pull-to-refresh header and the load-more footer).
class ScrollViewObserver {
  public:
    virtual ~ScrollViewObserver() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) {}
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
    virtual void scrollViewContentSizeDidChange(ScrollView& scrollView) {}
};

// A view whose bounds origin is the content offset. A pan by touches drags the content:
// while dragging and decelerating the main run loop runs in Tracking mode, so Default-mode
// timers wait. Deceleration is not simulated step by step: the offset jumps to where the
// content comes to rest and did-end-decelerating follows after kDecelerationDuration.
class ScrollView : public View {
  public:
    static constexpr double kScrollAnimationDuration = 0.3;
    static constexpr double kDecelerationDuration = 0.4;
    // Finger speeds (points per second) above which a lifted drag keeps moving.
    static constexpr double kDecelerationThreshold = 100;
    // How much further content goes with a finger that lifts at that speed (points per
    // second; the distance has the finger's sign).
    static double decelerationDistance(double fingerSpeed) {
        return std::abs(fingerSpeed) > kDecelerationThreshold ? fingerSpeed * 0.3 : 0;
    }

    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    // What setContentSize set; a view that sizes its content itself (a text view) answers its own.
    virtual Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    // Not clamped, as on the phone; animated ends with did-end-scrolling-animation after
    // kScrollAnimationDuration on the clock.
    void setContentOffset(Point offset, bool animated = false);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    EdgeInsets scrollIndicatorInsets;

    // The offsets the content rests between: top-left with the insets, and bottom-right.
    Point minContentOffset() const;
    Point maxContentOffset() const;
    // Makes rect (content coordinates) visible with the least movement.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The same within the part of the bounds that covered leaves (insets of what stands over the
    // view: the keyboard's panel at its bottom), as far as the content goes.
    void scrollRectToVisible(const Rect& rect, bool animated, const EdgeInsets& covered);

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool paging) { pagingEnabled_ = paging; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical = false;
    bool alwaysBounceHorizontal = false;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    bool scrollsToTop = true;
    bool directionalLockEnabled = false;

    // --- Zooming: the delegate's view for zooming is scaled by a transform; the content
    // size follows the scale. Two fingers pinch it between the minimum and maximum scale
    // (when they differ), keeping the content point under the fingers' midpoint there:
    // will-begin-zooming, did-zoom on every change, did-end-zooming when a finger lifts (the
    // offset then comes back within its bounds). While zooming is possible a second finger
    // stops a drag.
    double minimumZoomScale = 1;
    double maximumZoomScale = 1;
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double scale, bool animated = false);
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return false; }
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer() const { return pinch_; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return pan_; }

    void addScrollObserver(std::weak_ptr<ScrollViewObserver> observer);
    void removeScrollObserver(const ScrollViewObserver* observer);

    // Pull-to-refresh and load-more. Setting replaces (and detaches) the previous one;
    // nullptr removes it.
    std::shared_ptr<RefreshHeader> refreshHeader() const { return refreshHeader_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    std::shared_ptr<RefreshFooter> refreshFooter() const { return refreshFooter_; }
    void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

    void setBounds(const Rect& bounds) override;
    void setFrame(const Rect& frame) override;
    void didMoveToSuperview() override;

  protected:
    // Runs after the offset or size changed and before the delegate hears of it (tables tile
    // their cells here, so that did-scroll already sees the new visible cells).
    virtual void visibleRectDidChange() {}
    virtual void contentSizeDidChange() {}

  private:
    class Pan;
    void handlePan();
    void handlePinch();
    bool canZoom() const;
    std::shared_ptr<View> zoomingView() const;
    void beginDrag();
    void endDrag(Point velocity, bool cancelled);
    Point dragOffset(Point translation) const;
    Point restingOffset(Point velocity) const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void setTrackingMode(bool tracking);
    void notifyScroll();
    template <typename F>
    void forEachObserver(F&& f);

    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = true;
    double zoomScale_ = 1;
    Size unzoomedSize_;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool holdsTrackingMode_ = false;
    Point dragStartOffset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    std::shared_ptr<PinchGestureRecognizer> pinch_;
    bool zooming_ = false;
    double pinchStartScale_ = 1;
    Point pinchAnchor_;  // the content point under the fingers, in unzoomed coordinates
    std::shared_ptr<base::DelayedCall> pendingAnimationEnd_;
    std::shared_ptr<base::DelayedCall> pendingDecelerationEnd_;
    std::vector<std::weak_ptr<ScrollViewObserver>> observers_;
    std::shared_ptr<RefreshHeader> refreshHeader_;
    std::shared_ptr<RefreshFooter> refreshFooter_;
};

}  // namespace ui
