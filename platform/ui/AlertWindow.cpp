/*
 * Holds the alerts that are up in a stack whose last entry is the one shown. present() and
 * remove() change the stack and then call update(), which derives from it what is hidden. The one
 * shared window is made on first use and dropped by the reset hook.
 */
#include "platform/ui/AlertWindow.h"

#include <algorithm>

#include "platform/base/Reset.h"
#include "platform/ui/Screen.h"

namespace ui {
namespace {
// The slot is allocated once and never freed, so the pointer in the reset hook stays valid; after
// a reset, shared() fills it with a new window.
std::shared_ptr<AlertWindow>& sharedSlot() {
    static auto* slot = [] {
        auto* s = new std::shared_ptr<AlertWindow>;
        base::registerReset([s] { s->reset(); });
        return s;
    }();
    return *slot;
}
}  // namespace

AlertWindow::AlertWindow() : Window(Screen::main().bounds()) {
    setWindowLevel(kLevel);
    setHidden(true);
}

AlertWindow::~AlertWindow() = default;

std::shared_ptr<AlertWindow> AlertWindow::shared() {
    auto& slot = sharedSlot();
    if (!slot) slot = std::make_shared<AlertWindow>();
    return slot;
}

std::shared_ptr<AlertWindow> AlertWindow::showing() {
    auto& slot = sharedSlot();
    return slot && !slot->stack_.empty() ? slot : nullptr;
}

void AlertWindow::present(const std::shared_ptr<View>& alert) {
    if (!alert) return;
    // An alert presented again moves to the top instead of being listed twice: A, B becomes B, A.
    std::erase(stack_, alert);
    stack_.push_back(alert);
    if (alert->superviewPtr() != this) {
        alert->setFrame(bounds());
        addSubview(alert);
    } else {
        bringSubviewToFront(alert.get());
    }
    update();
}

void AlertWindow::remove(const View* alert) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& v) { return v.get() == alert; });
    if (it == stack_.end()) return;
    // The stack may hold the last reference, and the view is still needed below.
    auto keep = *it;
    stack_.erase(it);
    if (keep->superviewPtr() == this) keep->removeFromSuperview();
    update();
}

bool AlertWindow::contains(const View* alert) const {
    return std::any_of(stack_.begin(), stack_.end(), [&](const auto& v) { return v.get() == alert; });
}

void AlertWindow::update() {
    for (auto& v : stack_) v->setHidden(v != stack_.back());
    setHidden(stack_.empty());
    if (stack_.empty() && firstResponder()) setFirstResponder(nullptr);
}

}  // namespace ui
