#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQMessageListController.h"

class KQSkipMentionsFrames;

// "别人给我的提醒" (the statuses in which others mentioned the user) or "我给别人的提醒": the
// mention messages of the message centre.
class KQXSkipMentionsController : public KQMessageListController {
  public:
    static constexpr const char* kScene = "KQXSkipMentionsController";
    static constexpr const char* kAction = "GetDynamicRemind";
    static constexpr const char* kOthers = "别人给我的提醒";
    static constexpr const char* kMine = "我给别人的提醒";
    static constexpr const char* kRefusedFirstText = "没有提醒数据";
    static constexpr const char* kPageName = "消息-提醒页";
    static void registerScene(const std::string& storyboard);

    KQXSkipMentionsController();
    std::string className() const override { return "KQXSkipMentionsController"; }

    [[nodiscard]] const std::vector<std::shared_ptr<KQSkipMentionsFrames>>& dataArr() const { return dataArr_; }

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  protected:
    [[nodiscard]] std::size_t entries() const override { return dataArr_.size(); }
    std::size_t take(const nlohmann::json& userInfo, KQPagedList::Placement placement) override;

  private:
    std::vector<std::shared_ptr<KQSkipMentionsFrames>> dataArr_;
};
