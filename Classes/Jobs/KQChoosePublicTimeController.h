#pragma once

#include <string>

#include "Classes/Kit/forms/KQOptionListController.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"

// The publication-time list of the position search form (scene "KQChoosePublicTimeController"
// of the storyboard "KQSearchPositionController"): choosing a window hands it to the screen
// directly below this one and goes back there. Open to visitors.
class KQChoosePublicTimeController : public KQOptionListController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQChoosePublicTimeController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQChoosePublicTimeController();
    std::string className() const override { return "KQChoosePublicTimeController"; }
    void viewDidLoad() override;

  protected:
    void chooseOption(ui::ViewController& below, const std::string& option) override;
};
