#pragma once

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQCheckNews.h"
#include "platform/ui/ViewController.h"

// The job seeker's personal centre, the "me" tab's root (initial scene of the storyboard
// "KQProfileViewController"). Open to visitors; pushed onto a stack it keeps the tab bar.
// Its content comes with the community screens; until then it is an empty screen.
class KQProfileViewController : public ui::ViewController, public KQAllowGuestAccess, public KQCheckNews {
public:
    std::string className() const override { return "KQProfileViewController"; }
    void viewDidLoad() override;
    // Reloads the page's counts into the keeper's "me" count.
    void checkNews() override;
};
