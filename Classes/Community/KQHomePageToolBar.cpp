/*
 * Builds the bar's three buttons in code, offers the result as a nib and turns taps into requests
 * about the user of the model last set. A tap on follow or shield reads the button's selected
 * flag, asks for the opposite, and hands over a callback that sets the flag once the request is
 * accepted. That flag is where an accepted change is kept: the model is not written back, so
 * setting the same model again shows the model's values. Until a model is set, taps send nothing.
 */
#include "Classes/Community/KQHomePageToolBar.h"

#include "Classes/Community/KQShieldUser.h"
#include "Classes/Jobs/KQPositionChat.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace {

// The outlets in the bar are weak, so it is the subview link that keeps the button alive after the
// builder returns. A null selectedTitle sets no second title, which suits a button without an on
// and off state such as chat.
std::shared_ptr<ui::Button> homePageToolBarButton(ui::View& bar, const char* outlet, const ui::Rect& frame,
                                                  const char* title, const char* selectedTitle) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setAccessibilityLabel(outlet);
    button->setTitle(title);
    if (selectedTitle) button->setTitle(selectedTitle, ui::ControlStateSelected);
    button->setTitleColor(ui::Color::rgb255(19, 181, 177));
    button->titleLabel()->setFont(ui::Font::systemFont(15));
    bar.addSubview(button);
    return button;
}

// Each button takes a third of the screen's width: on a screen 375 wide they start at 0, 125 and
// 250.
std::shared_ptr<ui::View> buildHomePageToolBarNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto bar = std::make_shared<KQHomePageToolBar>(ui::Rect::make(0, 0, width, KQHomePageToolBar::kHeight));
    bar->setBackgroundColor(ui::Color::white());
    const double third = width / 3;
    // The bar holds its buttons and the buttons hold these handlers, so a strong capture would
    // make a cycle that is never freed.
    std::weak_ptr<KQHomePageToolBar> weakBar = bar;
    auto follow = homePageToolBarButton(
        *bar, "addAttention", ui::Rect::make(0, 0, third, KQHomePageToolBar::kHeight), "关注", "已关注");
    // The handler needs shared ownership of the sender to watch it until the answer comes. The
    // static cast holds because this target is added to a ui::Button and to nothing else.
    follow->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control& sender) {
        auto strong = weakBar.lock();
        if (strong)
            strong->addAttentionBtnClick(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
    });
    bar->addAttention = follow;
    auto chat = homePageToolBarButton(
        *bar, "talkBtn", ui::Rect::make(third, 0, third, KQHomePageToolBar::kHeight), "私聊", nullptr);
    chat->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control&) {
        if (auto strong = weakBar.lock()) strong->talk();
    });
    bar->talkBtn = chat;
    auto shield = homePageToolBarButton(
        *bar, "pingbi", ui::Rect::make(2 * third, 0, third, KQHomePageToolBar::kHeight), "屏蔽", "已屏蔽");
    shield->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control& sender) {
        auto strong = weakBar.lock();
        if (strong) strong->pingbiBtnClick(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
    });
    bar->pingbi = shield;
    return bar;
}

// What an accepted follow or shield does to its button: the state asked for (a refusal or a
// failed call leaves it).
std::function<void(const nlohmann::json&)> homePageToolBarTakes(const std::shared_ptr<ui::Button>& button,
                                                                bool selected) {
    // Held weakly, so an answer that arrives after the button is gone changes nothing. The state
    // is fixed at the tap rather than toggled on arrival, so the button ends at what was asked
    // for.
    std::weak_ptr<ui::Button> weakButton = button;
    return [weakButton, selected](const nlohmann::json&) {
        if (auto strong = weakButton.lock()) strong->setSelected(selected);
    };
}

}  // namespace

void KQHomePageToolBar::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildHomePageToolBarNib);
}

// A null model leaves the buttons as they look, but the three actions then do nothing.
void KQHomePageToolBar::setModel(std::shared_ptr<KQHomePageHeaderModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto button = addAttention.lock()) {
        // Only "1" and "2" move the button; another value, the empty string included, keeps the
        // state it had.
        if (model_->isAttention == "1") button->setSelected(false);
        if (model_->isAttention == "2") button->setSelected(true);
    }
    if (auto button = pingbi.lock()) {
        if (model_->isShield == "1") button->setSelected(false);
        if (model_->isShield == "2") button->setSelected(true);
    }
}

void KQHomePageToolBar::addAttentionBtnClick(const std::shared_ptr<ui::Button>& sender) {
    // The request needs a screen to work on, so a bar that is in no screen sends nothing.
    auto screen = ViewController::ViewController(*this);
    if (!sender || !screen || !model_) return;
    // An unselected button gives true, a request to follow, and becomes selected on acceptance; a
    // selected one gives false and is cleared.
    const bool follow = !sender->isSelected();
    (void)KQCompanyFollow::follow(*screen, model_->userId, follow, homePageToolBarTakes(sender, follow));
}

void KQHomePageToolBar::pingbiBtnClick(const std::shared_ptr<ui::Button>& sender) {
    auto screen = ViewController::ViewController(*this);
    if (!sender || !screen || !model_) return;
    const bool shield = !sender->isSelected();
    (void)KQShieldUser::shield(*screen, model_->userId, shield, KQCompanyFollow::kBusyText,
                               homePageToolBarTakes(sender, shield));
}

void KQHomePageToolBar::talk() {
    if (model_) KQPositionChat::open(*this, model_->userId, model_->userName);
}
