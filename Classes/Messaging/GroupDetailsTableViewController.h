#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/GroupModel.h"
#include "Classes/Messaging/TypeTableViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

class KQPhotoChooser;
namespace ui {
class Button;
class Image;
class ImageView;
class Label;
class TableViewCell;
class TextField;
class TextView;
}  // namespace ui

// The page about one group: its portrait, name and id, a preview of the members' portraits, the
// industry class, the member count, the creation date, the creator and the introduction. The
// owner (purview 100) renames the group and changes its class, introduction and portrait
// ("保存" sends the fields as they stand, once a load was accepted), and dissolves it; any
// other member may only leave it. Everyone opens the member grid (row 1), the creator's details
// (row 5) and reports the group. After leaving or dissolving the group's conversation and its
// messages are gone and the page returns to the chat tab. A scene of the storyboard "KQChat";
// the opener sets ID and purview before the view loads. Main thread only.
class GroupDetailsTableViewController : public ui::TableViewController,
                                        public ui::AlertViewDelegate,
                                        public TypeTableViewDelegate {
  public:
    static constexpr const char* kOwnerPurview = "100";
    // Rows are told apart by their index alone.
    static constexpr int kMembersRow = 1;
    static constexpr int kTypeRow = 2;
    static constexpr int kCreatorRow = 5;
    // The member portraits the members row previews.
    static constexpr std::size_t kPreviewSlots = 5;
    static constexpr const char* kLoadingText = "正在加载";
    static constexpr const char* kDismissTitle = "解散该群";
    static constexpr const char* kQuitTitle = "退出该群";
    static constexpr const char* kDismissQuestion = "你确定解散该群吗?";
    static constexpr const char* kQuitQuestion = "你确定退出该群吗?";
    static constexpr const char* kDoneText = "操作成功!";
    static constexpr const char* kReportedText = ContactsRequests::kReportedText;
    static constexpr const char* kChooserTitle = "群类别";

    GroupDetailsTableViewController();
    std::string className() const override { return "GroupDetailsTableViewController"; }
    std::optional<std::string> pageName() const override { return "群详情页"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The group shown.
    std::string ID;
    // The signed-in user's standing in the group ("100" the owner); absent: an ordinary member.
    std::optional<std::string> purview;
    // Reload the next time the page shows (the member grid sets it when the members changed).
    bool needRefresh = false;
    // The creator's user id, from the last load.
    std::string createID;

    [[nodiscard]] bool isOwner() const;
    // The group as the last load gave it, with the accepted edits since.
    [[nodiscard]] const GroupModel& groupModel() const { return groupModel_; }

    [[nodiscard]] const std::shared_ptr<ui::TextField>& nameText() const { return nameText_; }
    [[nodiscard]] const std::shared_ptr<ui::TextField>& IDText() const { return IDText_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& HeadImgBtn() const { return HeadImgBtn_; }
    // The member preview slots, in order.
    [[nodiscard]] const std::vector<std::shared_ptr<ui::Button>>& memberImgBtn() const {
        return memberImgBtn_;
    }
    [[nodiscard]] const std::shared_ptr<ui::TextField>& typeText() const { return typeText_; }
    [[nodiscard]] const std::shared_ptr<ui::TableViewCell>& typeCell() const { return typeCell_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& countLab() const { return countLab_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& dateLab() const { return dateLab_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& createImgView() const { return createImgView_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& createLab() const { return createLab_; }
    [[nodiscard]] const std::shared_ptr<ui::TextView>& infoText() const { return infoText_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& outBtn() const { return outBtn_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& reportBtn() const { return reportBtn_; }
    // Null until the owner first taps the portrait.
    [[nodiscard]] const std::shared_ptr<KQPhotoChooser>& photoChooser() const { return chooser_; }

    void loadData();
    void saveBtnClick();
    void changeGroupIcon();
    // Uploads the picked picture as the group's portrait; the button shows it meanwhile and
    // gets its former picture back when the upload is refused or fails.
    void savePortrait(std::shared_ptr<const ui::Image> image, const std::string& name);
    void outBtnClick();
    void reportBtnClick();

    void returnTypeName(const std::string& name) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    void buildRows();
    void buildFooter();
    void showGroup(const nlohmann::json& row);
    void leaveGroup();
    [[nodiscard]] std::string fieldText(const std::shared_ptr<ui::TextField>& field) const;

    GroupModel groupModel_;
    // An accepted load filled the fields; "保存" sends nothing before.
    bool groupLoaded_ = false;
    std::shared_ptr<ui::TextField> nameText_;
    std::shared_ptr<ui::TextField> IDText_;
    std::shared_ptr<ui::Button> HeadImgBtn_;
    std::vector<std::shared_ptr<ui::Button>> memberImgBtn_;
    std::shared_ptr<ui::TextField> typeText_;
    std::shared_ptr<ui::TableViewCell> typeCell_;
    std::shared_ptr<ui::Label> countLab_;
    std::shared_ptr<ui::Label> dateLab_;
    std::shared_ptr<ui::ImageView> createImgView_;
    std::shared_ptr<ui::Label> createLab_;
    std::shared_ptr<ui::TextView> infoText_;
    std::shared_ptr<ui::Button> outBtn_;
    std::shared_ptr<ui::Button> reportBtn_;
    std::shared_ptr<KQPhotoChooser> chooser_;
};
