#pragma once

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQCheckNews.h"
#include "platform/ui/ViewController.h"

// The company's personal centre, the "me" tab root (initial scene of the storyboard
// "KQCompanyProfileTableViewController"). Open to visitors. Its content and counts come with the
// company screens; until then it is an empty screen.
class KQCompanyProfileTableViewController : public ui::ViewController,
                                            public KQAllowGuestAccess,
                                            public KQCheckNews {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQCompanyProfileTableViewController"; }
    // Starts the screen's unread refresh; sent once by the tab bar when it is built.
    void checkNews() override;
};
