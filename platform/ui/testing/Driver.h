#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/KeyDispatch.h"
#include "platform/ui/Window.h"

namespace ui {
class CollectionView;
class NavigationController;
class ScrollView;
class TabBarController;
class TableView;
class View;
class ViewController;
class Window;
}  // namespace ui

namespace ui::testing {

enum class Direction { Left, Right, Up, Down };

// The keys, as the application takes them (platform/ui/KeyDispatch.h).
using ui::Key;
using ui::KeyControl;
using ui::KeyModifiers;
using ui::KeyShift;

// Drives the app's screens as a person would: it finds what is on screen by its text,
// class name, accessibility label or tag, touches, turns the wheel and types through the
// application's one input path (Application::sendTouch, sendWheel, sendText, sendKey: hit
// testing, gesture recognisers, control events, the first responder), and reads what the screen
// shows. It works on the key window, with alert views and action sheets above it. Where the
// keyboard shows, a touch that would start under it is refused, as a person cannot reach what it
// covers. Main thread only.
class Driver {
  public:
    // --- Windows: the key window, then the alert window while something is up in it
    // (Application::screenWindows).
    static Window* keyWindow();
    static std::vector<Window*> screenWindows();

    // Whether a person could see the view: in a window on screen, not hidden or
    // transparent (itself or an ancestor), not clipped away, not covered by an opaque view.
    static bool isVisible(const View& view);

    // --- Finding. Texts are what views say of themselves (View::accessibilityText(), and a
    // text field's placeholder). Matches come front-most first; with visibleOnly, only
    // visible views.
    std::vector<std::shared_ptr<View>> findAllByText(const std::string& text, bool visibleOnly = true) const;
    std::shared_ptr<View> findByText(const std::string& text, bool visibleOnly = true) const;
    std::vector<std::shared_ptr<View>> findAllByClassName(const std::string& className,
                                                          bool visibleOnly = false) const;
    std::shared_ptr<View> findByClassName(const std::string& className, bool visibleOnly = false) const;
    std::shared_ptr<View> findByAccessibilityLabel(const std::string& label, bool visibleOnly = false) const;
    std::shared_ptr<View> findByTag(int tag, bool visibleOnly = false) const;
    bool hasText(const std::string& text) const { return findByText(text) != nullptr; }

    // --- Acting. Each returns whether it reached its target.
    // A tap at the view's centre; true when the touch landed on the view or inside it. False,
    // and no touch, when the keyboard covers the centre.
    bool tap(const std::shared_ptr<View>& view);
    // A tap at a window point; false, and no touch, where nothing takes it or the keyboard
    // covers it.
    bool tapAt(Point windowPoint);
    bool tapText(const std::string& text);
    // A tap on a blank spot of the view, as a person taps beside the messages of a list or beside
    // a form's field: the first reachable spot, from the top of the view down, where the touched
    // view and every view between it and this one have no gesture recognizer and are neither a
    // control nor a text input. The view itself, and what holds it, take the tap as they take any
    // other. False, and no touch, when no spot of the view is blank.
    bool tapBlank(const std::shared_ptr<View>& view);
    // Taps the shown edit menu's (MenuController) item of that title.
    bool tapMenuItem(const std::string& title);
    // The shown edit menu's item titles; empty while it is hidden.
    std::vector<std::string> menuItemTitles() const;
    // Holds the finger at the view's centre for seconds of the clock, then lifts it.
    bool longPress(const std::shared_ptr<View>& view, double seconds);
    // Types into the first responder, one character a keystroke ("\n" is return).
    bool typeText(const std::string& text);
    // Deletes backwards until the first responder is empty.
    bool clearText();
    // A key pressed with modifiers (KeyModifiers), as the application takes it (dispatchKey):
    // the editing keys act on the first responder, Tab and Shift+Tab move the focus to the next
    // or the previous field a tap would reach, Escape is the front navigation bar's back; while an
    // alert is up, none reaches what it covers. False when the key found nothing to act on.
    bool pressKey(Key key, unsigned modifiers = 0);
    // The mouse wheel turned by notches at a window point (positive: away from the person), as
    // the application takes it (Window::turnWheel). False when nothing took the turn (the
    // keyboard takes a turn inside it and moves nothing).
    bool turnWheel(Point windowPoint, int notches);
    static constexpr double kWheelPoints = Window::kWheelPoints;
    // Drags the content by dy points (positive: towards the end) and lets go still. The finger
    // goes down on the scroll view itself, near the end of its reachable part (above the
    // keyboard) the drag moves away from.
    bool scroll(const std::shared_ptr<ScrollView>& scrollView, double dy);
    // Turns the wheel over the innermost scroll view holding the view, as a person at the window
    // does before a tap, until a tap at the view's centre would reach it (above the keyboard,
    // clear of what stands over the list); false when the list cannot bring it there. The wheel
    // touches nothing on the way (a drag could move a control it starts on).
    bool scrollIntoReach(const std::shared_ptr<View>& view);
    // A quick drag of 100 points across the view.
    bool swipe(const std::shared_ptr<View>& view, Direction direction);
    // Two fingers placed either side of the view's visible centre (horizontally) move apart
    // (scale > 1) or together until their distance is scale times what it was, in steps of
    // the clock, then lift; through the window's real touch path.
    bool pinch(const std::shared_ptr<View>& view, double scale, int steps = 10);
    // A finger held down at a window point and moved while held: pressAt() puts it down (the
    // touch's id, or nullopt when nothing is there), slideTo() moves it in steps of the
    // clock, lift() lifts it where it is. holdSeconds of the clock pass after the press.
    std::optional<int> pressAt(Point windowPoint, double holdSeconds = 0);
    bool slideTo(int touchId, Point windowPoint, int steps = 5);
    bool lift(int touchId);
    // Presses the view's centre, holds it, slides to a window point and lifts there.
    bool pressAndSlide(const std::shared_ptr<View>& view, Point toWindowPoint, double holdSeconds, int steps = 5);
    // Scrolls the row into view and picks it as a tap would.
    bool selectRow(const std::shared_ptr<TableView>& table, int section, int row);
    // Scrolls the item into view and picks it as a tap would.
    bool selectItem(const std::shared_ptr<CollectionView>& collection, int section, int item);
    // Shows the row's delete button as a left swipe does, then taps it.
    bool swipeToDelete(const std::shared_ptr<TableView>& table, int section, int row);
    // The front navigation bar's back button, else its first left item (the app's own
    // "back" items).
    bool tapBack();
    // The topmost alert view, action sheet, alert controller or custom alert: taps its button.
    bool pressAlertButton(const std::string& title);
    // By the alert's own numbering (an alert controller: the index of its action).
    bool pressAlertButtonAtIndex(int index);

