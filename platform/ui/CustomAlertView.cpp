/*
 * Puts a content view and a row of buttons into the shared alert window and reports presses to the
 * delegate by index. New content or titles rebuild the subviews at once only while the box shows,
 * because show() rebuilds them anyway. Both press paths end in report(), which leaves closing to
 * the delegate.
 */
#include "platform/ui/CustomAlertView.h"

#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertWindow.h"

namespace ui {

CustomAlertView::CustomAlertView() {
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

CustomAlertView::~CustomAlertView() = default;

void CustomAlertView::setContainerView(std::shared_ptr<View> content) {
    containerView_ = std::move(content);
    if (isVisible()) rebuild();
}

void CustomAlertView::setButtonTitles(std::vector<std::string> titles) {
    buttonTitles_ = std::move(titles);
    if (isVisible()) rebuild();
}

bool CustomAlertView::isVisible() const {
    return AlertWindow::showing() && AlertWindow::shared()->contains(this);
}

void CustomAlertView::show() {
    if (isVisible()) return;
    auto window = AlertWindow::shared();
    // The frame must be set before rebuild(), which sizes the backdrop and box from bounds().
    setFrame(window->bounds());
    rebuild();
    window->present(shared_from_this());
}

void CustomAlertView::close() {
    if (isVisible()) AlertWindow::shared()->remove(this);
}

void CustomAlertView::rebuild() {
    removeAllSubviews();
    const Rect b = bounds();
    // Touches outside the box are swallowed: the dialog closes only by its buttons.
    addSubview(AlertLayout::makeBackdrop(b, nullptr));
    std::vector<AlertLayout::AlertButton> entries;
    // The actions go to the box's own subviews, so a strong pointer here could form a cycle that
    // keeps the box alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    for (size_t i = 0; i < buttonTitles_.size(); ++i) {
        AlertLayout::AlertButton entry;
        entry.title = buttonTitles_[i];
        entry.action = [weakSelf, i] {
            if (auto self = std::static_pointer_cast<CustomAlertView>(weakSelf.lock()))
                self->pressButtonAtIndex(int(i));
        };
        entries.push_back(std::move(entry));
    }
    addSubview(AlertLayout::makeContentBox(b, containerView_, entries));
}

void CustomAlertView::pressButtonAtIndex(int index) {
    if (isVisible()) report(index);
}

void CustomAlertView::dismissWithClickedButtonIndex(int index) {
    report(index);
}

void CustomAlertView::report(int index) {
    // With two titles, indexes 0 and 1 pass, while -1 and 2 return without reaching the delegate.
    if (index < 0 || size_t(index) >= buttonTitles_.size()) return;
    // The delegate may drop the last other hold on the box while it hears the press.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->customAlertViewButtonTouchUpInside(*this, index);
}

}  // namespace ui
