#pragma once

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ViewController.h"

// The lottery, scene "CrazyLotteryViewController" of both personal-centre storyboards
// ("KQProfileViewController" and "KQCompanyProfileTableViewController"). Open to visitors. Its
// content comes with the community screens; until then it is an empty screen.
class CrazyLotteryViewController : public ui::ViewController, public KQAllowGuestAccess {
  public:
    static constexpr const char* kScene = "CrazyLotteryViewController";
    // Makes this screen a scene of both personal-centre storyboards.
    static void registerScenes();

    std::string className() const override { return "CrazyLotteryViewController"; }
    void viewDidLoad() override;
};
