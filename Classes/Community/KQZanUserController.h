/*
 * Declares the like list as a specialisation of the shared message list. Answers come in through
 * take() and rows go out through the table callbacks, both working on the one vector dataArr_
 * whose size entries() reports.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQMessageListController.h"
#include "Classes/Community/KQZanUserModel.h"

// "别人给我的赞" (the likes others gave the user's statuses) or "我给别人的赞": the like messages
// of the message centre, one section of KQXZanUserCell rows.
class KQZanUserController : public KQMessageListController {
  public:
    static constexpr const char* kScene = "KQZanUserController";
    static constexpr const char* kAction = "GetDynamicWatch";
    static constexpr const char* kOthers = "别人给我的赞";
    static constexpr const char* kMine = "我给别人的赞";
    static constexpr const char* kRefusedFirstText = "没有点赞的数据";
    static constexpr const char* kPageName = "消息-点赞页";
    static void registerScene(const std::string& storyboard);

    KQZanUserController();
    std::string className() const override { return "KQZanUserController"; }

    // Hands out the live vector, not a copy: a later page changes it, and references to its
    // elements may dangle once it grows.
    [[nodiscard]] const std::vector<KQZanUserModel>& dataArr() const { return dataArr_; }

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  protected:
    [[nodiscard]] std::size_t entries() const override { return dataArr_.size(); }
    // Merges the models read from userInfo into dataArr_ as placement says and returns what
    // placeEntries reports.
    std::size_t take(const nlohmann::json& userInfo, KQPagedList::Placement placement) override;

  private:
    std::vector<KQZanUserModel> dataArr_;
};
