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
// The editing keys act on its first responder while keys reach it (keyResponder: arrows, Home
// and End move the caret, with Shift the selection, Ctrl with Home and End to the text's start
// and end). Tab moves the focus to the next text input a tap would reach (Shift: the one
// before), which it leaves in sight above the keyboard's panel:
// - from an input in a table's row, through the rest of its row, then the rows after it, each
//   brought into sight in turn (rows out of sight have no views), past the table's last row to
//   its first and on to the inputs of its own row before it;
// - else through the inputs in sight (tabOrder); one that stays under the panel once the screen
//   has answered the keyboard is brought above it by the nearest scroll view around it, and with
//   none (or none that goes far enough) it is passed by.
// Escape is the front navigation bar's back, tapped where the bar shows and has one and no alert
// is up. False when the key found nothing to act on.
bool dispatchKey(Window& window, Key key, unsigned modifiers);

// The window's first responder while keys reach it: nullptr while an alert controller shown in
// the window stands over it: keys never reach what an alert covers (an alert's own fields take
// them).
Responder* keyResponder(const Window& window);

// The text inputs under root that Tab goes through, in reading order (top to bottom, then left
// to right): those that can become first responder and that a tap at the centre of their shown
// part would land in (Application::tapWouldLandIn), the keyboard's panel looked through. A field
// that a button or an overlay covers (filled by its chooser only), or an alert stands over, is
// left out; one under the keyboard is in.
std::vector<View*> tabOrder(View& root);

}  // namespace ui
