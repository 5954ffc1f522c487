#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ViewController;
}

namespace kits {

class ShareSheetView;

// The share sheet's targets, in the order the app lists them.
enum class ShareTarget { Weibo, QQ, Qzone, WechatSession, WechatTimeline, WechatFavorite, Email };

// All seven, in that order.
const std::vector<ShareTarget>& allShareTargets();
// "weibo", "qq", "qzone", "wechatSession", "wechatTimeline", "wechatFavorite", "email".
std::string shareTargetName(ShareTarget target);

// What a target's app is registered with: QQ and Qzone share the QQ entry, the three WeChat
// targets the WeChat entry. appKey holds the target's key or secret: never log it.
struct ShareTargetConfig {
    std::string appId;
    std::string appKey;
    std::string url;  // the web address (QQ, WeChat) or the sign-on callback address (Weibo)
};

// What one share hands to its target; ok false (with error set) when nothing would be sent.
struct ShareResult {
    bool ok = false;
    std::string error;
    ShareTarget target = ShareTarget::Email;
    std::optional<std::string> title;
    std::string text;
    std::optional<std::string> url;
    std::optional<std::string> image;  // an image name of the bundle or a file path
};

// An open share sheet: the text and image for every target, each target's own title and
// link as set before it opened, and the targets it shows.
struct ShareSheet {
    std::string appKey;
    std::string text;
    std::optional<std::string> image;
    std::vector<ShareTarget> targets;
    std::map<ShareTarget, std::string> titles;
    std::map<ShareTarget, std::string> urls;
};

// The social-share client kit. It keeps its configuration and, instead of talking to other
// apps, records and hands back exactly what a share would send. Main thread only.
class Share {
  public:
    static Share& shared();

    void setAppKey(const std::string& appKey);
    [[nodiscard]] std::string appKey() const;

    void configureQQ(const std::string& appId, const std::string& appKey, const std::string& url);
    void configureWechat(const std::string& appId, const std::string& appSecret, const std::string& url);
    void configureWeibo(const std::string& appKey, const std::string& appSecret,
                        const std::string& redirectUrl);
    [[nodiscard]] ShareTargetConfig configuration(ShareTarget target) const;

    // These targets leave the sheet when their app is not on the device. Which apps are
    // there is the sandbox's to say: all of them until setAppInstalled says otherwise.
    void hideWhenNotInstalled(const std::vector<ShareTarget>& targets);
    void setAppInstalled(ShareTarget target, bool installed);
    [[nodiscard]] bool isAppInstalled(ShareTarget target) const;
    // requested without the hidden targets, in the requested order, without repeats.
    [[nodiscard]] std::vector<ShareTarget> availableTargets(const std::vector<ShareTarget>& requested) const;

    // A target's own title and link for the next sheet; kept until set again.
    void setTitle(ShareTarget target, const std::string& title);
    void setUrl(ShareTarget target, const std::string& url);

    // Opens the sheet (replacing an open one) and returns the targets it shows. appKey may
    // be empty: the kit's own key is used. The sheet shows as a ShareSheetView over the
    // presenter's window (the key window when the presenter is not on screen; with no window
    // at all it is only kept): a tapped target does what chooseSheetTarget does, a tap beside
    // it or on its cancel button what dismissShareSheet does.
    std::vector<ShareTarget> presentShareSheet(const std::shared_ptr<ui::ViewController>& presenter,
                                               const std::string& appKey, const std::string& text,
                                               const std::optional<std::string>& image,
                                               const std::vector<ShareTarget>& targets);
    std::vector<ShareTarget> presentShareSheet(const std::string& appKey, const std::string& text,
                                               const std::optional<std::string>& image,
                                               const std::vector<ShareTarget>& targets) {
        return presentShareSheet(nullptr, appKey, text, image, targets);
    }
    [[nodiscard]] std::optional<ShareSheet> presentedSheet() const;
    // The open sheet's view; nullptr when none shows.
    [[nodiscard]] std::shared_ptr<ShareSheetView> presentedSheetView() const;
    // The user picks a target of the open sheet: it closes and that target is shared to with
    // the sheet's text and image and the target's title and link. An error when no sheet is
    // open or it does not show the target.
    ShareResult chooseSheetTarget(ShareTarget target);
    void dismissShareSheet();

    // Shares to one target directly. Errors: the target is hidden, its app is not
    // configured, or there is nothing to send.
    ShareResult share(ShareTarget target, const std::optional<std::string>& title, const std::string& text,
                      const std::optional<std::string>& url, const std::optional<std::string>& image);
    // Every share that was sent, oldest first.
    [[nodiscard]] std::vector<ShareResult> sentShares() const;

    // A URL a target's app opens the app with after a share or sign-on: its scheme is the
    // WeChat app id, "tencent" + the QQ app id, "QQ" + the QQ app id in 8 hex digits, or "wb"
    // + the Weibo app key (case does not matter). True when it is one of those.
    bool handleOpenURL(const std::string& url);
    [[nodiscard]] std::vector<std::string> handledURLs() const;

    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

  private:
    Share();
    ~Share();
    void reset();
    void showSheetView(const std::shared_ptr<ui::ViewController>& presenter);
    void removeSheetView();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace kits
