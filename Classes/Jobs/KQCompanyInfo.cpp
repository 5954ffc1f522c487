/*
 * Builds the company panel in code under a nib name and connects its buttons to the map, the
 * company's positions and the follow request. setModel supplies the record that fills the labels
 * and that the three actions read later; without one the actions do nothing. The panel holds no
 * navigation of its own and finds it through the view controller that contains it, so it has to be
 * on a screen before a tap can lead anywhere.
 */
#include "Classes/Jobs/KQCompanyInfo.h"

#include "Classes/Jobs/KQPositionInfo.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "Classes/Kit/widgets/KQCompanyFollow.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr double kCompanyInfoInset = 16;
constexpr double kCompanyInfoLine = 24;

// Gives null while the view belongs to no view controller, or when that controller is not in a
// navigation stack.
std::shared_ptr<ui::NavigationController> navigationOf(const ui::View& view) {
    auto owner = ViewController::ViewController(view);
    return owner ? owner->navigationController() : nullptr;
}

}  // namespace

std::shared_ptr<KQCompanyInfo> KQCompanyInfo::loadFromNib() {
    // The factory is registered on first use, so callers need no separate set-up and later loads
    // reuse it.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQCompanyInfo::fromNib);
    return std::dynamic_pointer_cast<KQCompanyInfo>(ui::Nib::loadNibNamed(kNibName));
}

// The nib: the name with the follow button at its right, the contact lines, then the map and
// all-positions links side by side.
std::shared_ptr<ui::View> KQCompanyInfo::fromNib() {
    // The panel starts at screen width; the autoresizing masks adapt it and its contents if its
    // container has another width.
    const double width = ui::Screen::main().bounds().width();
    auto info = std::make_shared<KQCompanyInfo>();
    info->setFrame(ui::Rect::make(0, 0, width, kHeight));
    info->setBackgroundColor(ui::Color::white());
    info->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto& root = *info;
    const auto grey = ui::Color::rgb255(102, 102, 102);
    const double textWidth = width - 2 * kCompanyInfoInset;
    auto label = [&](const char* outlet, double y, double w, double size, const ui::Color& color) {
        auto made = KQFormControls::label(
            root, outlet, ui::Rect::make(kCompanyInfoInset, y, w, kCompanyInfoLine), size, color);
        made->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        return made;
    };
    // The 80 points taken off keep the name clear of the follow button: the name ends at width -
    // 96 and the button starts at width - 86.
    info->name_ = label("name", 16, textWidth - 80, 17, ui::Color::black());
    info->phone_ = label("phone", 56, textWidth, 14, grey);
    info->webSite_ = label("webSite", 56 + kCompanyInfoLine, textWidth, 14, grey);
    auto address = label("adress", 56 + 2 * kCompanyInfoLine, textWidth, 14, grey);
    address->setNumberOfLines(2);
    // Replaces the one-line frame from the helper with one of two lines, 2 * 24 = 48 points high,
    // to match the line limit. The lines start at 56, 80 and 104, so the address ends at 152.
    address->setFrame(
        ui::Rect::make(kCompanyInfoInset, 56 + 2 * kCompanyInfoLine, textWidth, 2 * kCompanyInfoLine));
    info->adress_ = address;

    // The panel owns its buttons and the buttons own their handlers, so a strong pointer in a
    // handler would form a cycle and the panel would never be freed.
    std::weak_ptr<KQCompanyInfo> weak = info;
    auto follow = KQFormControls::button(
        root, "attentionBtn", ui::Rect::make(width - kCompanyInfoInset - 70, 14, 70, 28), "+ 关注", nullptr);
    follow->setTitle("已关注", ui::ControlStateSelected);
    follow->setTitleColor(KQThemeColor());
    follow->setTitleColor(ui::Color::gray(), ui::ControlStateSelected);
    follow->titleLabel()->setFont(ui::Font::systemFont(14));
    follow->layer().cornerRadius = 4;
    follow->layer().borderWidth = 1;
    follow->layer().borderColor = KQThemeColor();
    follow->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    follow->addTarget(info.get(), ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        // The cast holds because this handler is attached to a button only.
        if (auto self = weak.lock()) self->attention(static_cast<ui::Button&>(sender));
    });
    info->attentionBtn_ = follow;

    // The two links fill the bottom 56 points, each half the width, with a one-point line just
    // above them.
    const double linkY = kHeight - 56;
    const double half = width / 2;
    auto line = std::make_shared<ui::View>(ui::Rect::make(0, linkY - 1, width, 1));
    line->setBackgroundColor(ui::Color::rgb255(230, 230, 230));
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(line);
    auto map = KQFormControls::button(root, "mapBtn", ui::Rect::make(0, linkY, half, 56), "查看地图", nullptr);
    map->addTarget(info.get(), ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->showOnMapView(static_cast<ui::Button&>(sender));
    });
    auto all = KQFormControls::button(root, "allPositionBtn", ui::Rect::make(half, linkY, half, 56),
                                      "查看全部职位", nullptr);
    all->addTarget(info.get(), ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->pushToCheckAllPosition();
    });
    for (const auto& link : {map, all}) {
        link->setTitleColor(KQThemeColor());
        link->titleLabel()->setFont(ui::Font::systemFont(14));
    }
    // Both links have flexible widths and a flexible margin on the side of the other, so they
    // share a change in width.
    map->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleRightMargin);
    all->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleLeftMargin);
    info->mapBtn_ = map;
    info->allPositionBtn_ = all;
    return info;
}

