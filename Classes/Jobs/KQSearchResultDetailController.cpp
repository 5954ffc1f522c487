#include "Classes/Jobs/KQSearchResultDetailController.h"

#include "Classes/Foundation/KQSearResultModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

void KQSearchResultDetailController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQSearchResultDetailController>(); });
}

void KQSearchResultDetailController::viewDidLoad() { view()->setBackgroundColor(ui::Color::white()); }
void KQSearchResultDetailController::viewWillAppear(bool) {}
void KQSearchResultDetailController::viewWillDisappear(bool) {}
void KQSearchResultDetailController::change(ui::Button&) {}
void KQSearchResultDetailController::scBtnClick(ui::Button&) {}
void KQSearchResultDetailController::fxBtnClick() {}
void KQSearchResultDetailController::sqBtnClick(ui::Button&) {}
void KQSearchResultDetailController::callPhone() {}
void KQSearchResultDetailController::clickedButtonAtIndex(ui::ActionSheet&, int) {}
