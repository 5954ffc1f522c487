#pragma once

#include <memory>

namespace ui {
class ViewController;
}

// "Refresh all positions", the same action on the company's home tab and in its centre: every
// posted position of the stored account is moved to the front of the lists.
//
// A visitor sends nothing: screen pushes nothing of its own, which the tab's visitor gate turns
// into the login screen. Otherwise MemberContacts/UpdateAllJobUp goes out with the account's
// headers and the confirmation HUD (kRefreshedText on the last window, kHudSeconds) shows only
// when the answer's status is "1"; a refused answer shows its message (the no-network notice
// when it has none), a transport failure the no-network notice. Nothing shows once screen is
// gone. While screen's request runs, another sends nothing.
class KQRefreshAllPositions {
  public:
    KQRefreshAllPositions() = delete;

    static constexpr const char* kRefreshedText =
        "刷新职位成功！桥小宝已经尽力将您的职位排到前列，请静待佳音！祝您快速找到好人才！";
    static constexpr double kHudSeconds = 2.0;
    static constexpr double kLabelWidth = 250;
    static constexpr double kLabelHeight = 65;

    static void refreshPosition(const std::shared_ptr<ui::ViewController>& screen);
};
