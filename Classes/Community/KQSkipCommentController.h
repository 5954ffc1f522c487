#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Community/KQMessageListController.h"

class KQSkipCommentFrame;

// "别人给我的评论" (the comments others made on the user's statuses, and answers to the user's
// comments) or "我给别人的评论": the comment messages of the message centre, with a pull that
// starts the shown list over. In the first view a comment's header offers the reply screen.
class KQSkipCommentController : public KQMessageListController {
  public:
    static constexpr const char* kScene = "KQSkipCommentController";
    static constexpr const char* kAction = "GetDynamicReview";
    static constexpr const char* kOthers = "别人给我的评论";
    static constexpr const char* kMine = "我给别人的评论";
    static constexpr const char* kRefusedFirstText = "没有评论数据";
    static constexpr const char* kPageName = "消息-评论页";
    static void registerScene(const std::string& storyboard);

    KQSkipCommentController();
    std::string className() const override { return "KQSkipCommentController"; }

    [[nodiscard]] const std::vector<std::shared_ptr<KQSkipCommentFrame>>& dataArr() const { return dataArr_; }

    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;

  protected:
    [[nodiscard]] std::size_t entries() const override { return dataArr_.size(); }
    std::size_t take(const nlohmann::json& userInfo, KQPagedList::Placement placement) override;

  private:
    std::vector<std::shared_ptr<KQSkipCommentFrame>> dataArr_;
};
