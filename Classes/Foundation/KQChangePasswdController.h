#pragma once

#include <memory>
#include <string>

#include "Classes/Foundation/KQSettingsFormController.h"
#include "platform/ui/AlertView.h"

namespace ui {
class TextField;
}

// The signed-in user's password change (scene "KQChangePasswdController" of the storyboard
// "Settings"), a table of static form rows. The current password is checked on the device
// against the stored one; after the change the user is signed out to a fresh login screen.
class KQChangePasswdController : public KQSettingsFormController, public ui::AlertViewDelegate {
  public:
    static constexpr const char* kStoryboard = "Settings";
    static constexpr const char* kScene = "KQChangePasswdController";
    // Makes the scene known to the storyboard registry (once is enough; repeating is harmless).
    static void registerScene();

    KQChangePasswdController();
    std::string className() const override { return "KQChangePasswdController"; }

    void viewDidLoad() override;

    void chage();
    // A tapped row ends editing and loses its selection.
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewWillDisplayCellForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) override;
    // After the success alert: signs out to a login screen in a new navigation controller.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

    std::shared_ptr<ui::TextField> orginPasswd() const { return orginPasswd_; }
    std::shared_ptr<ui::TextField> passwd1() const { return passwd1_; }
    std::shared_ptr<ui::TextField> passwd2() const { return passwd2_; }

  private:
    std::shared_ptr<ui::TextField> orginPasswd_;
    std::shared_ptr<ui::TextField> passwd1_;
    std::shared_ptr<ui::TextField> passwd2_;
};
