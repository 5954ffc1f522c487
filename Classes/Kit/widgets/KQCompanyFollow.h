#pragma once

#include <memory>
#include <string>

namespace ui {
class Button;
class ViewController;
}  // namespace ui

// Following a company: the follow buttons of the company pages and of the company summary send
// the same request (community service, CommunityContacts/AddOrDelAttention) and read a button's
// selected state as "following".
class KQCompanyFollow {
  public:
    static constexpr const char* kController = "CommunityContacts";
    static constexpr const char* kAction = "AddOrDelAttention";
    static constexpr const char* kBusyText = "正在加载";
    static constexpr const char* kDoneText = "操作成功";

    KQCompanyFollow() = delete;

    // The follow button's action on screen. A visitor gets the login screen (the visitor gate of
    // the screen's navigation controller) and nothing is sent. Otherwise, with the busy HUD, asks
    // to unfollow ("0") when the button is selected, else to follow ("1"), the company whose
    // account id is companyId (plain text; it is put in request form here). The button flips
    // only on status "1" (announcing kDoneText when announceSuccess); another status shows the
    // answer's message and leaves the button; a transport failure only hides the HUD. The
    // screen and the button are held weakly while the request runs.
    static void toggle(ui::ViewController& screen, const std::shared_ptr<ui::Button>& button,
                       const std::string& companyId, bool announceSuccess);
};
