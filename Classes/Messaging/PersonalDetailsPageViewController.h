#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Messaging/AttentionAndReportModel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

class PersonalDetailsPageToolBar;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// A chat user's details page, a scene of the storyboard "KQChat": the user's name as the title
// and, with the portrait, in the table's header; signature, region and level, and a row to the user's home page. Opened from a friend
// conversation it offers the delete-friend button; otherwise, unless the opener hides it or the
// user is the signed-in one, the toolbar that follows, reports and chats. The opener sets
// everything before the view loads; the user is loaded once, then. Main thread only.
class PersonalDetailsPageViewController : public ui::TableViewController, public ui::AlertViewDelegate {
  public:
    static constexpr int kHomePageRow = 3;
    static constexpr const char* kLoadingText = "正在加载";
    static constexpr const char* kDeletingText = "正在解除好友关系";
    static constexpr const char* kDeleted = "删除成功!";
    static constexpr const char* kDeleteTitle = "提示";
    static constexpr const char* kDeleteQuestion = "你确定删除该好友吗?";
    static constexpr const char* kHomePageStoryboard = "KQPersonalHomePageController";

    PersonalDetailsPageViewController();
    std::string className() const override { return "PersonalDetailsPageViewController"; }
    std::optional<std::string> pageName() const override { return "个人详情页"; }
    void viewDidLoad() override;

    // The user shown.
    std::optional<std::string> clientUserId;
    // Shows the delete-friend button.
    bool isShowDelBtn = false;
    // Never shows the toolbar.
    bool isHiddenToolBar = false;
    // Whom the toolbar follows, reports and chats with; the opener fills it. The toolbar uses
    // this same record.
    AttentionAndReportModel& model();

    // Asks before ending the friendship.
    void delBtnClick();
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The header's portrait (the default one until the user's comes) and name.
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& headImg() const { return headImg_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& infoLab() const { return infoLab_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& addressLab() const { return addressLab_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& rankLab() const { return rankLab_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& delBtn() const { return delBtn_; }
    // Null until a load shows it.
    [[nodiscard]] const std::shared_ptr<PersonalDetailsPageToolBar>& toolBar() const { return toolBar_; }

  private:
    void buildHeader();
    void buildRows();
    void loadUser();
    void showUser(const nlohmann::json& row, const std::string& signedInId);
    void deleteFriend();
    void leaveAfterDelete();

    std::shared_ptr<AttentionAndReportModel> model_;
    std::shared_ptr<ui::ImageView> headImg_;
    std::shared_ptr<ui::Label> nameLab_;
    std::shared_ptr<ui::Label> infoLab_;
    std::shared_ptr<ui::Label> addressLab_;
    std::shared_ptr<ui::Label> rankLab_;
    std::shared_ptr<ui::Button> delBtn_;
    std::shared_ptr<PersonalDetailsPageToolBar> toolBar_;
};
