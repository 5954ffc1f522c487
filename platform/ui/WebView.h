#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/PageDisplayList.h"
#include "platform/ui/PageDrawCost.h"
#include "platform/ui/PageRenderer.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

class Image;
class ImageBox;
class ImageView;
class ScrollView;
class WebView;

// A failed load. kCancelled: a newer load (a link, a redirect, loadRequest again) replaced
// this one before it finished.
struct WebViewError {
    static constexpr int kCancelled = -999;
    static constexpr int kUnsupportedURL = -1002;
    static constexpr int kCannotConnect = -1004;
    // The page renderer failed on a page that has no text to show instead.
    static constexpr int kCannotShowPage = -1016;
    int code = 0;
    std::string message;
};

class WebViewDelegate {
  public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load; false refuses it without any further call.
    virtual bool shouldStartLoadWithRequest(WebView& webView, const std::string& url) { return true; }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void didFailLoadWithError(WebView& webView, const WebViewError& error) {}
};

// What a loader brings back for one address: the page's body, or why there is none.
struct WebPage {
    std::string body;
    std::optional<WebViewError> error;
};

// An argument of a script call: a number or a text (from a JS string literal).
using ScriptArgument = std::variant<double, std::string>;

// A headless page view: it fetches a page through its loader (the app gives it one that speaks
// HTTP), keeps the body and answers "document.title" from the page's <title>. A loaded picture
// shows fitted to its width; a page is laid out with its styles at the view's width in a scroll
// view. Style sheets the page links (http and https) are fetched through the same loader before
// the load finishes; the page's pictures come through ImageLoader afterwards and show as they
// arrive, never holding the load up. A page beyond the layout's limits, or whose layout runs out
// of its budget, shows its text as plain lines. Only http and https addresses are opened;
// anything else fails as an unsupported address. A tap on a link asks the delegate as any load
// does and then opens it if it is a web address (script and local links open nothing). The
// delegate hears start, finish and failure on the main thread.
//
// What one page load may cost the app, whatever the page's shape:
// - Pages are parsed, styled and laid out in the page renderer, a process of their own
//   (PageRenderer.h), never in the app. Its jobs go out and its answers come back, read and
//   checked (readPageAnswer), on a thread of the renderer's; the page's title is read, a picture
//   decoded (within the view's pixels) and a failed page's text read off the main thread too.
// - The main thread's share: once per answer, an index of its items by position (linear in the
//   answer, which PageAnswerLimits bounds); per draw, what the rectangle drawn shows of the items
//   that meet it, however large they are (PagePainter.h), with the Pango layouts of a screen's
//   runs kept for its next draws; per tap, one pass over the links' boxes; for a page shown as
//   text, a label of at most kMaxShownTextBytes. The reader (and the renderer before it) works
//   out the most a draw of any one screen of the answer may do, counted (items, runs,
//   characters and the fonts and glyphs they may need, areas filled and painted, clipped
//   stroke lengths, dashes, curves), and refuses a page past pagedraw::kBudget (PageDrawCost.h):
//   such a page shows as text. One draw of a 375 x 667 screen at scale 2 then stays within
//   about 50 ms in a Release build, whatever the answer holds. The painter keeps the layouts of
//   PagePainter::kMaxKeptLayouts runs at most, and reduced copies of the pictures it draws
//   small (a third of their pixels at most).
// - The app's own memory for a page: its body (at most the loader's answer limit; one larger
//   than the renderer takes, HtmlDocument::kMaxBytes, is shown as its text and never sent), the
//   style sheets it fetched (each cut to kMaxStyleSheetBytes as it comes, kMaxStyleSheetBytesInAll
//   in all, at most kMaxStyleSheets of them; only the part kept is held), one answer of the renderer
//   (PageAnswerLimits::kMaxAnswerBytes at most) and the page drawn from it, its pictures
//   (kPictureBudgetScreens screens of pixels) and the text shown when it fails.
// - While they come: at most kMaxDownloads downloads of the view in flight at once (its style
//   sheets, each ended at kMaxStyleSheetBytes, then its pictures, each at most
//   net::kMaxImageBodyBytes); a picture counts from its request until it is decoded. A picture's
//   bytes wait for a decoder and are decoded within the decode pool's budget, shared by the
//   whole app (net::kImageDecodeBudgetBytes, 128 MB: bytes being read, waiting and decoded, and
//   what their decoding holds, passed by at most one decode's cost; ImageFetcher.h). Once the
//   page's pictures have spent their budget nothing more is fetched for it, and a new load
//   cancels the pictures still to come. A stopped
//   or replaced load, and a view that goes, cancel their page's and style sheets' downloads,
//   which leave the count at once; pictures cancelled from outside (ImageLoader::cancelAll)
//   leave it too, and are asked for again when the view next lays out or a download ends.
// - Time: the style sheets of a load wait kStyleSheetShareOfDeadline of the load's deadline
//   (PageRendererLimits::deadlineSeconds) at most in all, on the app's clock, and the wait counts
//   against that deadline; past it the sheets still out are cancelled and the page is laid out
//   with those that came.
// - The renderer may use PageRendererLimits (resident memory, the load's deadline, CPU, and
//   without a sanitizer its address space); past them it is killed. A renderer that dies, is
//   killed or answers what the reader refuses costs that page only: before the load finished
//   the page shows as plain text and the delegate hears the finish, or, when the page has no
//   text, the failure kCannotShowPage (never both); after it finished (a new layout for a
//   picture or a new size) the page shows as plain text and the delegate hears nothing more.
//   The next page gets a fresh renderer.
// - One renderer is started when a load begins (while the page is fetched) and kept by the view
//   between jobs for the pages of one origin; a page of another origin, or a load begun while a
//   job runs, gets a fresh one.
//
// There is no script engine. What a page's scripts do is stood in for by C++: a page script
// defines named page functions on the view (definePageFunction), and may start navigations
// as a page does when it sets its location (navigateFromPage). A script the app evaluates is
// one call, "name(arg, ...)", whose arguments are numbers or JS string literals; it runs the
// page function of that name and gives its answer. Page functions stay for the view's life:
// the stand-ins play scripts that every page of a site carries. Main thread only.
class WebView : public View {
  public:
    // Stops a download: what it held is let go, and its done may still come (an answer already
    // on its way) or not; the view takes no notice of it either way.
    using Cancel = std::function<void()>;
    // Fetches url and calls done once, on the main thread; hands back what cancels the download
    // (empty for one that cannot be stopped). A body longer than cutAt is cut there as it comes
    // (the transfer ends, and done gets what came); without cutAt, a body past the loader's own
    // limit fails the download.
    using Loader = std::function<Cancel(const std::string& url, std::optional<size_t> cutAt,
                                        std::function<void(WebPage)> done)>;
    // A page function: the call's arguments in order, its answer as text ("" for none).
    using PageFunction = std::function<std::string(const std::vector<ScriptArgument>& arguments)>;

