/*
 * Shows a row of action buttons near a target rectangle and routes a tapped item's action to a
 * responder. The items and the target are stored first and read when the menu is made visible, so
 * later changes appear at the next showing. A tap comes back through performItem, which finds its
 * starting responder, takes the bar down and then walks up the chain. The bar and its buttons live
 * from show to hide, while the items and target last until replaced or reset.
 */
#include "platform/ui/MenuController.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Reset.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kMenuItemHeight = 36;
constexpr double kMenuItemPadding = 14;
constexpr double kMenuGap = 4;

}  // namespace

MenuController& MenuController::sharedMenuController() {
    static MenuController* controller = [] {
        auto* made = new MenuController;
        // The instance is never deleted, so the pointer captured here stays valid.
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *controller;
}

void MenuController::setMenuItems(std::vector<MenuItem> items) {
    items_ = std::move(items);
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
    targetRect_ = rect;
    targetView_ = view;
}

void MenuController::setMenuVisible(bool visible, bool) {
    // Hiding first means a repeated show rebuilds the bar instead of stacking a second one.
    hide();
    if (visible) show();
}

// The items side by side in a dark rounded bar, centred over the target and kept inside the
// window.
void MenuController::show() {
    auto target = targetView_.lock();
    Window* window = target ? target->window() : nullptr;
    if (!window || items_.empty()) return;
    const Font font = Font::systemFont(14);
    auto bar = std::make_shared<View>();
    bar->setBackgroundColor(Color::rgb255(40, 40, 40).withAlpha(0.92));
    bar->layer().cornerRadius = 6;
    bar->setClipsToBounds(true);
    bar->setAccessibilityLabel("MenuController");
    double x = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        // A title measuring 40.3 wide gives 41 + 2 * 14 = 69.
        const double width = std::ceil(boundingSize(items_[i].title, font, {1000, kMenuItemHeight}).width) +
                             2 * kMenuItemPadding;
        auto button = Button::make(ButtonType::Custom, Rect::make(x, 0, width, kMenuItemHeight));
        button->setTitle(items_[i].title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(font);
        button->addTarget(this, ControlEventTouchUpInside, [this, i](Control&) { performItem(i); });
        bar->addSubview(button);
        buttons_.push_back(button);
        x += width;
    }
    const Rect aim = target->convertRectToView(targetRect_, window);
    const Rect bounds = window->bounds();
    // Capping the width also keeps the clamp below valid, since its lower limit must not exceed
    // its upper one.
    const double width = std::min(x, bounds.width());
    double y = aim.minY() - kMenuGap - kMenuItemHeight;
    // In a window starting at 0, a target spanning 30 to 50 gives 30 - 4 - 36 = -10, so the bar
    // moves to 54, or higher if the window's bottom edge requires it.
    if (y < bounds.minY()) y = std::min(aim.maxY() + kMenuGap, bounds.maxY() - kMenuItemHeight);
    const double left = std::clamp(aim.midX() - width / 2, bounds.minX(), bounds.maxX() - width);
    bar->setFrame(Rect::make(left, y, width, kMenuItemHeight));
    window->addSubview(bar);
    for (const auto& button : buttons_) button->layoutIfNeeded();
    menuView_ = bar;
}

void MenuController::hide() {
    // Callers may still hold buttons from itemButtons(), so each is detached before the list drops
    // it.
    for (const auto& button : buttons_) button->removeTarget(this);
    buttons_.clear();
    if (menuView_) menuView_->removeFromSuperview();
    menuView_.reset();
}

Responder* MenuController::chainStart() const {
    auto target = targetView_.lock();
    if (!target) return nullptr;
    if (Window* window = target->window()) {
        if (Responder* first = window->firstResponder()) return first;
    }
    return target.get();
}

bool MenuController::performItem(size_t index) {
    if (index >= items_.size()) return false;
    // Copied because the action may replace items_ while it runs.
    const std::string action = items_[index].action;
    Responder* start = chainStart();
    // The view keeps the chain alive while the action runs.
    auto keepTarget = targetView_.lock();
    // Hiding before the action runs lets that action show a new menu without losing it here.
    hide();
    for (Responder* responder = start; responder; responder = responder->nextResponder()) {
        if (responder->canPerformAction(action)) {
            responder->performAction(action);
            return true;
        }
    }
    return false;
}

// Unlike hide(), this also forgets the items and target, so a later show needs both set again.
void MenuController::reset() {
    hide();
    items_.clear();
    targetRect_ = {};
    targetView_.reset();
}

}  // namespace ui
