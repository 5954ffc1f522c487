#pragma once

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

// The job seeker's home tab root (initial scene of the storyboard "KQPersonalHomePage"). Open to
// visitors. Its content comes with the job-search screens; until then it is an empty screen.
class KQPersonalHomePage : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePage";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQPersonalHomePage"; }
};
