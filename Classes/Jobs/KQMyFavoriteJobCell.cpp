#include "Classes/Jobs/KQMyFavoriteJobCell.h"

#include <algorithm>

#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQSearResultModel.h"
#include "Classes/Foundation/NSString+DesMeasure.h"
#include "Classes/Jobs/KQSearchResultCell.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kInset = 15;
constexpr const char* kAnyRequirement = "不限";
constexpr const char* kNotFilled = "未填写";

}  // namespace

KQMyFavoriteJobCell::KQMyFavoriteJobCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQMyFavoriteJobCell> KQMyFavoriteJobCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQMyFavoriteJobCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQMyFavoriteJobCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return make(identifier); }, kReuseIdentifier);
}

void KQMyFavoriteJobCell::build() {
    if (positionName()) return;
    auto& content = *contentView();
    const auto grey = ui::Color::rgb255(126, 126, 126);
    positionName_ = KQFormControls::label(content, "positionName", {}, 16, ui::Color::black());
    salary_ = KQFormControls::label(content, "salary", {}, 14, ui::Color::rgb255(250, 100, 40),
                                    ui::TextAlignment::Right);
    companyName_ = KQFormControls::label(content, "companyName", {}, 13, ui::Color::darkGray());
    area_ = KQFormControls::label(content, "area", {}, 12, grey);
    aptitudes_ = KQFormControls::label(content, "aptitudes", {}, 12, grey);
    auto duties = KQFormControls::label(content, "responsibility", {}, 12, grey);
    duties->setNumberOfLines(3);
    responsibility_ = duties;

    auto badge = std::make_shared<ui::View>();
    badge->setAccessibilityLabel("tagView");
    badge->layer().cornerRadius = 3;
    badge->layer().borderWidth = 1;
    badge->layer().borderColor = ui::Color::rgb255(250, 160, 30);
    badge->setHidden(true);
    content.addSubview(badge);
    tagView_ = badge;
    tagLabel_ = KQFormControls::label(*badge, "tagLabel", {}, 11, ui::Color::rgb255(250, 160, 30),
                                      ui::TextAlignment::Center);
}

std::string KQMyFavoriteJobCell::areaText(const std::optional<std::string>& area) {
    if (!area) return kNotFilled;
    return area->substr(0, area->find(' '));
}

void KQMyFavoriteJobCell::setModel(std::shared_ptr<KQSearResultModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    build();
    KQSearResultModel& item = *model_;

    auto title = positionName();
    ui::AttributedString text(item.PostName.value_or(""));
    ui::TextAttributes time;
    time.font = ui::Font::systemFont(12);
    text.append("(" + item.ApplyCreateDateTime.value_or("") + ")", time);
    title->setAttributedText(text);

    companyName()->setText(item.CompanyName.value_or(""));
    salary()->setText(item.FormatPayroll().value_or(""));
    area()->setText(areaText(item.getArea()));
    // Written into the shared item: the page opened from this row shows the same texts.
    if (item.AcademicRequirements.value_or("").empty()) item.AcademicRequirements = kAnyRequirement;
    if (item.ExperienceYear.value_or("").empty()) item.ExperienceYear = kAnyRequirement;
    if (item.CompanyType.value_or("").empty()) item.CompanyType = kNotFilled;
    std::string line = *item.AcademicRequirements + " | " + *item.ExperienceYear + " | " + *item.CompanyType;
    if (const std::string distance = KQSearchResultCell::distanceText(item.distance); !distance.empty())
        line += " | " + distance;
    aptitudes()->setText(line);
    responsibility()->setText(item.JobDescription.value_or(""));
    const std::string badge = item.DisplayTag.value_or("");
    tagView()->setHidden(badge.empty());
    tagLabel()->setText(badge);
    setNeedsLayout();
}

void KQMyFavoriteJobCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (!positionName()) return;
    const double width = contentView()->bounds().width();
    const double right = width - kInset;
    const double side = 100;
    const double textWidth = std::max(0.0, right - side - kInset);
    positionName()->setFrame(ui::Rect::make(kInset, 10, textWidth, 22));
    salary()->setFrame(ui::Rect::make(right - side, 10, side, 22));
    companyName()->setFrame(ui::Rect::make(kInset, 36, textWidth, 18));
    tagView()->setFrame(ui::Rect::make(right - 64, 36, 64, 18));
    tagLabel()->setFrame(ui::Rect::make(0, 0, 64, 18));
    auto place = area();
    const double areaWidth =
        std::min(Des::sizeWithFont(place->text(), place->font()).width + 12, (right - kInset) / 2);
    place->setFrame(ui::Rect::make(kInset, 58, areaWidth, 18));
    aptitudes()->setFrame(ui::Rect::make(kInset + areaWidth, 58, std::max(0.0, right - kInset - areaWidth), 18));
    responsibility()->setFrame(ui::Rect::make(kInset, 80, std::max(0.0, right - kInset), 48));
}
