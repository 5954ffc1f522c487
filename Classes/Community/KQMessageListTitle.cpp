/*
 * Puts a title button in the navigation bar and opens a new menu under it on each tap. A chosen
 * item dismisses the menu, becomes the title and is then passed to the screen's callback. Handlers
 * hold the title object weakly, so it must be owned by a shared_ptr before install is called.
 */
#include "Classes/Community/KQMessageListTitle.h"

#include "Classes/Kit/widgets/KQTitleButton.h"
#include "Classes/Kit/widgets/KQTitleMenuViewController.h"
#include "platform/ui/ViewController.h"

KQMessageListTitle::KQMessageListTitle(std::vector<std::string> items, ui::Size menuSize, Chose chose)
    : items_(std::move(items)), menuSize_(menuSize), chose_(std::move(chose)) {}

void KQMessageListTitle::install(ui::ViewController& screen, const std::string& title) {
    auto button = KQTitleButton::make();
    button->setTitle(title);
    std::weak_ptr<KQMessageListTitle> weakSelf = weak_from_this();
    button->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->titleClick();
    });
    screen.navigationItem().titleView = button;
    titleButton_ = button;
}

void KQMessageListTitle::titleClick() {
    auto button = titleButton_.lock();
    if (!button) return;
    button->setSelected(true);
    auto menu = KQTitleDropDownMenu::menu();
    menu->setDelegate(weak_from_this());
    auto list = std::make_shared<KQTitleMenuViewController>();
    list->setDataArr(items_);
    list->view()->setFrame(ui::Rect{{0, 0}, menuSize_});
    // The menu is given the list and the list keeps this block, so a strong menu here would close
    // an ownership cycle.
    std::weak_ptr<KQMessageListTitle> weakSelf = weak_from_this();
    std::weak_ptr<KQTitleDropDownMenu> weakMenu = menu;
    list->setChooseItemBlock([weakSelf, weakMenu](const std::string& item) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto shown = weakMenu.lock()) shown->dismiss();
        // The title changes before the callback runs, so the screen already shows the new choice
        // when it reloads.
        if (auto title = self->titleButton_.lock()) title->setTitle(item);
        if (self->chose_) self->chose_(item);
    });
    menu->setContentController(list);
    menu->showFrom(*button);
    menu_ = menu;
}

void KQMessageListTitle::dropdownMenuDidDismiss(KQTitleDropDownMenu&) {
    // The selected look is cleared here rather than in the choice block, so closing the menu
    // without a choice clears it too.
    if (auto button = titleButton_.lock()) button->setSelected(false);
}
