#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ui {
class ViewController;
}

// Sharing through the social-share kit: fills each target's title and link and opens its
// share sheet on a screen; sharing the app itself takes its texts from the backend first.
// Class methods only; it keeps nothing. Main thread only.
class ShareHelper {
  public:
    ShareHelper() = delete;

    // The app's image that goes with every share.
    static constexpr const char* kShareImage = "icon";
    static constexpr const char* kPreparing = "准备分享中";
    // The share text of the app: at most this many UTF-16 units, link and title counted in.
    static constexpr int kShareTextLimit = 140;

    // QQ, Qzone, WeChat chat and e-mail show the title, WeChat moments and favourites the
    // detail title; the WeChat, QQ and Qzone targets carry the link; Weibo gets the text and
    // image only.
    static void shareWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                        const std::string& title, const std::string& detailTitle,
                                        const std::string& text, const std::string& url);
    // The same, the share text doubling as the detail title.
    static void shareWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                        const std::string& title, const std::string& text,
                                        const std::string& url);

    // Asks the backend (MemberContacts/ShareKQXAPP) for the app's title, content and link,
    // then shares them; a refusal shows its message, a failure the no-network notice, and
    // neither opens a sheet.
    static void shareAppWithViewController(const std::shared_ptr<ui::ViewController>& viewController);
    // Shares the app: the content, "【title】" and the link, the content cut (at a whole
    // character, with "…") so that the text stays within the limit, where the link counts half.
    static void shareAppWithViewController(const std::shared_ptr<ui::ViewController>& viewController,
                                           const std::string& title, const std::string& content,
                                           const std::string& url);

    // The link of one of the home service's share pages: "<home root>/Share/<page>/" and four
    // path segments, each the request form of its text made safe for a path: the sharer's user
    // id, the cipher of the empty text where a password once stood (a link goes to others, a
    // password must not), then the two ids of what is shared.
    [[nodiscard]] static std::string sharePageLink(std::string_view page, std::string_view userId,
                                                   std::string_view firstId, std::string_view secondId);

    // The content as it fits beside the title mark and the link within kShareTextLimit UTF-16
    // units, the link counting half: cut to the budget less one and "…" when longer. The cut
    // never halves a character (a surrogate pair stays or goes whole), and a budget below 1
    // leaves no room for any content at all.
    [[nodiscard]] static std::string fittedContent(const std::string& content, const std::string& titleMark,
                                                   const std::string& url);
};
