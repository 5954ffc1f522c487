#include "Classes/Community/KQPersonalHomePageController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQPersonalHomePageController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQPersonalHomePageController>(); });
}

void KQPersonalHomePageController::viewDidLoad() {
    std::fprintf(stderr, "home page: a user's home page comes with the community screens\n");
}
