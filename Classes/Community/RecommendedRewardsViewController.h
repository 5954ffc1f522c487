#pragma once

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

// The recommend-a-friend rewards page. Made from its nib in its own subsystem; screens below it
// make it through the storyboard of its own name, which holds nothing else. Open to visitors.
// Its content comes with the community screens; until then it is an empty screen.
class RecommendedRewardsViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kStoryboard = "RecommendedRewardsViewController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "RecommendedRewardsViewController"; }
    void viewDidLoad() override;
};