    // Pages over HTTP. An HTTP error status still brings a page to show (the server's own
    // error page); only a transport failure fails the load. A cancelled download ends its
    // request.
    static Loader httpLoader();

    explicit WebView(Rect frame = {});
    ~WebView() override;
    std::string className() const override { return "WebView"; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    virtual void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setLoader(Loader loader) { loader_ = std::move(loader); }

    bool scalesPageToFit = false;

    // Starts loading url, cancelling a load still running (its delegate hears kCancelled).
    void loadRequest(const std::string& url);
    void stopLoading();
    [[nodiscard]] bool isLoading() const { return loading_; }
    // The address of the last load that was allowed to start; empty before.
    [[nodiscard]] const std::string& currentURL() const { return url_; }
    // The body of the last page that finished loading.
    [[nodiscard]] const std::string& pageBody() const { return body_; }
    // "document.title" gives the loaded page's title; a call of a page function gives its
    // answer; anything else (unknown names, malformed calls) gives "".
    [[nodiscard]] std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const;

    // Defines (or replaces) a page function; an empty function removes it.
    void definePageFunction(const std::string& name, PageFunction function);
    [[nodiscard]] bool hasPageFunction(const std::string& name) const;
    // The page sets its location: the delegate is asked as for any load, then the address
    // loads (bridge addresses the delegate refuses go no further).
    void navigateFromPage(const std::string& url);

    // text as a JS string literal in single quotes: "'", "\\", CR, LF, U+2028, U+2029 and the
    // other control characters escaped, so the literal can stand inside any script.
    [[nodiscard]] static std::string javaScriptStringLiteral(const std::string& text);
    // A call "name(arg, ...)" split into its name and arguments: numbers and JS string
    // literals ('...' or "..." with the usual escapes); nullopt for anything else.
    struct ScriptCall {
        std::string name;
        std::vector<ScriptArgument> arguments;
    };
    [[nodiscard]] static std::optional<ScriptCall> parseScriptCall(const std::string& script);

    // The text of the first <title> element, entities decoded and blanks collapsed.
    [[nodiscard]] static std::string titleOfPage(const std::string& html);
    [[nodiscard]] static bool isWebAddress(const std::string& url);
    // The text a reader sees in a page: no markup, scripts or styles; blocks on lines of their
    // own; entities decoded.
    [[nodiscard]] static std::string textOfPage(const std::string& html);

    void layoutSubviews() override;
    // What shows the loaded page, inside scrollView(): an image view, the laid-out page or a
    // label of plain text; none before a page has loaded.
    [[nodiscard]] std::shared_ptr<View> pageView() const { return pageView_; }
    [[nodiscard]] std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    // The laid-out page shown (its height, its pictures' and links' boxes, its text runs with
    // their fonts), as the renderer last laid it out; null for a picture, a page shown as text,
    // or before a load.
    [[nodiscard]] const PageDisplayList* shownPage() const { return shown_.get(); }
    // What the last draw of the laid-out page did (PagePainter::lastDraw); nothing before the
    // page shown was drawn or when it is not a laid-out page.
    [[nodiscard]] PageDrawWork lastPageDraw() const;
    // A job is out with the page's renderer (building the page, or laying it out again).
    [[nodiscard]] bool isRendering() const { return rendering_.inFlight; }
    // The text a reader sees in the page shown ("" for a picture).
    [[nodiscard]] std::string pageText() const;
    // The limits of the renderers this view starts from now on.
    void setRendererLimits(const PageRendererLimits& limits) { rendererLimits_ = limits; }
    // The most style sheets and pictures one page fetches, and the view's downloads at once.
    static constexpr size_t kMaxStyleSheets = 16;
    static constexpr size_t kMaxPictures = 64;
    static constexpr size_t kMaxDownloads = 4;
    // The view's style sheets and pictures being fetched (a picture until it is decoded).
    [[nodiscard]] size_t downloadsInFlight() const;
    // The bytes the style sheets fetched for the page hold (their buffers, not only their text).
    [[nodiscard]] size_t heldStyleSheetBytes() const;
    // What of a fetched style sheet goes to the renderer, per sheet (its download ends there) and
    // for the page in all (a sheet beyond that adds nothing).
    static constexpr size_t kMaxStyleSheetBytes = 2 * 1024 * 1024;
    static constexpr size_t kMaxStyleSheetBytesInAll = 4 * 1024 * 1024;
    // The part of a load's deadline its style sheets may wait for, in all its rounds.
    static constexpr double kStyleSheetShareOfDeadline = 0.5;
    // A page shown as plain text shows at most this much of it, cut at a character with a "…".
    static constexpr size_t kMaxShownTextBytes = 64 * 1024;
    [[nodiscard]] static std::string shownText(std::string text);
    // A page's pictures are decoded for the view's box (ImageBox) and together hold at most the
    // pixels of kPictureBudgetScreens screens at the screen's scale (32 MB on the phone): once a
    // picture would pass that, it and every picture still to come keep their place empty and
    // nothing more is fetched for the page.
    static constexpr double kPictureBudgetScreens = 8;
    [[nodiscard]] static uint64_t picturePixelBudget();

  private:
    class PageView;
    using Downloads = std::map<unsigned long, Cancel>;
    // The renderer's work on the current load.
    struct Rendering {
        bool inFlight = false;
        bool waiting = false;  // a layout to send once the job out has answered
        int round = 0;         // of style sheets fetched
        double timeLeft = 0;   // of the load's deadline
        std::map<std::string, std::string> styleSheets;
        size_t styleSheetBytes = 0;
        std::deque<std::string> sheetsToFetch;  // of the round, not yet asked for
        size_t sheetsWaiting = 0;               // of the round, not yet come
        double roundStarted = 0;                // uptime
        double sheetTimeLeft = 0;               // of the part of the deadline sheets may wait
        std::map<std::string, Size> pictureSizes;
        Size laidOutSize{-1, -1};  // of the last job sent
    };
    void fail(const WebViewError& error);
    void beginLoad(const std::string& url);
    void pageArrived(unsigned long generation, std::string body);
    void startRendering();
    void sendJob(bool mayAskForStyleSheets);
    void jobAnswered(unsigned long generation, PageRenderer::Result result);
    void fetchStyleSheets(const std::vector<std::string>& links);
    void styleSheetArrived(const std::string& link, WebPage page);
    // The round of style sheets ends: the wait is charged, the sheets still out are cancelled
    // and the job goes out.
    void endStyleSheetRound(bool mayAskForMore);
    // Cancels the page's and the style sheets' downloads and the wait for the sheets.
    void cancelDownloads();
    // Asks the loader for url as one of downloads; done runs only while it is there.
    void download(Downloads& downloads, const std::string& url, std::optional<size_t> cutAt,
                  std::function<void(WebPage)> done);
    // Starts the style sheets and pictures waiting, while fewer than kMaxDownloads are out.
    void startDownloads();
    void showLaidOut(std::shared_ptr<const PageDisplayList> page);
    void showPicture(std::shared_ptr<const Image> picture);
    // The page as plain text; finish: the load ends with it (when it has text, or always).
    void showAsText(bool finishEvenWithoutText);
    void showText(std::string text, bool finishEvenWithoutText);
    void finishLoad();
    void clearPage();
    void followLink(const std::string& url);
    void fetchPictures();
    void pictureArrived(const std::string& url, std::shared_ptr<const Image> image);
    void cancelPictures();
    void layOutAgain();
    [[nodiscard]] ImageBox pictureBox() const;
    [[nodiscard]] std::shared_ptr<const Image> pictureAt(const std::string& url) const;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::map<std::string, PageFunction> pageFunctions_;
    Loader loader_;
    std::string url_;
    std::string body_;
    std::string title_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<View> pageView_;
    std::shared_ptr<const PageDisplayList> shown_;
    std::string shownText_;
    PageRendererLimits rendererLimits_;
    std::shared_ptr<PageRenderer> renderer_;
    Rendering rendering_;
    std::map<std::string, std::shared_ptr<const Image>> pictures_;
    std::map<std::string, bool> picturesSized_;
    // The pictures being fetched, by the slot each loads into, until its load completes. One
    // cancelled from outside calls nothing: it stays until startDownloads finds that ImageLoader
    // no longer loads it, and is asked for again.
    std::map<std::shared_ptr<ImageView>, std::string> pictureSlots_;
    std::deque<std::string> picturesToFetch_;  // not yet asked for
    size_t picturesFetched_ = 0;               // of the page shown, asked for or to be
    // The downloads of the page and of its style sheets under way, by number: what cancels each
    // (empty until the loader has handed it back). A download's done finds its entry, or drops
    // its answer.
    Downloads pageDownload_;
    Downloads sheetDownloads_;
    unsigned long lastDownload_ = 0;
    std::shared_ptr<base::Timer> styleSheetTimer_;  // the end of the sheets' wait
    bool startingDownloads_ = false;
    uint64_t picturePixels_ = 0;  // the decoded pixels the page shown holds
    bool pictureBudgetSpent_ = false;
    bool loading_ = false;
    // Tells a loader's or renderer's answer whether it still belongs to the current load.
    unsigned long generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
