/*
 * Builds a position's summary block in code and fills it from one search result. loadFromNib makes
 * sure the builder fromNib is registered under the nib's name and then loads through it; the
 * builder creates the labels and the map button, to which the members keep only weak references.
 * setModel writes the item's texts into those labels and fits the title line to the block's
 * current width, so the host gives the block its frame first. A tap on the map button runs
 * showOnMapView, which picks a coordinate and leaves the navigation to pushLocation.
 */
#include "Classes/Jobs/KQPositionInfo.h"

#include <algorithm>

#include "Classes/Foundation/KQShowLocationViewController.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kPositionInfoInset = 16;
// Height of each label and of the map link, and also the step between the rows of facts, so a
// change here moves the area and e-mail lines too.
constexpr double kPositionInfoLine = 22;

}  // namespace

std::shared_ptr<KQPositionInfo> KQPositionInfo::loadFromNib() {
    // The builder is registered only while the name is free, so later loads reuse the first
    // registration.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQPositionInfo::fromNib);
    // The cast gives nullptr if what was built under this name is not a KQPositionInfo.
    return std::dynamic_pointer_cast<KQPositionInfo>(ui::Nib::loadNibNamed(kNibName));
}

// The nib: the title line, then two columns of facts, the area and e-mail lines in full width
// and the map link at the area's right end.
std::shared_ptr<ui::View> KQPositionInfo::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto info = std::make_shared<KQPositionInfo>();
    info->setFrame(ui::Rect::make(0, 0, width, kHeight));
    info->setBackgroundColor(ui::Color::white());
    info->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto& root = *info;
    const double half = (width - 2 * kPositionInfoInset) / 2;
    const auto grey = ui::Color::rgb255(102, 102, 102);
    auto label = [&](const char* outlet, double x, double y, double w, double size, const ui::Color& color) {
        auto made =
            KQFormControls::label(root, outlet, ui::Rect::make(x, y, w, kPositionInfoLine), size, color);
        made->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        return made;
    };
    // These title line frames are provisional: setModel places both labels again once the title's
    // width is known.
    info->positonName_ = label("positonName", kPositionInfoInset, 12, width * 0.55, 17, ui::Color::black());
    info->positonType_ = label("positonType", kPositionInfoInset + width * 0.55, 14,
                               width * 0.45 - 2 * kPositionInfoInset, 13, grey);
    info->salary_ = label("salary", kPositionInfoInset, 38, width - 2 * kPositionInfoInset, 15,
                          ui::Color::rgb255(250, 100, 40));
    info->companyName_ = label("companyName", kPositionInfoInset, 64, width - 2 * kPositionInfoInset, 14,
                               ui::Color::darkGray());
    double y = 90;
    // The order of this table is the layout: even indexes go to the left column, odd ones to the
    // right, and i / 2 is the row. Index 3, "experience", lands in the right column at y = 90 + 1
    // * 22 = 112.
    const std::pair<const char*, std::weak_ptr<ui::Label>*> facts[] = {
        {"xingzhi", &info->xingzhi_},   {"guimo", &info->guimo_}, {"publicTime", &info->publicTime_},
        {"experience", &info->experience_}, {"num", &info->num_},   {"edu", &info->edu_},
    };
    for (size_t i = 0; i < std::size(facts); ++i) {
        const double x = kPositionInfoInset + (i % 2) * half;
        *facts[i].second = label(facts[i].first, x, y + (i / 2) * kPositionInfoLine, half, 13, grey);
    }
    // Six facts fill three rows, so the area line starts at 90 + 3 * 22 = 156 and the e-mail line
    // at 178, ending at 200, which is exactly kHeight. Another row of facts needs a change here
    // and in kHeight.
    y += 3 * kPositionInfoLine;
    // The 60 points held back leave room for the map link, 56 wide, and a gap of 4.
    info->address_ = label("address", kPositionInfoInset, y, width - 2 * kPositionInfoInset - 60, 13, grey);
    info->email_ =
        label("email", kPositionInfoInset, y + kPositionInfoLine, width - 2 * kPositionInfoInset, 13, grey);

    // The button belongs to this block, so its action holds the block weakly; a strong reference
    // would make a cycle and keep the block alive.
    std::weak_ptr<KQPositionInfo> weak = info;
    auto map = KQFormControls::button(
        root, "mapBtn", ui::Rect::make(width - kPositionInfoInset - 56, y, 56, kPositionInfoLine), "查看地图",
        nullptr);
    map->setTitleColor(KQThemeColor());
    map->titleLabel()->setFont(ui::Font::systemFont(12));
    map->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    map->addTarget(info.get(), ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->showOnMapView(static_cast<ui::Button&>(sender));
    });
    info->mapBtn_ = map;
    return info;
}

