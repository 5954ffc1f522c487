/*
 * Turns a title, a message, actions and text fields into the views of an alert or a sheet, and
 * runs the chosen action once the controller is dismissed. Changes to the content after loading go
 * through rebuild, which makes the views again from the stored members. A tap reaches
 * pressActionAtIndex, which accepts one press and dismisses before it performs the action. Around
 * this, viewWillAppear takes the focus from an input beneath, and viewDidDisappear returns it
 * through editingBeneath_.
 */
#include "platform/ui/AlertController.h"

#include <algorithm>
#include <utility>

#include "platform/base/Queue.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style,
                                                          Handler handler) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

void AlertAction::perform() {
    if (handler_) {
        // The copy keeps the callable alive even if the handler drops the last reference to this
        // action.
        auto keep = handler_;
        keep(*this);
    }
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    // The qualified call goes straight to the base and skips the rebuild check of the override
    // below.
    ViewController::setTitle(title);
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::string title,
                                                                           std::string message,
                                                                           AlertControllerStyle style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

void AlertController::setTitle(const std::string& title) {
    ViewController::setTitle(title);
    // Before the view is loaded there is nothing to redo: loadView builds from whatever is stored
    // by then.
    if (isViewLoaded()) rebuild();
}

void AlertController::setMessage(std::string message) {
    message_ = std::move(message);
    if (isViewLoaded()) rebuild();
}

void AlertController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (!action) return;
    actions_.push_back(action);
    if (isViewLoaded()) rebuild();
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure) {
    // Text fields belong to alerts; a sheet has no room for them.
    if (style_ != AlertControllerStyle::Alert) return;
    auto field = std::make_shared<TextField>();
    // Set before configure runs, so the caller can choose another font.
    field->font = Font::systemFont(13);
    if (configure) configure(*field);
    fields_.push_back(field);
    if (isViewLoaded()) rebuild();
}

void AlertController::loadView() {
    auto v = std::make_shared<View>(Screen::main().bounds());
    v->setBackgroundColor(std::nullopt);
    // The view must be set before rebuild, which works on view().
    setView(v);
    rebuild();
}

// Throws away the subviews and lays them out again. The text fields are kept in fields_ and added
// back as the same objects, so what was typed in them stays.
void AlertController::rebuild() {
    auto v = view();
    v->removeAllSubviews();
    const Rect b = v->bounds();
    // Weak, because the controller owns the view whose buttons hold these closures; a strong
    // pointer would be a cycle.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    auto pressAction = [weakSelf](size_t i) {
        return [weakSelf, i] {
            if (auto self = std::static_pointer_cast<AlertController>(weakSelf.lock()))
                self->pressActionAtIndex(i);
        };
    };
    std::vector<AlertLayout::AlertButton> entries;
    std::optional<AlertLayout::AlertButton> cancel;
    std::optional<size_t> cancelIndex;
    for (size_t i = 0; i < actions_.size(); ++i) {
        const auto& a = *actions_[i];
        AlertLayout::AlertButton info{a.title(), AlertLayout::ButtonStyle::Default, a.enabled,
                                      pressAction(i)};
        if (a.style() == AlertActionStyle::Destructive) info.style = AlertLayout::ButtonStyle::Destructive;
        // Only the first cancel action gets the special style and place. A further one goes among
        // the entries as a default button, and each closure keeps its index into actions_.
        if (a.style() == AlertActionStyle::Cancel && !cancel) {
            info.style = AlertLayout::ButtonStyle::Cancel;
            cancel = info;
            cancelIndex = i;
            continue;
        }
        entries.push_back(std::move(info));
    }
    if (style_ == AlertControllerStyle::ActionSheet) {
        // Without a cancel action the backdrop has no handler, so a sheet then ignores taps
        // outside.
        v->addSubview(AlertLayout::makeBackdrop(
            b, cancelIndex ? std::function<void()>(pressAction(*cancelIndex)) : nullptr));
        v->addSubview(AlertLayout::makeSheetBox(b, title(), message_, entries, cancel ? &*cancel : nullptr));
        return;
    }
    // In an alert the cancel action sits on the left of two, at the bottom of more.
    if (cancel) {
        // One other action "OK" gives Cancel, OK, which makeAlertBox sets side by side. With two
        // others the cancel action is third in a stack, and with none it stands alone.
        if (entries.size() == 1)
            entries.insert(entries.begin(), *cancel);
        else
            entries.push_back(*cancel);
    }
    std::vector<std::shared_ptr<View>> fields(fields_.begin(), fields_.end());
    // An alert's backdrop gets no handler, so it closes through its buttons and not by a tap
    // outside.
    v->addSubview(AlertLayout::makeBackdrop(b, nullptr));
    v->addSubview(AlertLayout::makeAlertBox(b, title(), message_, fields, entries));
}

