#pragma once

#include "Classes/Foundation/KQAllowGuestAccess.h"
#include "Classes/Foundation/KQCheckNews.h"
#include "platform/ui/ViewController.h"

// The search tab root for both roles (initial scene of the storyboard "KQSearchPositionController").
// Open to visitors. Its search and its new-position poll come with the job-search screens; until
// then it is an empty screen.
class KQSearchPositionViewController : public ui::ViewController,
                                       public KQAllowGuestAccess,
                                       public KQCheckNews {
  public:
    static constexpr const char* kStoryboard = "KQSearchPositionController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQSearchPositionViewController"; }
    // Starts the screen's unread refresh; sent once by the tab bar when it is built.
    void checkNews() override;
};
