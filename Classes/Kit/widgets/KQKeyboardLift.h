#pragma once

#include <memory>
#include <optional>

namespace base {
struct Notification;
}  // namespace base
namespace ui {
class View;
struct Rect;
}  // namespace ui

// Lifts a panel laid over a page clear of the keyboard. While it follows a panel, a keyboard
// coming up raises the panel (by its transform) until its bottom stands kGap above the keyboard,
// never so far that its top comes nearer than kGap to the top of its area (the view it is laid
// over, whose top is the page's: past it the panel goes under the bar above the page), and by the
// cap at most when there is one; the keyboard leaving (its frame at or below the window's bottom)
// puts the panel back, and so does a keyboard change while the panel is off the window. The
// panel's rest is its centre, which the lift leaves alone. Panel and area are held weakly. A
// member of the view or overlay that shows the panel: it observes the keyboard from follow() to
// stop() or its own end. Main thread only.
class KQKeyboardLift {
  public:
    // Kept between the lifted panel and the keyboard, and above the panel at its highest.
    static constexpr double kGap = 10;

    explicit KQKeyboardLift(std::optional<double> cap = std::nullopt) : cap_(cap) {}
    ~KQKeyboardLift();
    KQKeyboardLift(const KQKeyboardLift&) = delete;
    KQKeyboardLift& operator=(const KQKeyboardLift&) = delete;

    // Starts following the keyboard for panel, laid over area (its superview or one of its
    // ancestors); what it followed before is let go, as it was.
    void follow(const std::shared_ptr<ui::View>& panel, const std::shared_ptr<ui::View>& area);
    // Stops following; the panel keeps its transform.
    void stop();

    void keyboardWillChangeFrame(const base::Notification& notification);
    // How far the panel rises for a keyboard at this frame (window coordinates); 0 when it
    // follows none.
    [[nodiscard]] double liftAbove(const ui::Rect& keyboard) const;

  private:
    std::optional<double> cap_;
    std::weak_ptr<ui::View> panel_;
    std::weak_ptr<ui::View> area_;
    bool observing_ = false;
};
