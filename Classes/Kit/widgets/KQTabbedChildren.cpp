/*
 * Switches between child screens that are built on first use. A touch or select() goes through
 * tabClick, which moves the selection, and then switchView, which shows the matching view.
 */
#include "Classes/Kit/widgets/KQTabbedChildren.h"

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

// The views start as count null slots, which fixes the valid indexes at 0 to count - 1.
KQTabbedChildren::KQTabbedChildren(int count, Make make, Place place)
    : make_(std::move(make)), place_(std::move(place)), views_(static_cast<size_t>(count)) {}

void KQTabbedChildren::addButton(std::shared_ptr<ui::Button> button) {
    buttons_.push_back(std::move(button));
}

void KQTabbedChildren::select(ui::ViewController& owner, int tag) {
    for (const auto& button : buttons_) {
        if (button->tag() != tag) continue;
        tabClick(owner, *button);
        return;
    }
}

void KQTabbedChildren::tabClick(ui::ViewController& owner, ui::Button& sender) {
    if (sender.isSelected()) return;
    for (const auto& button : buttons_) button->setSelected(false);
    sender.setSelected(true);
    switchView(owner, sender.tag());
}

void KQTabbedChildren::switchView(ui::ViewController& owner, int index) {
    if (index < 0 || index >= static_cast<int>(views_.size())) return;
    for (const auto& built : views_)
        if (built) built->setHidden(true);
    auto& slot = views_[static_cast<size_t>(index)];
    if (!slot) {
        auto child = make_ ? make_(index) : nullptr;
        // The other views are hidden by now, so the area stays blank. The slot stays null, and a
        // later choice of this tab tries to build it again.
        if (!child) return;
        // The order follows view controller containment: the parent is set before the view is
        // loaded and placed, and didMove comes after.
        owner.addChildViewController(child);
        auto childView = child->view();
        if (place_) place_(childView, index);
        child->didMoveToParentViewController(&owner);
        // Built while the screen shows: it comes into view now, as the screen's own appearance
        // would have told it.
        if (owner.isVisible()) {
            child->beginAppearance(true, false);
            child->endAppearance(false);
        }
        slot = childView;
    }
    slot->setHidden(false);
}
