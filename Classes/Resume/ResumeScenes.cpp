#include "Classes/Resume/ResumeScenes.h"

#include "Classes/Resume/KQApplyRecordController.h"
#include "Classes/Resume/KQEduTableViewController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "Classes/Resume/KQPersonalInfoController.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQResumeEditController.h"
#include "Classes/Resume/KQResumeStateViewController.h"
#include "Classes/Resume/KQScanResumeController.h"
#include "Classes/Resume/KQWorkExperienceController.h"
#include "Classes/Resume/KQXManagerMailController.h"

void registerResumeScenes() {
    KQResumeStateViewController::registerScene();
    // The application records and the recruiters' letters, scenes and segues of the seeker's "me" storyboard.
    KQApplyRecordController::registerScene();
    KQXManagerMailController::registerScene();
    KQResumeEditController::registerStoryboard();
    KQEduTableViewController::registerScenes();
    KQWorkExperienceController::registerScenes();
    // The resume editors are scenes of the seeker's "me" storyboard, beside its root.
    KQMyIntensionController::registerScenes();
    KQPersonalInfoController::registerScenes();
    KQResumeCourseView::registerNib();
    KQScanResumeController::registerScene();
}
