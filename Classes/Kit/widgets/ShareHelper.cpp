/*
 * Prepares titles, links and text for the share kit and opens its sheet. Sharing the app runs in
 * stages: the backend supplies title, content and link, the content is trimmed to the text limit,
 * and the result goes through the same general call as other shares. Links to share pages are
 * built separately and need no request.
 */
#include "Classes/Kit/widgets/ShareHelper.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/KQHeaderValue.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/kits/Share.h"
#include "platform/ui/ViewController.h"

namespace {

using kits::ShareTarget;

}  // namespace

void ShareHelper::shareWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                          const std::string& title, const std::string& detailTitle,
                                          const std::string& text, const std::string& url) {
    auto& share = kits::Share::shared();
    // The kit object is shared, so titles and links are filled in before the sheet is presented.
    for (ShareTarget target :
         {ShareTarget::WechatSession, ShareTarget::QQ, ShareTarget::Qzone, ShareTarget::Email})
        share.setTitle(target, title);
    for (ShareTarget target : {ShareTarget::WechatTimeline, ShareTarget::WechatFavorite})
        share.setTitle(target, detailTitle);
    // E-mail gets a title above but no link here; when the app is shared, its text already ends
    // with the link.
    for (ShareTarget target : {ShareTarget::WechatSession, ShareTarget::WechatTimeline,
                               ShareTarget::WechatFavorite, ShareTarget::QQ, ShareTarget::Qzone})
        share.setUrl(target, url);
    share.presentShareSheet(viewController, "", text, std::string(kShareImage), kits::allShareTargets());
}

void ShareHelper::shareWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                          const std::string& title, const std::string& text,
                                          const std::string& url) {
    shareWithViewController(viewController, title, text, text, url);
}

void ShareHelper::shareAppWithViewController(const std::shared_ptr<ui::ViewController>& viewController) {
    const auto account = KQAccountTool::account();
    if (!viewController) return;
    KQRequest request{KQService::Center, "MemberContacts", "ShareKQXAPP",
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = kPreparing;
    // A screen that went while the texts came has nowhere to show the sheet.
    KQBackendRequest::sendAccepted(
        *viewController, std::move(request), [](ui::ViewController& screen, const nlohmann::json& answer) {
            const nlohmann::json record = KQBackendRequest::lastUserInfo(answer);
            // Four arguments select the overload that composes the text, not this one again, so no
            // second request is sent.
            shareAppWithViewController(screen.shared_from_this(), KQBackendRequest::text(record, "title"),
                                       KQBackendRequest::text(record, "content"),
                                       KQBackendRequest::text(record, "url"));
        });
}

void ShareHelper::shareAppWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                             const std::string& title, const std::string& content,
                                             const std::string& url) {
    const std::string titleMark = "【" + title + "】";
    // The title mark and link come after the content, so trimming the content never costs either
    // of them.
    const std::string text = fittedContent(content, titleMark, url) + titleMark + url;
    shareWithViewController(viewController, title, titleMark + text, text, url);
}

std::string ShareHelper::fittedContent(const std::string& content, const std::string& titleMark,
                                       const std::string& url) {
    // A link of 41 units weighs 20.5; with a title mark of 6 that makes 26.5, rounded up to 27,
    // and leaves a budget of 113. Content of 113 units stays whole, while 114 is cut to at most
    // 112 plus the ellipsis. Since the link counts half, the full text can exceed 140 real units.
    const double linkWeight = 0.5 * double(base::text::utf16Length(url));
    const long budget =
        kShareTextLimit - long(std::ceil(linkWeight + double(base::text::utf16Length(titleMark))));
    if (long(base::text::utf16Length(content)) <= budget) return content;
    // Must come before the cut: with a budget of 0, budget - 1 would become a huge unsigned length
    // and nothing would be trimmed.
    if (budget < 1) return {};
    return base::text::utf16Prefix(content, size_t(budget - 1)) + "…";
}

std::string ShareHelper::sharePageLink(std::string_view page, std::string_view userId,
                                       std::string_view firstId, std::string_view secondId) {
    std::string link = KQHomeServiceURL() + "/Share/" + std::string(page);
    // The order is fixed by position: dropping the empty second entry would shift both ids one
    // place. Each text is made safe for a path by itself, so the slashes added here remain
    // separators.
    for (std::string_view text : {userId, std::string_view(), firstId, secondId})
        link += "/" + Des::replaceURLCode(KQRequestForm::of(text).value());
    return link;
}
