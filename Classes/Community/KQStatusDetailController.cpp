#include "Classes/Community/KQStatusDetailController.h"

#include <cstdio>

#include "platform/ui/Storyboard.h"

void KQStatusDetailController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQStatusDetailController>(); });
}

void KQStatusDetailController::viewDidLoad() {
    std::fprintf(stderr, "status: a status with its comments comes with the community screens\n");
}
