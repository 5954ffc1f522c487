/*
 * Fills the inherited form from a work experience and carries a chosen position back into it:
 * setChosenPositionClass writes to the record, and the next setupUI copies it to the row.
 */
#include "Classes/Resume/KQEditWorkExperienceController.h"

#include "Classes/Kit/models/KQWorkExperienceModel.h"
#include "Classes/Resume/KQAddExperienceController.h"
#include "Classes/Resume/KQResumeText.h"

KQEditWorkExperienceController::KQEditWorkExperienceController()
    : KQResumeEntryForm(KQAddExperienceController::formSetup(true)) {}

void KQEditWorkExperienceController::setupUI() {
    if (!model_) return;
    if (filled_) {
        // Back from the chooser: only the position it wrote into the record is new.
        setRowText(KQAddExperienceController::kPositionRow, resumeText(model_->Position));
        return;
    }
    filled_ = true;
    fill(resumeText(model_->StartTime), resumeText(model_->EndTime), resumeText(model_->ExperienceCompany),
         resumeText(model_->Position), resumeText(model_->ExperienceContent));
}

std::optional<std::string> KQEditWorkExperienceController::entryID() const {
    return model_ ? std::optional<std::string>(resumeText(model_->ID)) : std::nullopt;
}


void KQEditWorkExperienceController::setChosenPositionClass(const std::string& name) {
    // The record is shared with whoever passed it to setModel, so the new Position is visible
    // there too.
    if (model_) model_->Position = name;
}
