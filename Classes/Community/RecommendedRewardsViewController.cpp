#include "Classes/Community/RecommendedRewardsViewController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void RecommendedRewardsViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<RecommendedRewardsViewController>(); });
}

void RecommendedRewardsViewController::viewDidLoad() {
    std::fprintf(stderr, "rewards: the recommendation rewards come with the community screens\n");
}
