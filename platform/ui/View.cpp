/*
 * Keeps the view tree and works out geometry, layout, coordinate conversion, hit testing and
 * animations on it. A superview owns its subviews through shared pointers, while superview_ is a
 * raw pointer back, so attach, removeFromSuperview and the destructor must change both sides
 * together. Position is stored as centre, bounds and transform; the frame is computed from these,
 * and a new size marks the view for layout and resizes its subviews. Points pass from view to view
 * by way of the window's coordinates, one superview at a time. Moves in the tree call hooks that
 * may run other code, which is why several loops work on copies.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/base/Clock.h"
#include "platform/base/Queue.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

// During construction this runs View's own setFrame, so a subclass override does not see the
// initial frame.
View::View(Rect frame) { setFrame(frame); }

View::~View() {
    // Subviews and recognisers that others still hold must not point back at this view.
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& recognizer : gestureRecognizers_) recognizer->setView(nullptr);
}

bool View::isBeingDestroyed() const {
    const std::weak_ptr<const View> self = weak_from_this();
    const std::weak_ptr<const View> never;
    // owner_before compares owners, and a weak pointer that never had one is equivalent to an
    // empty one. So a view still in its constructor gives false here, while a view whose last
    // shared_ptr is gone had an owner that has expired, and gives true.
    const bool hadOwner = self.owner_before(never) || never.owner_before(self);
    return hadOwner && self.expired();
}

std::shared_ptr<View> View::superview() const {
    return superview_ ? superview_->weak_from_this().lock() : nullptr;
}

View* View::superviewPtr() const {
    // Unlike superview(), this also finds a parent that is still in its constructor and has no
    // shared owner yet. A parent in its destructor counts as none, so nothing calls into it.
    return superview_ && !superview_->isBeingDestroyed() ? superview_ : nullptr;
}

Rect View::frame() const {
    // The frame is the bounds' size placed around the centre; a transform changes what is
    // drawn, and the frame reads as the bounding box of the transformed rectangle.
    Rect r = Rect::make(center_.x - bounds_.size.width / 2, center_.y - bounds_.size.height / 2, bounds_.size.width,
                        bounds_.size.height);
    if (transform_.isIdentity()) return r;
    const Point c = center_;
    auto map = [&](double x, double y) {
        Point p = transform_.apply({x - c.x, y - c.y});
        return Point{p.x + c.x, p.y + c.y};
    };
    Point corners[] = {map(r.minX(), r.minY()), map(r.maxX(), r.minY()), map(r.minX(), r.maxY()),
                       map(r.maxX(), r.maxY())};
    // A 100 by 50 view centred at (100, 100) and given a quarter turn has corners from x 75 to 125
    // and y 50 to 150, so its frame reads as 50 by 100.
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (auto& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

void View::setFrame(const Rect& frame) {
    const Size old = bounds_.size;
    center_ = {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    bounds_.size = frame.size;
    // A move alone costs no layout. On a new size the subviews are adjusted before the superview
    // hears of it, so it finds them already resized.
    if (old != frame.size) {
        needsLayout_ = true;
        resizeSubviews(old);
        if (View* parent = superviewPtr()) parent->subviewDidResize(*this);
    }
}

// The centre stays where it is, so a new size grows or shrinks the view evenly on all sides. A
// change of origin alone, as in scrolling, shifts what the subviews see without asking for layout.
void View::setBounds(const Rect& bounds) {
    const Size old = bounds_.size;
    bounds_ = bounds;
    if (old != bounds.size) {
        needsLayout_ = true;
        resizeSubviews(old);
        if (View* parent = superviewPtr()) parent->subviewDidResize(*this);
    }
}

void View::setCenter(Point center) { center_ = center; }

void View::setTransform(const AffineTransform& transform) { transform_ = transform; }

// Autoresizing: flexible parts share the change of the superview's size in proportion
// to their current lengths, as the phone does.
void View::resizeSubviews(Size oldSize) {
    if (!autoresizesSubviews_) return;
    const double dw = bounds_.size.width - oldSize.width;
    const double dh = bounds_.size.height - oldSize.height;
    for (auto& sub : subviews_) {
        const unsigned m = sub->autoresizingMask_;
        // A subview without a mask keeps its frame, and so its distance from the top left.
        if (m == AutoresizingNone) continue;
        Rect f = sub->frame();
        // With a superview growing from 100 to 140, a subview at x 20 and 40 wide has a right
        // margin of 40. If width and right margin are flexible, they split the 40 in the ratio 40
        // to 40: the width gains 20, and the margin's 20 needs no output because it follows from
        // the other two.
        auto share = [](double delta, bool flexA, double a, bool flexB, double b, bool flexC, double c, double* outA,
                        double* outB) {
            const double total = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
            const int count = int(flexA) + int(flexB) + int(flexC);
            if (count == 0) return;
            auto part = [&](bool flex, double len) {
                if (!flex) return 0.0;
                // Flexible parts that are all of length zero have no proportions to follow, so
                // they share the change equally.
                return total > 0 ? delta * len / total : delta / count;
            };
            *outA = part(flexA, a);
            *outB = part(flexB, b);
        };
        double dx = 0, dWidth = 0;
        // The right margin is measured against the old size, since bounds_ already holds the new
        // one.
        share(dw, m & AutoresizingFlexibleLeftMargin, f.minX(), m & AutoresizingFlexibleWidth, f.width(),
              m & AutoresizingFlexibleRightMargin, oldSize.width - f.maxX(), &dx, &dWidth);
        double dy = 0, dHeight = 0;
        share(dh, m & AutoresizingFlexibleTopMargin, f.minY(), m & AutoresizingFlexibleHeight, f.height(),
              m & AutoresizingFlexibleBottomMargin, oldSize.height - f.maxY(), &dy, &dHeight);
        sub->setFrame(Rect::make(f.x() + dx, f.y() + dy, f.width() + dWidth, f.height() + dHeight));
    }
}

void View::attach(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    auto keep = view;  // removing from the old superview must not free it
    // Read before the view is detached, as afterwards the old window can no longer be reached from
    // it.
    Window* oldWindow = view->window();
    if (View* old = view->superviewPtr()) {
        // A view that is already here only changes its place in the order; no move hooks run.
        if (old == this) {
            auto it = std::find(subviews_.begin(), subviews_.end(), view);
            size_t from = size_t(it - subviews_.begin());
            subviews_.erase(it);
            // Erasing shifts later entries down by one. Moving A to index 2 in A, B, C leaves B, C
            // and then inserts at 1, giving B, A, C: still just before the view that stood at 2.
            if (index > from) --index;
            subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
            return;
        }
        view->removeFromSuperview();
    }
    view->willMoveToSuperview(this);
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + long(std::min(index, subviews_.size())), view);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    Window* newWindow = window();
    if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) { attach(view, index); }

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    // Later subviews draw over earlier ones, so taking the sibling's index puts the view right
    // beneath it. If the sibling is not found, the view goes on top.
    attach(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == sibling; });
    attach(view, it == subviews_.end() ? subviews_.size() : size_t(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
    View* parent = superviewPtr();
    if (!parent) return;
    auto keepParent = superview();  // empty while the superview is still in its constructor
    // The superview's list may hold the last reference, so this one keeps the view alive through
    // the erase and the hooks after it.
    auto self = shared_from_this();
    Window* oldWindow = window();
    if (oldWindow) {
        // A first responder leaving the window with this view (itself or inside it) stops
        // being one: the window must never point at a view that is no longer on it.
        auto* first = dynamic_cast<View*>(oldWindow->firstResponder());
        if (first && first->isDescendantOf(this)) {
            // A responder that refuses to resign, or agrees while the window still names it, is
            // cleared by force.
            if (!first->resignFirstResponder() || oldWindow->firstResponder() == first)
                oldWindow->setFirstResponder(nullptr);
        }
    }
    // These two hooks run while the view is still in the tree; didMoveToSuperview runs once both
    // links are cut.
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    std::erase(parent->subviews_, self);
    superview_ = nullptr;
    didMoveToSuperview();
    if (oldWindow) notifyWindowChange(oldWindow, nullptr);
}

void View::removeAllSubviews() {
    // Each removal erases from subviews_, so the loop needs its own copy.
    auto copy = subviews_;
    for (auto& v : copy) v->removeFromSuperview();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto v = *it;
    subviews_.erase(it);
    subviews_.push_back(v);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto v = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), v);
}

bool View::isDescendantOf(const View* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant. Removal and
    // endEditing rely on this when the view is the first responder.
    for (const View* v = this; v; v = v->superviewPtr())
        if (v == view) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

Window* View::window() const {
    const View* top = this;
    while (auto parent = top->superviewPtr()) top = parent;
    // A window gives itself; a tree whose top is some other view gives nullptr.
    return const_cast<Window*>(dynamic_cast<const Window*>(top));
}

void View::notifyWindowChange(Window* oldWindow, Window* newWindow) {
    willMoveToWindow(newWindow);
    // The copy keeps the subviews alive and the loop valid if a hook changes the list. The "will"
    // hook reaches a view before its subviews, the "did" hook after them.
    for (auto& sub : std::vector(subviews_)) sub->notifyWindowChange(oldWindow, newWindow);
    didMoveToWindow();
}

std::optional<Color> View::tintColor() const {
    for (const View* v = this; v; v = v->superviewPtr())
        if (v->tintColor_) return v->tintColor_;
    return Color::rgb(0, 122 / 255.0, 1);
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so that a layout request made during layoutSubviews survives
        // for the next round.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Subviews are visited even when this view needs no layout, as one deeper down may.
    for (auto& sub : std::vector(subviews_)) sub->layoutIfNeeded();
}

void View::sizeToFit() {
    const Size s = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame(Rect::make(f.x(), f.y(), s.width, s.height));
}

// --- Coordinates. A view's bounds origin is what its subviews see at its top-left corner
// (a scroll view's content offset); transforms turn around the centre.

namespace {

// In a 100 by 100 scroll view centred at (50, 50) and scrolled to (0, 50), the content point (10,
// 70) lies at (-40, -30) from the middle and comes out at (10, 20) in the superview.
Point toSuperview(const View* v, Point p) {
    const Rect b = v->bounds();
    Point local{p.x - b.origin.x - b.size.width / 2, p.y - b.origin.y - b.size.height / 2};
    local = v->transform().apply(local);
    return {local.x + v->center().x, local.y + v->center().y};
}

Point fromSuperview(const View* v, Point p) {
    const Rect b = v->bounds();
    Point local{p.x - v->center().x, p.y - v->center().y};
    // The steps of toSuperview are undone in reverse order: centre, then transform, then bounds
    // origin.
    local = v->transform().inverted().apply(local);
    return {local.x + b.origin.x + b.size.width / 2, local.y + b.origin.y + b.size.height / 2};
}

Point toWindow(const View* v, Point p) {
    for (; v && v->superviewPtr(); v = v->superviewPtr()) p = toSuperview(v, p);
    return p;  // the top view (the window) is at the origin
}

Point fromWindow(const View* v, Point p) {
    std::vector<const View*> chain;
    for (; v && v->superviewPtr(); v = v->superviewPtr()) chain.push_back(v);
    // The chain was collected from the view upwards, but the conversion has to go from the window
    // down.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuperview(*it, p);
    return p;
}

}  // namespace

Point View::convertPointToView(Point point, const View* view) const {
    Point w = toWindow(this, point);
    return view ? fromWindow(view, w) : w;
}

Point View::convertPointFromView(Point point, const View* view) const {
    Point w = view ? toWindow(view, point) : point;
    return fromWindow(this, w);
}

Rect View::convertRectToView(const Rect& rect, const View* view) const {
    Point a = convertPointToView(rect.origin, view);
    Point b = convertPointToView({rect.maxX(), rect.maxY()}, view);
    // A flip or half turn can swap the two corners, so min and abs put the origin back at the top
    // left with a positive size.
    return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const {
    Point a = convertPointFromView(rect.origin, view);
    Point b = convertPointFromView({rect.maxX(), rect.maxY()}, view);
    return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::shownRectInWindow() const {
    const Window* w = window();
    if (!w) return {};
    Rect shown = convertRectToView(bounds(), nullptr);
    for (const View* v = this; v; v = v->superviewPtr()) {
        // One hidden or nearly transparent ancestor is enough for an empty result. Alphas are
        // tested one by one, not multiplied: 0.05 inside 0.05 still counts as shown.
        if (v->isHidden() || v->alpha() < 0.01) return {};
        if (v != this && v->clipsToBounds())
            shown = shown.intersection(v->convertRectToView(v->bounds(), nullptr));
    }
    return shown.intersection(w->bounds());
}

// --- Touches

bool View::pointInside(Point point) const { return bounds_.contains(point); }

std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // This comes before the subviews are asked, so a part of a subview that sticks out of this
    // view's bounds gets no touches unless pointInside is overridden to accept them.
    if (!pointInside(point)) return nullptr;
    // Goes from last to first, so the view drawn on top gets the touch.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it;
        if (auto hit = sub->hitTest(fromSuperview(sub.get(), point))) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recogniser belongs to one view at a time. Taking it off its old view first also prevents a
    // double entry when it is added to the same view again.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
    recognizer->setView(this);
    gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    std::erase_if(gestureRecognizers_, [&](auto& r) {
        if (r.get() != recognizer) return false;
        // Others may still hold the recogniser, so its pointer back to this view has to go.
        r->setView(nullptr);
        return true;
    });
}

Responder* View::nextResponder() const {
    // The controller comes before the superview in the chain. It is held weakly here, and the raw
    // pointer returned does not keep it alive.
    if (auto controller = viewDelegate_.lock()) return controller.get();
    return superviewPtr();
}

std::shared_ptr<ViewController> View::owningViewController() const {
    for (Responder* r = nextResponder(); r; r = r->nextResponder()) {
        if (auto* vc = dynamic_cast<ViewController*>(r)) return vc->shared_from_this();
    }
    return nullptr;
}

bool View::endEditing(bool force) {
    Window* w = window();
    if (!w) return true;
    auto* first = dynamic_cast<View*>(w->firstResponder());
    // True means that nothing in this view is editing any more, which already holds with no window
    // or with the first responder elsewhere. Without force the responder may refuse, and its
    // answer is returned.
    if (!first || !first->isDescendantOf(this)) return true;
    if (force) {
        w->setFirstResponder(nullptr);
        return true;
    }
    return first->resignFirstResponder();
}

// --- Animations

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationNone, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    // The changes take effect before this call returns. Duration and delay only set when the
    // completion runs on the main queue: 0.3 and 0.2 make it run after 0.5 seconds, with negative
    // values counted as 0.
    if (animations) animations();
    if (completion) {
        base::mainQueue().asyncAfter(std::max(0.0, duration) + std::max(0.0, delay),
                                     [completion = std::move(completion)] { completion(true); });
    }
}

void View::transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                      const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, options, animations, std::move(completion));
}

void View::addPushTransition(View& view, TransitionSubtype from, double duration) {
    // The start is taken from the same clock that hasRunningTransition reads, so the two times can
    // be compared.
    view.layer_.transition = LayerTransition{from, std::max(0.0, duration), base::Clock::uptime()};
}

bool View::hasRunningTransition() const {
    return layer_.transition && layer_.transition->isRunningAt(base::Clock::uptime());
}

namespace {
void appendInDrawingOrder(View& view, std::vector<View*>& out) {
    // A view goes in before its subviews, and these in list order, so whatever covers something
    // else comes later. The pointers do not own the views and hold only while the tree keeps them.
    out.push_back(&view);
    for (auto& sub : view.subviews()) appendInDrawingOrder(*sub, out);
}
}  // namespace

std::vector<View*> viewsInDrawingOrder(View& root) {
    std::vector<View*> out;
    appendInDrawingOrder(root, out);
    return out;
}

}  // namespace ui
