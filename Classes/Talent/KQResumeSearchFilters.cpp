/*
 * Registers a factory for each of the three filter panels under the resume storyboard's name, so
 * that screens can be made by scene name.
 */
#include "Classes/Talent/KQResumeSearchFilters.h"

#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Talent/KQEducationFilterController.h"
#include "Classes/Talent/KQResumeMoreFilterController.h"
#include "Classes/Talent/KQWorkExperienceFilterController.h"
#include "platform/ui/Storyboard.h"

// Has to run before one of these scenes is asked for by name. Each factory call makes a new
// controller, so panels share no state.
void registerResumeSearchFilterScenes() {
    const char* board = KQShowsSearchResults::kResumeStoryboard;
    ui::Storyboard::registerScene(board, KQWorkExperienceFilterController::kScene,
                                  [] { return std::make_shared<KQWorkExperienceFilterController>(); });
    ui::Storyboard::registerScene(board, KQEducationFilterController::kScene,
                                  [] { return std::make_shared<KQEducationFilterController>(); });
    ui::Storyboard::registerScene(board, KQResumeMoreFilterController::kScene,
                                  [] { return std::make_shared<KQResumeMoreFilterController>(); });
}
