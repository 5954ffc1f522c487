#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/Company/KQCertificateUpload.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

class KQPhotoChooser;
namespace ui {
class Button;
class Image;
class TextField;
}  // namespace ui

// The qualification authentication (scene "KQCompanyAuthenController" of the storyboard
// "KQCompanyProfileTableViewController", "资质认证"), opened by a segue that passes nothing. It
// shows the review state of the business licence, tax registration and organisation code,
// lets the company pick a picture for each open slot and sends the picked ones in one upload.
//
// Only an upload the backend takes ("1") says "上传成功" and leaves the screen; a refusal shows
// why, the states are loaded again and the picks stay to be sent again.
class KQCompanyAuthenController : public ui::TableViewController, public ui::AlertViewDelegate {
  public:
    static constexpr const char* kStoryboard = "KQCompanyProfileTableViewController";
    static constexpr const char* kScene = "KQCompanyAuthenController";
    static constexpr const char* kTitle = "资质认证";
    static constexpr const char* kPageName = "资质认证页";
    static constexpr const char* kPickedTitle = "已选择";
    static constexpr const char* kChooseTitle = "选择图片";
    static constexpr const char* kNothingPicked = "请添加要上传的证件";
    static constexpr const char* kUploaded = "上传成功";

    // Makes the scene known to its storyboard, with a segue of the same name (repeating is
    // harmless).
    static void registerScene();

    KQCompanyAuthenController();
    ~KQCompanyAuthenController() override;
    std::string className() const override { return "KQCompanyAuthenController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;

    void getData();
    void save();
    // A pick button: tags 0, 1 and 2 choose the slot; any other keeps the last one.
    void choosePhoto(ui::Button& sender);
    void tap();
    // A picture picked for the slot of chooseIndex.
    void picked(std::shared_ptr<const ui::Image> image);

    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;

    [[nodiscard]] int chooseIndex() const { return chooseIndex_; }
    [[nodiscard]] const KQCertificateUpload::Pictures& imgDataDic() const { return imgDataDic_; }
    [[nodiscard]] const std::shared_ptr<KQPhotoChooser>& photoChooser() const { return chooser_; }

    [[nodiscard]] std::shared_ptr<ui::TextField> name() const { return name_.lock(); }
    // Slot 0, 1 or 2.
    [[nodiscard]] std::shared_ptr<ui::TextField> status(int slot) const;
    [[nodiscard]] std::shared_ptr<ui::Button> chooseBtn(int slot) const;

  private:
    void buildRows();
    // The states' request, under the busy HUD or quietly.
    void loadStates(bool busy);
    void showStates(const nlohmann::json& record);

    int chooseIndex_ = 0;
    KQCertificateUpload::Pictures imgDataDic_;
    std::shared_ptr<KQPhotoChooser> chooser_;
    std::weak_ptr<ui::TextField> name_;
    std::weak_ptr<ui::TextField> status_[3];
    std::weak_ptr<ui::Button> chooseBtn_[3];
};
