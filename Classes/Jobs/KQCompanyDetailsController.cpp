#include "Classes/Jobs/KQCompanyDetailsController.h"

#include "Classes/Foundation/KQPositionDetailsModel.h"
#include "Classes/Foundation/KQSearResultModel.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

void KQCompanyDetailsController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQCompanyDetailsController>(); });
}

void KQCompanyDetailsController::viewDidLoad() {
    view()->setBackgroundColor(ui::Color::white());
}

void KQCompanyDetailsController::guanzhuBtnClick() {}
void KQCompanyDetailsController::companyUrlClick() {}
void KQCompanyDetailsController::companyAddressClick() {}

int KQCompanyDetailsController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(postList_.size());
}

std::shared_ptr<ui::TableViewCell> KQCompanyDetailsController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return nullptr;
}

std::optional<double> KQCompanyDetailsController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&) {
    return std::nullopt;
}

std::optional<double> KQCompanyDetailsController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return std::nullopt;
}

std::shared_ptr<ui::View> KQCompanyDetailsController::tableViewViewForHeaderInSection(ui::TableView&, int) {
    return nullptr;
}

void KQCompanyDetailsController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {}

void KQCompanyDetailsController::buildHead() {}
void KQCompanyDetailsController::fillHead() {}
void KQCompanyDetailsController::loadPositions() {}
