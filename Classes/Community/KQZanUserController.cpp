/*
 * Fills the shared message list with likes. The constructor hands the base its action, titles and
 * menu, take() turns an answer into models and merges them into dataArr_, and the table callbacks
 * draw that vector with cells of one fixed height.
 */
#include "Classes/Community/KQZanUserController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQXZanUserCell.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

void KQZanUserController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQZanUserController>(); });
}

KQZanUserController::KQZanUserController()
    : KQMessageListController({.action = kAction,
                               .typeKey = "watchType",
                               .othersTitle = kOthers,
                               .mineTitle = kMine,
                               .menuItems = {kOthers, kMine},
                               .menuSize = {125, 60},
                               .refusedFirstText = kRefusedFirstText,
                               .pageName = kPageName,
                               .sectionPerEntry = false}) {}

std::size_t KQZanUserController::take(const nlohmann::json& userInfo, KQPagedList::Placement placement) {
    std::vector<KQZanUserModel> page;
    // An answer that is not an array leaves the page empty, and placeEntries still runs with it.
    if (userInfo.is_array()) page = base::recordsFromJson<KQZanUserModel>(userInfo);
    return placeEntries(dataArr_, std::move(page), placement);
}

std::shared_ptr<ui::TableViewCell> KQZanUserController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<KQXZanUserCell>(tableView.dequeueReusableCellWithIdentifier(KQXZanUserCell::kReuseIdentifier));
    // The cast gives null both when no cell was dequeued and when the dequeued one has another
    // type.
    if (!cell) cell = std::make_shared<KQXZanUserCell>();
    const std::size_t entry = entryIndex(indexPath);
    // The index is checked before the read, so a row beyond the entries gets a cell that is not
    // bound here.
    if (entry < dataArr_.size()) cell->setModel(dataArr_[entry]);
    return cell;
}

std::optional<double> KQZanUserController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return KQXZanUserCell::kHeight;
}
