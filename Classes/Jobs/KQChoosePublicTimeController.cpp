#include "Classes/Jobs/KQChoosePublicTimeController.h"

#include <memory>

#include "Classes/Jobs/KQSearchPositionController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableViewCell.h"

namespace {

const ui::EdgeInsets kNoInsets{0, 0, 0, 0};

}  // namespace

void KQChoosePublicTimeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQChoosePublicTimeController>(); });
}

void KQChoosePublicTimeController::viewDidLoad() {
    setTitle("选择发布日期");
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorColor = ui::Color::groupTableViewBackground();
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;
    // The scene's six rows, one per window.
    addStaticSection();
    for (const auto& window : dataArr_) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, std::string());
        cell->textLabel()->setText(window);
        addStaticCell(cell);
    }
}

void KQChoosePublicTimeController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                             ui::TableViewCell& cell,
                                                                             const ui::IndexPath&) {
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQChoosePublicTimeController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                    const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    auto navigation = navigationController();
    if (row >= dataArr_.size() || !navigation) return;
    const auto& stack = navigation->viewControllers();
    if (stack.size() < 2) return;
    auto below = stack[stack.size() - 2];
    if (auto* form = dynamic_cast<KQSearchPositionController*>(below.get())) form->setTime(dataArr_[row]);
    navigation->popToViewController(below, true);
}
