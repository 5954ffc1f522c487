/*
 * Hangs a popover box under a source view, inside a clear view that fills the window and closes on
 * touch. Setting content sizes the box, and showing then moves it without resizing, so content
 * goes in first. The menu owns content and controller; the box is held weakly and lives through
 * the view tree.
 */
#include "Classes/Kit/widgets/KQTitleDropDownMenu.h"

#include "Classes/Kit/categories/UIApplication+Extension.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

KQTitleDropDownMenu::KQTitleDropDownMenu(ui::Rect frame) : View(frame) {
    setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<KQTitleDropDownMenu> KQTitleDropDownMenu::menu() {
    return std::make_shared<KQTitleDropDownMenu>();
}

std::shared_ptr<ui::ImageView> KQTitleDropDownMenu::containerView() {
    if (auto existing = containerView_.lock()) return existing;
    auto container = std::make_shared<ui::ImageView>(ui::Image::named("popover_background"));
    container->setUserInteractionEnabled(true);
    addSubview(container);
    containerView_ = container;
    return container;
}

void KQTitleDropDownMenu::setContent(std::shared_ptr<ui::View> content) {
    // Setting the same view again keeps it in place. Null removes the old content and leaves the
    // box at its last size.
    if (content_ && content_ != content) content_->removeFromSuperview();
    content_ = std::move(content);
    if (!content_) return;
    auto container = containerView();
    ui::Rect frame = content_->frame();
    frame.origin = {kContentX, kContentY};
    content_->setFrame(frame);
    ui::Rect box = container->frame();
    // Content of 100 by 90 placed at (5, 15) ends at (105, 105), so the box becomes 110 by 116.
    box.size = {frame.maxX() + kContainerRightMargin, frame.maxY() + kContainerBottomMargin};
    container->setFrame(box);
    container->addSubview(content_);
}

void KQTitleDropDownMenu::setContentController(std::shared_ptr<ui::ViewController> controller) {
    contentController_ = std::move(controller);
    setContent(contentController_ ? contentController_->view() : nullptr);
}

void KQTitleDropDownMenu::showFrom(const ui::View& from) {
    ui::Window* window = Extension::lastWindow();
    if (!window) return;
    window->addSubview(shared_from_this());
    // Filling the window makes the menu's coordinates match the window's, so the source rectangle
    // converted below can place the box directly.
    setFrame(window->bounds());

    const ui::Rect source = from.convertRectToView(from.bounds(), window);
    auto container = containerView();
    ui::Rect box = container->frame();
    box.origin = {source.midX() - box.width() / 2, source.maxY()};
    container->setFrame(box);
    if (auto d = delegate()) d->dropdownMenuDidShow(*this);
}

void KQTitleDropDownMenu::dismiss() {
    auto keep = shared_from_this();  // the window may hold the last reference
    removeFromSuperview();
    if (auto d = delegate()) d->dropdownMenuDidDismiss(*this);
}

void KQTitleDropDownMenu::touchesBegan(const ui::Touches&) {
    dismiss();
}
