/*
 * Plays the person in tests: it finds views, sends touches, keys and wheel notches through the
 * shared Application, and reads back what the screen would show. Searches go from the last window
 * to the first and through each tree in reverse drawing order, so the frontmost match comes first.
 * A touch is sent only where a view can take it; then base::Clock is moved on by hand and the main
 * run loop drained, so effects are there to read when the call returns. Fingers kept down between
 * calls stand in held_ under ids from nextTouchId_: pressAt puts one down, slideTo moves it, lift
 * ends it.
 */
#include "platform/ui/testing/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyboardWindow.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Render.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui::testing {
namespace {

// Climbs until a view has no superview. For a view on screen that is its window; a detached view
// is its own root or ends at the top of its detached tree.
const View* rootOf(const View& view) {
    const View* v = &view;
    while (auto* sup = v->superviewPtr()) v = sup;
    return v;
}

// Only a background counts, so a view that draws an image over no background never covers
// anything. A pattern counts as opaque whatever its alpha. The alphas of the view and its
// ancestors are each compared by themselves, as a faded ancestor fades all it holds.
bool isOpaqueCover(const View& view) {
    const auto& bg = view.backgroundColor();
    if (!bg || (!bg->pattern && bg->alpha < 0.99)) return false;
    for (const View* v = &view; v; v = v->superviewPtr())
        if (v->alpha() < 0.99) return false;
    return true;
}

// Shared edges count as inside, so a cover of exactly the same size hides what is under it. Both
// rectangles must be in window coordinates.
bool contains(const Rect& outer, const Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

// Reads the length of a character from its first byte: 0xE4, which begins many Chinese characters,
// shifted right by four is 0xE, so three bytes. A stray continuation byte or an invalid lead gives
// 1, never 0, which keeps typeText's loop moving on.
size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

// Makes one plain file name with no folder parts: "../a/b" first becomes ".._a_b" and then, its
// leading dots dropped, "_a_b". A name that is empty or all dots ends as "snapshot".
std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    while (!out.empty() && out.front() == '.') out.erase(out.begin());
    return out.empty() ? std::string("snapshot") : out;
}

// Depth first, the controller itself before its children, so the outermost tab controller on a
// branch wins. A null controller, such as a window without a root, gives nullptr.
std::shared_ptr<TabBarController> findTabs(const std::shared_ptr<ViewController>& controller) {
    if (!controller) return nullptr;
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(controller)) return tabs;
    for (auto& child : controller->childViewControllers())
        if (auto tabs = findTabs(child)) return tabs;
    return nullptr;
}

// The views under a root in drawing order (viewsInDrawingOrder()), each with the index one past
// its last descendant and its shownRectInWindow(), found in one walk down the tree: what a view
// inherits (whether its ancestors show, the window rectangles of those that clip, nearest last)
// is passed down instead of walked up for each view, which a window trial would pay for on every
// frame. The rectangles are the ones shownRectInWindow() computes, intersected in its order.
struct ShownViews {
    // The three vectors run in parallel: index i speaks of the same view in each, so a view that
    // does not show still takes its place in all of them.
    std::vector<View*> all;
    // For a root holding A (which holds A1) and B, the order is root, A, A1, B and the ends are 4,
    // 3, 3, 4: whatever stands at ends[i] or later is drawn after the whole subtree of view i.
    std::vector<size_t> ends;
    // In window coordinates, already clipped; empty for a view that does not show.
    std::vector<Rect> shown;

    // The root need not be a window: screenTree also passes the keyboard's panel. What lies above
    // the root is therefore gathered first, as the walk down never sees it. A root in no window
    // shows nothing.
    explicit ShownViews(View& root) {
        const Window* window = root.window();
        bool shows = window != nullptr;
        std::vector<Rect> clips;
        for (const View* v = root.superviewPtr(); v; v = v->superviewPtr()) {
            if (v->isHidden() || v->alpha() < 0.01) shows = false;
            // The climb meets the nearest ancestor first, while the list keeps the nearest last,
            // hence the insertion at the front.
            if (v->clipsToBounds()) clips.insert(clips.begin(), v->convertRectToView(v->bounds(), nullptr));
        }
        collect(root, shows, window ? window->bounds() : Rect{}, clips);
    }

  private:
    // Walks the subtree with one shared clips vector, used as a stack: it must hold the same
    // entries on return as on entry, or the next sibling would be clipped by a view it does not
    // lie in.
    void collect(View& view, bool ancestorsShow, const Rect& windowBounds, std::vector<Rect>& clips) {
        // Kept as an index, not a reference, because the children's push_back may move the
        // vector's storage before ends is filled in below.
        const size_t index = all.size();
        all.push_back(&view);
        ends.push_back(0);
        // Once false it stays false for the whole subtree, yet the subtree is still walked, so
        // that the order and the ends stay complete.
        const bool shows = ancestorsShow && !view.isHidden() && view.alpha() >= 0.01;
        Rect rect;
        if (shows) {
            rect = view.convertRectToView(view.bounds(), nullptr);
            for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip) rect = rect.intersection(*clip);
            rect = rect.intersection(windowBounds);
        }
        shown.push_back(rect);
        const bool clipsSubviews = view.clipsToBounds();
        // Pushed only after the view's own rectangle is worked out: its bounds clip its subviews,
        // and it is itself clipped only by its ancestors.
        if (clipsSubviews) clips.push_back(view.convertRectToView(view.bounds(), nullptr));
        for (auto& sub : view.subviews()) collect(*sub, shows, windowBounds, clips);
        if (clipsSubviews) clips.pop_back();
        ends[index] = all.size();
    }
};

