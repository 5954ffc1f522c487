#pragma once

#include <string>

#include "Classes/Kit/models/KQShowsHomePage.h"
#include "platform/ui/ViewController.h"

// A user's personal home page, named by the user's id. Screens below this subsystem make it
// through the storyboard of its own name, which holds nothing else. Closed to visitors. Its
// content comes with the community screens; until then it is an empty screen.
class KQPersonalHomePageController : public ui::ViewController, public KQShowsHomePage {
  public:
    static constexpr const char* kStoryboard = "KQPersonalHomePageController";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    std::string className() const override { return "KQPersonalHomePageController"; }
    void viewDidLoad() override;

    void setHomeID(const std::string& homeID) override { homeID_ = homeID; }
    [[nodiscard]] const std::string& homeID() const { return homeID_; }

  private:
    std::string homeID_;
};
