#include "platform/ui/KeyDispatch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// The touch the keyboard's own taps (Escape's back) are made with.
constexpr int kKeyTapTouchId = -1;

// Whether a person could type in the input and see it: a tap at its centre would land in it,
// the keyboard's panel in the way.
bool inReach(const View& input) {
    return Application::shared().tapWouldLandIn(input, true);
}

// The input's shown part brought above the keyboard's panel by the nearest scroll view around
// it, as far as its content goes; whether the input is in reach then.
bool scrollAbovePanel(View& input) {
    Window* window = input.window();
    ScrollView* scroll = nullptr;
    for (View* v = input.superviewPtr(); v && !scroll; v = v->superviewPtr())
        scroll = dynamic_cast<ScrollView*>(v);
    if (!window || !scroll) return false;
    // What stands over the scroll view: its top inset, what clips it, the panel.
    const Rect whole = scroll->convertRectToView(scroll->bounds(), nullptr);
    const Rect shown = scroll->shownRectInWindow();
    const Rect keyboard = window->shownKeyboardFrame();
    if (shown.isEmpty()) return false;
    EdgeInsets covered;
    covered.top = std::max(scroll->contentInset().top, shown.minY() - whole.minY());
    covered.bottom =
        whole.maxY() - (keyboard.isEmpty() ? shown.maxY() : std::min(shown.maxY(), keyboard.minY()));
    scroll->scrollRectToVisible(input.convertRectToView(input.bounds(), scroll), false, covered);
    window->layoutIfNeeded();
    return inReach(input);
}

// Gives the input the focus and, once the screen has answered the keyboard (a panel lifting
// itself, a table scrolling the edited row above it), brings it above the keyboard's panel when
// it is still under it. Whether it is in reach: one that stays under the panel is passed by.
bool takeFocus(View& input) {
    auto keep = input.shared_from_this();
    if (!input.becomeFirstResponder()) return false;
    if (Window* window = input.window()) window->layoutIfNeeded();
    return inReach(input) || scrollAbovePanel(input);
}

// The table row the view is in (the nearest one around it) and its table.
struct TableRow {
    std::shared_ptr<TableView> table;
    IndexPath path;
};
std::optional<TableRow> tableRowOf(View& view) {
    for (View* v = &view; v; v = v->superviewPtr()) {
        auto* cell = dynamic_cast<TableViewCell*>(v);
        auto* table = cell ? dynamic_cast<TableView*>(cell->superviewPtr()) : nullptr;
        if (!table) continue;
        if (auto path = table->indexPathForCell(cell))
            return TableRow{std::static_pointer_cast<TableView>(table->shared_from_this()), *path};
    }
    return std::nullopt;
}

// The inputs of tabOrder(root), held while the focus moves (a screen may let one go), in the
// order Tab takes them.
std::vector<std::shared_ptr<View>> orderedInputs(View& root, bool backwards) {
    std::vector<std::shared_ptr<View>> inputs;
    for (View* v : tabOrder(root)) inputs.push_back(v->shared_from_this());
    if (backwards) std::reverse(inputs.begin(), inputs.end());
    return inputs;
}

// Tab from an input in a table's row: the inputs of the row after it, then the rows after it,
// each brought into sight in turn (rows out of sight have no views to look into), round the
// table's end to the inputs of its own row before it.
bool focusNextInTable(const TableRow& at, View& current, bool backwards) {
    auto currentCell = at.table->cellForRowAtIndexPath(at.path);
    if (!currentCell) return false;
    const auto own = orderedInputs(*currentCell, backwards);
    const auto me = std::find_if(own.begin(), own.end(), [&](const auto& v) { return v.get() == &current; });
    for (auto it = me == own.end() ? own.end() : me + 1; it != own.end(); ++it)
        if (takeFocus(**it)) return true;
    // Where the current input stands in its row, to find it again once the row comes back (its
    // cell may have been reused for another row on the way).
    const size_t place = size_t(me - own.begin());
    const bool moved =
        at.table->visitRowsInSight(at.path, backwards, [&](TableViewCell& cell, const IndexPath& path) {
            auto inputs = orderedInputs(cell, backwards);
            if (path == at.path) inputs.resize(std::min(place, inputs.size()));
            for (const auto& input : inputs)
                if (takeFocus(*input)) return true;
            return false;
        });
    if (moved) return true;
    // No other input: the focus stays where it was, the table back as it was.
    auto cell = at.table->cellForRowAtIndexPath(at.path);
    const auto inputs = cell ? orderedInputs(*cell, backwards) : decltype(own){};
    return place < inputs.size() && inputs[place]->becomeFirstResponder();
}

// Tab among the inputs in sight: the next (backwards: the one before) that is or can be brought
// in reach.
bool focusNextInSight(Window& window, View* current, bool backwards) {
    const auto inputs = orderedInputs(window, backwards);
    if (inputs.empty()) return false;
    const auto me =
        std::find_if(inputs.begin(), inputs.end(), [&](const auto& v) { return v.get() == current; });
    const size_t n = inputs.size(), first = me == inputs.end() ? 0 : size_t(me - inputs.begin()) + 1;
    for (size_t step = 0; step < n; ++step)
        if (takeFocus(*inputs[(first + step) % n])) return true;
    return false;
}

bool focusNext(Window& window, bool backwards) {
    // The keyboard stays up on the way: the old input's row may leave the window first.
    Window::KeyboardHold hold(window);
    auto* focused = dynamic_cast<View*>(window.firstResponder());
    const std::shared_ptr<View> previous = focused ? focused->shared_from_this() : nullptr;
    // Under an alert the input is out of the keys' reach: Tab starts afresh among what is in sight.
    auto* responder = dynamic_cast<View*>(keyResponder(window));
    std::shared_ptr<View> current = responder ? responder->shared_from_this() : nullptr;
    if (const auto row = current ? tableRowOf(*current) : std::nullopt)
        return focusNextInTable(*row, *current, backwards);
    if (focusNextInSight(window, current.get(), backwards)) return true;
    // Nothing in reach: the focus goes back where it was.
    if (dynamic_cast<View*>(window.firstResponder()) != previous.get()) {
        if (previous && previous->window())
            previous->becomeFirstResponder();
        else if (auto* tried = dynamic_cast<View*>(window.firstResponder()))
            tried->resignFirstResponder();
    }
    return false;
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

std::vector<View*> tabOrder(View& root) {
    std::vector<View*> inputs;
    for (View* v : viewsInDrawingOrder(root))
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
