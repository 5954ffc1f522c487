#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/PageDisplayList.h"
#include "platform/ui/PageRenderer.h"
#include "platform/ui/View.h"

namespace base {
class Timer;
}

namespace ui {

class Canvas;
class Image;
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

// What a loader brings back for one address: the page's body, or why there is none; the type
// its server gave it ("" when none or unknown) and the IP address it came from ("" when
// unknown: a name the loader did not resolve).
struct WebPage {
    std::string body;
    std::optional<WebViewError> error;
    std::string contentType = {};
    std::string serverAddress = {};
};

// An argument of a script call: a number or a text (from a JS string literal).
using ScriptArgument = std::variant<double, std::string>;

// A headless page view: it fetches a page through its loader (the app gives it one that speaks
// HTTP), keeps the body and answers "document.title" from the page's <title>. A page is laid
// out with its styles at the view's width and painted in the page renderer, and shows as the
// tiles of pixels it paints, in a scroll view; a page that is a picture is decoded, fitted into
// the view and painted there too. Style sheets the page links (http and https) are fetched
// through the same loader before the load finishes; the page's pictures are fetched through it
// afterwards, their bytes sent to the renderer, and show as they arrive, never holding the load
// up. A page beyond the layout's limits, or whose layout runs out of its budget, shows its text
// as plain lines. Only http and https addresses are opened; anything else fails as an
// unsupported address. A tap on a link asks the delegate as any load does and then opens it if
// it is a web address (script and local links open nothing). The delegate hears start, finish
// and failure on the main thread; the finish comes when the page is laid out, before it is
// painted (isPainted tells when what shows is).
//
// What one page load may cost the app, whatever the page's shape:
// - Pages are parsed, styled, laid out and painted, and their pictures decoded, in the page
//   renderer, a process of their own (PageRenderer.h), never in the app. Its jobs go out and its
//   answers come back, read and checked (readPageAnswer), on a thread of the renderer's; the
//   page's title and a failed page's text are read off the main thread too. The app keeps a
//   summary of the laid-out page (PageSummary: its size, background colour, links, pictures'
//   addresses and text) and the tiles painted.
// - Tiles: the view asks for the rows of kTileHeight points, at the view's width and the scale
//   it was last drawn at (the screen's before its first draw), that meet what shows and a screen
//   above and below it, when the page is laid out and whenever it scrolls; at most one job is
//   out with the renderer at a time (what shows first, then pictures, then the screens around;
//   a fresh renderer gets the pictures held before any paint), and each next paint is chosen
//   from where the view is then, so after a fling the newest place wins. What is not painted yet
//   shows the page's background colour; a tile of an earlier layout or scale, or of a place a
//   picture arrived at since (kPicturePlaced: the layout stands, only those rows are painted
//   again), shows until its new paint comes. The tiles held are those of the rows wanted (three
//   screens and two rows; about 15 MB for the phone's screen at scale 2), and never more than
//   kMaxTileBytes, tiles of an earlier scale included (they go first). The rows that show are
//   always wanted: where they would not fit (a scale of 5 or more) the tiles are asked at the
//   finest scale at which they do. A memory warning drops the tiles of views that are not in a
//   window; a view that comes into a window again, or is drawn where a tile is missing (shown
//   again), asks for what shows.
// - The main thread's share: per draw, a copy of the pixels of the tiles that meet the
//   rectangle drawn (lastTileDraw); per answer, the summary or the tile read on the renderer's
//   thread; per tap, one pass over the links' boxes; for a page shown as text, a label of at
//   most kMaxShownTextBytes. No page is refused for what painting it costs: the renderer's
//   deadline and memory cap bound a paint as they bound a layout.
// - The app's own memory for a page: its body (at most the loader's answer limit; one larger
//   than the renderer takes (PageAnswerLimits) is shown as its text and never sent), the
//   style sheets it fetched (each cut to kMaxStyleSheetBytes as it comes, kMaxStyleSheetBytesInAll
//   in all, at most kMaxStyleSheets of them; only the part kept is held), the bytes of its
//   pictures (each at most net::kMaxImageBodyBytes, kMaxPictureBytesInAll in all, kept to be sent
//   again to a fresh renderer), its summary, its tiles, and the text shown when it fails.
// - While they come: at most kMaxDownloads downloads of the view in flight at once (its style
//   sheets, each ended at kMaxStyleSheetBytes, then its pictures, at most kMaxPictures of them,
//   each ended at net::kMaxImageBodyBytes or sooner at what kMaxPictureBytesInAll leaves: a
//   longer one fails, holding nothing). They never enter the app's picture decoder (ImageLoader):
//   the renderer decodes them, within the view's box and PageBuilder::kPictureBudgetScreens
//   screens of pixels, and paints what shows them again. A stopped or replaced load, and a view
//   that goes, cancel their page's, style sheets' and pictures' downloads, which leave the count
//   at once.
// - Time: the style sheets of a load wait kStyleSheetShareOfDeadline of the load's deadline
//   (PageRendererLimits::deadlineSeconds) at most in all, on the app's clock, and the wait counts
//   against that deadline; past it the sheets still out are cancelled and the page is laid out
//   with those that came. Each later job (a layout, a picture, a paint) has the whole deadline.
// - The renderer may use PageRendererLimits (resident memory, the job's deadline, CPU, and
//   without a sanitizer its address space); past them it is killed. A renderer that dies, is
//   killed or answers what the reader (or the view: a tile it did not ask for) refuses costs that
//   page only: before the load finished the page shows as plain text and the delegate hears the
//   finish, or, when the page has no text, the failure kCannotShowPage (never both); after it
//   finished (a paint, a picture, a new layout) the page shows as plain text and the delegate
//   hears nothing more. The next page gets a fresh renderer. A renderer retired for its CPU use
//   (PageRendererLimits::retireAfterCpuSeconds) or by the view is no fault of the page: a fresh
//   one lays the page out again and is sent its pictures, the tiles shown kept meanwhile. A page
//   that wears out three fresh renderers so is as costly as one past its deadline: it shows as
//   plain text.
// - One renderer is started when a load begins (while the page is fetched) and kept by the view
//   between jobs for the pages of one origin; a page of another origin, or a load begun while a
//   job runs, gets a fresh one.
//
// What the renderer may have the view fetch: what its page wrote, nothing else. A renderer runs
// pages from anyone and may be taken over by one; the view is then its only way out of its
// sandbox, so it takes from the renderer no address, only a place:
// - Each sheet and picture the renderer asks for comes with its reference (PageReference): the
//   text written, in the page's body or in a sheet fetched for it, and the offset there. The view
//   finds that text there (isWrittenAt, in the time the text takes), resolves it itself against
//   the page's address, the <base href> the renderer reports (found in the body likewise) or the
//   sheet's address (net::resolvedWebAddress), and fetches that; the renderer's own address for it
//   only labels the bytes sent back. An answer with a reference not written where it says is
//   one not asked for: that renderer is ended, and the page shows as its text (kUnasked). A
//   reference the renderer found no place for is not fetched.
// - A page of a public host (by its address when written out, else by the address its answer
//   came from: WebPage::serverAddress) fetches nothing of the machine or its local networks: an
//   address written out is not asked for, and every download goes with publicAddressesOnly, so
//   a name that leads there fails as it connects. A page on loopback (the sandbox's) gets its own.
// - Of what comes, a picture's bytes go to the renderer only when they begin as a picture's
//   (Image::hasPictureSignature), and a sheet of another origin only when served as text/css.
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
    // How a download goes. A body longer than cutAt is cut there as it comes (the transfer ends,
    // and done gets what came); without cutAt, a body past the loader's own limit fails the
    // download. publicAddressesOnly: the download connects to no address of the machine or its
    // local networks (net::isLocalNetworkAddress), whatever name leads there, and fails instead.
    struct LoadOptions {
        std::optional<size_t> cutAt;
        bool publicAddressesOnly = false;
    };
    // Fetches url and calls done once, on the main thread; hands back what cancels the download
    // (empty for one that cannot be stopped).
    using Loader = std::function<Cancel(const std::string& url, const LoadOptions& options,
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
    void didMoveToWindow() override;
    // What shows the loaded page, inside scrollView(): the laid-out page's tiles or a label of
    // plain text; none before a page has loaded.
    [[nodiscard]] std::shared_ptr<View> pageView() const { return pageView_; }
    [[nodiscard]] std::shared_ptr<ScrollView> scrollView() const { return scrollView_; }
    // What the view keeps of the laid-out page shown (its size, background, links, pictures and
    // text), as the renderer last laid it out; null for a page shown as text, or before a load.
    [[nodiscard]] const PageSummary* shownPage() const { return summary_.get(); }
    // Whether what shows is painted: the tiles of every row that meets the view's bounds are
    // there, of the last layout and at the scale asked for. False while a load is under way;
    // true when no laid-out page shows otherwise.
    [[nodiscard]] bool isPainted() const;
    // A job is out with the page's renderer (building the page, laying it out again, taking a
    // picture or painting).
    [[nodiscard]] bool isRendering() const { return rendering_.inFlight; }
    // What the last draw of the page did: the tiles it copied and their pixels.
    struct TileDraw {
        size_t tiles = 0;
        uint64_t pixels = 0;
    };
    [[nodiscard]] TileDraw lastTileDraw() const { return lastTileDraw_; }
    // The tiles held, and the bytes of their pixels; the paints and pictures sent so far (tests
    // count them).
    [[nodiscard]] size_t tileCount() const { return tiles_.size(); }
    [[nodiscard]] size_t tileBytes() const;
    [[nodiscard]] size_t paintsSent() const { return paintsSent_; }
    [[nodiscard]] size_t picturesSent() const { return picturesSent_; }
    // The scale tiles are asked at: the screen's, then that of the view's last draw.
    [[nodiscard]] double tileScale() const { return tileScale_; }
    // The text a reader sees in the page shown ("" for a picture).
    [[nodiscard]] std::string pageText() const;
    // Why the page shows as its text.
    enum class TextCause : uint8_t {
        kNone,           // it does not
        kTooLarge,       // larger than the renderer takes (HtmlDocument::kMaxBytes)
        kRefused,        // past the layout's limits or its work budget
        kPastDeadline,   // its renderer was killed at the job's deadline
        kPastMemoryCap,  // its renderer was killed at its memory cap
        kWornOut,        // it wore out renderer after renderer (their CPU time)
        kEnded,          // its renderer died, or could not start
        kUnasked,        // its renderer answered what the view did not ask for, or could not read
    };
    [[nodiscard]] TextCause textCause() const { return textCause_; }
    // The limits of the renderers this view starts from now on.
    void setRendererLimits(const PageRendererLimits& limits) { rendererLimits_ = limits; }
    // The most style sheets and pictures one page fetches, and the view's downloads at once.
    static constexpr size_t kMaxStyleSheets = 16;
    static constexpr size_t kMaxPictures = PageAnswerLimits::kMaxFetchedPictures;
    static constexpr size_t kMaxDownloads = 4;
    // The bytes of a page's pictures the view keeps for its renderer, in all, and those it keeps
    // now. A picture's download ends at net::kMaxImageBodyBytes, or sooner at what this leaves.
    static constexpr size_t kMaxPictureBytesInAll = 32 * 1024 * 1024;
    [[nodiscard]] size_t pictureBytesHeld() const { return pictureBytesHeld_; }
    // Tiles: rows this tall, and the most bytes of pixels a view holds.
    static constexpr double kTileHeight = 256;
    static constexpr size_t kMaxTileBytes = 32 * 1024 * 1024;
    // The view's style sheets and pictures being fetched.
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

  private:
    class PageView;
    class Watcher;
    using Downloads = std::map<unsigned long, Cancel>;
    // The renderer's work on the current load.
    struct Rendering {
        bool inFlight = false;
        bool waiting = false;  // a layout to send once the job out has answered
        int round = 0;         // of style sheets fetched
        double timeLeft = 0;   // of the load's deadline
        // The sheets' text by the renderer's name for each, and the address each was fetched from
        // (its references' base), as the view resolved it.
        std::map<std::string, std::string> styleSheets;
        std::map<std::string, std::string> sheetAddresses;
        size_t styleSheetBytes = 0;
        std::deque<std::string> sheetsToFetch;  // of the round, not yet asked for (by name)
        size_t sheetsWaiting = 0;               // of the round, not yet come
        double roundStarted = 0;                // uptime
        double sheetTimeLeft = 0;               // of the part of the deadline sheets may wait
        Size laidOutSize{-1, -1};               // of the last layout sent
        int freshRenderers = 0;                 // started for the page after one was retired
        bool resendingPictures = false;         // to a fresh renderer, before it paints
        bool ended = false;  // its renderer failed: nothing more is sent, its text is on its way
    };
    // A row of the page painted: its pixels, the layout and scale they are of.
    struct Tile {
        Rect rect;
        double scale = 0;
        uint64_t layout = 0;
        bool failed = false;  // its paint met an error: it shows the background
        bool stale = false;   // a picture arrived where it shows: it shows until its new paint
        std::shared_ptr<const Image> image;
    };
    // What the one job out is.
    enum class Job : uint8_t { kLayout, kPicture, kPaint };
    void fail(const WebViewError& error);
    void beginLoad(const std::string& url);
    void pageArrived(unsigned long generation, WebPage page);
    void startRendering();
    // Sends what the renderer is to do next, when nothing is out: a layout waiting, the tiles of
    // what shows, pictures, then the tiles around.
    void pump();
    // Makes sure a usable renderer holds the page; false when a layout had to go out first.
    bool rendererHoldsPage();
    void sendJob(bool mayAskForStyleSheets);
    void send(PageJob job, Job kind);
    // What a job out asked for: a paint's rectangle and scale, and the layout it was sent for.
    struct Asked {
        Rect rect;
        double scale = 1;
        uint64_t layout = 0;
    };
    void jobAnswered(unsigned long generation, Job kind, const Asked& asked, PageRenderer::Result result);
    void tileArrived(const Asked& asked, PageAnswer& answer);
    // That renderer is done: the page shows as text, the next one gets a fresh renderer.
    void rendererFailed(TextCause cause);
    // Whether a reference of the renderer's is written where it says (in the page, or in a sheet
    // fetched for it); one with no text written is, and leads nowhere. A renderer that answers a
    // reference not written is ended.
    [[nodiscard]] bool isWritten(const PageReference& reference) const;
    // What the page's references resolve against: its address, or the <base> it names (checked
    // written).
    [[nodiscard]] std::string baseAddress(const PageReference& base) const;
    // What a reference that is written leads to, resolved by the view itself against base (that
    // of baseAddress) or the address of the sheet it is written in; none: nothing to fetch.
    [[nodiscard]] std::optional<std::string> referencedAddress(const PageReference& reference,
                                                               const std::string& base) const;
    // Whether every reference of an answer, and its base, is written where it says: the work of
    // at most PageAnswerLimits::kMaxFetchedPictures pictures' and kMaxStyleSheets sheets'
    // references (the answer's reader refuses a reference on another picture).
    [[nodiscard]] bool referencesWritten(const PageAnswer& answer) const;
    // Whether the page may fetch url: a page of a public host reaches nothing of the machine or
    // its local networks (names are checked as they connect: LoadOptions).
    [[nodiscard]] bool mayFetch(const std::string& url) const;
    void fetchStyleSheets(const std::vector<PageSheetLink>& links, const PageReference& base);
    void styleSheetArrived(const std::string& link, WebPage page);
    // The round of style sheets ends: the wait is charged, the sheets still out are cancelled
    // and the job goes out.
    void endStyleSheetRound(bool mayAskForMore);
    // Cancels the page's and the style sheets' downloads and the wait for the sheets.
    void cancelDownloads();
    // Asks the loader for url as one of downloads; done runs only while it is there.
    void download(Downloads& downloads, const std::string& url, const LoadOptions& options,
                  std::function<void(WebPage)> done);
    // Starts the style sheets and pictures waiting, while fewer than kMaxDownloads are out.
    void startDownloads();
    void showLaidOut(std::shared_ptr<const PageSummary> page);
    // The page as plain text; finish: the load ends with it (when it has text, or always).
    void showAsText(bool finishEvenWithoutText, TextCause cause);
    void showText(std::string text, bool finishEvenWithoutText, TextCause cause);
    void finishLoad();
    void clearPage();
    void followLink(const std::string& url);
    void fetchPictures();
    void pictureArrived(const std::string& url, std::string bytes);
    void cancelPictures();
    void layOutAgain();
    // Tiles: the rows wanted now, what shows first; the row painted next (-1 for none).
    [[nodiscard]] Rect visibleRect() const;
    [[nodiscard]] Rect rowRect(long row) const;
    [[nodiscard]] double clampedTileScale() const;
    // The page's last row to paint; -1 for none.
    [[nodiscard]] long lastRow() const;
    [[nodiscard]] std::vector<long> wantedRows() const;
    [[nodiscard]] bool isCurrent(const Tile& tile) const;
    [[nodiscard]] long nextRowToPaint(bool visibleOnly) const;
    void dropTilesNotWanted();
    void drawTiles(Canvas& canvas, const Rect& rect) const;
    void scaleDrawn(double scale);
    void memoryWarning();
    [[nodiscard]] std::string linkAt(Point point) const;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::map<std::string, PageFunction> pageFunctions_;
    Loader loader_;
    std::string url_;
    // The page shown, and the address it came from (that of a later load that failed is not).
    std::string body_;
    std::string pageURL_;
    // The page's host is not of the machine or its local networks, by its address.
    bool publicPage_ = true;
    std::string title_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<Watcher> watcher_;
    std::shared_ptr<View> pageView_;
    std::shared_ptr<const PageSummary> summary_;
    uint64_t layoutNumber_ = 0;  // of the summary shown: tiles of another are stale
    std::string shownText_;
    TextCause textCause_ = TextCause::kNone;
    PageRendererLimits rendererLimits_;
    std::shared_ptr<PageRenderer> renderer_;
    Rendering rendering_;
    std::map<long, Tile> tiles_;
    double tileScale_ = 0;
    mutable TileDraw lastTileDraw_;
    size_t paintsSent_ = 0;
    size_t picturesSent_ = 0;
    // The pictures' bytes kept for the renderer, and those it has not been sent yet.
    std::map<std::string, std::shared_ptr<const std::string>> pictureBytes_;
    size_t pictureBytesHeld_ = 0;
    std::deque<std::string> picturesToSend_;
    std::set<std::string> picturesWanted_;  // of the page shown, asked for or to be
    // Not yet asked for: the renderer's name for each, and its address as the view resolved it.
    struct PictureFetch {
        std::string address;
        std::string url;
    };
    std::deque<PictureFetch> picturesToFetch_;
    // The downloads of the page, its style sheets and its pictures under way, by number: what
    // cancels each (empty until the loader has handed it back). A download's done finds its
    // entry, or drops its answer.
    Downloads pageDownload_;
    Downloads sheetDownloads_;
    Downloads pictureDownloads_;
    unsigned long lastDownload_ = 0;
    std::shared_ptr<base::Timer> styleSheetTimer_;  // the end of the sheets' wait
    bool startingDownloads_ = false;
    bool loading_ = false;
    // Tells a loader's or renderer's answer whether it still belongs to the current load.
    unsigned long generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
