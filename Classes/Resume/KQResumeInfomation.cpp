/*
 * Shows the job intention as five fixed rows of caption and value. fromNib builds the rows from
 * two parallel tables and stores each value label in its weak member; setModel later writes the
 * record's texts into those labels. The captions are set once and do not depend on the record.
 */
#include "Classes/Resume/KQResumeInfomation.h"

#include <iterator>
#include <utility>

#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kResumeInfoInset = 15;
constexpr double kResumeInfoTop = 12;
constexpr double kResumeInfoRow = 30;
constexpr double kResumeInfoCaptionWidth = 80;

}  // namespace

std::shared_ptr<KQResumeInfomation> KQResumeInfomation::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQResumeInfomation::fromNib);
    return std::dynamic_pointer_cast<KQResumeInfomation>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQResumeInfomation::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto info = std::make_shared<KQResumeInfomation>();
    info->setFrame(ui::Rect::make(0, 0, width, kHeight));
    info->setBackgroundColor(ui::Color::white());
    // Each entry pairs a caption with the member that receives its value label. The order has to
    // match outlets below, since both are read with the same index; a new row needs an entry in
    // both and more height.
    const std::pair<const char*, std::weak_ptr<ui::Label>*> rows[] = {
        {"工作性质：", &info->workType_},      {"期望地区：", &info->intentionArea_},
        {"期望职位：", &info->intentionPost_}, {"期望薪资：", &info->ExpectSalary_},
        {"到岗时间：", &info->postTime_},
    };
    const char* outlets[] = {"workType", "intentionArea", "intentionPost", "ExpectSalary", "postTime"};
    for (size_t i = 0; i < std::size(rows); ++i) {
        // The rows start at 12, 42, 72, 102 and 132; the last ends at 162, within the view's 169.
        const double y = kResumeInfoTop + double(i) * kResumeInfoRow;
        auto caption = KQFormControls::label(
            *info, std::string(outlets[i]) + "Caption",
            ui::Rect::make(kResumeInfoInset, y, kResumeInfoCaptionWidth, kResumeInfoRow), 14,
            ui::Color::rgb255(153, 153, 153));
        caption->setText(rows[i].first);
        // The value starts at 15 + 80 = 95 and is 375 - 30 - 80 = 265 wide on a screen of 375; the
        // flexible width follows later changes of the view's width.
        auto value = KQFormControls::label(
            *info, outlets[i],
            ui::Rect::make(kResumeInfoInset + kResumeInfoCaptionWidth, y,
                           width - 2 * kResumeInfoInset - kResumeInfoCaptionWidth, kResumeInfoRow),
            14, ui::Color::rgb255(51, 51, 51));
        value->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        *rows[i].second = value;
    }
    return info;
}

void KQResumeInfomation::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    // The work type label stands for all five, as fromNib sets them together. A null record leaves
    // the earlier texts in place, while an absent value in a record clears its label.
    if (!model_ || !workType()) return;
    workType()->setText(model_->JobType.value_or(""));
    intentionArea()->setText(model_->Area.value_or(""));
    intentionPost()->setText(model_->Position.value_or(""));
    ExpectSalary()->setText(model_->Salary.value_or(""));
    postTime()->setText(model_->DutyTime.value_or(""));
}
