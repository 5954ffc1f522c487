/*
 * Runs a screen's request for a security code and the later check of the typed one, both as posts
 * to the centre service whose answers arrive in callbacks. Asking goes from the number's check to
 * closing the button to sending; the answer then either hands the button to the countdown or opens
 * it again. The countdown is the only state the flow holds, and checking a code does not touch it.
 * The public templates wrap each screen's typed callback, so the code here deals with plain view
 * controllers.
 */
#include "Classes/Kit/forms/KQSecurityCodeFlow.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

KQSecurityCodeFlow::KQSecurityCodeFlow(std::string restoredTitle) : countdown_(std::move(restoredTitle)) {}

namespace {

// Returns the text to show, or nullopt for a usable number; emptiness is tested first so that an
// empty field gets its own message.
std::optional<std::string> phoneNumberCheck(const std::string& number, const std::string& invalidMessage) {
    if (number.empty()) return "手机号不能为空";
    if (!Des::isValidatePhoneNumber(number)) return invalidMessage;
    return std::nullopt;
}

}  // namespace

void KQSecurityCodeFlow::sendCode(ui::ViewController& screen, const std::shared_ptr<ui::TextField>& phone,
                                  const std::shared_ptr<ui::TextField>& code,
                                  const std::shared_ptr<ui::Button>& button, const Request& request,
                                  std::function<void(ui::ViewController&, const nlohmann::json&)> sent) {
    // Asked before the number is checked, so a second tap during a running request shows no error
    // either.
    if (KQBackendRequest::isRunning(screen, request.action)) return;
    const std::string number = phone->text();
    // A screen's own check replaces the default one entirely, so it must refuse an empty number
    // itself if that matters.
    const auto failed =
        request.check ? request.check(number) : phoneNumberCheck(number, request.invalidPhoneMessage);
    if (failed) {
        KQProgressHUD::showError(*failed);
        return;
    }
    if (request.focusCode) code->becomeFirstResponder();
    // From here each way through the answer must open the button again or start the countdown, or
    // the user cannot ask for another code.
    button->setUserInteractionEnabled(false);
    // The flow belongs to the screen: it lives as long as the screen does.
    auto* flow = this;
    // Held weakly so that a pending request does not keep the controls alive; each use locks first
    // and skips a control that is gone.
    std::weak_ptr<ui::TextField> phoneField = phone;
    std::weak_ptr<ui::Button> codeButton = button;
    KQRequest codeRequest{
        KQService::Center, request.controller, request.action,
        request.headers ? request.headers(number) : KQBackendRequest::Headers{{"phoneNo", number}}};
    codeRequest.oneAtATime = "";
    // The handler copies the statuses and texts it needs, because `request` is only a reference
    // and may be gone when the answer comes.
    KQBackendRequest::send(
        screen, std::move(codeRequest),
        [flow, phoneField, codeButton, sentStatuses = request.sentStatuses, sentMessage = request.sentMessage,
         refusedAlert = request.refusedAlert,
         sent = std::move(sent)](ui::ViewController& owner, const KQAnswer& reply) {
            if (reply.outcome == KQRequestOutcome::NoNetwork) {
                if (auto closed = codeButton.lock()) closed->setUserInteractionEnabled(true);
                return KQBackendRequest::end(reply);
            }
            const nlohmann::json& answer = reply.envelope;
            const std::string status = KQBackendRequest::status(answer);
            // The sent statuses are tested before the refusals, so a screen that lists
            // kNumberRegistered among them gets the success path and never refusedAlert. An empty
            // list makes every answer a refusal.
            if (std::find(sentStatuses.begin(), sentStatuses.end(), status) != sentStatuses.end()) {
                sent(owner, answer);
                KQProgressHUD::showSuccess(sentMessage);
                if (auto field = phoneField.lock()) field->setEnabled(false);
                // While the countdown runs the button stays closed; it opens it when it ends.
                flow->countdown_.start(codeButton.lock());
                return;
            }
            if (auto closed = codeButton.lock()) closed->setUserInteractionEnabled(true);
            if (status == KQStatus::kNumberRegistered && !refusedAlert.empty()) {
                ui::AlertView::make("提示", refusedAlert, {}, "好的")->show();
            } else {
                KQProgressHUD::showError(KQBackendRequest::message(answer));
            }
        });
}

void KQSecurityCodeFlow::checkCode(ui::ViewController& screen, const std::string& controller,
                                   const std::string& action, const KQBackendRequest::Headers& headers,
                                   const std::string& alertTitle, const std::string& alertButton,
                                   std::function<void(ui::ViewController&)> passed) {
    KQRequest request{KQService::Center, controller, action, headers};
    request.busyText = "正在检验验证码";
    KQBackendRequest::send(screen, std::move(request),
                           [alertTitle, alertButton, passed = std::move(passed)](ui::ViewController& owner,
                                                                                 const KQAnswer& answer) {
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               // A refusal leaves the screen as it is, and `passed` does not run.
                               if (!answer.accepted()) {
                                   ui::AlertView::make(alertTitle, answer.message(), {}, alertButton)->show();
                                   return;
                               }
                               passed(owner);
                           });
}
