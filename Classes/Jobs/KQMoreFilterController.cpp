#include "Classes/Jobs/KQMoreFilterController.h"

#include "Classes/Foundation/KQShaixuanModel.h"
#include "platform/ui/Storyboard.h"

void KQMoreFilterController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQMoreFilterController>(); });
}

KQMoreFilterController::KQMoreFilterController() = default;

void KQMoreFilterController::setModel(std::shared_ptr<KQShaixuanModel> model) { model_ = std::move(model); }

void KQMoreFilterController::ok() {}
