#pragma once

#include <memory>
#include <string>

#include "platform/ui/Window.h"

namespace ui {

// The keyboard, a window of its own just above the window whose text input brought it up (as on
// the phone, where the keyboard is never one of the app's views). It covers the part of that
// window its screens were told it covers (Window::shownKeyboardFrame) with a plain panel of the
// keyboard's colour, and takes every touch and wheel turn inside the panel, so that none reaches
// the views beneath it; elsewhere it lets them through. It has no keys of its own: text comes
// from the desktop's keyboard or the test driver, through the application.
class KeyboardWindow : public Window {
  public:
    // Above the app's windows, below the alert window's.
    static constexpr double kLevel = 1000;

    explicit KeyboardWindow(Rect frame);
    ~KeyboardWindow() override;
    std::string className() const override { return "KeyboardWindow"; }

    // The panel's frame, in window coordinates; empty hides it.
    void setPanelFrame(const Rect& frame);
    Rect panelFrame() const;
    // The panel, the one view the keyboard shows (class name "Keyboard", accessibility label
    // "keyboard").
    std::shared_ptr<View> panel() const { return panel_; }

    // Inside the panel, the panel; elsewhere nothing (the touch goes to the windows beneath).
    std::shared_ptr<View> hitTest(Point point) override;

  private:
    std::shared_ptr<View> panel_;
};

}  // namespace ui
