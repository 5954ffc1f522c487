/*
 * Supplies the fixed list of publication windows and passes the chosen text on to the form that
 * opened it; the list itself is run by the base class.
 */
#include "Classes/Jobs/KQChoosePublicTimeController.h"

#include <memory>

#include "Classes/Kit/models/KQTakesPublicTime.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

void KQChoosePublicTimeController::registerScene(const std::string& storyboard, const std::string& segue) {
    ui::Storyboard::registerScene(storyboard, kScene,
                                  [] { return std::make_shared<KQChoosePublicTimeController>(); });
    // The segue is optional: with the default empty name only the scene is registered, and it is
    // then reached by its scene name.
    if (!segue.empty()) ui::Storyboard::registerSegue(storyboard, segue, kScene);
}

// The windows; the results read them as a number of days.
KQChoosePublicTimeController::KQChoosePublicTimeController()
    : KQOptionListController("选择发布日期", {"不限", "近三天", "近一周", "近两周", "近一月", "近两月"}) {}

void KQChoosePublicTimeController::viewDidLoad() {
    KQOptionListController::viewDidLoad();
    tableView()->separatorColor = ui::Color::groupTableViewBackground();
}

void KQChoosePublicTimeController::chooseOption(ui::ViewController& below, const std::string& option) {
    // A screen below that does not implement KQTakesPublicTime is left untouched.
    if (auto* form = dynamic_cast<KQTakesPublicTime*>(&below)) form->setTime(option);
}
