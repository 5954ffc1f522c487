/*
 * Sets up the shared option panel with the filter model's education field, its title and its
 * option texts.
 */
#include "Classes/Talent/KQEducationFilterController.h"

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/models/KQShaixuanModel.h"

KQEducationFilterController::KQEducationFilterController()
    : KQResumeOptionFilterController(&KQShaixuanModel::education, "学历要求",
                                     KQArrayConst::educationalBackgroundArray()) {}
