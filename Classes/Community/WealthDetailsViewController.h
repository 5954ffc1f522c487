#pragma once

#include "Classes/Community/KQPointsDetailsController.h"

// The signed-in user's gold coins: balance and title over the history of coin movements. The
// initial scene of the storyboard of its own name, which the personal centres of both roles open
// by name; nothing is set on it.
class WealthDetailsViewController : public KQPointsDetailsController {
  public:
    static constexpr const char* kStoryboard = "WealthDetailsViewController";
    static constexpr const char* kPageName = "金币详情页";
    // Makes this screen the initial scene of its storyboard.
    static void registerStoryboard();

    WealthDetailsViewController();
    std::string className() const override { return "WealthDetailsViewController"; }

    // The help action: the page has no help to show yet, so it is bound to no control.
    void help() {}
};
