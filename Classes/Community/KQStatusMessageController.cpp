#include "Classes/Community/KQStatusMessageController.h"

#include <cstdio>
#include <memory>

#include "platform/ui/Storyboard.h"

void KQStatusMessageController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQStatusMessageController>(); });
}

void KQStatusMessageController::viewDidLoad() {
    std::fprintf(stderr, "status messages: the message centre comes with its own screens\n");
}
