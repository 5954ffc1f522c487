#include "Classes/Community/KQXSkipMentionsController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQSkipMentionsCell.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"

void KQXSkipMentionsController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQXSkipMentionsController>(); });
}

KQXSkipMentionsController::KQXSkipMentionsController()
    : KQMessageListController({.action = kAction,
                               .typeKey = "remindType",
                               .othersTitle = kOthers,
                               .mineTitle = kMine,
                               .menuItems = {kOthers, kMine},
                               .menuSize = {140, 60},
                               .refusedFirstText = kRefusedFirstText,
                               .pageName = kPageName}) {}

std::size_t KQXSkipMentionsController::take(const nlohmann::json& userInfo, KQPagedList::Placement placement) {
    std::vector<std::shared_ptr<KQSkipMentionsFrames>> page;
    if (userInfo.is_array()) {
        for (auto& record : base::recordsFromJson<KQSkipMentionsModel>(userInfo)) {
            auto frame = std::make_shared<KQSkipMentionsFrames>();
            frame->setModel(std::make_shared<KQSkipMentionsModel>(std::move(record)));
            page.push_back(std::move(frame));
        }
    }
    return placeEntries(dataArr_, std::move(page), placement);
}

std::shared_ptr<ui::TableViewCell> KQXSkipMentionsController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = KQSkipMentionsCell::cellWithTableView(tableView);
    const std::size_t entry = entryIndex(indexPath);
    if (entry < dataArr_.size()) cell->setModelF(dataArr_[entry]);
    return cell;
}

std::optional<double> KQXSkipMentionsController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath& indexPath) {
    const std::size_t entry = entryIndex(indexPath);
    return entry < dataArr_.size() ? dataArr_[entry]->cellH : 0;
}