std::string KQPositionInfo::hiringText(int hiring) {
    return hiring <= 0 ? std::string("若干") : base::text::format("%d人", hiring);
}

void KQPositionInfo::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    // The item is kept even when there is nothing to fill. With a null item the texts already
    // shown stay, and a block not made by the builder has no labels to write to.
    if (!model_ || !positonName()) return;
    const KQSearResultModel& item = *model_;
    auto name = positonName();
    name->setText(item.PostName.value_or(""));
    positonType()->setText("(" + item.JobType.value_or("") + ")");
    // The kind of work follows the title.
    const double nameWidth = std::min(Des::sizeWithFont(name->text(), name->font()).width + 4,
                                      bounds().width() * 0.6);
    // The title takes its measured width plus 4, at most 60% of the block, and the kind of work
    // gets the rest. In a block 320 wide, a title measured at 100 gets 104, so the second label
    // starts at 120 and is 320 - 32 - 104 = 184 wide.
    name->setFrame(ui::Rect::make(kPositionInfoInset, name->frame().y(), nameWidth, kPositionInfoLine));
    positonType()->setFrame(ui::Rect::make(kPositionInfoInset + nameWidth, name->frame().y(),
                                           bounds().width() - 2 * kPositionInfoInset - nameWidth,
                                           kPositionInfoLine));
    salary()->setText("薪资：" + item.FormatPayroll().value_or(""));
    companyName()->setText(item.CompanyName.value_or(""));
    xingzhi()->setText(item.CompanyType.value_or(""));
    guimo()->setText(item.CompanySize.value_or(""));
    publicTime()->setText(item.CreateDateTime.value_or(""));
    experience()->setText(item.ExperienceYear.value_or(""));
    num()->setText(hiringText(item.Hiring));
    edu()->setText(item.AcademicRequirements.value_or(""));
    address()->setText(item.getArea().value_or(""));
    email()->setText(item.getPostEmail().value_or(""));
}

void KQPositionInfo::showOnMapView(ui::Button&) {
    if (!model_) return;
    const KQSearResultModel& item = *model_;
    // The mLatitude and mLongitude pair counts only when both values are present; otherwise both
    // come from Latitude and Longitude, so a point never mixes the two sources.
    const bool mapPair = item.mLatitude && item.mLongitude;
    pushLocation(*this, item.CompanyName.value_or(""), item.getArea().value_or(""),
                 (mapPair ? item.mLatitude : item.Latitude).value_or(""),
                 (mapPair ? item.mLongitude : item.Longitude).value_or(""));
}

void KQPositionInfo::pushLocation(const ui::View& from, const std::string& title, const std::string& text,
                                  const std::string& latitude, const std::string& longitude) {
    auto owner = ViewController::ViewController(from);
    auto navigation = owner ? owner->navigationController() : nullptr;
    // Without an owning screen or a navigation controller the tap does nothing.
    if (!navigation) return;
    auto map = std::make_shared<KQShowLocationViewController>();
    map->setPointTitle(title);
    map->setText(text);
    map->setUserCoordinate({base::text::doubleValue(latitude), base::text::doubleValue(longitude)});
    navigation->pushViewController(map, true);
}
