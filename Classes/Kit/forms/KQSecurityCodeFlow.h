#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KQCodeCountdown.h"
#include "Classes/Kit/request/KQBackendRequest.h"

namespace ui {
class Button;
class TextField;
class ViewController;
}  // namespace ui

// The SMS-code steps the account screens share (registration, password recovery, phone
// binding, account cancellation): asking the centre service for a code (one request at a
// time, then the button's countdown) and checking the code the user typed. A flow lives
// inside the screen it serves; the answers reach the screen only while it is still there.
class KQSecurityCodeFlow {
  public:
    // How one screen asks for its code.
    struct Request {
        std::string controller;
        std::string action;
        // The checks before anything is sent, given the number typed: the text of the first
        // that fails, or nullopt when all pass. Unset: the number must be there ("手机号不能为空")
        // and be a phone number (invalidPhoneMessage).
        std::function<std::optional<std::string>(const std::string& number)> check;
        std::string invalidPhoneMessage;
        // The request's headers for the number. Unset: "phoneNo", its request form.
        std::function<KQBackendRequest::Headers(const std::string& number)> headers;
        // Moves the focus to the code field once the request leaves.
        bool focusCode = true;
        // The answer statuses that mean the code went out.
        std::vector<std::string> sentStatuses;
        std::string sentMessage;
        // The alert for status "00" (the number is not usable for this screen); empty: "00"
        // shows its message like any other refusal.
        std::string refusedAlert;
    };

    // restoredTitle: the button's title once its countdown is over.
    explicit KQSecurityCodeFlow(std::string restoredTitle = KQCodeCountdown::kSendTitle);

    // Runs the request's checks on the number in `phone`, then requests the code. A call while a request
    // runs sends nothing more. Once the code went out `sent` runs with the answer, the
    // phone field locks and the button counts down; otherwise the button opens again.
    template <class Screen>
    void send(Screen& screen, const std::shared_ptr<ui::TextField>& phone,
              const std::shared_ptr<ui::TextField>& code, const std::shared_ptr<ui::Button>& button,
              const Request& request, std::function<void(Screen&, const nlohmann::json&)> sent) {
        sendCode(screen, phone, code, button, request,
                 [sent = std::move(sent)](ui::ViewController& owner, const nlohmann::json& answer) {
                     if (sent) sent(static_cast<Screen&>(owner), answer);
                 });
    }

    // Posts the typed code under the progress message. An answer other than status "1"
    // shows its message in an alert of the given title and button; a passing one runs `passed`.
    template <class Screen>
    static void check(Screen& screen, const std::string& controller, const std::string& action,
                      const KQBackendRequest::Headers& headers, const std::string& alertTitle,
                      const std::string& alertButton, std::function<void(Screen&)> passed) {
        checkCode(
            screen, controller, action, headers, alertTitle, alertButton,
            [passed = std::move(passed)](ui::ViewController& owner) { passed(static_cast<Screen&>(owner)); });
    }

  private:
    void sendCode(ui::ViewController& screen, const std::shared_ptr<ui::TextField>& phone,
                  const std::shared_ptr<ui::TextField>& code, const std::shared_ptr<ui::Button>& button,
                  const Request& request,
                  std::function<void(ui::ViewController&, const nlohmann::json&)> sent);
    static void checkCode(ui::ViewController& screen, const std::string& controller,
                          const std::string& action, const KQBackendRequest::Headers& headers,
                          const std::string& alertTitle, const std::string& alertButton,
                          std::function<void(ui::ViewController&)> passed);

    KQCodeCountdown countdown_;
};
