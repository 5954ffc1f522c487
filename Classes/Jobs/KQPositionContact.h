#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct KQAccount;

namespace ui {
class Button;
class ViewController;
struct PopupMenuItem;
}

// What the position pages share when a seeker contacts a company or passes a position on: the
// numbers of a telephone text, the "tel:" URL of a number, the share link and the share texts.
// Pure functions of their arguments apart from dial() and share(), which act on the main thread.
namespace KQPositionContact {

// The call sheet's title, the same on every position page.
inline constexpr const char* kCallSheetTitle =
    "请在通话中说明您是通过宽桥轩获取到该招聘信息，以便企业后续快速联系到您！";
// The share sheet's title.
inline constexpr const char* kShareTitle = "【宽桥轩招聘】";

// The numbers of a telephone text holding several separated by "、", in order, empty pieces
// dropped ("a、、b" gives "a" and "b"). Both the call sheet and the SMS recipients use it.
[[nodiscard]] std::vector<std::string> splitNumbers(std::string_view tel);

// The "tel:" URL of the number (base::telephone::url: digits, "+", "-" and blanks only);
// nullopt when no number is left, so that a text without a number opens nothing.
[[nodiscard]] std::optional<std::string> telURL(std::string_view number);
// Opens telURL(number) through the application; false when there is no URL or it did not open.
bool dial(std::string_view number);
// Shows the contact menu of an action bar (small grey centred rows, no shadow, a dimmed
// background) in the screen's view, pointing at the button that opened it.
void showContactMenu(ui::ViewController& screen, const ui::Button& from, std::vector<ui::PopupMenuItem> items);

// The position's page on the home service: root + "/Share/JobDetails/" + four segments, each in
// request form and made URL-safe: the account's user id, the cipher of the EMPTY text where the
// password stood (a link goes to others, a password must not), the position id and the company
// id. No account: the user segment is the cipher of the empty text too.
[[nodiscard]] std::string shareLink(const KQAccount* account, std::string_view positionId,
                                    std::string_view companyId);

struct ShareTexts {
    std::string title;        // kShareTitle
    std::string detailTitle;  // "【宽桥轩招聘】<company>正在热招<post>，待遇<payroll>。\r\n<link>"
    std::string text;         // "<company>正在热招<post>，待遇<payroll>。\r\n【宽桥轩招聘】\r\n<link>"
    std::string url;          // the link
};
// The share texts of a position; payroll is the raw band as the backend writes it.
[[nodiscard]] ShareTexts shareTexts(std::string_view companyName, std::string_view postName,
                                    std::string_view payroll, const std::string& link);
// Opens the app's share sheet on the screen with the texts.
void share(const std::shared_ptr<ui::ViewController>& screen, const ShareTexts& texts);

}  // namespace KQPositionContact
