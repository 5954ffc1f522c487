#pragma once

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQCheckNews.h"
#include "platform/ui/ViewController.h"

// The feed tab root. The tab bar makes it through a storyboard of its own name, which holds
// nothing else. Open to visitors. The feed and its unread poll come with the community screens;
// until then it is an empty screen.
class KQStatuesTableViewController : public ui::ViewController,
                                     public KQAllowGuestAccess,
                                     public KQCheckNews {
  public:
    static constexpr const char* kStoryboard = "KQStatuesTableViewController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQStatuesTableViewController"; }
    // Starts the screen's unread refresh; sent once by the tab bar when it is built.
    void checkNews() override;
};
