/*
 * Shows one work experience in three stacked labels. The constructor creates the labels once,
 * setModel() fills them from a record, and layoutSubviews() places them, so reusing a cell only
 * changes its texts.
 */
#include "Classes/Resume/KQWorkExperienceCellTableViewCell.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQWorkExperienceModel.h"
#include "Classes/Resume/KQResumeText.h"
#include "platform/ui/Label.h"

KQWorkExperienceCellTableViewCell::KQWorkExperienceCellTableViewCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    auto& content = *contentView();
    startStopTime_ = KQFormControls::label(content, "startStopTime", {}, 13, ui::Color::white(0.5));
    companyPosition_ = KQFormControls::label(content, "companyPosition", {}, 16, ui::Color::white(0.1));
    workContent_ = KQFormControls::label(content, "workContent", {}, 13, ui::Color::white(0.5));
}

void KQWorkExperienceCellTableViewCell::setModel(std::shared_ptr<KQWorkExperienceModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    // The dash is written whatever the two fields hold, so a field with no text leaves it standing
    // at one end.
    startStopTime_->setText(resumeText(model_->StartTime) + "-" + resumeText(model_->EndTime));
    companyPosition_->setText(resumeText(model_->ExperienceCompany) + "-" + resumeText(model_->Position));
    workContent_->setText("工作内容：" + resumeText(model_->ExperienceContent));
}

void KQWorkExperienceCellTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Each next() call takes the following row, so the order of these calls is the order on
    // screen.
    KQFormRows rows(*contentView(), 10, 4);
    startStopTime_->setFrame(rows.next(20));
    companyPosition_->setFrame(rows.next(22));
    workContent_->setFrame(rows.next(20));
}
