#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class ViewController;
}  // namespace ui

// Following a company or a person: the follow buttons of the company pages and of the company
// summary, and the screens that follow persons, send the same request (community service,
// CommunityContacts/AddOrDelAttention); a button's selected state reads as "following".
class KQCompanyFollow {
  public:
    static constexpr const char* kController = "CommunityContacts";
    static constexpr const char* kAction = "AddOrDelAttention";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr const char* kDoneText = "操作成功";

    KQCompanyFollow() = delete;

    // The request alone: with the busy HUD saying busyText, asks to follow (follow true, "1") or
    // to unfollow ("0") the account userId (plain text; it is put in request form here). One
    // request at a time per screen and account: while one for userId runs from screen, another
    // is not sent and false comes back. Ends as every call does (a refusal or a failed call says
    // why); accepted gets the answer's envelope, on the main queue, while the screen lives.
    // Sends for any account: the caller keeps visitors out.
    static bool follow(ui::ViewController& screen, const std::string& userId, bool follow,
                       std::function<void(const nlohmann::json& envelope)> accepted,
                       const std::string& busyText = kBusyText);
    // As follow, for a change whose consequences must land even once screen is gone (a
    // friendship ended takes its conversation with it): accepted runs whether screen lives or
    // not; screen only keys one request at a time.
    static bool followOutliving(ui::ViewController& screen, const std::string& userId, bool follow,
                                std::function<void(const nlohmann::json& envelope)> accepted,
                                const std::string& busyText = kBusyText);

    // The follow button's action on screen. A visitor gets the login screen (the visitor gate of
    // the screen's navigation controller) and nothing is sent. Otherwise follows the company
    // whose account id is companyId, or unfollows it when the button is selected. The button
    // takes the state asked for only on status "1" (announcing kDoneText when
    // announceSuccess); another status shows the answer's message and leaves the button; a
    // transport failure only hides the HUD. A tap while the request runs sends nothing. The
    // button is held weakly while the request runs.
    static void toggle(ui::ViewController& screen, const std::shared_ptr<ui::Button>& button,
                       const std::string& companyId, bool announceSuccess);
};
