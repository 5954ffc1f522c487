#include "platform/ui/KeyDispatch.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// The touch the keyboard's own taps (Escape's back) are made with.
constexpr int kKeyTapTouchId = -1;

bool focusNext(Window& window, bool backwards) {
    const auto inputs = tabOrder(window);
    if (inputs.empty()) return false;
    const auto current =
        std::find(inputs.begin(), inputs.end(), dynamic_cast<View*>(window.firstResponder()));
    const long n = long(inputs.size());
    long next =
        current == inputs.end() ? (backwards ? n - 1 : 0) : (current - inputs.begin()) + (backwards ? -1 : 1);
    next = (next % n + n) % n;
    auto keep = inputs[size_t(next)]->shared_from_this();
    return keep->becomeFirstResponder();
}

// A tap at the view's centre, through the application as a finger's would be, when it would
// land in the view; whether it was made. Something standing over the view (a cover, a viewer)
// is never tapped in its place.
bool tapCentre(const View& view) {
    auto& application = Application::shared();
    if (!application.tapWouldLandIn(view, true)) return false;
    const Rect shown = view.shownRectInWindow();
    const Point at{shown.midX(), shown.midY()};
    if (!application.sendTouch(kKeyTapTouchId, TouchPhase::Began, at)) return false;
    application.sendTouch(kKeyTapTouchId, TouchPhase::Ended, at);
    return true;
}

bool goBack(Window& window) {
    // An alert up takes every touch: its own buttons answer it.
    if (AlertWindow::showing()) return false;
    auto nav = frontNavigationController(window);
    if (!nav || !nav->isViewLoaded() || nav->isNavigationBarHidden()) return false;
    auto bar = nav->navigationBar();
    bar->layoutIfNeeded();
    if (auto back = bar->backButton()) return tapCentre(*back);
    // The app's own back items stand left where the bar would show its back button.
    const bool backward = nav->viewControllers().size() > 1 || nav->presentingViewController();
    auto left = bar->leftItemViews();
    return backward && !left.empty() && tapCentre(*left.front());
}

bool edit(KeyInput& input, Key key, bool shift, bool control) {
    switch (key) {
        case Key::Left:
            input.moveCaret(CaretMove::Left, shift);
            return true;
        case Key::Right:
            input.moveCaret(CaretMove::Right, shift);
            return true;
        case Key::Up:
            input.moveCaret(CaretMove::Up, shift);
            return true;
        case Key::Down:
            input.moveCaret(CaretMove::Down, shift);
            return true;
        case Key::Home:
            input.moveCaret(control ? CaretMove::TextStart : CaretMove::LineStart, shift);
            return true;
        case Key::End:
            input.moveCaret(control ? CaretMove::TextEnd : CaretMove::LineEnd, shift);
            return true;
        case Key::Backspace:
            input.deleteBackward();
            return true;
        case Key::Delete:
            input.deleteForward();
            return true;
        case Key::Return:
            input.insertText("\n");
            return true;
        case Key::SelectAll:
            input.selectAll();
            return true;
        case Key::Copy:
            return input.copy();
        case Key::Cut:
            return input.cut();
        case Key::Paste:
            return input.paste();
        case Key::Tab:
        case Key::Escape:
            break;
    }
    return false;
}

}  // namespace

std::vector<View*> tabOrder(Window& window) {
    std::vector<View*> inputs;
    for (View* v : viewsInDrawingOrder(window))
        if (v->isTextInput() && v->canBecomeFirstResponder() && Application::shared().tapWouldLandIn(*v, false))
            inputs.push_back(v);
    std::stable_sort(inputs.begin(), inputs.end(), [](const View* a, const View* b) {
        const Rect ra = a->convertRectToView(a->bounds(), nullptr),
                   rb = b->convertRectToView(b->bounds(), nullptr);
        return std::lround(ra.y()) != std::lround(rb.y()) ? ra.y() < rb.y() : ra.x() < rb.x();
    });
    return inputs;
}

Responder* keyResponder(const Window& window) {
    Responder* responder = window.firstResponder();
    const auto* view = dynamic_cast<const View*>(responder);
    if (!view) return responder;
    // The window's subviews are its screens, the root's first, then those shown over it.
    const auto& screens = window.subviews();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (view->isDescendantOf(it->get())) return responder;
        if (std::dynamic_pointer_cast<AlertController>((*it)->viewDelegate())) return nullptr;
    }
    return responder;
}

bool dispatchKey(Window& window, Key key, unsigned modifiers) {
    const bool shift = modifiers & KeyShift, control = modifiers & KeyControl;
    if (key == Key::Escape) return goBack(window);
    if (key == Key::Tab) return focusNext(window, shift);
    auto* input = dynamic_cast<KeyInput*>(keyResponder(window));
    return input && edit(*input, key, shift, control);
}

}  // namespace ui
