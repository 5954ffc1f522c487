/*
 * Offers six fixed arrival times and writes the picked text unchanged into DutyTime of the
 * intention form below; showing the list is left to KQOptionListController.
 */
#include "Classes/Resume/KQChooseArriveTimeController.h"

#include <memory>

#include "Classes/Resume/KQIntensionModel.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/Storyboard.h"

void KQChooseArriveTimeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQChooseArriveTimeController>(); });
}

KQChooseArriveTimeController::KQChooseArriveTimeController()
    : KQOptionListController("选择到岗时间", {"即时", "一周以内", "一个月内", "1-3个月", "三个月之后", "待定"}) {}

void KQChooseArriveTimeController::chooseOption(ui::ViewController& below, const std::string& option) {
    // The cast gives null for any other screen, and the choice is then dropped.
    if (auto* form = dynamic_cast<KQMyIntensionController*>(&below)) form->model()->DutyTime = option;
}
