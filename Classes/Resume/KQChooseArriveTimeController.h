#pragma once

#include <string>

#include "Classes/Kit/forms/KQOptionListController.h"

// The arrival-time list of the job-intention form (scene "KQChooseArriveTimeController" of the
// storyboard "KQProfileViewController"): choosing a time writes it into the record of the form
// directly below and goes back there. Below any other screen it only goes back.
class KQChooseArriveTimeController : public KQOptionListController {
  public:
    static constexpr const char* kStoryboard = "KQProfileViewController";
    static constexpr const char* kScene = "KQChooseArriveTimeController";
    // Makes the scene known to its storyboard (repeating is harmless).
    static void registerScene();

    KQChooseArriveTimeController();
    std::string className() const override { return "KQChooseArriveTimeController"; }

  protected:
    void chooseOption(ui::ViewController& below, const std::string& option) override;
};
