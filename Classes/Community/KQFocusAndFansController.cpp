#include "Classes/Community/KQFocusAndFansController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQFocusAndFansController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard, [] { return std::make_shared<KQFocusAndFansController>(); });
}

void KQFocusAndFansController::viewDidLoad() {
    setTitle(titleStr_);
    std::fprintf(stderr, "following and fans: the lists come with the community screens\n");
}
