/*
 * Turns a company's telephone text into numbers that can be dialled, and builds and opens what is
 * sent out when a position is shared. Dialling takes a single number, so a text with several goes
 * through splitNumbers first. Sharing runs in three steps that feed each other: shareLink, then
 * shareTexts with that link, then share. No state is kept between calls.
 */
#include "Classes/Jobs/KQPositionContact.h"

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/base/Telephone.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ViewController.h"

namespace KQPositionContact {

namespace {

constexpr std::string_view kSeparator = "、";

std::string headline(std::string_view companyName, std::string_view postName, std::string_view payroll) {
    std::string text;
    text.append(companyName)
        .append("正在热招")
        .append(postName)
        .append("，待遇")
        .append(payroll)
        .append("。");
    return text;
}

}  // namespace

// The last piece has no separator after it, so npos ends the loop once that piece is taken. For
// "a、b、" the third pass starts at tel.size(), finds an empty piece, drops it and stops.
std::vector<std::string> splitNumbers(std::string_view tel) {
    std::vector<std::string> numbers;
    size_t start = 0;
    while (start <= tel.size()) {
        const size_t end = tel.find(kSeparator, start);
        const std::string_view piece = tel.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) numbers.emplace_back(piece);
        if (end == std::string_view::npos) break;
        // The separator is one character but several bytes in UTF-8; skipping its full size keeps
        // the next piece from starting inside it.
        start = end + kSeparator.size();
    }
    return numbers;
}

std::optional<std::string> telURL(std::string_view number) {
    return base::telephone::url(number);
}

bool dial(std::string_view number) {
    const auto url = telURL(number);
    return url && ui::Application::shared().openURL(*url);
}

void showContactMenu(ui::ViewController& screen, const ui::Button& from,
                     std::vector<ui::PopupMenuItem> items) {
    auto view = screen.view();
    if (!view) return;
    ui::PopupMenuOptions options;
    options.titleFont = ui::Font::systemFont(12);
    options.arrowSize = 9;
    options.marginX = 7;
    options.marginY = 7;
    options.itemSpacing = 15;
    options.cornerRadius = 0;
    options.maskToBackground = true;
    options.hasShadow = false;
    options.separatorLines = true;
    options.separatorLineHasInsets = true;
    options.textColor = ui::Color::rgb(0.4, 0.4, 0.4);
    options.menuBackgroundColor = ui::Color::white();
    // The button's bounds are in its own coordinates, while the menu is placed in the screen's
    // view, so they are converted first.
    const ui::Rect rect = from.convertRectToView(from.bounds(), view.get());
    ui::PopupMenu::showMenuInView(*view, rect, std::move(items), options);
}

std::string shareLink(const KQAccount* account, std::string_view positionId, std::string_view companyId) {
    // The stored password is a cipher of the app's fixed key: anyone holding the link could read
    // it. The page keeps its four segments; the password's is the cipher of nothing.
    return ShareHelper::sharePageLink("JobDetails", account ? account->UserId : std::string(), positionId,
                                      companyId);
}

ShareTexts shareTexts(std::string_view companyName, std::string_view postName, std::string_view payroll,
                      const std::string& link) {
    const std::string line = headline(companyName, postName, payroll);
    ShareTexts texts;
    texts.title = kShareTitle;
    texts.text = line + "\r\n" + kShareTitle + "\r\n" + link;
    // Here the title leads on the headline's own line; in text it stands on a separate line
    // between headline and link.
    texts.detailTitle = std::string(kShareTitle) + line + "\r\n" + link;
    texts.url = link;
    return texts;
}

void share(const std::shared_ptr<ui::ViewController>& screen, const ShareTexts& texts) {
    ShareHelper::shareWithViewController(screen, texts.title, texts.detailTitle, texts.text, texts.url);
}

}  // namespace KQPositionContact
