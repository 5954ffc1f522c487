#include "Classes/Community/CrazyLotteryViewController.h"

#include <cstdio>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "platform/ui/Storyboard.h"

void CrazyLotteryViewController::registerScenes() {
    for (const char* storyboard :
         {KQCustormTabBarController::kProfileStoryboard, KQCustormTabBarController::kCompanyProfileStoryboard})
        ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<CrazyLotteryViewController>(); });
}

void CrazyLotteryViewController::viewDidLoad() {
    std::fprintf(stderr, "lottery: the lottery comes with the community screens\n");
}
