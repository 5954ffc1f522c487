#include "Classes/Community/KQShieldUsersController.h"

#include <memory>

#include "platform/ui/Storyboard.h"

void KQShieldUsersController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQShieldUsersController>(); });
}

void KQShieldUsersController::viewDidLoad() {
    setTitle("屏蔽的人");
}