// Looks at flags alone, not at what stands in front. A disabled control counts only when it is the
// view itself, while interaction switched off on any ancestor takes the touches from everything
// inside.
bool takesTouches(const View& view) {
    if (auto* control = dynamic_cast<const Control*>(&view); control && !control->isEnabled()) return false;
    for (const View* v = &view; v; v = v->superviewPtr())
        if (!v->isUserInteractionEnabled()) return false;
    return true;
}

// Keeps each record of the screen tree on one line with its eight columns: a tab inside a label is
// written as a backslash and a t. The backslash is doubled so that a reader can tell a typed "\t"
// from an escaped tab. Carriage returns are dropped.
void appendTreeField(std::string& out, const std::string& field) {
    for (char c : field) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c != '\r')
            out += c;
    }
}

// What the screen shows as the view's text: a secure field's bullets, never what was typed
// there (the screen tree is a file other programs read).
std::string shownText(const View& view) {
    // An empty secure field has no bullets to show and is read like any other view.
    if (auto* field = dynamic_cast<const TextField*>(&view); field && field->secureTextEntry && field->hasText())
        return field->displayedText();
    return view.accessibilityText();
}

// Writes one line for each view, indented two spaces a level, hidden views included. The frame is
// in the superview's coordinates, unlike the window rectangles of screenTree. Alpha, tag, label,
// text and controller appear only where they differ from the plain case.
void dumpInto(const View& view, int depth, std::ostringstream& out) {
    const Rect f = view.frame();
    out << std::string(size_t(depth) * 2, ' ') << view.className() << " (" << f.x() << ", " << f.y() << ", "
        << f.width() << ", " << f.height() << ")";
    if (view.isHidden()) out << " hidden";
    if (view.alpha() < 1) out << " alpha=" << view.alpha();
    if (view.tag() != 0) out << " tag=" << view.tag();
    if (!view.accessibilityLabel().empty()) out << " label=\"" << view.accessibilityLabel() << "\"";
    if (auto text = view.accessibilityText(); !text.empty()) out << " \"" << text << "\"";
    if (auto controller = view.viewDelegate()) out << " <" << controller->className() << ">";
    out << "\n";
    for (auto& sub : view.subviews()) dumpInto(*sub, depth + 1, out);
}

// Screens change their titles and bar items whenever they like. The next frame's layout pass
// brings a bar up to date with its screens; the driver reads what that frame would show.
void syncBars() {
    // All bars are gathered, and held by shared pointers, before the first is laid out: a layout
    // pass may change the tree, and the raw pointers of the walk could then point to views that
    // are gone.
    std::vector<std::shared_ptr<NavigationBar>> bars;
    for (Window* w : Driver::screenWindows()) {
        auto all = viewsInDrawingOrder(*w);
        for (View* v : all)
            if (auto* bar = dynamic_cast<NavigationBar*>(v))
                bars.push_back(std::static_pointer_cast<NavigationBar>(bar->shared_from_this()));
    }
    for (auto& bar : bars) bar->layoutIfNeeded();
}

}  // namespace

// --- Windows and views

Window* Driver::keyWindow() {
    return Application::shared().keyWindow();
}

std::vector<Window*> Driver::screenWindows() {
    return Application::shared().screenWindows();
}

// A view is hidden only when one single opaque view covers all of its shown part. Half covered, or
// covered by two views that each take a half, it still counts as visible. Only its own tree is
// searched, so another window in front makes no difference here.
bool Driver::isVisible(const View& view) {
    const Rect shown = view.shownRectInWindow();
    if (shown.isEmpty()) return false;
    const View* root = rootOf(view);
    // The cast is there because viewsInDrawingOrder takes a non-const view; the tree is only read.
    auto all = viewsInDrawingOrder(const_cast<View&>(*root));
    auto self = std::find(all.begin(), all.end(), &view);
    if (self == all.end()) return false;
    // Anything drawn later that is not inside this view and covers it with an opaque
    // background hides it.
    for (auto it = self + 1; it != all.end(); ++it) {
        View* other = *it;
        // What a view holds is part of it: an opaque label that fills a button does not hide the
        // button.
        if (other->isDescendantOf(&view)) continue;
        if (!isOpaqueCover(*other)) continue;
        // An opaque view that is itself hidden, or clipped away, has an empty shown part and
        // covers nothing.
        const Rect cover = other->shownRectInWindow();
        if (!cover.isEmpty() && contains(cover, shown)) return false;
    }
    return true;
}

// --- Finding

std::vector<std::shared_ptr<View>> Driver::findAllByText(const std::string& text, bool visibleOnly) const {
    // Done before the walk, as laying out a bar may add or replace views, such as the label of a
    // title just changed.
    syncBars();
    std::vector<std::shared_ptr<View>> found;
    auto windows = screenWindows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        auto all = viewsInDrawingOrder(**w);
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            View* v = *it;
            // The whole text must match, not a part of it. An empty field is found by its
            // placeholder.
            if (v->accessibilityText() != text && v->placeholderText() != text) continue;
            // A button's title label is found as the button.
            if (auto* sup = v->superviewPtr(); sup && sup->textSubview() && sup->accessibilityText() == text)
                continue;
            // Tested last because isVisible lists the view's whole tree again for each call.
            if (visibleOnly && !isVisible(*v)) continue;
            found.push_back(v->shared_from_this());
        }
    }
    return found;
}

std::shared_ptr<View> Driver::findByText(const std::string& text, bool visibleOnly) const {
    auto all = findAllByText(text, visibleOnly);
    return all.empty() ? nullptr : all.front();
}

