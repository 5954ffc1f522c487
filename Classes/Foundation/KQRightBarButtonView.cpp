/*
 * Supplies the view's layout from code instead of a nib resource: a builder is registered under
 * the nib name, and loading that name yields the view with its button and badge attached. The
 * builder stores weak pointers to both, and the styling and the badge text go through them, so
 * each step first checks that its control still exists.
 */
#include "Classes/Foundation/KQRightBarButtonView.h"

#include "Classes/Kit/widgets/KQExchangeImageTitleButton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

struct KQRightBarButtonViewNib {
    static std::shared_ptr<ui::View> build() {
        auto view = std::make_shared<KQRightBarButtonView>(ui::Rect::make(0, 0, 70, 30));
        auto button = KQExchangeImageTitleButton::make(ui::Rect::make(0, 0, 60, 30));
        button->setAccessibilityLabel("button");
        std::weak_ptr<KQRightBarButtonView> weakView = view;
        // The view owns the button and the button owns this handler, so a strong capture would
        // form a cycle that is never freed.
        button->addTarget(view.get(), ui::ControlEventTouchUpInside, [weakView](ui::Control&) {
            if (auto owner = weakView.lock()) owner->btnClick();
        });
        view->addSubview(button);
        view->button_ = button;

        auto badge = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(54, 0, 16, 16));
        badge->setBackgroundColor(ui::Color::rgb255(240, 60, 50));
        badge->titleLabel()->setFont(ui::Font::systemFont(10));
        // The badge spans x 54 to 70 and covers the button's last 6 points; without interaction it
        // takes no taps there.
        badge->setUserInteractionEnabled(false);
        badge->setAccessibilityLabel("badgeNumBtn");
        view->addSubview(badge);
        view->badgeNumBtn_ = badge;
        return view;
    }
};

std::shared_ptr<KQRightBarButtonView> KQRightBarButtonView::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQRightBarButtonViewNib::build);
    return std::dynamic_pointer_cast<KQRightBarButtonView>(ui::Nib::loadNibNamed(kNibName));
}

void KQRightBarButtonView::awakeFromNib() {
    if (auto notify = button()) {
        notify->setBackgroundColor(ui::Color::rgb(1, 0, 0));
        notify->setTitle("通知");
        notify->setImage(ui::Image::named("homgpage_navi_right"));
        notify->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Right;
    }
    // Half of the badge's 16 point side, which makes the square a circle.
    if (auto badge = badgeNumBtn()) badge->layer().cornerRadius = kBadgeCornerRadius;
}

void KQRightBarButtonView::setBadgeNumStr(std::optional<std::string> badgeNumStr) {
    badgeNumStr_ = std::move(badgeNumStr);
    if (auto badge = badgeNumBtn()) badge->setTitle(badgeNumStr_);
}
