/*
 * Lays a clear view over the window and hangs a content view under the source view. Content is set
 * first, directly or through a controller whose view is used; showing then sizes the menu and
 * places the content, and a touch or the owner dismisses it. The delegate hears of both showing
 * and dismissing.
 */
#include "Classes/Kit/widgets/KQDropdownMenu.h"

#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

KQDropdownMenu::KQDropdownMenu(ui::Rect frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<KQDropdownMenu> KQDropdownMenu::menu() {
    return std::make_shared<KQDropdownMenu>();
}

void KQDropdownMenu::setContent(std::shared_ptr<ui::View> content) {
    // Setting the same view again skips the removal and only gives it the menu's bounds anew.
    if (content_ && content_ != content) content_->removeFromSuperview();
    content_ = std::move(content);
    if (!content_) return;
    content_->setFrame(bounds());
    addSubview(content_);
}

void KQDropdownMenu::setContentController(std::shared_ptr<ui::ViewController> controller) {
    // The menu holds the controller as well as its view, so the controller lives as long as its
    // list is in use.
    contentController_ = std::move(controller);
    if (!contentController_) {
        setContent(nullptr);
        return;
    }
    auto view = contentController_->view();
    // A controller's root view follows its container in both directions, so the content
    // grows with the menu when the menu is shown.
    view->setAutoresizingMask(view->autoresizingMask() | ui::AutoresizingFlexibleWidth |
                              ui::AutoresizingFlexibleHeight);
    setContent(view);
}

void KQDropdownMenu::showFrom(const ui::View& from) {
    ui::Window* window = Extension::lastWindow();
    if (!window) return;
    window->addSubview(shared_from_this());
    // Comes before the content is placed: growing the menu may resize the content, and the
    // centring below needs the final width.
    setFrame(window->bounds());

    const ui::Rect source = from.convertRectToView(from.bounds(), window);
    if (content_) {
        ui::Rect frame = content_->frame();
        // With a source from x 100 to 180 and its bottom at 64, content 200 wide lands at x = 140
        // - 100 = 40, y = 64.
        frame.origin.x = source.midX() - frame.width() / 2;
        frame.origin.y = source.maxY();
        content_->setFrame(frame);
    }
    if (auto d = delegate()) d->dropdownMenuDidShow(*this);
}

void KQDropdownMenu::dismiss() {
    auto keep = shared_from_this();  // the window may hold the last reference
    removeFromSuperview();
    if (auto d = delegate()) d->dropdownMenuDidDismiss(*this);
}

void KQDropdownMenu::touchesBegan(const ui::Touches&) {
    dismiss();
}