// Compares the name a view gives for itself, exactly, so a subclass with a name of its own is not
// found under its base's name.
std::vector<std::shared_ptr<View>> Driver::findAllByClassName(const std::string& className,
                                                              bool visibleOnly) const {
    std::vector<std::shared_ptr<View>> found;
    auto windows = screenWindows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        auto all = viewsInDrawingOrder(**w);
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if ((*it)->className() != className) continue;
            if (visibleOnly && !isVisible(**it)) continue;
            found.push_back((*it)->shared_from_this());
        }
    }
    return found;
}

std::shared_ptr<View> Driver::findByClassName(const std::string& className, bool visibleOnly) const {
    auto all = findAllByClassName(className, visibleOnly);
    return all.empty() ? nullptr : all.front();
}

// Stops at the first match from the front that passes the visibility test, so a covered view with
// the same label is passed over for a visible one further back.
std::shared_ptr<View> Driver::findByAccessibilityLabel(const std::string& label, bool visibleOnly) const {
    auto windows = screenWindows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        auto all = viewsInDrawingOrder(**w);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->accessibilityLabel() == label && (!visibleOnly || isVisible(**it)))
                return (*it)->shared_from_this();
    }
    return nullptr;
}

std::shared_ptr<View> Driver::findByTag(int tag, bool visibleOnly) const {
    auto windows = screenWindows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        auto all = viewsInDrawingOrder(**w);
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if ((*it)->tag() == tag && (!visibleOnly || isVisible(**it))) return (*it)->shared_from_this();
    }
    return nullptr;
}

// --- Acting

namespace {

// The view a finger put down at a window point would land on; nullptr where nothing takes it or
// the keyboard covers the point (a person cannot reach what it covers).
std::shared_ptr<View> reachableViewAt(Point at) {
    return Application::shared().viewForTouchAt(at, true);
}

// The part of the view's shown part a finger can reach: above the keyboard while it shows.
Rect reachableRect(const View& view) {
    const Rect shown = view.shownRectInWindow();
    const Window* window = view.window();
    if (shown.isEmpty() || !window || !window->keyboardWindow()) return shown;
    // Only the keyboard's top edge matters. A view shown from 100 to 500 with the keyboard's top
    // at 400 keeps 100 to 400, a height of 300; with the top at 500 or lower it keeps everything,
    // at 100 or higher nothing.
    const double keyboardTop = window->shownKeyboardFrame().minY();
    if (keyboardTop >= shown.maxY()) return shown;
    if (keyboardTop <= shown.minY()) return {};
    return Rect::make(shown.x(), shown.y(), shown.width(), keyboardTop - shown.minY());
}

// Either may hold the other: a touch on a button can land on a label inside it, and a touch on a
// label can be taken by the button around it. A null hit lands nowhere.
bool lands(const std::shared_ptr<View>& hit, const View& view) {
    return hit && (hit->isDescendantOf(&view) || view.isDescendantOf(hit.get()));
}

}  // namespace

