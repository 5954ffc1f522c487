#pragma once

#include <string_view>

#include "platform/ui/Touch.h"

namespace ui {

// The responder chain: a view's next responder is the controller that owns it, else its
// superview; a controller's is its view's superview (or its parent); the window's is the
// application. Touches not handled by a responder travel up the chain.
class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Called by the window once this has stopped being its first responder, however that
    // came about: resigned, forced off by endEditing(true), its view taken off the window, or
    // another responder taking over. Text inputs end their editing here.
    virtual void didResignFirstResponder() {}
    // Text inputs bring the keyboard up when they become first responder.
    virtual bool isTextInput() const { return false; }

    // Edit-menu actions by name ("copy:", "onDeleteMessage:"): a responder offers the actions it
    // performs; the shared menu (MenuController) sends a tapped item's action to the first one
    // up the chain that offers it.
    [[nodiscard]] virtual bool canPerformAction(std::string_view action) const { return false; }
    virtual void performAction(std::string_view action) {}

    virtual void touchesBegan(const Touches& touches);
    virtual void touchesMoved(const Touches& touches);
    virtual void touchesEnded(const Touches& touches);
    virtual void touchesCancelled(const Touches& touches);

protected:
    // The window whose first responder this would be (views: their window).
    virtual class Window* responderWindow() const { return nullptr; }
};

}  // namespace ui
