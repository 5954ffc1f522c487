#include "Classes/Resume/KQApplyRecordController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Resume/KQApplyRecordCell.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

void KQApplyRecordController::registerScene() {
    const std::string storyboard = KQCustormTabBarController::kProfileStoryboard;
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQApplyRecordController>(); });
    ui::Storyboard::registerSegue(storyboard, kScene, kScene);
}

void KQApplyRecordController::viewDidLoad() {
    setTitle(kTitle);
    KQApplyRecordCell::registerWithTable(*tableView());
    KQMorePagesController::viewDidLoad();
}

std::size_t KQApplyRecordController::takePage(const nlohmann::json& envelope, bool firstPage) {
    if (firstPage) dataArr_.clear();
    std::size_t count = 0;
    if (auto list = envelope.find("userInfo"); list != envelope.end()) {
        for (auto& record : base::recordsFromJson<KQSearResultModel>(*list)) {
            dataArr_.push_back(std::make_shared<KQSearResultModel>(std::move(record)));
            ++count;
        }
    }
    return count;
}

int KQApplyRecordController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQApplyRecordController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQApplyRecordCell>(
        tableView.dequeueReusableCellWithIdentifier(KQApplyRecordCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<KQApplyRecordCell>();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArr_.size()))
        cell->setModel(dataArr_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::optional<double> KQApplyRecordController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath&) {
    return KQShowAllPositionCell::kRowHeight;
}

void KQApplyRecordController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArr_.size())) return;
    auto detail = std::make_shared<KQSearchResultDetailController>();
    detail->setModel(dataArr_[static_cast<size_t>(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
