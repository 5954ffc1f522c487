#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/KQHeaderValue.h"

namespace ui {
class ViewController;
}

// The one login call of the app, LoginContacts/Login on the centre service, behind the
// password login, the two visitor logins and the automatic login at launch.
class KQLoginRequest {
  public:
    struct Outcome {
        std::string status;
        std::string message;
        // Set for status "11" only: the answer's last record mapped by property name, its
        // passwd the password that was sent (the answer carries none). Not saved yet.
        std::optional<KQAccount> account;
    };
    using Answered = std::function<void(const Outcome& outcome)>;
    using Failure = std::function<void()>;

    KQLoginRequest() = delete;

    // The call as the kit sends it: `userId` (the typed account name or a stored user id, as
    // text), `password` as it is (the stored one, or the request form of what was typed) and the
    // device identifier in request form as "Udid", which is left out when the keychain holds
    // none; accepted on "11". A screen adds its busy text and its one-request key.
    [[nodiscard]] static KQRequest request(const std::string& userId, const KQRequestForm& password);
    // What an answer to request() says; `password` is the one that was sent.
    [[nodiscard]] static Outcome outcomeOf(const KQAnswer& answer, const KQRequestForm& password);

    // The same call unbound, for the automatic login at launch. Exactly one of the blocks runs,
    // once, on the main queue.
    static void post(const std::string& userId, const KQRequestForm& password, Answered answered,
                     Failure failure);

    // The visitor login of the entrance and login screens, one login at a time per screen: the
    // busy HUD "正在登陆", the login with the visitor's id and stored password, then on "11" the
    // account saved as a visitor's (never connected to messaging) and a new tab bar as the key
    // window's root, whether screen still lives or not; any other status shows the answer's
    // message (the no-network notice when it has none), a failure the no-network notice.
    // `answered` (may be null) runs once the HUD is gone, before the tab bar replaces the
    // screen, with whether the backend accepted the login; it does not run on a failure. While a
    // login of screen runs, nothing is sent.
    static void visitorLogin(ui::ViewController& screen, const KQAccount& visitor,
                             std::function<void(bool accepted)> answered = nullptr);
};