void KQCompanyInfo::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    // The record is stored before this check. A null record therefore disables the actions but
    // leaves the texts already shown in place.
    if (!model_ || !name()) return;
    const KQSearResultModel& item = *model_;
    name()->setText(item.CompanyName.value_or(""));
    // A record marked secret shows the word for "confidential" even when it carries a phone
    // number.
    phone()->setText("电话：" + (item.IsSecrecy ? std::string("保密") : item.PostPhone.value_or("")));
    webSite()->setText("网站：" + item.Website.value_or(""));
    adress()->setText(item.Address.value_or(""));
}

void KQCompanyInfo::showOnMapView(ui::Button&) {
    if (!model_) return;
    const KQSearResultModel& item = *model_;
    KQPositionInfo::pushLocation(*this, item.CompanyName.value_or(""), item.Address.value_or(""),
                                 item.Latitude.value_or(""), item.Longitude.value_or(""));
}

void KQCompanyInfo::pushToCheckAllPosition() {
    auto navigation = navigationOf(*this);
    auto board = ui::Storyboard::storyboardWithName(kAllPositionsStoryboard);
    auto screen = board ? board->instantiateViewControllerWithIdentifier(kAllPositionsScene) : nullptr;
    // Checked together before anything is set or pushed: the panel must be on a navigation stack,
    // the scene must be registered and a record must be present.
    if (!navigation || !screen || !model_) return;
    // The list screen is reached through the KQShowsCompany interface, which keeps this panel
    // independent of its class.
    if (auto* shows = dynamic_cast<KQShowsCompany*>(screen.get())) {
        // The list knows the company by its id alone.
        auto company = std::make_shared<KQRecommendCompanyModel>();
        // The id goes in the field called userId, and the other fields of the new record keep
        // their defaults.
        company->userId = model_->getFromCompanyId();
        shows->setModel(company);
    }
    navigation->pushViewController(screen, true);
}

void KQCompanyInfo::attention(ui::Button&) {
    auto owner = ViewController::ViewController(*this);
    if (!owner || !model_) return;
    // Passes false, so success brings no message and shows only in the button's changed title. A
    // record without a company id sends empty text.
    KQCompanyFollow::toggle(*owner, attentionBtn(), model_->getFromCompanyId().value_or(""), false);
}
