/*
 * Leaves registration to the controllers, so the storyboard names and scene factories stay with
 * the classes they belong to.
 */
#include "Classes/Foundation/FoundationScenes.h"

#include "Classes/Foundation/KQAboutController.h"
#include "Classes/Foundation/KQAdviseController.h"
#include "Classes/Foundation/KQLoginOutController.h"

void registerFoundationScenes() {
    KQLoginOutController::registerStoryboard();
    KQAboutController::registerScenes();
    KQAdviseController::registerScenes();
}
