#pragma once

#include <string>

#include "Classes/Kit/forms/KQOptionListController.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"

// The publication-time list of the search forms (scene "KQChoosePublicTimeController" of the
// storyboard of each form that leads to it): choosing a window hands it to the form directly
// below this one (KQTakesPublicTime) and goes back there. Open to visitors.
class KQChoosePublicTimeController : public KQOptionListController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    static constexpr const char* kScene = "KQChoosePublicTimeController";
    // Makes the scene known to a form's storyboard, and the form's segue to it when one is named
    // (repeating is harmless).
    static void registerScene(const std::string& storyboard = kStoryboard, const std::string& segue = {});

    KQChoosePublicTimeController();
    std::string className() const override { return "KQChoosePublicTimeController"; }
    void viewDidLoad() override;

  protected:
    void chooseOption(ui::ViewController& below, const std::string& option) override;
};