// Only the starting point must be reachable; the end may lie anywhere. The result says that
// something could take the touch, not which view did. With no steps the finger goes down and up
// without a move, which makes a tap.
bool Driver::touch(Point from, Point to, int steps, double holdSeconds) {
    if (!reachableViewAt(from)) return false;
    auto& application = Application::shared();
    // A fresh id for each finger, so that this touch cannot be mistaken for one that pressAt still
    // holds down.
    const int id = nextTouchId_++;
    application.sendTouch(id, TouchPhase::Began, from);
    if (holdSeconds > 0) base::Clock::advance(holdSeconds);
    for (int i = 1; i <= steps; ++i) {
        // From x 200 to 100 in five steps the moves arrive at 180, 160, 140, 120 and 100, ten
        // milliseconds apart. The last move is already at the end point, so lifting adds no
        // distance.
        const double t = double(i) / steps;
        base::Clock::advance(0.01);
        application.sendTouch(id, TouchPhase::Moved,
                              {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    application.sendTouch(id, TouchPhase::Ended, to);
    base::RunLoop::main().runUntilIdle();
    return true;
}

// Taps the middle of the shown part. The touch goes to whatever is there, and the result tells
// whether that was this view, its content or a view around it. False with no touch sent means that
// the view does not show or that nothing takes the point.
bool Driver::tap(const std::shared_ptr<View>& view) {
    if (!view) return false;
    // A bar item set since the last frame stands in its bar only after the next layout pass.
    syncBars();
    const Rect shown = view->shownRectInWindow();
    if (shown.isEmpty()) return false;
    const Point p{shown.midX(), shown.midY()};
    auto hit = reachableViewAt(p);
    if (!hit) return false;
    // Judged before the touch, since the tap may remove the view or put another screen over it.
    const bool landed = lands(hit, *view);
    touch(p, p, 0, 0);
    return landed;
}

bool Driver::tapAt(Point windowPoint) {
    return touch(windowPoint, windowPoint, 0, 0);
}

// Looks for a point where the touch falls through to the view's own ground, as when a person taps
// beside the fields to put the keyboard away, and taps the first one it finds.
bool Driver::tapBlank(const std::shared_ptr<View>& view) {
    if (!view) return false;
    syncBars();
    const Rect reach = reachableRect(*view);
    if (reach.isEmpty()) return false;
    // Nothing between the touched view and this one answers the touch for itself.
    auto blank = [&view](const std::shared_ptr<View>& hit) {
        if (!hit || !hit->isDescendantOf(view.get())) return false;
        // Stops short of the view itself: its own recognizers may answer, as they are what a tap
        // on its ground is for. A control, a text input or a view with recognizers in between
        // rules the point out, whether or not these are enabled.
        for (const View* v = hit.get(); v && v != view.get(); v = v->superviewPtr()) {
            if (!v->gestureRecognizers().empty() || dynamic_cast<const Control*>(v) ||
                dynamic_cast<const KeyInput*>(v))
                return false;
        }
        return true;
    };
    // Bounded: a grid of five columns, a row every four points.
    constexpr double kRowStep = 4;
    // The middle comes first, then points further out: in a view 200 wide the offsets are 100, 60,
    // 140, 20 and 180.
    constexpr double kColumns[] = {0.5, 0.3, 0.7, 0.1, 0.9};
    // Starts half a step in, so that the points keep off the top edge: a part from 100 to 110 is
    // tried at 102 and 106, ten points at most.
    for (double y = reach.minY() + kRowStep / 2; y < reach.maxY(); y += kRowStep) {
        for (double column : kColumns) {
            const Point at{reach.minX() + reach.width() * column, y};
            if (blank(reachableViewAt(at))) return touch(at, at, 0, 0);
        }
    }
    return false;
}

// Presses the first button with this title through tap, so an item that a finger cannot reach
// gives false, as does a menu that is not showing.
bool Driver::tapMenuItem(const std::string& title) {
    auto& menu = MenuController::sharedMenuController();
    if (!menu.isMenuVisible()) return false;
    for (const auto& button : menu.itemButtons()) {
        if (button->titleLabel()->text() == title) return tap(button);
    }
    return false;
}

// Reads the menu's items rather than its buttons, in the order of the items; empty while no menu
// shows.
std::vector<std::string> Driver::menuItemTitles() const {
    std::vector<std::string> titles;
    auto& menu = MenuController::sharedMenuController();
    if (!menu.isMenuVisible()) return titles;
    for (const auto& item : menu.menuItems()) titles.push_back(item.title);
    return titles;
}

bool Driver::tapText(const std::string& text) {
    // A title and a button may say the same; a person taps the one that answers.
    auto matches = findAllByText(text);
    // Goes through the matches from the front and taps the first whose middle is reachable and
    // which has something that answers a tap at or above the touched view.
    for (auto& v : matches) {
        const Rect shown = v->shownRectInWindow();
        auto hit = shown.isEmpty() ? nullptr : reachableViewAt({shown.midX(), shown.midY()});
        if (!lands(hit, *v)) continue;
        // The climb starts at the view that takes the touch, so text inside a larger tappable view
        // counts. Only tap and long press recognizers qualify; one that only follows drags, as on
        // a list around the text, does not make it answer a tap.
        for (View* h = hit.get(); h; h = h->superviewPtr()) {
            if (dynamic_cast<Control*>(h)) return tap(v);
            for (auto& r : h->gestureRecognizers())
                if (r->isEnabled() && (dynamic_cast<TapGestureRecognizer*>(r.get()) ||
                                       dynamic_cast<LongPressGestureRecognizer*>(r.get())))
                    return tap(v);
        }
    }
    // Where nothing qualifies, the frontmost match is tapped all the same; with no match, tap gets
    // nullptr and returns false.
    return tap(matches.empty() ? nullptr : matches.front());
}

// Does not check which view takes the touch: true means only that something at the middle of the
// view's shown part could.
bool Driver::longPress(const std::shared_ptr<View>& view, double seconds) {
    if (!view) return false;
    const Rect shown = view->shownRectInWindow();
    if (shown.isEmpty()) return false;
    const Point p{shown.midX(), shown.midY()};
    return touch(p, p, 0, seconds);
}

// Sends one code point at a time, as keystrokes: "a中" goes as one byte, then three. The answer is
// true once an input had the focus at the start, even if a keystroke ended the typing early, so
// read the field to learn what went in.
bool Driver::typeText(const std::string& text) {
    auto& application = Application::shared();
    if (!application.focusedInput()) return false;
    for (size_t i = 0; i < text.size();) {
        // Cut to what is left, so a character broken off at the end of the text does not read past
        // it.
        const size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        // The keystroke may move the focus (return moving to the next field) or end it.
        if (!application.sendText(text.substr(i, n))) break;
        i += n;
    }
    base::RunLoop::main().runUntilIdle();
    return true;
}

bool Driver::clearText() {
    auto& application = Application::shared();
    KeyInput* input = application.focusedInput();
    if (!input) return false;
    // Backspace deletes what stands before the caret, so the caret must be at the very end first.
    // The loop then ends when the field is empty or the focus has gone elsewhere, so that the
    // deletions do not spill into another field.
    application.sendKey(Key::End, KeyControl);
    // Bounded, so that a delegate refusing deletions cannot hang the test.
    for (int i = 0; i < 100000 && input->hasText() && application.focusedInput() == input; ++i)
        application.sendKey(Key::Backspace);
    base::RunLoop::main().runUntilIdle();
    return !input->hasText();
}

bool Driver::pressKey(Key key, unsigned modifiers) {
    const bool acted = Application::shared().sendKey(key, modifiers);
    base::RunLoop::main().runUntilIdle();
    return acted;
}

// Positive notches go towards the start of a list and negative ones towards its end, as
// scrollIntoReach uses them.
bool Driver::turnWheel(Point windowPoint, int notches) {
    const bool took = Application::shared().sendWheel(windowPoint, notches);
    base::RunLoop::main().runUntilIdle();
    return took;
}

bool Driver::pinch(const std::shared_ptr<View>& view, double scale, int steps) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales;
    // infinity needs the second test.
    if (!view || !(scale > 0) || !std::isfinite(scale)) return false;
    const Rect shown = view->shownRectInWindow();
    if (shown.isEmpty()) return false;
    const Point c{shown.midX(), shown.midY()};
    // Half the fingers' distance: at least 15 points apart at the narrow end.
    constexpr double kNear = 15;
    // The closer end of the gesture is always kNear from the middle. For a scale of 2 each finger
    // goes from 15 to 30 points out; for 0.5 from 30 to 15.
    const double from = scale >= 1 ? kNear : kNear / scale;
    const double to = from * scale;
    // Both fingers are checked before either goes down, so that a refusal leaves no touch begun
    // and never ended.
    if (!reachableViewAt({c.x - from, c.y}) || !reachableViewAt({c.x + from, c.y})) return false;
    // At least one move is needed, or the fingers would lift without having reported the new
    // distance.
    steps = std::max(steps, 1);
    const int a = nextTouchId_++, b = nextTouchId_++;
    auto& application = Application::shared();
    application.sendTouch(a, TouchPhase::Began, {c.x - from, c.y});
    application.sendTouch(b, TouchPhase::Began, {c.x + from, c.y});
    for (int i = 1; i <= steps; ++i) {
        const double half = from + (to - from) * double(i) / steps;
        base::Clock::advance(0.01);
        application.sendTouch(a, TouchPhase::Moved, {c.x - half, c.y});
        application.sendTouch(b, TouchPhase::Moved, {c.x + half, c.y});
    }
    base::Clock::advance(0.01);
    application.sendTouch(a, TouchPhase::Ended, {c.x - to, c.y});
    application.sendTouch(b, TouchPhase::Ended, {c.x + to, c.y});
    base::RunLoop::main().runUntilIdle();
    return true;
}

// Leaves the finger down and returns the id that slideTo and lift need. Each press must be ended
// by lift, or the app goes on seeing a finger on the screen. Where nothing takes the point there
// is no finger and no id.
std::optional<int> Driver::pressAt(Point windowPoint, double holdSeconds) {
    if (!reachableViewAt(windowPoint)) return std::nullopt;
    const int id = nextTouchId_++;
    held_[id] = windowPoint;
    Application::shared().sendTouch(id, TouchPhase::Began, windowPoint);
    base::RunLoop::main().runUntilIdle();
    if (holdSeconds > 0) {
        // The loop is drained before and after the clock moves: first so that the touch has taken
        // effect, then so that what came due during the hold, such as a long press, has run.
        base::Clock::advance(holdSeconds);
        base::RunLoop::main().runUntilIdle();
    }
    return id;
}

// Starts from where the finger was last left, so calls can be chained into a path. An id that was
// never given or is already lifted returns false.
bool Driver::slideTo(int touchId, Point windowPoint, int steps) {
    auto it = held_.find(touchId);
    if (it == held_.end()) return false;
    const Point from = it->second;
    steps = std::max(steps, 1);
    bool moved = true;
    for (int i = 1; i <= steps && moved; ++i) {
        const double t = double(i) / steps;
        base::Clock::advance(0.01);
        moved = Application::shared().sendTouch(
            touchId, TouchPhase::Moved,
            {from.x + (windowPoint.x - from.x) * t, from.y + (windowPoint.y - from.y) * t});
        // Drained after each move, unlike in touch, so that the views have reacted to one position
        // before the next arrives.
        base::RunLoop::main().runUntilIdle();
    }
    // The next slide and the lift start from here, even where the moves stopped early because a
    // touch was no longer taken.
    it->second = windowPoint;
    return moved;
}

bool Driver::lift(int touchId) {
    auto it = held_.find(touchId);
    if (it == held_.end()) return false;
    const Point at = it->second;
    // Forgotten before the end is sent, so a second lift of the same id returns false. The point
    // is copied first, as erasing ends the iterator's life.
    held_.erase(it);
    const bool lifted = Application::shared().sendTouch(touchId, TouchPhase::Ended, at);
    base::RunLoop::main().runUntilIdle();
    return lifted;
}

bool Driver::pressAndSlide(const std::shared_ptr<View>& view, Point toWindowPoint, double holdSeconds, int steps) {
    if (!view) return false;
    const Rect shown = view->shownRectInWindow();
    if (shown.isEmpty()) return false;
    auto id = pressAt({shown.midX(), shown.midY()}, holdSeconds);
    if (!id) return false;
    // Its result is not looked at: the finger must be lifted either way, and the lift's answer is
    // the one returned.
    slideTo(*id, toWindowPoint, steps);
    return lift(*id);
}

// Drags the finger by dy against the direction of the scroll: a positive dy starts near the bottom
// and moves up, bringing later content into view. Only the start must be reachable, so a drag may
// be longer than the list is high.
bool Driver::scroll(const std::shared_ptr<ScrollView>& scrollView, double dy) {
    if (!scrollView) return false;
    const Rect shown = reachableRect(*scrollView);
    if (shown.isEmpty()) return false;
    // From the end of the part a finger reaches that the drag goes away from, passing over what
    // stands over the list there (a bar riding on the keyboard), as a person puts the finger on
    // the list itself; where nothing of the list shows, at that end all the same.
    Point from{shown.midX(), dy >= 0 ? shown.maxY() - 1 : shown.minY() + 1};
    // For a list shown from 0 to 100 and a positive dy the points tried are 99, 95, 91 and so on,
    // until one lands on the list or something inside it.
    for (double inset = 1; inset < shown.height(); inset += 4) {
        const Point at{shown.midX(), dy >= 0 ? shown.maxY() - inset : shown.minY() + inset};
        auto hit = reachableViewAt(at);
        if (hit && hit->isDescendantOf(scrollView.get())) {
            from = at;
            break;
        }
    }
    const Point to{from.x, from.y - dy};
    if (!reachableViewAt(from)) return false;
    auto& application = Application::shared();
    const int id = nextTouchId_++;
    application.sendTouch(id, TouchPhase::Began, from);
    // Moves of ten points or less: a dy of 300 takes 30 moves, and a dy of 5 takes the minimum of
    // two, 2.5 points each.
    const int steps = std::max(2, int(std::ceil(std::abs(dy) / 10)));
    for (int i = 1; i <= steps; ++i) {
        base::Clock::advance(0.01);
        application.sendTouch(id, TouchPhase::Moved, {from.x, from.y - dy * double(i) / steps});
    }
    // Held still before lifting: no flick.
    base::Clock::advance(0.1);
    // Sent at the place of the last move, so the final movement before the lift covers no distance
    // in a tenth of a second.
    application.sendTouch(id, TouchPhase::Moved, to);
    application.sendTouch(id, TouchPhase::Ended, to);
    base::RunLoop::main().runUntilIdle();
    return true;
}

// Turns the wheel one notch at a time until the view's middle can be touched, measuring everything
// afresh each time because the list may lay out new content as it moves.
bool Driver::scrollIntoReach(const std::shared_ptr<View>& view) {
    if (!view) return false;
    // Bounded: a notch moves the list kWheelPoints, and a list that no longer moves ends it.
    for (int notch = 0; notch < 200; ++notch) {
        syncBars();
        const Rect shown = view->shownRectInWindow();
        if (!shown.isEmpty()) {
            if (lands(reachableViewAt({shown.midX(), shown.midY()}), *view)) return true;
        }
        std::shared_ptr<ScrollView> scroll;
        // Takes the nearest scroll view that may scroll, passing over disabled ones. It is held by
        // a shared pointer, since a notch runs the app's own code, which might remove the list.
        for (View* v = view->superviewPtr(); v && !scroll; v = v->superviewPtr())
            if (auto* s = dynamic_cast<ScrollView*>(v); s && s->isScrollEnabled())
                scroll = std::static_pointer_cast<ScrollView>(s->shared_from_this());
        if (!scroll) return false;
        const Rect reach = reachableRect(*scroll);
        if (reach.isEmpty()) return false;
        // The full rectangle, not the shown one: a view scrolled out of sight has an empty shown
        // part, which would not tell on which side it lies.
        const Rect target = view->convertRectToView(view->bounds(), nullptr);
        // Within half a notch of the middle and still not touchable, the view is covered by
        // something scrolling will not move away, and another notch would only carry it past the
        // middle and back.
        if (std::abs(target.midY() - reach.midY()) < kWheelPoints / 2) return false;
        const Point before = scroll->contentOffset();
        // Towards the end of the list (a notch towards the person) while the view lies below the
        // middle of what a finger reaches.
        if (!turnWheel({reach.midX(), reach.midY()}, target.midY() > reach.midY() ? -1 : 1)) return false;
        // An unchanged offset means that the list has reached its end or something else took the
        // wheel; further notches would repeat the same.
        if (scroll->contentOffset() == before) return false;
    }
    return false;
}

bool Driver::swipe(const std::shared_ptr<View>& view, Direction direction) {
    if (!view) return false;
    const Rect shown = reachableRect(*view);
    if (shown.isEmpty()) return false;
    // The finger travels this far, half of it before the middle where there is room. To the left
    // in a view from 0 to 320 it goes from 210 to 110; in one from 0 to 40 it starts at 39, kept
    // inside the view, and ends at -61, outside it.
    const double d = 100;
    Point from{shown.midX(), shown.midY()};
    Point to = from;
    switch (direction) {
        case Direction::Left:
            from.x = std::min(shown.maxX() - 1, from.x + d / 2);
            to.x = from.x - d;
            break;
        case Direction::Right:
            from.x = std::max(shown.minX() + 1, from.x - d / 2);
            to.x = from.x + d;
            break;
        case Direction::Up:
            from.y = std::min(shown.maxY() - 1, from.y + d / 2);
            to.y = from.y - d;
            break;
        case Direction::Down:
            from.y = std::max(shown.minY() + 1, from.y - d / 2);
            to.y = from.y + d;
            break;
    }
    return touch(from, to, 5, 0);
}

namespace {
// The order of the tests matters: the section is known to exist before the table is asked for its
// number of rows. A null table has no rows.
bool hasRow(TableView* table, int section, int row) {
    return table && section >= 0 && row >= 0 && section < table->numberOfSections() &&
           row < table->numberOfRowsInSection(section);
}
}  // namespace

// Goes straight to the table's own handling of a user's choice, with no touch, so the row need not
// be on screen or free of covers.
bool Driver::selectRow(const std::shared_ptr<TableView>& table, int section, int row) {
    if (!hasRow(table.get(), section, row)) return false;
    const IndexPath path = IndexPath::forRow(row, section);
    table->selectRowByUser(path);
    base::RunLoop::main().runUntilIdle();
    return true;
}

// Asks the table to show the confirmation instead of swiping, then presses the button with a real
// tap. False may therefore also mean that the row cannot be deleted or that its button cannot be
// reached.
bool Driver::swipeToDelete(const std::shared_ptr<TableView>& table, int section, int row) {
    if (!hasRow(table.get(), section, row)) return false;
    const IndexPath path = IndexPath::forRow(row, section);
    // A row out of sight may have no cell, so it is brought in without animation and laid out
    // before the cell is asked for.
    table->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    table->layoutIfNeeded();
    if (!table->showDeleteConfirmationForRow(path)) return false;
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath(path);
    if (!cell) return false;
    // Gives the button its place in the cell; tap aims at the middle of the button's frame on
    // screen.
    cell->layoutIfNeeded();
    auto button = cell->deleteConfirmationButton();
    return button && tap(button);
}

bool Driver::selectItem(const std::shared_ptr<CollectionView>& collection, int section, int item) {
    // The section is tested before its items are counted, as in hasRow.
    if (!collection || section < 0 || item < 0 || section >= collection->numberOfSections() ||
        item >= collection->numberOfItemsInSection(section))
        return false;
    collection->selectItemByUser(IndexPath::forItem(item, section));
    base::RunLoop::main().runUntilIdle();
    return true;
}

// Needs a key window to carry the frames; without one, only the run loop is drained.
void Driver::injectKeyboardFrame(const Rect& beginFrame, const Rect& endFrame, double duration) {
    if (Window* key = keyWindow()) key->postKeyboardFrame(beginFrame, endFrame, duration);
    base::RunLoop::main().runUntilIdle();
}

bool Driver::tapBack() {
    auto nav = navigationController();
    if (!nav || !nav->isViewLoaded()) return false;
    auto bar = nav->navigationBar();
    // Brings in the items of the screen now in front, so that the button found is not one left
    // from the screen before.
    bar->layoutIfNeeded();
    // The back button comes first; a screen that puts its own item in its place is left by the
    // first view on the left side.
    if (auto back = bar->backButton()) return tap(back);
    auto left = bar->leftItemViews();
    return !left.empty() && tap(left.front());
}

// --- Alerts

std::shared_ptr<View> Driver::topmostAlertView() const {
    // The alert window, while it shows, comes before any alert that stands in the key window
    // itself.
    if (auto alerts = AlertWindow::showing()) return alerts->topmost();
    Window* key = keyWindow();
    if (!key) return nullptr;
    const auto& subs = key->subviews();
    // From the last subview back, as later subviews are drawn on top. Only direct subviews of the
    // window are looked at, and an alert is known by the controller behind its view.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (std::dynamic_pointer_cast<AlertController>((*it)->viewDelegate())) return *it;
    }
    return nullptr;
}

std::vector<std::string> Driver::alertButtonTitles() const {
    std::vector<std::string> titles;
    auto alert = topmostAlertView();
    if (!alert) return titles;
    // A custom box's content may hold buttons of its own (stars, choices): only its row counts.
    if (auto* box = dynamic_cast<CustomAlertView*>(alert.get())) return box->buttonTitles();
    // Lists the buttons in drawing order and leaves out those without width on screen, such as
    // hidden ones.
    auto all = viewsInDrawingOrder(*alert);
    for (View* v : all)
        if (auto* b = dynamic_cast<Button*>(v); b && b->shownRectInWindow().width() > 0)
            titles.push_back(b->accessibilityText());
    return titles;
}

// Presses the first button in drawing order whose current title matches exactly and which shows.
bool Driver::pressAlertButton(const std::string& title) {
    auto alert = topmostAlertView();
    if (!alert) return false;
    auto all = viewsInDrawingOrder(*alert);
    for (View* v : all) {
        auto* b = dynamic_cast<Button*>(v);
        if (b && b->currentTitle() == title && !b->shownRectInWindow().isEmpty()) return tap(b->shared_from_this());
    }
    return false;
}

// Turns the index into a title, in whichever way the kind of alert keeps its buttons, and then
// presses by title.
bool Driver::pressAlertButtonAtIndex(int index) {
    auto alert = topmostAlertView();
    if (!alert) return false;
    std::string title;
    if (auto* a = dynamic_cast<AlertView*>(alert.get()))
        title = a->buttonTitleAtIndex(index);
    else if (auto* s = dynamic_cast<ActionSheet*>(alert.get()))
        title = s->buttonTitleAtIndex(index);
    else if (auto* box = dynamic_cast<CustomAlertView*>(alert.get())) {
        // The titles are indexed directly below, so the range is checked here first; the same
        // holds for the actions of a controller.
        if (index < 0 || size_t(index) >= box->buttonTitles().size()) return false;
        title = box->buttonTitles()[size_t(index)];
    } else if (auto c = std::dynamic_pointer_cast<AlertController>(alert->viewDelegate())) {
        if (index < 0 || size_t(index) >= c->actions().size()) return false;
        title = c->actions()[size_t(index)]->title();
    }
    // Ends the cases where no title was found: an alert of none of these kinds, or an index for
    // which it gave an empty title.
    if (index < 0 || title.empty()) return false;
    return pressAlertButton(title);
}

// --- Reading

std::shared_ptr<NavigationController> Driver::navigationController() const {
    Window* key = keyWindow();
    return key ? frontNavigationController(*key) : nullptr;
}

std::shared_ptr<TabBarController> Driver::tabBarController() const {
    Window* key = keyWindow();
    return key ? findTabs(key->rootViewController()) : nullptr;
}

std::vector<std::string> Driver::navigationStack() const {
    std::vector<std::string> titles;
    if (auto nav = navigationController()) {
        // A title set on the navigation item goes before the controller's own, as it is the one
        // the bar shows.
        for (auto& c : nav->viewControllers())
            titles.push_back(c->navigationItem().title.empty() ? c->title() : c->navigationItem().title);
    }
    return titles;
}

// Gives the texts in reading order, from top to bottom and then left to right, rather than in
// drawing order.
std::vector<std::string> Driver::visibleTexts() const {
    struct Item {
        Rect rect;
        std::string text;
    };
    std::vector<Item> items;
    syncBars();
    for (Window* w : screenWindows()) {
        auto all = viewsInDrawingOrder(*w);
        for (View* v : all) {
            // A text drawn by a subview is listed as that subview's.
            if (v->textSubview()) continue;
            std::string text = v->accessibilityText();
            if (text.empty() || !isVisible(*v)) continue;
            items.push_back({v->shownRectInWindow(), std::move(text)});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Tops are rounded so that texts on one line stay together: 9.8 and 10.2 both become 10
        // and are then ordered from left to right. Comparing rounded values, not a difference
        // within a tolerance, keeps the order consistent for the sort. Texts at the same place
        // keep their drawing order.
        const double ay = std::round(a.rect.minY()), by = std::round(b.rect.minY());
        if (ay != by) return ay < by;
        return a.rect.minX() < b.rect.minX();
    });
    std::vector<std::string> texts;
    for (auto& item : items) texts.push_back(item.text);
    return texts;
}

std::string Driver::dump(const View& root) {
    std::ostringstream out;
    dumpInto(root, 0, out);
    return out.str();
}

// Joins the trees of all windows after updating the bars; the overload for one view leaves the
// bars as they are.
std::string Driver::dump() const {
    syncBars();
    std::string out;
    for (Window* w : screenWindows()) out += dump(*w);
    return out;
}

std::string Driver::screenTree() const {
    syncBars();
    std::string out = "# label\tclass\tx\ty\twidth\theight\ttouches\ttext\n";
    // Each window, then the keyboard over it while it shows: its panel, the one view of its own.
    std::vector<View*> roots;
    for (Window* w : screenWindows()) {
        roots.push_back(w);
        if (auto* keyboard = w->keyboardWindow()) roots.push_back(keyboard->panel().get());
    }
    for (View* root : roots) {
        const ShownViews views(*root);
        const auto& all = views.all;
        const auto& ends = views.ends;
        const auto& shown = views.shown;
        // The same rule as isVisible(), in one pass over the window: every view is checked
        // against the opaque views drawn after its subtree, not each view against the whole
        // tree, which a window trial would pay for on every frame.
        std::vector<size_t> covers;
        for (size_t i = 0; i < all.size(); ++i)
            if (!shown[i].isEmpty() && isOpaqueCover(*all[i])) covers.push_back(i);
        for (size_t i = 0; i < all.size(); ++i) {
            if (shown[i].isEmpty()) continue;
            // Only a cover at ends[i] or later can hide view i: ancestors come before it and its
            // own content lies below ends[i]. With the order root, A, A1, B, the end of A is 3, so
            // B at 3 may cover A, while A1 at 2 may not.
            const bool covered = std::any_of(covers.begin(), covers.end(), [&](size_t c) {
                return c >= ends[i] && contains(shown[c], shown[i]);
            });
            if (covered) continue;
            const View& v = *all[i];
            // The part that shows, in window coordinates, so a row half scrolled out is written
            // with the half that is left.
            const Rect& r = shown[i];
            appendTreeField(out, v.accessibilityLabel());
            out += '\t';
            appendTreeField(out, v.className());
            std::ostringstream numbers;
            numbers << '\t' << r.x() << '\t' << r.y() << '\t' << r.width() << '\t' << r.height() << '\t'
                    << (takesTouches(v) ? 1 : 0) << '\t';
            out += numbers.str();
            appendTreeField(out, shownText(v));
            out += '\n';
        }
    }
    return out;
}

// A HUD must be showing and have a shown part, but views drawn over it are not considered. Its
// label comes before its details, and empty ones are left out.
std::vector<std::string> Driver::hudTexts() const {
    std::vector<std::string> texts;
    for (Window* w : screenWindows()) {
        auto all = viewsInDrawingOrder(*w);
        for (View* v : all) {
            auto* hud = dynamic_cast<ProgressHUD*>(v);
            if (!hud || !hud->isShowing() || hud->shownRectInWindow().isEmpty()) continue;
            if (!hud->labelText().empty()) texts.push_back(hud->labelText());
            if (!hud->detailsLabelText().empty()) texts.push_back(hud->detailsLabelText());
        }
    }
    return texts;
}

bool Driver::isTabBarVisible() const {
    auto tabs = tabBarController();
    // The bar is asked for only once the controller's view is loaded.
    return tabs && tabs->isViewLoaded() && isVisible(*tabs->tabBar());
}

std::optional<std::string> Driver::badge(size_t tabIndex) const {
    auto tabs = tabBarController();
    // Tabs count from 0; without a tab controller, or past the last tab, there is no answer.
    if (!tabs || tabIndex >= tabs->viewControllers().size()) return std::nullopt;
    return tabs->viewControllers()[tabIndex]->tabBarItem()->badgeValue();
}

void Driver::settle(double seconds) {
    auto& loop = base::RunLoop::main();
    loop.runUntilIdle();
    const double step = 0.05;
    for (double t = 0; t < seconds; t += step) {
        base::Clock::advance(std::min(step, seconds - t));
        loop.runUntilIdle();
    }
    loop.runUntilIdle();
}

bool Driver::snapshot(const std::string& name) const {
    const char* folder = std::getenv("KQX_SNAPSHOTS");
    // Without the variable, or with it empty, nothing is written and the answer is false, so a
    // test should not take false as a failure to draw.
    if (!folder || !*folder) return false;
    Window* key = keyWindow();
    if (!key) return false;
    syncBars();
    const std::string base = std::string(folder) + "/" + safeFileName(name);
    bool ok = render(*key, base + ".png");
    // The call stands before "&& ok" so that the alert's picture is written even when the window's
    // failed; the answer is true only if both succeeded.
    if (auto alerts = AlertWindow::showing()) ok = render(*alerts, base + "-alert.png") && ok;
    return ok;
}

}  // namespace ui::testing
