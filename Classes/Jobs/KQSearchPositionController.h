#pragma once

#include <string>

#include "Classes/Kit/forms/KQSearchFormController.h"

// The full position search form (scene "KQSearchPositionController" of the storyboard of the
// same name): the search form of KQSearchFormController over positions, its time row's segue
// "KQChoosePublicTimeController", its searches opening "KQSearchResultController". It always
// searches positions and always lists the position history, whatever the account.
class KQSearchPositionController : public KQSearchFormController {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQSearchPositionController";
    // The segue of the time row, to the scene of KQChoosePublicTimeController.
    static constexpr const char* kTimeSegue = "KQChoosePublicTimeController";
    // The results scene of the same storyboard that a search opens.
    static constexpr const char* kResultsScene = "KQSearchResultController";

    // Makes the form, the time screen and the segue between them known to the storyboard
    // (repeating is harmless).
    static void registerScenes();

    KQSearchPositionController();
    std::string className() const override { return "KQSearchPositionController"; }
};