    // Posts the keyboard's frame-change notifications as the system does when the keyboard
    // changes (another input method, a taller candidate bar): will-change-frame, will-show
    // (end frame on screen) or will-hide, then the did- ones, in window coordinates.
    void injectKeyboardFrame(const Rect& beginFrame, const Rect& endFrame, double duration = 0.25);

    // --- Reading.
    // The topmost alert view, action sheet or alert controller on screen, or nullptr.
    std::shared_ptr<View> topmostAlertView() const;
    std::vector<std::string> alertButtonTitles() const;
    // The key window's front navigation controller: through presented screens and the
    // selected tab.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;
    // The titles of that navigation controller's stack, root first.
    std::vector<std::string> navigationStack() const;
    // Every visible text, top to bottom, then left to right.
    std::vector<std::string> visibleTexts() const;
    // An indented tree of the screen's windows: class names, frames, texts, flags.
    std::string dump() const;
    // The views on screen as a program outside the app reads them (ScreenTreeWriter): a
    // header line starting with "#", then one line per visible view, back to front, of
    // tab-separated fields: accessibility label, class name, the shown part's x, y, width
    // and height in window points, 1 when touches reach it (it and its ancestors take them,
    // and a control is enabled) else 0, and its text as the screen shows it (a secure field's
    // bullets). Tabs, line breaks and backslashes in the label and text are written as \t, \n
    // and \\. While the keyboard shows, its panel follows its window's views: a row of class
    // "Keyboard" labelled "keyboard", in front of every view it covers.
    std::string screenTree() const;
    static std::string dump(const View& root);
    // The texts (label, details) of the HUDs showing, oldest first.
    std::vector<std::string> hudTexts() const;
    bool isTabBarVisible() const;
    std::optional<std::string> badge(size_t tabIndex) const;

    // Runs the main loop until idle and moves the clock on by seconds (in small steps) so
    // that transitions and fades finish.
    void settle(double seconds = 0.35);
    // Writes the key window (and the alert window, when up, as "<name>-alert") as PNGs into
    // the folder named by KQX_SNAPSHOTS; does nothing without it. Returns whether written.
    bool snapshot(const std::string& name) const;

  private:
    // A finger put down at from, moved to to in steps of the clock (after holdSeconds) and
    // lifted; false, and no touch, where nothing takes it or the keyboard covers from.
    bool touch(Point from, Point to, int steps, double holdSeconds);
    int nextTouchId_ = 1;
    // Where each finger held down by pressAt() is.
    std::map<int, Point> held_;
};

}  // namespace ui::testing