void AlertController::viewWillAppear(bool animated) {
    takeKeyboard();
}

void AlertController::viewDidAppear(bool animated) {
    // The first field takes the focus here, after viewWillAppear has cleared the one beneath.
    if (!fields_.empty()) fields_.front()->becomeFirstResponder();
}

void AlertController::viewDidDisappear(bool animated) {
    // Still presented: only covered by a screen presented over it.
    if (!presentingViewController()) giveKeyboardBack();
}

void AlertController::takeKeyboard() {
    auto presenter = presentingViewController();
    // The window is reached through the presenter, as this controller's own view may not be in it
    // yet.
    Window* window = presenter && presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    auto* editing = window ? dynamic_cast<View*>(window->firstResponder()) : nullptr;
    // Appearing again after a screen presented over it: the focus may be one of its own fields.
    if (!editing || !editing->isTextInput() || (isViewLoaded() && editing->isDescendantOf(view().get())))
        return;
    // Remembered weakly: the input belongs to its screen and may be gone by the time the alert is.
    // An early return above leaves an input remembered earlier in place.
    editingBeneath_ = editing->weak_from_this();
    // Whatever the input's delegate would say: the alert must be usable.
    window->setFirstResponder(nullptr);
}

void AlertController::giveKeyboardBack() {
    // Emptied as it is read, so the focus is given back at most once for each time it was taken.
    auto editing = std::exchange(editingBeneath_, {}).lock();
    Window* window = editing ? editing->window() : nullptr;
    // Nothing to do if the input is gone or out of its window, or if something else has the focus
    // by now.
    if (!window || window->firstResponder()) return;
    // Only on the screen in front: the window's subviews are its screens, the front one last,
    // with what shows over them for a while (a HUD) among them.
    const auto& shown = window->subviews();
    // Walks from the front. The first visible subview that contains the input gives it back the
    // focus.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        if (editing->isDescendantOf(it->get())) {
            editing->becomeFirstResponder();
            return;
        }
        // A view with a delegate stands for a screen here: one in front of the input ends the
        // search, while views without a delegate are looked past.
        if ((*it)->viewDelegate()) return;
    }
}

void AlertController::pressActionAtIndex(size_t index) {
    if (index >= actions_.size() || pressed_ || !actions_[index]->enabled) return;
    // Set before the dismissal starts, so a second tap while it is under way does nothing.
    pressed_ = true;
    auto action = actions_[index];
    auto self = shared_from_this();
    // The alert's own field gives up the focus first; giveKeyboardBack returns without acting
    // while the window still has a first responder.
    if (isViewLoaded()) view()->endEditing(true);
    if (presentingViewController()) {
        // The closure holds both the controller and the action until the dismissal completes. A
        // controller that is not presented has nothing to wait for and performs the action at
        // once.
        dismissViewControllerAnimated(true, [self, action] { action->perform(); });
    } else {
        action->perform();
    }
}

}  // namespace ui
