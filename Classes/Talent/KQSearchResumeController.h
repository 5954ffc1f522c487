#pragma once

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

// The company's resume search entry, the initial scene of the storyboard
// "KQSearchResumeController"; opened by name with nothing handed to it. Open to visitors. Its
// form and the resume search history come with the talent screens.
class KQSearchResumeController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQSearchResumeController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQSearchResumeController"; }
    void viewDidLoad() override;
};
