#include "Classes/Community/KQSkipCommentController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQSkipCommentCell.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"

void KQSkipCommentController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerScene(storyboard, kScene, [] { return std::make_shared<KQSkipCommentController>(); });
}

KQSkipCommentController::KQSkipCommentController()
    : KQMessageListController({.action = kAction,
                               .typeKey = "reviewType",
                               .othersTitle = kOthers,
                               .mineTitle = kMine,
                               .menuItems = {kMine, kOthers},
                               .menuSize = {140, 60},
                               .refusedFirstText = kRefusedFirstText,
                               .pageName = kPageName,
                               .pulls = true}) {}

std::size_t KQSkipCommentController::take(const nlohmann::json& userInfo, KQPagedList::Placement placement) {
    std::vector<std::shared_ptr<KQSkipCommentFrame>> page;
    if (userInfo.is_array()) {
        for (auto& record : base::recordsFromJson<KQSkipCommentModel>(userInfo)) {
            auto model = std::make_shared<KQSkipCommentModel>(std::move(record));
            auto frame = std::make_shared<KQSkipCommentFrame>();
            frame->setModel(model);
            model->isOtherComment = showsOthers();
            page.push_back(std::move(frame));
        }
    }
    return placeEntries(dataArr_, std::move(page), placement);
}

std::shared_ptr<ui::TableViewCell> KQSkipCommentController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = KQSkipCommentCell::cellWithTableView(tableView);
    const std::size_t entry = entryIndex(indexPath);
    if (entry < dataArr_.size()) cell->setModelF(dataArr_[entry]);
    return cell;
}

std::optional<double> KQSkipCommentController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& indexPath) {
    const std::size_t entry = entryIndex(indexPath);
    return entry < dataArr_.size() ? dataArr_[entry]->cellH : 0;
}
