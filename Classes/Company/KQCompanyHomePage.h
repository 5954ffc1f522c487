#pragma once

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

// The company's home tab root (initial scene of the storyboard "KQCompanyHomePage"). Open to
// visitors. Its content comes with the company screens; until then it is an empty screen.
class KQCompanyHomePage : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "KQCompanyHomePage";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQCompanyHomePage"; }
};
