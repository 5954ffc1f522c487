#pragma once

#include <vector>

namespace ui {

class Responder;
class View;
class Window;

// The keys of a desktop keyboard that act on their own (typed text comes as text:
// Application::sendText). SelectAll, Copy, Cut and Paste are Ctrl with A, C, X, V.
enum class Key {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Backspace,
    Delete,
    Return,
    Tab,
    Escape,
    SelectAll,
    Copy,
    Cut,
    Paste
};
enum KeyModifiers : unsigned { KeyShift = 1 << 0, KeyControl = 1 << 1 };

// A key pressed with modifiers in the window that has the focus (Application::sendKey finds it).
// The editing keys act on its first responder while keys reach it (keyResponder; KeyInput:
// arrows, Home and End move the caret, with Shift the selection, Ctrl with Home and End to the
// text's start and end); Tab moves the focus to the next text input of tabOrder() (Shift: the
// one before); Escape is the front navigation bar's back, tapped where the bar shows and has one
// and no alert is up. False when the key found nothing to act on.
bool dispatchKey(Window& window, Key key, unsigned modifiers);

// The window's first responder while keys reach it: nullptr while an alert controller shown in
// the window stands over it: keys never reach what an alert covers (an alert's own fields take
// them).
Responder* keyResponder(const Window& window);

// The window's text inputs that Tab goes through, in reading order (top to bottom, then left to
// right): those that can become first responder and that a tap at the centre of their shown part
// would land in (Application::tapWouldLandIn), the keyboard's panel looked through. A field that
// a button or an overlay covers (filled by its chooser only), or an alert stands over, is left
// out; one under the keyboard is in.
std::vector<View*> tabOrder(Window& window);

}  // namespace ui
