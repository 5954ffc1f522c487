#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableViewController.h"

namespace ui {
class Label;
class Switch;
}  // namespace ui

// The settings page of both roles (scene "LoginOutController" of the storyboard "Settings"),
// pushed by the personal-centre pages: the own QR code, the password change, phone and e-mail
// binding, the company option (companies only), clearing the image cache, the account
// cancellation and the sign-out (about, help and feedback are rows of the personal centres).
// Every value it shows or sends comes from the stored account, read again at each use. Open to
// visitors.
//
// The scene's sections, each from section 2 on holding one row:
//   0 my QR code | 1 password, phone (nowPhone), e-mail (nowEmail) | 2 the company option
//   (pushSwitch) | 3 clear the cache | 4 cancel the account;
// the sign-out button below them. A person's table leaves section 2 out: it has one section
// fewer, and a section index from 2 on is read as the next section of the scene for cells and
// selection (row counts and heights are taken at the index as it is).
class KQLoginOutController : public ui::TableViewController,
                             public KQAllowGuestAccess,
                             public ui::AlertViewDelegate,
                             public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kStoryboard = "Settings";
    static constexpr const char* kScene = "LoginOutController";
    static constexpr const char* kPageName = "设置页";

    enum SceneSection {
        kQrCodeSection = 0,
        kAccountSection = 1,
        kCompanyOptionSection = 2,
        kClearCacheSection = 3,
        kCancelAccountSection = 4,
    };

    // Makes the scenes of the storyboard "Settings" known: this page, the password change,
    // the phone and e-mail binding and the account cancellation (repeating is harmless).
    static void registerStoryboard();

    // "已清除%li个文件,共" and the size in B, KB, MB or GB, as the cache notice reads.
    [[nodiscard]] static std::string clearedNotice(size_t files, uint64_t bytes);

    KQLoginOutController();
    std::string className() const override { return "KQLoginOutController"; }
    std::optional<std::string> pageName() const override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Fills the phone, the e-mail and the switch from the stored account.
    void initUI();
    // Asks whether to sign out.
    void loginOut();
    void pushChanged();

    std::shared_ptr<ui::Label> nowPhone() const { return nowPhone_; }
    std::shared_ptr<ui::Label> nowEmail() const { return nowEmail_; }
    std::shared_ptr<ui::Switch> pushSwitch() const { return pushSwitch_; }

    // --- Table: the person's mapping and the rows' actions.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& tableView, int section) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // The sign-out alert: any button but the cancel button (0) signs out.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;
    // The cancellation sheet: its destructive button opens the cancellation.
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;

  private:
    [[nodiscard]] static bool isPersonAccount();
    // The scene's index path for a path of the table as it shows.
    [[nodiscard]] static ui::IndexPath scenePath(const ui::IndexPath& indexPath);
    void pushScene(const std::string& storyboard, const std::string& scene);
    void showQrCode();
    void clearCache();
    void showCancelSheet();

    std::shared_ptr<ui::Label> nowPhone_;
    std::shared_ptr<ui::Label> nowEmail_;
    std::shared_ptr<ui::Switch> pushSwitch_;
};
