#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

// Shielding a user (community service, CommunityContacts/ShieldAttention): the status menu and
// the personal home page's bar send the same request.
class KQShieldUser {
  public:
    static constexpr const char* kController = "CommunityContacts";
    static constexpr const char* kAction = "ShieldAttention";

    KQShieldUser() = delete;

    // Asks to shield (shield true, "1") or to unshield ("0") the account userId, with busyText
    // in the HUD when given. One request at a time per screen and account: while one runs,
    // another is not sent and false comes back. Ends as every call does (a refusal or a failed
    // call says why); accepted gets the answer's envelope, on the main queue, while screen lives.
    static bool shield(ui::ViewController& screen, const std::string& userId, bool shield,
                       const std::optional<std::string>& busyText,
                       std::function<void(const nlohmann::json& envelope)> accepted);
};
