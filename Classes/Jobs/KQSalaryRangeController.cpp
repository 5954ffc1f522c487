#include "Classes/Jobs/KQSalaryRangeController.h"

#include "Classes/Foundation/KQShaixuanModel.h"
#include "platform/ui/Storyboard.h"

void KQSalaryRangeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQSalaryRangeController>(); });
}

KQSalaryRangeController::KQSalaryRangeController() = default;

void KQSalaryRangeController::setModel(std::shared_ptr<KQShaixuanModel> model) { model_ = std::move(model); }

void KQSalaryRangeController::ok() {}
