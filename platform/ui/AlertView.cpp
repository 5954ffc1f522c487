/*
 * Keeps an alert's texts and button titles and shows them as a view inside the shared AlertWindow.
 * show() takes the window's size, builds the subviews and puts the alert on the window's stack; a
 * text or button changed while it is up builds them again. A tap and a dismissal in code both end
 * in finish(), which makes the delegate calls and takes the alert off the stack. The alert must be
 * owned by a shared_ptr, since show() and finish() call shared_from_this().
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/base/Queue.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertWindow.h"

namespace ui {

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // The cancel title must go in first: with "Cancel" and {"A", "B"}, A is button 1, while
    // without a cancel title cancelIndex_ stays -1 and A is button 0.
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        buttons_.push_back(*cancelButtonTitle);
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

std::shared_ptr<AlertView> AlertView::make(std::string title, std::string message,
                                           std::weak_ptr<AlertViewDelegate> delegate,
                                           std::optional<std::string> cancelButtonTitle,
                                           std::vector<std::string> otherButtonTitles) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate),
                                       std::move(cancelButtonTitle), std::move(otherButtonTitles));
}

AlertView::~AlertView() = default;

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    if (isVisible()) rebuild();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    if (isVisible()) rebuild();
}

int AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    if (isVisible()) rebuild();
    return int(buttons_.size()) - 1;
}

// A lone cancel button gives first = 1 with a count of 1, so the answer is -1, as it is with no
// buttons at all.
int AlertView::firstOtherButtonIndex() const {
    const int first = cancelIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() ? first : -1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)] : std::string{};
}

// True also for an alert covered by a newer one. Asking showing() first avoids creating the window
// just to look into it.
bool AlertView::isVisible() const {
    return AlertWindow::showing() && AlertWindow::shared()->contains(this);
}

void AlertView::show() {
    if (isVisible()) return;
    // finish() leaves this flag set, so it must be cleared here for an alert that is shown a
    // second time.
    dismissing_ = false;
    auto window = AlertWindow::shared();
    setFrame(window->bounds());
    rebuild();
    window->present(shared_from_this());
}

void AlertView::rebuild() {
    removeAllSubviews();
    const Rect b = bounds();
    addSubview(AlertLayout::makeBackdrop(b, nullptr));
    std::vector<AlertLayout::AlertButton> entries;
    // Weak, because the actions go to subviews the alert itself owns; a strong pointer kept there
    // would hold the alert alive in a cycle.
    std::weak_ptr<View> weakSelf = weak_from_this();
    for (size_t i = 0; i < buttons_.size(); ++i) {
        AlertLayout::AlertButton info;
        info.title = buttons_[i];
        info.style =
            int(i) == cancelIndex_ ? AlertLayout::ButtonStyle::Cancel : AlertLayout::ButtonStyle::Default;
        // Captures the position in buttons_, not the place on screen, so the rotation below leaves
        // it right: Cancel, A, B is laid out as A, B, Cancel, and B still reports 2.
        info.action = [weakSelf, i] {
            if (auto self = std::static_pointer_cast<AlertView>(weakSelf.lock()))
                self->pressButtonAtIndex(int(i));
        };
        entries.push_back(std::move(info));
    }
    // With two buttons the cancel button sits on the left; with more, at the bottom.
    if (entries.size() > 2 && cancelIndex_ == 0)
        std::rotate(entries.begin(), entries.begin() + 1, entries.end());
    addSubview(AlertLayout::makeAlertBox(b, title_, message_, {}, entries));
}

void AlertView::pressButtonAtIndex(int index) {
    if (index < 0 || index >= numberOfButtons() || dismissing_ || !isVisible()) return;
    finish(index, true, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool animated) {
    if (dismissing_ || !isVisible()) return;
    finish(index, false, animated);
}

// Setting dismissing_ before any callback makes a nested press or dismissal from the delegate
// return at once. The delegate is locked anew for each call, as a callback may replace or release
// it.
void AlertView::finish(int index, bool clicked, bool animated) {
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    dismissing_ = true;
    if (clicked) {
        if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
        if (clickedHandler) {
            // Runs a copy, so the handler may reassign clickedHandler without destroying the
            // function being run.
            auto handler = clickedHandler;
            handler(*this, index);
        }
    }
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    AlertWindow::shared()->remove(this);
    // The captured self keeps the alert alive until didDismiss, after the window has let go of it.
    // Without animation the call still goes through the queue, with no delay.
    base::mainQueue().asyncAfter(animated ? kFadeDuration : 0, [self, index] {
        if (auto d = self->delegate()) d->didDismissWithButtonIndex(*self, index);
    });
}

}  // namespace ui
