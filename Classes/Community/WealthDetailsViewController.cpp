/*
 * Sets up the gold-coin history purely through the options handed to KQPointsDetailsController:
 * title, request action, page name, a pointer to the movement's GoldType and the points key. It
 * adds no behaviour beyond the storyboard registration.
 */
#include "Classes/Community/WealthDetailsViewController.h"

#include <memory>

#include "platform/ui/Storyboard.h"

void WealthDetailsViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<WealthDetailsViewController>(); });
}

WealthDetailsViewController::WealthDetailsViewController()
    : KQPointsDetailsController({.title = "金币",
                                 .action = "GetMyGoldInfo",
                                 .pageName = kPageName,
                                 .kind = &KQPointsMovement::GoldType,
                                 .pointsKey = "goldNums"}) {}
