/*
 * Shows short texts, busy views and no-network placeholders on a host view, and takes them down
 * again. Texts go through the platform HUD and hide themselves after a delay, while busy views and
 * placeholders are plain subviews that stay until a hide call. No record is kept of what is
 * showing: the hide calls search the host's direct subviews by type, so they must be given the
 * same host as the show call. A null host falls back to the last window for texts and busy views,
 * but makes the placeholder calls do nothing.
 */
#include "Classes/Kit/widgets/KQProgressHUD.h"

#include <memory>
#include <vector>

#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "Classes/Kit/lists/NoNetWorkView.h"
#include "Classes/Kit/widgets/LoadingView.h"
#include "platform/base/Queue.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

namespace {

// The result can still be null when the application has no window, so callers check it before use.
ui::View* hostOrLastWindow(ui::View* view) {
    return view ? view : Extension::lastWindow();
}

// The text HUD: icon (or none) over the text, gone after kTextDuration; touches pass
// through the platform HUD to the screen below.
void showText(const std::string& text, const std::string* icon, ui::View* view) {
    ui::View* host = hostOrLastWindow(view);
    if (!host) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(host, true);
    if (!hud) return;
    hud->setDetailsLabelText(text);
    hud->setDetailsLabelFont(ui::Font::systemFont(15));
    if (icon) {
        auto image = ui::Image::named(*icon);
        auto imageView = std::make_shared<ui::ImageView>(image);
        // An icon missing from the bundle leaves the image view empty and unsized; the text is
        // shown regardless.
        if (image) imageView->sizeToFit();
        hud->setCustomView(imageView);
    }
    hud->setMode(ui::ProgressHUDMode::CustomView);
    // Without this, finished HUDs would stay in the host as hidden subviews and pile up with each
    // text.
    hud->removeFromSuperViewOnHide = true;
    hud->hide(true, KQProgressHUD::kTextDuration);
}

// Returns the matching direct children, last added first, so front() is the topmost one. The list
// holds its own shared pointers, which lets callers remove views from the host while looping over
// it; looping over the live subviews would break as they change.
template <typename T>
std::vector<std::shared_ptr<T>> directSubviewsOf(const ui::View& host) {
    std::vector<std::shared_ptr<T>> found;
    const auto& subviews = host.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto typed = std::dynamic_pointer_cast<T>(*it)) found.push_back(typed);
    }
    return found;
}

}  // namespace

void KQProgressHUD::show(const std::string& text, const std::string& icon, ui::View* view) {
    showText(text, &icon, view);
}

void KQProgressHUD::showSuccess(const std::string& text) {
    showSuccess(text, nullptr);
}

void KQProgressHUD::showError(const std::string& text) {
    showError(text, nullptr);
}

void KQProgressHUD::showSuccess(const std::string& text, ui::View* view) {
    show(text, kSuccessIcon, view);
}

void KQProgressHUD::showError(const std::string& text, ui::View* view) {
    show(text, kErrorIcon, view);
}

void KQProgressHUD::showMessageWithoutImage(const std::string& text) {
    showText(text, nullptr, nullptr);
}

void KQProgressHUD::showMessage(const std::string& text) {
    showMessage(text, nullptr);
}

void KQProgressHUD::showMessage(const std::string& text, ui::View* view) {
    ui::View* host = hostOrLastWindow(view);
    if (!host) return;
    LoadingView::registerNib();
    auto busy = std::dynamic_pointer_cast<LoadingView>(ui::Nib::loadNibNamed(LoadingView::kNibName));
    // The cast also gives null when the nib's root is some other type, and then no busy view
    // appears.
    if (!busy) return;
    busy->setText(text);
    // The middle of what the host shows, in its own coordinates: the host's centre property
    // lives in its superview's coordinates and misplaces the view on any host not at (0, 0).
    const ui::Rect bounds = host->bounds();
    busy->setCenter({bounds.midX(), bounds.midY()});
    // Earlier busy views are not looked for, so two calls on one host stack two of them. A single
    // hide call clears both.
    host->addSubview(busy);
}

void KQProgressHUD::hideHUD() {
    hideHUDForView(nullptr);
}

void KQProgressHUD::hideHUDForView(ui::View* view) {
    ui::View* host = hostOrLastWindow(view);
    if (!host) return;
    // Either kind may be showing and nothing records which, so both are dealt with: the platform
    // HUD fades, the busy views go at once.
    ui::ProgressHUD::hideHUDForView(host, true);
    for (const auto& busy : directSubviewsOf<LoadingView>(*host)) busy->removeFromSuperview();
}

void KQProgressHUD::showNotNetWork() {
    showError(kNotNetWorkText);
}

void KQProgressHUD::showCustomViewNotNetWorkToView(ui::View* view) {
    if (!view) return;
    auto existing = directSubviewsOf<NoNetWorkView>(*view);
    if (!existing.empty()) {
        // Repeated failures keep one placeholder: each extra one would stay for good.
        existing.front()->setFrame(view->bounds());
        // Rows or other views added since may cover the placeholder, so it is raised again after
        // being refitted to the current bounds.
        view->bringSubviewToFront(existing.front().get());
        // Index 0 is the topmost placeholder, the one just kept; the loop starts at 1 to drop the
        // others.
        for (size_t i = 1; i < existing.size(); ++i) existing[i]->removeFromSuperview();
        return;
    }
    NoNetWorkView::registerNib();
    auto placeholder = ui::Nib::loadNibNamed(NoNetWorkView::kNibName);
    if (!placeholder) return;
    placeholder->setFrame(view->bounds());
    view->addSubview(placeholder);
}

void KQProgressHUD::hideCustomViewNotNetWorkForView(ui::View* view) {
    if (!view) return;
    for (const auto& placeholder : directSubviewsOf<NoNetWorkView>(*view)) placeholder->removeFromSuperview();
}

void KQProgressHUD::showLabelNote(const std::string& text, double width, double height, double seconds) {
    auto* window = Extension::lastWindow();
    if (!window) return;
    auto hud = ui::ProgressHUD::showHUDAddedTo(window, true);
    if (!hud) return;
    hud->setMode(ui::ProgressHUDMode::CustomView);
    hud->setDimBackground(true);
    auto label = std::make_shared<ui::Label>(ui::Rect::make(0, 0, width, height));
    // Zero means no limit on lines, so a long text wraps within the given width.
    label->setNumberOfLines(0);
    label->setTextColor(ui::Color::white());
    label->setText(text);
    hud->setCustomView(label);
    // The delayed block holds the HUD weakly, so a HUD that is gone before the time is up is
    // neither kept alive nor touched.
    std::weak_ptr<ui::ProgressHUD> weakHud = hud;
    base::mainQueue().asyncAfter(seconds, [weakHud] {
        if (auto shown = weakHud.lock()) shown->hide(true);
    });
}
