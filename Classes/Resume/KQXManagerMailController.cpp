#include "Classes/Resume/KQXManagerMailController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Resume/KQManagerMailCell.h"
#include "Classes/Resume/KQManagerMailModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

void KQXManagerMailController::registerScene() {
    const std::string storyboard = KQCustormTabBarController::kProfileStoryboard;
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQXManagerMailController>(); });
    ui::Storyboard::registerSegue(storyboard, kScene, kScene);
}

void KQXManagerMailController::viewDidLoad() {
    setTitle(kTitle);
    auto table = tableView();
    table->estimatedRowHeight = kEstimatedRowHeight;
    KQManagerMailCell::registerWithTable(*table);
    KQMorePagesController::viewDidLoad();
}

std::size_t KQXManagerMailController::takePage(const nlohmann::json& envelope, bool firstPage) {
    if (firstPage) dataArr_.clear();
    std::size_t count = 0;
    if (auto list = envelope.find("userInfo"); list != envelope.end()) {
        for (auto& record : base::recordsFromJson<KQManagerMailModel>(*list)) {
            dataArr_.push_back(std::make_shared<KQManagerMailModel>(std::move(record)));
            ++count;
        }
    }
    return count;
}

void KQXManagerMailController::configureCell(ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    auto* letter = dynamic_cast<KQManagerMailCell*>(&cell);
    if (!letter || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArr_.size())) return;
    letter->setModel(dataArr_[static_cast<size_t>(indexPath.row)]);
}

int KQXManagerMailController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQXManagerMailController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(KQManagerMailCell::kReuseIdentifier);
    if (!cell) cell = KQManagerMailCell::make();
    configureCell(*cell, indexPath);
    return cell;
}

std::optional<double> KQXManagerMailController::tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                                const ui::IndexPath& indexPath) {
    return tableView.heightForCellWithIdentifier(
               KQManagerMailCell::kReuseIdentifier, indexPath,
               [this, &indexPath](ui::TableViewCell& cell) { configureCell(cell, indexPath); }) +
           kMargin;
}
