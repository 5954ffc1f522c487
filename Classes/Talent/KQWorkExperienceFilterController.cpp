#include "Classes/Talent/KQWorkExperienceFilterController.h"

#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/models/KQShaixuanModel.h"

KQWorkExperienceFilterController::KQWorkExperienceFilterController()
    : KQResumeOptionFilterController(&KQShaixuanModel::experience, "工作经验",
                                     KQArrayConst::workExperienceArray()) {}
