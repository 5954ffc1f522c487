/*
 * Keeps one button per tab item and reports selections to a weakly held delegate. Touches,
 * selectedBtnIndex and the first button added all go through buttonClick, so they notify and
 * select in the same way. Layout shares the width among the subviews and numbers their tags, which
 * the delegate receives as indices.
 */
#include "Classes/Foundation/KQTabbar.h"

#include <algorithm>

#include "Classes/Foundation/KQTabbarButton.h"
#include "platform/ui/BarItem.h"

namespace {
constexpr double kButtonTop = 4;
}

KQTabbar::KQTabbar(ui::Rect frame) : ui::View(frame) {}

void KQTabbar::addTabBarButtonWithItem(const std::shared_ptr<ui::TabBarItem>& item) {
    auto button = KQTabbarButton::make();
    button->setTag(int(tabBarButtons_.size()));
    addSubview(button);
    tabBarButtons_.push_back(button);
    button->setItem(item);
    button->addTarget(this, ui::ControlEventTouchDown,
                      [this](ui::Control& sender) { buttonClick(static_cast<KQTabbarButton&>(sender)); });
    setNeedsLayout();
    // The first button selects itself at once, so a delegate has to be set before the items are
    // added to hear of it.
    if (tabBarButtons_.size() == 1) buttonClick(*button);
}

void KQTabbar::buttonClick(KQTabbarButton& button) {
    auto previous = selectedButton();
    // The delegate runs before the selection changes: selectedButton() still gives the previous
    // button during the call. With no previous button, from is 0.
    if (auto d = delegate())
        d->tabBarDidSelectedButtonFromTo(*this, previous ? previous->tag() : 0, button.tag());
    // Deselecting comes first: when the selected button is touched again, the reverse order would
    // leave it unselected.
    if (previous) previous->setSelected(false);
    button.setSelected(true);
    auto it = std::find_if(tabBarButtons_.begin(), tabBarButtons_.end(),
                           [&](const auto& candidate) { return candidate.get() == &button; });
    if (it != tabBarButtons_.end()) selectedButton_ = *it;
}

void KQTabbar::selectedBtnIndex(size_t index) {
    if (index >= tabBarButtons_.size()) return;
    auto button = tabBarButtons_[index];
    buttonClick(*button);
}

void KQTabbar::layoutSubviews() {
    const auto& views = subviews();
    if (views.empty()) return;
    // A bar 320 wide with 4 buttons gives each 80, so the button at index 2 starts at 160.
    const double width = bounds().width() / double(views.size());
    const double height = bounds().height();
    for (size_t i = 0; i < views.size(); ++i) {
        views[i]->setFrame(ui::Rect::make(width * double(i), kButtonTop, width, height));
        views[i]->setTag(int(i));
    }
}
