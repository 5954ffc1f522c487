/*
 * Shows one applicant record as four labels in a table row. make() constructs the cell and then
 * runs build(), which creates the labels in the content view; setModel() writes the record's texts
 * into them, and layoutSubviews() places them from the current width. The labels are held weakly
 * and used without a null check, so a cell has to come from make() before it gets a record or a
 * layout pass.
 */
#include "Classes/Talent/KQRecieveResumeCell.h"

#include <algorithm>

#include "Classes/Kit/categories/NSDate+Extension.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "platform/base/Date.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kApplicantCellInset = 15;
constexpr double kApplicantTimeWidth = 60;
constexpr size_t kApplicantMinuteLength = 16;  // "yyyy-MM-dd HH:mm"
}  // namespace

KQRecieveResumeCell::KQRecieveResumeCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQRecieveResumeCell> KQRecieveResumeCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQRecieveResumeCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQRecieveResumeCell::build() {
    auto& content = *contentView();
    name_ = KQFormControls::label(content, "name", {}, 15, ui::Color::black());
    typeTimeGender_ = KQFormControls::label(content, "typeTimeGender", {}, 13, ui::Color::gray());
    time_ = KQFormControls::label(content, "time", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
    positonName_ = KQFormControls::label(content, "positonName", {}, 13, ui::Color::darkGray());
}

// "2024-05-01 09:30:15" is cut to "2024-05-01 09:30" and gives "09:30" on that day and "05-01" on
// another. A missing value goes the same way as empty text.
std::string KQRecieveResumeCell::timeText(const std::optional<std::string>& createDateTime) {
    // Seconds after the minute, as the backend writes them, are not read.
    const auto at =
        base::dates::parse(createDateTime.value_or("").substr(0, kApplicantMinuteLength), "yyyy-MM-dd HH:mm");
    if (!at) return "";
    return base::dates::format(*at, Extension::isToday(*at) ? "HH:mm" : "MM-dd");
}

void KQRecieveResumeCell::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    // A null record replaces the old one but leaves the label texts as they were.
    if (!model_) return;
    const KQReceiveResumeModel& record = *model_;
    name()->setText(record.RealName.value_or(""));
    name()->setTextColor(record.IsInvite ? ui::Color::lightGray() : ui::Color::white(0, 0.9));
    // Both slashes are written even when the type or the years are missing, so the parts keep
    // their places.
    typeTimeGender()->setText(record.JobType.value_or("") + "/" + record.WorkYears.value_or("") + "/" +
                              KQGender::maleOnlyForOne(record.getGender()));
    time()->setText(timeText(record.CreateDateTime));
    positonName()->setText("应聘职位：" + record.PostName.value_or(""));
}

void KQRecieveResumeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // At width 375 this is 375 - 30 - 60 = 285, so the name ends at 300, where the time begins.
    // Below a width of 90 the difference is negative and 0 is used.
    const double text = std::max(0.0, width - 2 * kApplicantCellInset - kApplicantTimeWidth);
    name()->setFrame(ui::Rect::make(kApplicantCellInset, 8, text, 20));
    time()->setFrame(
        ui::Rect::make(width - kApplicantCellInset - kApplicantTimeWidth, 8, kApplicantTimeWidth, 20));
    typeTimeGender()->setFrame(ui::Rect::make(kApplicantCellInset, 30, text, 16));
    positonName()->setFrame(ui::Rect::make(kApplicantCellInset, 48, text, 16));
}
