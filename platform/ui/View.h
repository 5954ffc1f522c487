#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace ui {

class Canvas;
class GestureRecognizer;
class ViewController;
class Window;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right
};

// The side a push transition's new content slides in from.
enum class TransitionSubtype { FromTop, FromBottom, FromLeft, FromRight };

// A push transition added to a layer: what the layer shows slides in from one side while the
// clock runs through its duration.
struct LayerTransition {
    TransitionSubtype subtype = TransitionSubtype::FromTop;
    double duration = 0;
    double beginUptime = 0;  // base::Clock::uptime() when it was added
    [[nodiscard]] bool isRunningAt(double uptime) const { return uptime < beginUptime + duration; }
};

// What the phone keeps on a view's layer.
struct Layer {
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    std::optional<Color> shadowColor;
    double shadowOpacity = 0;
    Size shadowOffset{0, -3};
    double shadowRadius = 3;
    double zPosition = 0;
    Point anchorPoint{0.5, 0.5};
    bool masksToBounds = false;
    // The last transition added; it stays recorded after it has run.
    std::optional<LayerTransition> transition;
};

enum AnimationOptions : unsigned {
    AnimationNone = 0,
    AnimationCurveEaseInOut = 0 << 16,
    AnimationCurveEaseIn = 1 << 16,
    AnimationCurveEaseOut = 2 << 16,
    AnimationCurveLinear = 3 << 16,
    AnimationTransitionFlipFromLeft = 1 << 20,
    AnimationTransitionFlipFromRight = 2 << 20,
};

// A rectangle on screen with a hierarchy. Views are shared objects: make them with
// std::make_shared (or View::make); a superview owns its subviews, a subview knows its
// superview by a plain pointer that the superview clears when it goes. Subviews and gesture
// recognisers may be added in a view's constructor: they know this view from then on, though
// superview() gives nullptr until the view has its first owner.
class View : public Responder, public std::enable_shared_from_this<View> {
  public:
    explicit View(Rect frame = {});
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The type's name as the tree dump and class lookups show it ("View", "Button", ...).
    virtual std::string className() const { return "View"; }

    // --- Geometry
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& transform);

    // --- Hierarchy
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void removeAllSubviews();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const;
    // nullptr once the superview's last owner has let go (it is being destroyed).
    View* superviewPtr() const;
    bool isDescendantOf(const View* view) const;
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);
    virtual Window* window() const;

    // --- Appearance
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(const std::optional<Color>& color) { backgroundColor_ = color; }
    bool clipsToBounds() const { return layer_.masksToBounds; }
    void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    // What a person reads on the view, and what the test driver finds it by: a label's
    // text, a button's current title, a text field's text (else its placeholder), a text
    // view's text. Empty for a view without text of its own.
    virtual std::string accessibilityText() const { return {}; }
    // A text the view is still known by while it shows another: a text field's placeholder
    // once something is typed.
    virtual std::optional<std::string> placeholderText() const { return std::nullopt; }
    // The subview that draws accessibilityText() (a button's title label), so that the text
    // is found as this view and listed once; nullptr when the view draws its own.
    virtual const View* textSubview() const { return nullptr; }
    // The view's own tint, or the nearest ancestor's.
    std::optional<Color> tintColor() const;
    void setTintColor(const std::optional<Color>& color) { tintColor_ = color; }

    // --- Layout
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    // Runs layoutSubviews on this view and, depth first, on every descendant that needs it.
    // The pass the phone makes before every frame: a view that shows state kept elsewhere
    // (a navigation bar and its screen's items) brings itself up to date here.
    virtual void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const { return bounds_.size; }
    void sizeToFit();
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    void setNeedsDisplay() {}

    // --- Coordinates
    Point convertPointToView(Point point, const View* view) const;  // view == nullptr: window
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;
    // The part of the view a person could see, in window coordinates: not hidden or
    // transparent (itself or an ancestor), not clipped away by an ancestor, within the window;
    // empty when none or when the view is in no window.
    Rect shownRectInWindow() const;

    // --- Touches
    // The deepest visible, interactive descendant containing point (in this view's bounds
    // coordinates), this view, or nullptr.
    virtual std::shared_ptr<View> hitTest(Point point);
    virtual bool pointInside(Point point) const;
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
        return gestureRecognizers_;
    }

    // --- Responder chain
    Responder* nextResponder() const override;
    // The first controller met walking the responder chain, or nullptr.
    std::shared_ptr<ViewController> owningViewController() const;
    // Set by a controller when this view becomes its view.
    void setViewDelegate(const std::weak_ptr<ViewController>& controller) { viewDelegate_ = controller; }
    std::shared_ptr<ViewController> viewDelegate() const { return viewDelegate_.lock(); }
    // Resigns the first responder if it is this view or inside it.
    bool endEditing(bool force);

    // --- Drawing: custom views draw their content here; the renderer calls it after the
    // background and before the subviews, in the view's bounds coordinates.
    virtual void draw(Canvas& canvas, const Rect& rect) const {}

    // --- Hooks
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}

    // --- Animations. The end state applies at once; the completion runs after delay +
    // duration on the main run loop's clock, never inside this call.
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void animate(double duration, double delay, unsigned options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = nullptr);
    static void transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                           const std::function<void()>& animations,
                           std::function<void(bool finished)> completion = nullptr);
    // Adds a push transition to the view's layer, starting now on the clock; it replaces one
    // still running.
    static void addPushTransition(View& view, TransitionSubtype from, double duration);
    // Whether the layer's last transition is still running on the clock.
    [[nodiscard]] bool hasRunningTransition() const;

  protected:
    Window* responderWindow() const override { return window(); }
    // A subview's size changed (its frame or bounds was set to another size).
    virtual void subviewDidResize(View& subview) {}
    // Called when the window changes for this view and its descendants.
    void notifyWindowChange(Window* oldWindow, Window* newWindow);

  private:
    void resizeSubviews(Size oldSize);
    void attach(const std::shared_ptr<View>& view, size_t index);
    // Whether the view's owners have all let go: it is being destroyed. A view still in its
    // constructor has had no owner yet and is not.
    bool isBeingDestroyed() const;

    Rect bounds_;
    Point center_;
    AffineTransform transform_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;  // owns this view while set; cleared by its destructor
    std::weak_ptr<ViewController> viewDelegate_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    int tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
    unsigned autoresizingMask_ = AutoresizingNone;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    Layer layer_;
    std::string accessibilityLabel_;
};

// The view and the views inside it in drawing order: a view before its subviews, later siblings
// in front.
std::vector<View*> viewsInDrawingOrder(View& root);

}  // namespace ui
