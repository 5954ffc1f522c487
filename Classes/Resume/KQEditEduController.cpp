/*
 * Fills the inherited entry form from an education entry and reports that entry's ID; the layout
 * comes from the setup shared with KQAddEduController.
 */
#include "Classes/Resume/KQEditEduController.h"

#include "Classes/Kit/models/KQEduModel.h"
#include "Classes/Resume/KQAddEduController.h"
#include "Classes/Resume/KQResumeText.h"

KQEditEduController::KQEditEduController() : KQResumeEntryForm(KQAddEduController::formSetup(true)) {}

void KQEditEduController::setupUI() {
    // Filled once: what was typed or picked stays while the form is open.
    if (filled_ || !model_) return;
    // Set only once a model is there, so a call made without one does not use up the filling.
    filled_ = true;
    fill(resumeText(model_->StartTime), resumeText(model_->EndTime), resumeText(model_->EducationalInstitutions),
         resumeText(model_->Specialty), resumeText(model_->SpecialtyDesc));
}

std::optional<std::string> KQEditEduController::entryID() const {
    // No value means that no entry was handed in.
    return model_ ? std::optional<std::string>(resumeText(model_->ID)) : std::nullopt;
}
