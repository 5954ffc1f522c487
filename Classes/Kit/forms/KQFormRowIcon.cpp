/*
 * Ties a row icon's highlight to whether the row's control holds text, reaching the text through a
 * cast to ui::ObservableText and the icon through the control's superview.
 */
#include "Classes/Kit/forms/KQFormRowIcon.h"

#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/PropertyObservers.h"
#include "platform/ui/View.h"

void KQFormRowIcon::markFilled(const ui::View& control) {
    const auto* observable = dynamic_cast<const ui::ObservableText*>(&control);
    auto parent = control.superview();
    if (!observable || !parent) return;
    for (const auto& sibling : parent->subviews()) {
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(sibling)) {
            // The first image view settles the row: the return leaves later images beside the
            // control as they are.
            icon->setHighlighted(!observable->text().empty());
            return;
        }
    }
}

void KQFormRowIcon::follow(const void* owner, const std::vector<std::shared_ptr<ui::View>>& controls) {
    for (const auto& control : controls) {
        auto* observable = dynamic_cast<ui::ObservableText*>(control.get());
        if (!observable) continue;
        // Weak, because the block is handed to the control itself and a strong pointer in it would
        // be a cycle.
        std::weak_ptr<ui::View> weak = control;
        observable->observeText(owner, [weak](const std::string&) {
            if (auto view = weak.lock()) markFilled(*view);
        });
    }
}

void KQFormRowIcon::stopFollowing(const void* owner, const std::vector<std::shared_ptr<ui::View>>& controls) {
    for (const auto& control : controls)
        if (auto* observable = dynamic_cast<ui::ObservableText*>(control.get()))
            observable->removeTextObservers(owner);
}
