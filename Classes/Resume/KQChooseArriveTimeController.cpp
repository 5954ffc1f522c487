#include "Classes/Resume/KQChooseArriveTimeController.h"

#include <memory>

#include "Classes/Resume/KQIntensionModel.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

const ui::EdgeInsets kNoInsets{0, 0, 0, 0};

}  // namespace

void KQChooseArriveTimeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQChooseArriveTimeController>(); });
}

void KQChooseArriveTimeController::viewDidLoad() {
    setTitle("选择到岗时间");
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;
    addStaticSection();
    for (const auto& time : dataArr_) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
        cell->textLabel()->setText(time);
        addStaticCell(cell);
    }
}

void KQChooseArriveTimeController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                             ui::TableViewCell& cell,
                                                                             const ui::IndexPath&) {
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQChooseArriveTimeController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    auto navigation = navigationController();
    if (row >= dataArr_.size() || !navigation) return;
    const auto stack = navigation->viewControllers();
    if (stack.size() < 2) return;
    auto below = stack[stack.size() - 2];
    if (auto* form = dynamic_cast<KQMyIntensionController*>(below.get())) form->model()->DutyTime = dataArr_[row];
    navigation->popToViewController(below, true);
}
