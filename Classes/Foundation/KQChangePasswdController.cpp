/*
 * Replaces the account's password and then ends the session. chage checks the three fields on the
 * device, sends the stored and the new password, and on acceptance writes the new one into the
 * stored account. It then shows an alert whose delegate is this screen, and clickedButtonAtIndex
 * does the signing out. If the screen is gone when the answer arrives, the account update is still
 * made, but no alert appears and no sign-out starts here.
 */
#include "Classes/Foundation/KQChangePasswdController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Foundation/KQRegisterViewController2.h"
#include "Classes/Foundation/KQSignOut.h"
#include "Classes/Kit/forms/KQFormCell.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {
constexpr const char* kChangePasswdPageName = "修改密码页";
}

void KQChangePasswdController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQChangePasswdController>(); });
}

KQChangePasswdController::KQChangePasswdController()
    : KQSettingsFormController("修改密码", kChangePasswdPageName) {}

void KQChangePasswdController::viewDidLoad() {
    KQSettingsFormController::viewDidLoad();
    auto table = tableView();
    // The insets are cleared on the table here and again on each cell before it is displayed, so
    // that the separators run the full width.
    table->separatorInset = {};
    table->layoutMargins = {};
    addStaticSection();
    orginPasswd_ = addStaticCell(KQFormCell::makeField("orginPasswd", "请输入原始密码", true))->field();
    passwd1_ = addStaticCell(KQFormCell::makeField("passwd1", "请输入6-16位新密码", true))->field();
    passwd2_ = addStaticCell(KQFormCell::makeField("passwd2", "请再次输入新密码", true))->field();
    addStaticSection();
    addStaticCell(KQFormCell::makeButton("chage", "确认修改",
                                         KQFormControls::action(*this, &KQChangePasswdController::chage)));
}

void KQChangePasswdController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    finishInput();
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void KQChangePasswdController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                         ui::TableViewCell& cell,
                                                                         const ui::IndexPath&) {
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void KQChangePasswdController::chage() {
    // A change on its way takes no second one.
    if (KQBackendRequest::isRunning(*this, "ResetPassword")) return;
    (void)view();
    const std::string current = orginPasswd_->text();
    const std::string password = passwd1_->text();
    const std::string confirmation = passwd2_->text();
    // Empty fields are caught before the comparison with the stored password, so they get their
    // own message.
    if (current.empty() || password.empty() || confirmation.empty()) {
        KQProgressHUD::showError("您必须输入密码并确认密码");
        return;
    }
    auto account = KQAccountTool::account();
    // A missing account counts as a wrong password; past this point account is not null.
    if (!account || !account->acceptsPassword(current)) {
        KQProgressHUD::showError("原始密码错误");
        return;
    }
    if (auto error = KQRegisterViewController2::passwordError(password, confirmation)) {
        KQProgressHUD::showError(*error);
        return;
    }
    KQProgressHUD::showMessage("正在保存修改");
    // of() converts the typed text, while the constructor used below wraps a value already in
    // request form. The same converted text is sent and later stored, so the two match.
    const std::string cipheredPassword = KQRequestForm::of(confirmation).value();
    // shared_from_this() gives a base pointer, hence the cast. Kept weak, the pointer does not
    // hold the screen alive during the request.
    auto weak = std::weak_ptr<KQChangePasswdController>(
        std::static_pointer_cast<KQChangePasswdController>(shared_from_this()));
    KQRequest request{KQService::Center,
                      "LoginContacts",
                      "ResetPassword",
                      {{"userId", account->UserId},
                       {"oldPwd", KQRequestForm(account->passwd)},
                       {"newPwd", KQRequestForm(cipheredPassword)}}};
    request.oneAtATime = "";
    // The new password is written back even when the screen has gone meanwhile.
    KQBackendRequest::sendOutliving(*this, std::move(request), [weak, account, cipheredPassword](const KQAnswer& reply) {
        // Hidden first, because the busy message must end on failure, refusal and success alike.
        KQProgressHUD::hideHUD();
        if (reply.outcome == KQRequestOutcome::NoNetwork) {
            KQProgressHUD::showNotNetWork();
            return;
        }
        const nlohmann::json& answer = reply.envelope;
        if (!KQBackendRequest::accepted(answer)) {
            KQProgressHUD::showError(KQBackendRequest::message(answer));
            return;
        }
        // Done before the screen is looked up, so that a closed screen does not skip it.
        KQAccountTool::updateAccountIfStillStored(account.get(), [&cipheredPassword](KQAccount& changed) {
            changed.passwd = cipheredPassword;
        });
        auto screen = weak.lock();
        if (!screen) return;
        ui::AlertView::make("提示", "密码修改成功,请重新登录!",
                            std::weak_ptr<ui::AlertViewDelegate>(screen), "好的")
            ->show();
    });
}

// The alert has a single button, so the index is not looked at.
void KQChangePasswdController::clickedButtonAtIndex(ui::AlertView&, int) {
    KQSignOut::signOut(*this, std::make_shared<KQLoginViewController>());
}
