#include "Classes/Talent/KQSearchResumeResultCell.h"

#include <algorithm>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kResultCellInset = 15;
constexpr double kResultPortraitSide = 60;
constexpr double kResultTagWidth = 80;

}  // namespace

KQSearchResumeResultCell::KQSearchResumeResultCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQSearchResumeResultCell> KQSearchResumeResultCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQSearchResumeResultCell>(std::move(reuseIdentifier));
    auto& content = *cell->contentView();
    auto portrait = std::make_shared<ui::ImageView>();
    portrait->setAccessibilityLabel("headImg");
    content.addSubview(portrait);
    cell->headImg_ = portrait;
    cell->positionName_ = KQFormControls::label(content, "positionName", {}, 16, ui::Color::black());
    cell->personName_ = KQFormControls::label(content, "personName", {}, 14, ui::Color::darkGray());
    cell->sex_ = KQFormControls::label(content, "sex", {}, 13, ui::Color::gray());
    cell->age_ = KQFormControls::label(content, "age", {}, 13, ui::Color::gray());
    cell->city_ = KQFormControls::label(content, "city", {}, 13, ui::Color::gray());
    cell->introduction_ = KQFormControls::label(content, "introduction", {}, 13, ui::Color::gray());
    // The tags only show; a tap on them selects the row.
    cell->postCity_ = KQFormControls::button(content, "postCity", {}, "", nullptr);
    cell->workYears_ = KQFormControls::button(content, "workYears", {}, "", nullptr);
    cell->educationalBackground_ = KQFormControls::button(content, "educationalBackground", {}, "", nullptr);
    cell->salary_ = KQFormControls::button(content, "salary", {}, "", nullptr);
    for (const auto& tag :
         {cell->postCity(), cell->workYears(), cell->educationalBackground(), cell->salary()})
        tag->setUserInteractionEnabled(false);
    return cell;
}

void KQSearchResumeResultCell::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const auto& record = *model_;
    if (auto image = headImg())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *image, record.getHeadPath().value_or(""), ui::ImageBox(kResultPortraitSide, kResultPortraitSide));
    if (auto label = positionName()) label->setText(record.PostName.value_or(""));
    if (auto label = personName()) label->setText(record.RealName.value_or(""));
    if (auto label = sex()) label->setText(KQGender::maleOnlyForOne(record.Gender));
    if (auto label = age())
        label->setText(base::text::format("%d岁", Des::age(record.Birthday.value_or(""))));
    if (auto label = city()) label->setText(record.NativeLand.value_or(""));
    if (auto label = introduction()) label->setText(record.SelfIntroduction.value_or(""));
    if (auto tag = postCity()) tag->setTitle(record.Area.value_or(""));
    if (auto tag = workYears()) tag->setTitle(record.WorkYears.value_or(""));
    if (auto tag = educationalBackground()) tag->setTitle(record.EducationalBackground.value_or(""));
    if (auto tag = salary()) tag->setTitle(record.FormatSalary().value_or(""));
    // The tags' widths follow their titles.
    setNeedsLayout();
}

void KQSearchResumeResultCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    const double left = kResultCellInset + kResultPortraitSide + 10;
    const double width = std::max(0.0, content.width() - left - kResultCellInset);
    if (auto image = headImg())
        image->setFrame(ui::Rect::make(kResultCellInset, 10, kResultPortraitSide, kResultPortraitSide));
    if (auto label = positionName()) label->setFrame(ui::Rect::make(left, 8, width, 20));
    if (auto label = personName()) label->setFrame(ui::Rect::make(left, 30, 80, 18));
    if (auto label = sex()) label->setFrame(ui::Rect::make(left + 80, 30, 24, 18));
    if (auto label = age()) label->setFrame(ui::Rect::make(left + 104, 30, 44, 18));
    if (auto label = city()) label->setFrame(ui::Rect::make(left + 148, 30, std::max(0.0, width - 148), 18));
    if (auto label = introduction()) label->setFrame(ui::Rect::make(left, 50, width, 18));
    // Each tag at least its width, wider for a longer title (an area with its province) so that
    // its text shows whole.
    double x = kResultCellInset;
    for (const auto& tag : {postCity(), workYears(), educationalBackground(), salary()}) {
        if (!tag) continue;
        const double tagWidth = std::max(kResultTagWidth, tag->sizeThatFits({content.width(), 24}).width);
        tag->setFrame(ui::Rect::make(x, 84, tagWidth, 24));
        x += tagWidth + 6;
    }
}
