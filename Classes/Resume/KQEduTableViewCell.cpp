/*
 * Shows an education entry as four labels stacked in one column. The constructor creates them,
 * setModel fills them and layoutSubviews places them, so a cell can be laid out before it has an
 * entry.
 */
#include "Classes/Resume/KQEduTableViewCell.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQEduModel.h"
#include "Classes/Resume/KQResumeText.h"
#include "platform/ui/Label.h"

KQEduTableViewCell::KQEduTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
    auto& content = *contentView();
    startStopTime_ = KQFormControls::label(content, "startStopTime", {}, 13, ui::Color::white(0.5));
    schoolName_ = KQFormControls::label(content, "schoolName", {}, 16, ui::Color::white(0.1));
    specialty_ = KQFormControls::label(content, "specialty", {}, 14, ui::Color::white(0.3));
    specialtyDesc_ = KQFormControls::label(content, "specialtyDesc", {}, 13, ui::Color::white(0.5));
}

void KQEduTableViewCell::setModel(std::shared_ptr<KQEduModel> model) {
    model_ = std::move(model);
    // Without an entry the labels keep their previous texts.
    if (!model_) return;
    // The dash, like the prefix of the description, is shown even if the texts around it are
    // empty.
    startStopTime_->setText(resumeText(model_->StartTime) + "-" + resumeText(model_->EndTime));
    schoolName_->setText(resumeText(model_->EducationalInstitutions));
    specialty_->setText(resumeText(model_->Specialty));
    specialtyDesc_->setText("专业描述：" + resumeText(model_->SpecialtyDesc));
}

void KQEduTableViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // The order of the next calls is the order of the labels. Their heights add up to 82, which
    // leaves 28 of kRowHeight for the spacing.
    KQFormRows rows(*contentView(), 10, 4);
    startStopTime_->setFrame(rows.next(20));
    schoolName_->setFrame(rows.next(22));
    specialty_->setFrame(rows.next(20));
    specialtyDesc_->setFrame(rows.next(20));
}
