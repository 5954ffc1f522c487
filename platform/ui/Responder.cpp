/*
 * Asks for and gives up the window's first responder, and passes touches along the chain. The
 * window holds the one record of who is first; the methods here check permissions and then set it.
 * A touch climbs through nextResponder() until an override keeps it or the chain ends.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Window.h"

namespace ui {

bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    Window* w = responderWindow();
    if (!w) return false;
    // Being first already is a success, settled before the current responder is asked whether it
    // may resign.
    if (w->firstResponder() == this) return true;
    if (auto* current = w->firstResponder()) {
        if (!current->canResignFirstResponder()) return false;
    }
    w->setFirstResponder(this);
    return true;
}

bool Responder::resignFirstResponder() {
    Window* w = responderWindow();
    // Not being first, or having no window, counts as resigned.
    if (!w || w->firstResponder() != this) return true;
    if (!canResignFirstResponder()) return false;
    w->setFirstResponder(nullptr);
    return true;
}

bool Responder::isFirstResponder() const {
    Window* w = responderWindow();
    return w && w->firstResponder() == this;
}

void Responder::touchesBegan(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesBegan(touches);
}
void Responder::touchesMoved(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesMoved(touches);
}
void Responder::touchesEnded(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesEnded(touches);
}
void Responder::touchesCancelled(const Touches& touches) {
    if (auto* next = nextResponder()) next->touchesCancelled(touches);
}

}  // namespace ui
