#pragma once

#include <map>
#include <memory>

#include "platform/ui/View.h"

namespace ui {

class KeyboardWindow;
class ViewController;

// Names of the keyboard notifications, posted through base::NotificationCenter when a text
// input becomes or stops being first responder. userInfo: "beginFrame" and "endFrame"
// (ui::Rect, window coordinates), "duration" (double), "curve" (int).
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "KeyboardWillChangeFrameNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "KeyboardDidChangeFrameNotification";

// The top of a view tree on screen. It holds the root controller, the first responder and
// the keyboard, and turns touches at window points into responder and gesture events.
class Window : public View {
public:
    explicit Window(Rect frame = {});
    ~Window() override;
    std::string className() const override { return "Window"; }
    Window* window() const override { return const_cast<Window*>(this); }

    std::shared_ptr<ViewController> rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    double windowLevel() const { return windowLevel_; }
    void setWindowLevel(double level) { windowLevel_ = level; }

    Responder* firstResponder() const { return firstResponder_; }
    // Sets the first responder without asking anyone (Responder uses it); posts the keyboard
    // notifications when a text input gains or loses it.
    void setFirstResponder(Responder* responder);
    bool isKeyboardVisible() const { return keyboardVisible_; }
    // The keyboard's frame in window coordinates while it is up.
    Rect keyboardFrame() const;
    static constexpr double kKeyboardHeight = 258;
    static constexpr double kKeyboardDuration = 0.25;
    // Posts the keyboard's notifications for a change of its frame (window coordinates), as
    // the system does when it shows, hides or changes it, and keeps the end frame: what the
    // screens now believe the keyboard covers.
    void postKeyboardFrame(const Rect& beginFrame, const Rect& endFrame, double duration);
    // The part of the window the screens were last told the keyboard covers; empty while it is
    // down. The keyboard's window covers it (keyboardWindow()), a plain panel of the keyboard's
    // colour, drawn over this window's views.
    Rect shownKeyboardFrame() const { return shownKeyboardFrame_; }
    static Color keyboardColor() { return Color::rgb255(209, 213, 219); }
    // The keyboard's own window while it shows over this one, else nullptr.
    KeyboardWindow* keyboardWindow() const;

    // --- Input, as the application hands it on (Application::sendTouch, sendWheel): this
    // window's own views, the keyboard aside.
    // Starts touch id at a window point: hit testing, gesture recognisers, responder.
    void touchBegan(int id, Point windowPoint);
    void touchMoved(int id, Point windowPoint);
    void touchEnded(int id, Point windowPoint);
    void touchCancelled(int id);
    // The mouse wheel turned by notches at a window point (positive: away from the person). A
    // picker's wheel under the point turns a row a notch (away: its earlier rows); else the
    // innermost scroll view under it that scrolls vertically (and is enabled) moves kWheelPoints
    // a notch within its content, without momentum, and one that offers more at its end (a
    // load-more footer) takes a turn on past its end as the pull that loads it. One already at
    // its end in the turn's direction leaves the turn to the next one around it (a text view's
    // text at its end, its form scrolls). False when no scroll view under the point scrolls.
    bool turnWheel(Point windowPoint, int notches);
    static constexpr double kWheelPoints = 40;

    // A responder that is going away must not stay first responder.
    void forgetResponder(const Responder* responder);

    // Keeps the keyboard up while the focus moves from one text input to another by way of none
    // (Tab, whose way can take the old input out of the window before it reaches the next):
    // while held, a text input resigning hides nothing. Released, the keyboard follows the first
    // responder again. Scoped; holds nest.
    class KeyboardHold {
      public:
        explicit KeyboardHold(Window& window);
        ~KeyboardHold();
        KeyboardHold(const KeyboardHold&) = delete;
        KeyboardHold& operator=(const KeyboardHold&) = delete;

      private:
        std::shared_ptr<View> window_;
    };

private:
    struct ActiveTouch;
    void deliver(int id, TouchPhase phase, Point windowPoint);
    void postKeyboard(bool show);

    std::shared_ptr<ViewController> rootViewController_;
    Responder* firstResponder_ = nullptr;
    bool keyboardVisible_ = false;
    int keyboardHolds_ = 0;
    Rect shownKeyboardFrame_;
    std::shared_ptr<KeyboardWindow> keyboardWindow_;
    double windowLevel_ = 0;
    std::map<int, std::shared_ptr<ActiveTouch>> touches_;
};

}  // namespace ui
