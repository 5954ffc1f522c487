/*
 * Builds the entry screen in code and gives its four buttons two kinds of step. The two visitor
 * buttons pick a ready-made account, personal or corporate, and hand it to one shared login call.
 * The login and privacy buttons push a screen on the navigation stack. The layout runs from a
 * banner at the top, through three rows of buttons, to the privacy link set apart below.
 */
#include "Classes/Foundation/KQEntranceViewController.h"

#include "Classes/Foundation/KQLoginRequest.h"
#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kBannerHeight = 200;
constexpr double kPolicyDistance = 110;

// The parent keeps the label as a subview, so callers may ignore the result.
std::shared_ptr<ui::Label> makeLabel(ui::View& parent, const ui::Rect& frame, const std::string& text,
                                     const ui::Font& font, const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    parent.addSubview(label);
    return label;
}

}  // namespace

std::optional<std::string> KQEntranceViewController::pageName() const {
    return kPageName;
}

void KQEntranceViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle(kTitle);
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());

    const double width = root.bounds().width();
    auto banner = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kBannerHeight));
    banner->setBackgroundColor(KQThemeColor());
    root.addSubview(banner);
    // Both captions are subviews of the banner, so their frames count from its top: this one
    // covers 50 to 100 and the next 110 to 140, inside the banner's height of 200.
    makeLabel(*banner, ui::Rect::make(0, 50, width, 50), "宽桥轩", ui::Font::boldSystemFont(36),
              ui::Color::white());
    makeLabel(*banner, ui::Rect::make(0, 110, width, 30), "珠宝行业的招聘平台", ui::Font::systemFont(16),
              ui::Color::white());

    using F = KQFormControls;
    // The rows start 40 below the banner, at 240. They are handed out in turn, so the order of the
    // next() calls is the order on screen.
    KQFormRows rows(root, kBannerHeight + 40, 20);
    auto job = F::button(root, "zhaogongzuo", rows.next(), "我要找工作",
                         F::action(*this, &KQEntranceViewController::zhaogongzuo));
    auto talent = F::button(root, "zhaorencai", rows.next(), "我要找人才",
                            F::action(*this, &KQEntranceViewController::zhaorencai));
    auto login =
        F::button(root, "login", rows.next(), "登录", F::action(*this, &KQEntranceViewController::login));
    for (const auto& button : {job, talent}) {
        button->setBackgroundColor(KQThemeColor());
        button->setTitleColor(ui::Color::white());
    }
    login->setTitleColor(KQThemeColor());
    // The privacy link stands apart, near the foot of the screen.
    rows.skip(kPolicyDistance);
    auto policy = F::button(root, "lookPrivacyPolicy", rows.next(), "隐私政策",
                            F::action(*this, &KQEntranceViewController::lookPrivacyPolicy));
    policy->setTitleColor(ui::Color::rgb255(120, 120, 120));
}

void KQEntranceViewController::zhaogongzuo() {
    visitorLoginWithAccount(KQAccount::personalVisitorAccount());
}

void KQEntranceViewController::zhaorencai() {
    visitorLoginWithAccount(KQAccount::corporationVisitorAccount());
}

void KQEntranceViewController::login() {
    // Outside a navigation stack there is nowhere to push, and the tap does nothing.
    if (auto navigation = navigationController()) {
        navigation->pushViewController(std::make_shared<KQLoginViewController>(), true);
    }
}

void KQEntranceViewController::lookPrivacyPolicy() {
    if (auto navigation = navigationController()) {
        navigation->pushViewController(KQLoginViewController::userAgreementPage(), true);
    }
}

// Both visitor buttons end here, so their paths differ only in the account passed in.
void KQEntranceViewController::visitorLoginWithAccount(const KQAccount& visitor) {
    KQLoginRequest::visitorLogin(*this, visitor);
}
