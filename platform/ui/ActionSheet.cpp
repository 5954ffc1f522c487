/*
 * Builds a sheet of buttons, shows it in the shared AlertWindow and reports how it was closed. The
 * buttons live in one list, and cancelIndex_ and destructiveIndex_ mark the special places in it,
 * so the index-based methods share one numbering. showInView lays the sheet out through rebuild
 * and presents it; taps return through pressButtonAtIndex, closing from code goes through
 * dismissWithClickedButtonIndex, and both end in finish. dismissing_ is set there and cleared by
 * the next showInView, so one showing ends once.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/base/Queue.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertWindow.h"

namespace ui {

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
    // With a destructive title, two others and a cancel title, the indexes come out as 0, then 1
    // and 2, then 3. A title that is not given leaves its index at -1.
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(*destructiveButtonTitle);
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    if (cancelButtonTitle) {
        cancelIndex_ = int(buttons_.size());
        buttons_.push_back(*cancelButtonTitle);
    }
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

std::shared_ptr<ActionSheet> ActionSheet::make(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                                               std::optional<std::string> cancelButtonTitle,
                                               std::optional<std::string> destructiveButtonTitle,
                                               std::vector<std::string> otherButtonTitles) {
    return std::make_shared<ActionSheet>(std::move(title), std::move(delegate), std::move(cancelButtonTitle),
                                         std::move(destructiveButtonTitle), std::move(otherButtonTitles));
}

ActionSheet::~ActionSheet() = default;

int ActionSheet::addButtonWithTitle(const std::string& title) {
    int index = int(buttons_.size());
    // With cancel at 2, the new button takes 2 and cancel moves to 3, so a cancel index read
    // before the call no longer holds.
    if (cancelIndex_ >= 0) {
        index = cancelIndex_;
        buttons_.insert(buttons_.begin() + cancelIndex_, title);
        ++cancelIndex_;
    } else {
        buttons_.push_back(title);
    }
    // The button closures on screen carry their indexes, so they must be made anew once the
    // numbering shifts.
    if (isVisible()) rebuild();
    return index;
}

// Gives -1 when there are no other buttons: with just a destructive and a cancel button, first is
// 1, which is cancelIndex_.
int ActionSheet::firstOtherButtonIndex() const {
    const int first = destructiveIndex_ == 0 ? 1 : 0;
    return first < numberOfButtons() && first != cancelIndex_ ? first : -1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)] : std::string{};
}

bool ActionSheet::isVisible() const {
    return AlertWindow::showing() && AlertWindow::shared()->contains(this);
}

void ActionSheet::showInView(View*) {
    if (isVisible()) return;
    dismissing_ = false;
    auto window = AlertWindow::shared();
    // The frame comes before rebuild, which lays everything out from bounds().
    setFrame(window->bounds());
    rebuild();
    window->present(shared_from_this());
}

void ActionSheet::rebuild() {
    removeAllSubviews();
    const Rect b = bounds();
    // Weak, because the sheet owns the subviews that hold these closures; a strong pointer would
    // be a cycle that keeps the sheet alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    auto pressAction = [weakSelf](int i) {
        return [weakSelf, i] {
            if (auto self = std::static_pointer_cast<ActionSheet>(weakSelf.lock()))
                self->pressButtonAtIndex(i);
        };
    };
    // Without a cancel button the backdrop gets no handler, and a tap outside does nothing.
    addSubview(AlertLayout::makeBackdrop(
        b, cancelIndex_ >= 0 ? std::function<void()>(pressAction(cancelIndex_)) : nullptr));
    std::vector<AlertLayout::AlertButton> entries;
    for (int i = 0; i < numberOfButtons(); ++i) {
        // The cancel button is passed to makeSheetBox by itself, to stand apart from the group; i
        // still counts it, so the closures keep the public numbering.
        if (i == cancelIndex_) continue;
        entries.push_back({buttons_[size_t(i)],
                           i == destructiveIndex_ ? AlertLayout::ButtonStyle::Destructive
                                                  : AlertLayout::ButtonStyle::Default,
                           true, pressAction(i)});
    }
    AlertLayout::AlertButton cancel;
    if (cancelIndex_ >= 0)
        cancel = {buttons_[size_t(cancelIndex_)], AlertLayout::ButtonStyle::Cancel, true,
                  pressAction(cancelIndex_)};
    addSubview(AlertLayout::makeSheetBox(b, title_, {}, entries, cancelIndex_ >= 0 ? &cancel : nullptr));
}

void ActionSheet::pressButtonAtIndex(int index) {
    if (index < 0 || index >= numberOfButtons() || dismissing_ || !isVisible()) return;
    finish(index, true, true);
}

// Closes the sheet from code: the clicked callbacks are skipped, and index goes to the will and
// did callbacks as given.
void ActionSheet::dismissWithClickedButtonIndex(int index, bool animated) {
    if (dismissing_ || !isVisible()) return;
    finish(index, false, animated);
}

// Callback order: clicked (delegate, then clickedHandler), will dismiss, removal from the window,
// and did dismiss after the fade time, or with no delay when not animated.
void ActionSheet::finish(int index, bool clicked, bool animated) {
    // Keeps the sheet alive through callbacks and removal, which may drop its last other owner,
    // and on into the delayed block.
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    // Set before the callbacks, so one that dismisses the sheet again returns at once instead of
    // reporting twice.
    dismissing_ = true;
    if (clicked) {
        if (auto d = delegate()) d->clickedButtonAtIndex(*this, index);
        if (clickedHandler) {
            // A copy, since the handler may assign clickedHandler while it runs.
            auto handler = clickedHandler;
            handler(*this, index);
        }
    }
    if (auto d = delegate()) d->willDismissWithButtonIndex(*this, index);
    AlertWindow::shared()->remove(this);
    base::mainQueue().asyncAfter(animated ? kFadeDuration : 0, [self, index] {
        // The delegate is looked up again here, as it may have gone or been replaced during the
        // delay.
        if (auto d = self->delegate()) d->didDismissWithButtonIndex(*self, index);
    });
}

}  // namespace ui
