/*
 * Runs sharing from the choice of a target to a recorded result. presentShareSheet() takes a
 * snapshot of the content and the usable targets and puts a view on a window; the view's choice
 * goes through chooseSheetTarget() to share(), which checks it and adds it to the sent list. A
 * separate path, handleOpenURL(), recognises callback URLs by schemes derived from the configured
 * ids. All of it works on one State without a lock, so calls must not overlap on different
 * threads.
 */
#include "platform/kits/Share.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <set>

#include "platform/base/Reset.h"
#include "platform/kits/ShareSheetView.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace kits {
namespace {

// The three targets share one app and one configuration, so install state and keys are handled for
// them as a group.
bool isWechat(ShareTarget target) {
    return target == ShareTarget::WechatSession || target == ShareTarget::WechatTimeline ||
           target == ShareTarget::WechatFavorite;
}

bool isQQ(ShareTarget target) {
    return target == ShareTarget::QQ || target == ShareTarget::Qzone;
}

std::string lowered(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The scheme of an absolute URL, lower-cased; "" when the text has none (RFC 3986 syntax).
std::string schemeOf(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lowered(url.substr(0, colon));
}

ShareResult failure(ShareTarget target, std::string error) {
    ShareResult result;
    result.target = target;
    result.error = std::move(error);
    return result;
}

}  // namespace

// setAppInstalled() walks this list, so a target left out of it would never have its install state
// stored.
const std::vector<ShareTarget>& allShareTargets() {
    static const std::vector<ShareTarget> targets = {ShareTarget::Weibo,          ShareTarget::QQ,
                                                     ShareTarget::Qzone,          ShareTarget::WechatSession,
                                                     ShareTarget::WechatTimeline, ShareTarget::WechatFavorite,
                                                     ShareTarget::Email};
    return targets;
}

std::string shareTargetName(ShareTarget target) {
    switch (target) {
        case ShareTarget::Weibo:
            return "weibo";
        case ShareTarget::QQ:
            return "qq";
        case ShareTarget::Qzone:
            return "qzone";
        case ShareTarget::WechatSession:
            return "wechatSession";
        case ShareTarget::WechatTimeline:
            return "wechatTimeline";
        case ShareTarget::WechatFavorite:
            return "wechatFavorite";
        case ShareTarget::Email:
            return "email";
    }
    // Reached only by a value outside the enumerators; the switch has no default case.
    return "unknown";
}

struct Share::State {
    std::string appKey;
    ShareTargetConfig qq;
    ShareTargetConfig wechat;
    ShareTargetConfig weibo;
    // A target is hidden only when it is in both this set and missingApps; being in one of them
    // changes nothing in availableTargets().
    std::set<ShareTarget> hiddenWhenMissing;
    std::set<ShareTarget> missingApps;
    std::map<ShareTarget, std::string> titles;
    std::map<ShareTarget, std::string> urls;
    std::optional<ShareSheet> sheet;
    std::shared_ptr<ShareSheetView> sheetView;
    std::vector<ShareResult> sent;
    std::vector<std::string> handledURLs;
};

Share& Share::shared() {
    static Share* instance = [] {
        auto* share = new Share;
        base::registerReset([share] { share->reset(); });
        return share;
    }();
    return *instance;
}

Share::Share() : state_(std::make_unique<State>()) {}
Share::~Share() = default;

void Share::reset() {
    // The view must leave its window first: State holds the handle used to remove it, and
    // replacing State would drop that handle with the view still in place.
    removeSheetView();
    state_ = std::make_unique<State>();
}

void Share::removeSheetView() {
    if (state_->sheetView) state_->sheetView->removeFromSuperview();
    state_->sheetView.reset();
}

void Share::setAppKey(const std::string& appKey) {
    state_->appKey = appKey;
}
std::string Share::appKey() const {
    return state_->appKey;
}

void Share::configureQQ(const std::string& appId, const std::string& appKey, const std::string& url) {
    state_->qq = {appId, appKey, url};
}

void Share::configureWechat(const std::string& appId, const std::string& appSecret, const std::string& url) {
    state_->wechat = {appId, appSecret, url};
}

void Share::configureWeibo(const std::string& appKey, const std::string& appSecret,
                           const std::string& redirectUrl) {
    // Weibo registers by key alone; its "app id" is the key.
    state_->weibo = {appKey, appSecret, redirectUrl};
}

// Email belongs to no family and gets an empty configuration, which is why share() exempts it from
// the app id check.
ShareTargetConfig Share::configuration(ShareTarget target) const {
    if (isQQ(target)) return state_->qq;
    if (isWechat(target)) return state_->wechat;
    if (target == ShareTarget::Weibo) return state_->weibo;
    return {};
}

// Calls add up, and only the targets named are covered: hiding QQ does not hide Qzone, although
// setAppInstalled() treats them as one app.
void Share::hideWhenNotInstalled(const std::vector<ShareTarget>& targets) {
    state_->hiddenWhenMissing.insert(targets.begin(), targets.end());
}

void Share::setAppInstalled(ShareTarget target, bool installed) {
    // One app serves several targets, so the answer covers its whole family.
    for (ShareTarget each : allShareTargets()) {
        // Marking QQ as missing marks Qzone too, and any WeChat target marks all three. Weibo and
        // Email match only themselves.
        const bool sameApp =
            each == target || (isQQ(each) && isQQ(target)) || (isWechat(each) && isWechat(target));
        if (!sameApp) continue;
        if (installed)
            state_->missingApps.erase(each);
        else
            state_->missingApps.insert(each);
    }
}

bool Share::isAppInstalled(ShareTarget target) const {
    // An app counts as installed until setAppInstalled() says otherwise.
    return !state_->missingApps.contains(target);
}

std::vector<ShareTarget> Share::availableTargets(const std::vector<ShareTarget>& requested) const {
    std::vector<ShareTarget> available;
    for (ShareTarget target : requested) {
        const bool hidden = state_->hiddenWhenMissing.contains(target) && !isAppInstalled(target);
        // Repeats are dropped by searching the result, which keeps the requested order: Email, QQ,
        // Email gives Email, QQ.
        if (hidden || std::find(available.begin(), available.end(), target) != available.end()) continue;
        available.push_back(target);
    }
    return available;
}

void Share::setTitle(ShareTarget target, const std::string& title) {
    state_->titles[target] = title;
}
void Share::setUrl(ShareTarget target, const std::string& url) {
    state_->urls[target] = url;
}

std::vector<ShareTarget> Share::presentShareSheet(const std::shared_ptr<ui::ViewController>& presenter,
                                                  const std::string& appKey, const std::string& text,
                                                  const std::optional<std::string>& image,
                                                  const std::vector<ShareTarget>& targets) {
    ShareSheet sheet;
    // An empty key falls back to the one from setAppKey().
    sheet.appKey = appKey.empty() ? state_->appKey : appKey;
    sheet.text = text;
    sheet.image = image;
    sheet.targets = availableTargets(targets);
    // Titles and URLs are copied for the shown targets, so a later setTitle() or setUrl() does not
    // alter a sheet that is already open.
    for (ShareTarget target : sheet.targets) {
        if (auto it = state_->titles.find(target); it != state_->titles.end())
            sheet.titles[target] = it->second;
        if (auto it = state_->urls.find(target); it != state_->urls.end()) sheet.urls[target] = it->second;
    }
    // Must be stored before showSheetView(), which reads the targets from it. A sheet still open
    // is replaced without a result.
    state_->sheet = std::move(sheet);
    showSheetView(presenter);
    return state_->sheet->targets;
}

void Share::showSheetView(const std::shared_ptr<ui::ViewController>& presenter) {
    removeSheetView();
    ui::Window* window = presenter && presenter->isViewLoaded() ? presenter->view()->window() : nullptr;
    if (!window) window = ui::Application::shared().keyWindow();
    // Without a window the sheet stays open with no view, so presentedSheet() still returns it and
    // chooseSheetTarget() still works.
    if (!window) return;
    // The callbacks hold this object and not State, so they look up whatever State is current when
    // they run. The result of chooseSheetTarget() is dropped here; a successful share can still be
    // found in sentShares().
    auto view = ShareSheetView::make(
        window->bounds(), state_->sheet->targets, [this](ShareTarget target) { chooseSheetTarget(target); },
        [this] { dismissShareSheet(); });
    window->addSubview(view);
    view->layoutIfNeeded();
    state_->sheetView = std::move(view);
}

std::shared_ptr<ShareSheetView> Share::presentedSheetView() const {
    return state_->sheetView;
}

std::optional<ShareSheet> Share::presentedSheet() const {
    return state_->sheet;
}

void Share::dismissShareSheet() {
    state_->sheet.reset();
    removeSheetView();
}

// Any choice closes the sheet, even a refused one: if Email is chosen on a sheet showing only QQ,
// the call fails, and a second choice then fails because no sheet is open.
ShareResult Share::chooseSheetTarget(ShareTarget target) {
    if (!state_->sheet) return failure(target, "no share sheet is open");
    const ShareSheet sheet = std::move(*state_->sheet);
    // Moving the content out leaves the optional engaged, so it has to be reset for the sheet to
    // count as closed.
    state_->sheet.reset();
    removeSheetView();
    if (std::find(sheet.targets.begin(), sheet.targets.end(), target) == sheet.targets.end())
        return failure(target, "the share sheet does not show " + shareTargetName(target));
    std::optional<std::string> title;
    std::optional<std::string> url;
    if (auto it = sheet.titles.find(target); it != sheet.titles.end()) title = it->second;
    if (auto it = sheet.urls.find(target); it != sheet.urls.end()) url = it->second;
    // share() checks the target again, so one whose app was marked missing after the sheet opened
    // can still be refused.
    return share(target, title, sheet.text, url, sheet.image);
}

// The checks run in order and the first that fails gives the error; a refused share is not added
// to the sent list.
ShareResult Share::share(ShareTarget target, const std::optional<std::string>& title, const std::string& text,
                         const std::optional<std::string>& url, const std::optional<std::string>& image) {
    if (availableTargets({target}).empty())
        return failure(target, "the app of " + shareTargetName(target) + " is not installed");
    if (target != ShareTarget::Email && configuration(target).appId.empty())
        return failure(target, shareTargetName(target) + " is not configured");
    // A title alone is not enough, while an image or URL that is present counts even if its string
    // is empty.
    if (text.empty() && !image && !url) return failure(target, "nothing to share");
    ShareResult result;
    result.ok = true;
    result.target = target;
    result.title = title;
    result.text = text;
    result.url = url;
    result.image = image;
    state_->sent.push_back(result);
    return result;
}

std::vector<ShareResult> Share::sentShares() const {
    return state_->sent;
}

bool Share::handleOpenURL(const std::string& url) {
    const std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    // Built anew on each call, so a changed configuration takes effect at once. Ids are
    // lower-cased to match schemeOf(), and empty ones are skipped, as otherwise a bare "wb" or
    // "tencent" would match.
    std::vector<std::string> known;
    if (!state_->wechat.appId.empty()) known.push_back(lowered(state_->wechat.appId));
    if (!state_->weibo.appId.empty()) known.push_back("wb" + lowered(state_->weibo.appId));
    const std::string& qqId = state_->qq.appId;
    if (!qqId.empty()) {
        known.push_back("tencent" + lowered(qqId));
        unsigned long number = 0;
        const auto [end, error] = std::from_chars(qqId.data(), qqId.data() + qqId.size(), number);
        // The hexadecimal form is added only if the whole id is a decimal number that fits 32
        // bits, which keeps it to eight digits. An id of "1000" is then known as both
        // "tencent1000" and "qq000003e8".
        if (error == std::errc() && end == qqId.data() + qqId.size() && number <= 0xFFFFFFFFul) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "qq%08lx", number);
            known.push_back(hex);
        }
    }
    if (std::find(known.begin(), known.end(), scheme) == known.end()) return false;
    // Only recognised URLs are kept, in their original spelling.
    state_->handledURLs.push_back(url);
    return true;
}

std::vector<std::string> Share::handledURLs() const {
    return state_->handledURLs;
}

}  // namespace kits
