#pragma once

namespace ui {
class ViewController;
}

// "Refresh resume", the same action on the seeker's home tab and in the seeker's personal
// centre: the stored account's resume is moved to the front of the companies' lists
// (MemberContacts/UpdatePersonalResume with the account's headers).
//
// The confirmation (kRefreshedText, a white multi-line label of kLabelWidth x kLabelHeight on
// the last window, gone after kNoteSeconds) shows only when the answer's status is "1"; a
// refused answer shows its message in the error HUD (the no-network notice when it has none),
// a transport failure the no-network notice. The answer is bound to screen: nothing shows once
// it is gone. Visitors are the caller's to stop. Main thread.
namespace KQResumeRefresh {

constexpr const char* kRefreshedText = "刷新简历成功！桥小宝已经尽力将您的简历排到前列，请静候佳音！";
constexpr double kNoteSeconds = 1.0;
constexpr double kLabelWidth = 250;
constexpr double kLabelHeight = 65;

void refreshResume(ui::ViewController& screen);

}  // namespace KQResumeRefresh
