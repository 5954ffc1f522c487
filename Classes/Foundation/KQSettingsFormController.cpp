/*
 * Gives settings forms their shared path from typed input to a changed account. A form builds a
 * list of checks, runs them until one fails, and then submits a request that keeps its button
 * closed until the answer. An accepted answer reaches the form's own handler, which can use
 * storeAndPop to update the stored account and leave the screen. The request may outlive the
 * screen, so the steps after the answer cope with a null screen or button.
 */
#include "Classes/Foundation/KQSettingsFormController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

KQSettingsFormController::KQSettingsFormController(std::string title, std::string pageName)
    : ui::TableViewController(ui::TableViewStyle::Grouped), pageName_(std::move(pageName)) {
    setTitle(title);
}

std::optional<std::string> KQSettingsFormController::pageName() const {
    return pageName_;
}

void KQSettingsFormController::viewDidLoad() {
    KQFormControls::endEditingOnTap(*this,
                                    KQFormControls::action(*this, &KQSettingsFormController::finishInput));
}

void KQSettingsFormController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

// Stops at the first failure, so later checks don't run and the user sees one message at a time.
// An empty list passes.
std::optional<std::string> KQSettingsFormController::firstFailure(const std::vector<Check>& checks) {
    for (const auto& check : checks) {
        if (auto failed = check()) return failed;
    }
    return std::nullopt;
}

bool KQSettingsFormController::passes(const std::vector<Check>& checks) {
    if (auto failed = firstFailure(checks)) {
        KQProgressHUD::showError(*failed);
        return false;
    }
    return true;
}

KQSettingsFormController::Check KQSettingsFormController::passwordCheck(
    const std::shared_ptr<ui::TextField>& field, std::string message) {
    // The account is read when the check runs, not when it is built, so a change in between
    // counts. With no account stored the check fails with the same message as a wrong password.
    return [field, message = std::move(message)]() -> std::optional<std::string> {
        auto account = KQAccountTool::account();
        if (account && account->acceptsPassword(field->text())) return std::nullopt;
        return message;
    };
}

KQSettingsFormController::Check KQSettingsFormController::phoneNumberCheck(
    const std::shared_ptr<ui::TextField>& field, std::string message) {
    return [field, message = std::move(message)]() -> std::optional<std::string> {
        if (Des::isValidatePhoneNumber(field->text())) return std::nullopt;
        return message;
    };
}

KQSettingsFormController::Check KQSettingsFormController::codeCheck(
    const std::shared_ptr<ui::TextField>& field) {
    return [field]() -> std::optional<std::string> {
        // Any non-empty text passes; whether the code is the right one is not decided here.
        if (!field->text().empty()) return std::nullopt;
        return "请填写验证码";
    };
}

void KQSettingsFormController::storeAndPop(KQSettingsFormController* screen, const std::string& success,
                                           const KQAccount* sentFor,
                                           const std::function<void(KQAccount&)>& change) {
    KQProgressHUD::showSuccess(success);
    // Done before the screen is tested for null, because the backend has already taken the change
    // and the stored account must follow even if the user has left.
    KQAccountTool::updateAccountIfStillStored(sentFor, change);
    if (!screen) return;
    if (auto navigation = screen->navigationController()) navigation->popViewControllerAnimated(true);
}

void KQSettingsFormController::submitRequest(
    const std::shared_ptr<ui::Button>& button, const std::string& controller, const std::string& action,
    const KQBackendRequest::Headers& headers,
    std::function<void(ui::ViewController*, const nlohmann::json&)> succeeded) {
    // A save on its way takes no second one; the button shows it.
    if (KQBackendRequest::isRunning(*this, action)) return;
    // Closed only after the running check, so a refused second call leaves the button's state
    // alone.
    button->setUserInteractionEnabled(false);
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    std::weak_ptr<ui::Button> weakButton = button;
    KQRequest request{KQService::Center, controller, action, headers};
    request.oneAtATime = "";
    // The account is written back even when the screen has gone meanwhile.
    KQBackendRequest::sendOutliving(
        *this, std::move(request), [weak, weakButton, succeeded = std::move(succeeded)](const KQAnswer& reply) {
            // Comes before the outcome is examined, so a failed request also leaves the button
            // usable for another try.
            if (auto closed = weakButton.lock()) closed->setUserInteractionEnabled(true);
            // Tested first, so the envelope is read only when the network did deliver an answer.
            if (reply.outcome == KQRequestOutcome::NoNetwork) {
                KQProgressHUD::showNotNetWork();
                return;
            }
            if (!KQBackendRequest::accepted(reply.envelope)) {
                KQProgressHUD::showError(KQBackendRequest::message(reply.envelope));
                return;
            }
            // The lock is held in a local through the call, so the raw pointer stays valid while
            // the handler runs; it is null once the screen is gone.
            auto owner = weak.lock();
            succeeded(owner.get(), reply.envelope);
        });
}
