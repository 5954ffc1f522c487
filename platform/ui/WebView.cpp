#include "platform/ui/WebView.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/ImageFetcher.h"
#include "platform/net/WebAddress.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace ui {
namespace {

// A page's picture is bounded as any picture the app fetches; the renderer takes that much.
static_assert(PageAnswerLimits::kMaxPictureBytes >= net::kMaxImageBodyBytes);

std::string lowered(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text a page shows for what it writes with character references; a no-break space is a
// blank like any other, for the blanks to collapse.
std::string decodeEntities(const std::string& text) {
    constexpr std::string_view kNoBreakSpace = "&nbsp;";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const std::string_view from = std::string_view(text).substr(i);
        if (from.starts_with(kNoBreakSpace)) {
            out += ' ';
            i += kNoBreakSpace.size();
        } else if (const auto reference = from[0] == '&' ? characterReferenceAt(from) : std::nullopt) {
            out += reference->meaning;
            i += reference->length;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Whether the view a task or a call of the delegate captured still lives.
bool lives(const std::weak_ptr<bool>& alive) {
    auto living = alive.lock();
    return living && *living;
}

std::string collapsedBlanks(const std::string& text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace

WebView::Loader WebView::httpLoader() {
    return [](const std::string& url, const LoadOptions& options, std::function<void(WebPage)> done) {
        auto request = net::RequestManager::manager();
        if (options.cutAt)
            request->setMaximumBodySize(*options.cutAt, net::RequestManager::LongerBody::kIsCut);
        request->setPublicAddressesOnly(options.publicAddressesOnly);
        // Whether a page is public is told by the address it came from: a proxy's would hide it.
        request->setStraightToHost(true);
        request->GET(
            url,
            [done](net::HttpResponse response) {
                WebPage page{std::move(response.body), std::nullopt};
                for (const auto& [name, value] : response.headers)
                    if (net::sameHeaderField(name, "Content-Type")) page.contentType = value;
                page.serverAddress = std::move(response.serverAddress);
                done(std::move(page));
            },
            [done](net::HttpError error) {
                if (error.statusCode != 0) {
                    WebPage page{std::move(error.body), std::nullopt};
                    page.serverAddress = std::move(error.serverAddress);
                    done(std::move(page));
                    return;
                }
                done(WebPage{{}, WebViewError{WebViewError::kCannotConnect, error.message}});
            });
        // The request keeps itself until its completion has run.
        return Cancel([weakRequest = std::weak_ptr<net::RequestManager>(request)] {
            if (auto living = weakRequest.lock()) living->cancel();
        });
    };
}

// Follows the scroll view's movement: the tiles of where it is now are asked for.
class WebView::Watcher : public ScrollViewObserver {
  public:
    explicit Watcher(WebView& web) : web_(web) {}
    void scrollViewDidScroll(ScrollView&) override { web_.pump(); }

  private:
    WebView& web_;
};

WebView::WebView(Rect frame)
    : View(frame),
      scrollView_(std::make_shared<ScrollView>(Rect{{0, 0}, frame.size})),
      watcher_(std::make_shared<Watcher>(*this)),
      tileScale_(Screen::main().scale() > 0 ? Screen::main().scale() : 1) {
    addSubview(scrollView_);
    scrollView_->addScrollObserver(watcher_);
    std::weak_ptr<bool> alive = alive_;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kApplicationDidReceiveMemoryWarningNotification, [this, alive](const base::Notification&) {
            // Heard on the main thread, where the view lives.
            base::mainQueue().async([this, alive] {
                if (lives(alive)) memoryWarning();
            });
        });
}

WebView::~WebView() {
    *alive_ = false;
    base::NotificationCenter::defaultCenter().removeObserver(this);
    scrollView_->removeScrollObserver(watcher_.get());
    cancelDownloads();
    cancelPictures();
    if (renderer_) renderer_->retire();
}

bool WebView::isWebAddress(const std::string& url) {
    return hasWebScheme(url);
}

void WebView::loadRequest(const std::string& url) {
    auto delegate = this->delegate();
    std::weak_ptr<bool> alive = alive_;
    if (delegate && !delegate->shouldStartLoadWithRequest(*this, url)) return;
    if (!lives(alive)) return;  // the delegate released the view
    beginLoad(url);
}

void WebView::beginLoad(const std::string& url) {
    // Each call of the delegate may release the view or begin another load, which then stands.
    std::weak_ptr<bool> alive = alive_;
    const unsigned long stopped = generation_ + (loading_ ? 1 : 0);
    stopLoading();
    if (!lives(alive) || generation_ != stopped) return;
    // The page shown keeps what it has; nothing more comes for it.
    cancelPictures();
    url_ = url;
    const unsigned long generation = ++generation_;
    if (!isWebAddress(url) || !loader_) {
        fail({WebViewError::kUnsupportedURL, "unsupported URL"});
        return;
    }
    loading_ = true;
    if (auto delegate = this->delegate()) {
        delegate->webViewDidStartLoad(*this);
        if (!lives(alive) || generation != generation_) return;
    }
    // The renderer starts while the page comes: a kept one only for its own origin, and only
    // when it is free (a job it still runs may run long).
    const std::string origin = PageRenderer::originOf(url);
    if (renderer_ && (renderer_->busy() || !renderer_->usable() || renderer_->origin() != origin)) {
        renderer_->retire();
        renderer_.reset();
    }
    // What the renderer was doing for the page before is of no use now.
    rendering_.inFlight = rendering_.waiting = false;
    if (!renderer_) renderer_ = PageRenderer::start(origin, rendererLimits_);
    download(pageDownload_, url, {}, [this, generation](WebPage page) {
        if (generation != generation_ || !loading_) return;
        if (page.error) {
            loading_ = false;
            fail(*page.error);
            return;
        }
        pageArrived(generation, std::move(page));
    });
}

void WebView::stopLoading() {
    if (!loading_) return;
    loading_ = false;
    ++generation_;
    cancelDownloads();
    fail({WebViewError::kCancelled, "cancelled"});
}

void WebView::fail(const WebViewError& error) {
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

void WebView::pageArrived(unsigned long generation, WebPage page) {
    // The title is read off the main thread. A picture goes to the renderer as it came, and is
    // decoded there. A page larger than the renderer takes is never sent to it: its text is read
    // here, off the main thread too.
    // A host is public by the address it is written as, else by the one the page came from.
    const auto literal = net::literalHostOf(url_);
    const bool publicPage =
        literal ? !net::isLocalNetworkAddress(*literal) : !net::isLocalNetworkAddress(page.serverAddress);
    auto shared = std::make_shared<std::string>(std::move(page.body));
    std::weak_ptr<bool> alive = alive_;
    base::globalQueue().async([this, alive, generation, shared, publicPage] {
        const bool picture = Image::hasPictureSignature(*shared);
        std::string title = picture ? std::string() : titleOfPage(*shared);
        std::optional<std::string> text;
        if (!picture && shared->size() > PageAnswerLimits::kMaxPageBytes)
            text = shownText(textOfPage(*shared));
        const bool pictureTooLarge = picture && shared->size() > PageAnswerLimits::kMaxPictureBytes;
        base::mainQueue().async([this, alive, generation, shared, pictureTooLarge, publicPage,
                                 title = std::move(title), text = std::move(text)]() mutable {
            if (!lives(alive) || generation != generation_ || !loading_) return;
            if (pictureTooLarge) {
                loading_ = false;
                fail({WebViewError::kCannotShowPage, "the picture could not be shown"});
                return;
            }
            body_ = std::move(*shared);
            pageURL_ = url_;
            publicPage_ = publicPage;
            title_ = std::move(title);
            if (text) {
                clearPage();
                showText(std::move(*text), true, TextCause::kTooLarge);
                return;
            }
            startRendering();
        });
    });
}

void WebView::startRendering() {
    // A picture the renderer may refuse leaves the page shown before until it is laid out.
    if (!Image::hasPictureSignature(body_)) clearPage();
    rendering_ = Rendering();
    rendering_.timeLeft = rendererLimits_.deadlineSeconds;
    rendering_.sheetTimeLeft = rendererLimits_.deadlineSeconds * kStyleSheetShareOfDeadline;
    if (renderer_ && !renderer_->usable()) {
        renderer_->retire();
        renderer_.reset();
    }
    sendJob(true);
}

namespace {

// Fresh renderers a page is given after its load, for renderers retired through no fault of it.
constexpr int kMostFreshRenderers = 3;

}  // namespace

bool WebView::rendererHoldsPage() {
    if (renderer_ && !renderer_->worn() && renderer_->usable() && renderer_->builtLoad() == generation_)
        return true;
    // A page that wears out renderer after renderer is as costly as one past the deadline: it
    // shows as its text.
    if (rendering_.freshRenderers >= kMostFreshRenderers) {
        rendererFailed(TextCause::kWornOut);
        return false;
    }
    ++rendering_.freshRenderers;
    // A renderer near its CPU limit is retired between jobs; a fresh one is given the whole page
    // and then its pictures, while the tiles shown stay.
    sendJob(false);
    return false;
}

void WebView::sendJob(bool mayAskForStyleSheets) {
    if (!renderer_ || renderer_->worn() || !renderer_->usable()) {
        if (renderer_) renderer_->retire();
        renderer_ = PageRenderer::start(PageRenderer::originOf(pageURL_), rendererLimits_);
    }
    PageJob job;
    job.kind = PageJob::Kind::kLayout;
    job.load = generation_;
    // While the page loads each round brings what it has so far; later a kept renderer lays
    // out the page it built, and a fresh one builds it again.
    job.hasContent = loading_ || renderer_->builtLoad() != generation_;
    if (job.hasContent) {
        job.body = body_;
        job.baseURL = pageURL_;
        job.styleSheets = rendering_.styleSheets;
        job.mayAskForStyleSheets = mayAskForStyleSheets;
        // A fresh renderer has none of the page's pictures: they follow the layout, before any
        // paint, so that no tile shows without them.
        if (!loading_) {
            picturesToSend_.clear();
            for (const auto& [address, bytes] : pictureBytes_) picturesToSend_.push_back(address);
            rendering_.resendingPictures = !picturesToSend_.empty();
        }
    }
    job.width = bounds().size.width;
    job.height = bounds().size.height;
    job.screenSize = Screen::main().bounds().size;
    job.screenScale = Screen::main().scale();
    rendering_.laidOutSize = bounds().size;
    rendering_.waiting = false;
    renderer_->setBuiltLoad(job.hasContent ? 0 : renderer_->builtLoad());
    send(std::move(job), Job::kLayout);
}

void WebView::send(PageJob job, Job kind) {
    rendering_.inFlight = true;
    const double deadline = loading_ ? std::max(0.0, rendering_.timeLeft) : rendererLimits_.deadlineSeconds;
    const Asked asked{job.rect, job.scale, layoutNumber_};
    std::weak_ptr<bool> alive = alive_;
    const unsigned long generation = generation_;
    renderer_->send(std::move(job), deadline,
                    [this, alive, generation, kind, asked](PageRenderer::Result result) {
                        if (!lives(alive)) return;
                        jobAnswered(generation, kind, asked, std::move(result));
                    });
}

void WebView::pump() {
    if (rendering_.inFlight || rendering_.ended || loading_ || !summary_) return;
    if (rendering_.waiting) {
        sendJob(false);
        return;
    }
    if (picturesToSend_.empty()) rendering_.resendingPictures = false;
    long row = rendering_.resendingPictures ? -1 : nextRowToPaint(true);
    const bool picture = row < 0 && !picturesToSend_.empty();
    if (row < 0 && !picture) row = nextRowToPaint(false);
    if (row < 0 && !picture) return;
    if (!rendererHoldsPage()) return;
    PageJob job;
    job.load = generation_;
    if (picture) {
        job.kind = PageJob::Kind::kPicture;
        job.pictureAddress = picturesToSend_.front();
        picturesToSend_.pop_front();
        auto bytes = pictureBytes_.find(job.pictureAddress);
        if (bytes == pictureBytes_.end()) return pump();
        job.pictureBytes = *bytes->second;
        ++picturesSent_;
        send(std::move(job), Job::kPicture);
        return;
    }
    job.kind = PageJob::Kind::kPaint;
    job.rect = rowRect(row);
    job.scale = clampedTileScale();
    ++paintsSent_;
    send(std::move(job), Job::kPaint);
}

void WebView::rendererFailed(TextCause cause) {
    if (renderer_) renderer_->retire();
    renderer_.reset();
    // Until its text shows nothing more goes out for the page: no fresh renderer lays it out.
    rendering_.ended = true;
    showAsText(false, cause);
}

void WebView::jobAnswered(unsigned long generation, Job kind, const Asked& asked,
                          PageRenderer::Result result) {
    // A renderer answers the jobs it was given one by one: this one is free again, whether or
    // not the load it worked for was stopped meanwhile.
    rendering_.inFlight = false;
    // Its renderer was ended (a reference not written, a tile not asked for): its text is on its way.
    if (generation != generation_ || rendering_.ended) return;
    if (loading_) rendering_.timeLeft -= result.seconds;
    if (result.outcome == PageRenderer::Outcome::kRetired && !loading_ && summary_ &&
        rendering_.freshRenderers < kMostFreshRenderers) {
        // Retired from outside, no fault of the page: a fresh renderer lays it out again.
        ++rendering_.freshRenderers;
        renderer_.reset();
        pump();
        return;
    }
    PageAnswer* answer = result.answer ? &*result.answer : nullptr;
    const auto is = [&](PageAnswer::Kind k) { return answer && answer->kind == k; };
    const bool expected =
        answer && answer->load == generation &&
        (kind == Job::kLayout ? is(PageAnswer::Kind::kPage) || is(PageAnswer::Kind::kRefused) ||
                                    (is(PageAnswer::Kind::kStyleSheets) && loading_)
         : kind == Job::kPicture ? is(PageAnswer::Kind::kPage) || is(PageAnswer::Kind::kPictureRefused) ||
                                       is(PageAnswer::Kind::kPicturePlaced)
                                 : is(PageAnswer::Kind::kTile) || is(PageAnswer::Kind::kPaintFailed));
    switch (result.outcome) {
        case PageRenderer::Outcome::kAnswered:
            break;
        case PageRenderer::Outcome::kKilledAtDeadline:
            rendererFailed(TextCause::kPastDeadline);
            return;
        case PageRenderer::Outcome::kKilledAtMemory:
            rendererFailed(TextCause::kPastMemoryCap);
            return;
        case PageRenderer::Outcome::kUnreadable:
            rendererFailed(TextCause::kUnasked);
            return;
        default:
            rendererFailed(TextCause::kEnded);
            return;
    }
    if (!expected || !referencesWritten(*answer)) {
        rendererFailed(TextCause::kUnasked);
        return;
    }
    switch (answer->kind) {
        case PageAnswer::Kind::kStyleSheets:
            fetchStyleSheets(answer->styleSheets, answer->base);
            return;
        case PageAnswer::Kind::kRefused:
            if (loading_ && Image::hasPictureSignature(body_)) {
                loading_ = false;
                fail({WebViewError::kCannotShowPage, "the picture could not be shown"});
                return;
            }
            showAsText(true, TextCause::kRefused);
            return;
        case PageAnswer::Kind::kTile:
        case PageAnswer::Kind::kPaintFailed:
            tileArrived(asked, *answer);
            if (!renderer_) return;  // the tile was not the one asked for
            pump();
            return;
        case PageAnswer::Kind::kPictureRefused:
            pump();
            return;
        case PageAnswer::Kind::kPicturePlaced:
            // The layout stands: the rows that show the picture are painted again, the others stay.
            for (auto& entry : tiles_) {
                Tile& tile = entry.second;
                const auto shows = [&](const Rect& place) { return place.intersects(tile.rect); };
                if (std::any_of(answer->places.begin(), answer->places.end(), shows)) tile.stale = true;
            }
            pump();
            return;
        default:
            break;
    }
    renderer_->setBuiltLoad(generation);
    // The first layout of a load: the page shown before (a picture's load kept it) goes.
    const bool finishing = loading_;
    if (finishing) clearPage();
    showLaidOut(answer->page);
    // The load has ended once its page is laid out; its paints and pictures come after. The
    // delegate hears it last, as it may release the view or begin another load.
    if (finishing) loading_ = false;
    pump();
    if (finishing) {
        // The delegate may release the view or begin another load: the pictures are fetched
        // only for a page that is still shown.
        std::weak_ptr<bool> alive = alive_;
        finishLoad();
        if (!lives(alive) || generation != generation_) return;
    }
    fetchPictures();
}

void WebView::tileArrived(const Asked& asked, PageAnswer& answer) {
    const double scale = asked.scale;
    const long row = long(std::floor(asked.rect.y() / kTileHeight + 0.5));
    Tile tile;
    tile.rect = asked.rect;
    tile.scale = scale;
    tile.layout = asked.layout;
    if (answer.kind == PageAnswer::Kind::kPaintFailed) {
        // That paint costs that tile only: it shows the page's background.
        tile.failed = true;
    } else {
        PageTile& painted = *answer.tile;
        // Only the tile asked for, of the size asked for, is taken.
        if (painted.rect != asked.rect || painted.scale != scale ||
            painted.width != PageTile::pixelsFor(asked.rect.width(), scale) ||
            painted.height != PageTile::pixelsFor(asked.rect.height(), scale)) {
            rendererFailed(TextCause::kUnasked);
            return;
        }
        tile.image = Image::fromPixels(painted.width, painted.height, std::move(painted.pixels), scale);
    }
    tiles_[row] = std::move(tile);
    dropTilesNotWanted();
    if (pageView_) pageView_->setNeedsDisplay();
}

namespace {

// A sheet may import others, found once it is parsed: a few rounds at most.
constexpr int kMaxStyleSheetRounds = 3;

}  // namespace

bool WebView::isWritten(const PageReference& reference) const {
    if (reference.written.empty()) return true;
    // In the page, or in a sheet fetched for it.
    const std::string* source = &body_;
    if (!reference.in.empty()) {
        auto sheet = rendering_.styleSheets.find(reference.in);
        if (sheet == rendering_.styleSheets.end() || !rendering_.sheetAddresses.count(reference.in)) return false;
        source = &sheet->second;
    }
    return isWrittenAt(*source, reference.at, reference.written);
}

std::string WebView::baseAddress(const PageReference& base) const {
    if (base.written.empty()) return pageURL_;
    return net::resolvedWebAddress(pageURL_, base.written).value_or(pageURL_);
}

std::optional<std::string> WebView::referencedAddress(const PageReference& reference,
                                                      const std::string& base) const {
    if (reference.written.empty()) return std::nullopt;
    // Written in the page, against its address or the <base> it names; or in a sheet fetched for
    // it, against that sheet's address.
    if (reference.in.empty()) return net::resolvedWebAddress(base, reference.written);
    auto sheet = rendering_.sheetAddresses.find(reference.in);
    if (sheet == rendering_.sheetAddresses.end()) return std::nullopt;
    return net::resolvedWebAddress(sheet->second, reference.written);
}

bool WebView::referencesWritten(const PageAnswer& answer) const {
    // A base is written in the page itself.
    const auto isBase = [&](const PageReference& base) {
        return base.written.empty() || (base.in.empty() && isWritten(base));
    };
    if (!isBase(answer.base) || (answer.page && !isBase(answer.page->base))) return false;
    for (const auto& link : answer.styleSheets)
        if (!isWritten(link.reference)) return false;
    if (answer.page)
        for (const auto& picture : answer.page->pictures)
            if (!isWritten(picture.reference)) return false;
    return true;
}

bool WebView::mayFetch(const std::string& url) const {
    if (!publicPage_) return true;
    const auto literal = net::literalHostOf(url);
    return !literal || !net::isLocalNetworkAddress(*literal);
}

namespace {

// A sheet of another origin is read only when it says it is one (a browser's rule): the text of
// a page or a record of another site, whatever its address, never reaches the renderer as a
// sheet.
bool isStyleSheetType(const std::string& contentType) {
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
    return lowered(type) == "text/css";
}

}  // namespace

void WebView::fetchStyleSheets(const std::vector<PageSheetLink>& links, const PageReference& base) {
    std::vector<std::string> missing;
    const std::string from = baseAddress(base);
    for (const auto& link : links) {
        if (rendering_.styleSheets.count(link.address)) continue;
        if (rendering_.styleSheets.size() + missing.size() >= kMaxStyleSheets) break;
        const auto url = referencedAddress(link.reference, from);
        if (!url || std::find(missing.begin(), missing.end(), link.address) != missing.end()) continue;
        missing.push_back(link.address);
        rendering_.sheetAddresses[link.address] = *url;
    }
    if (missing.empty() || rendering_.round >= kMaxStyleSheetRounds || rendering_.sheetTimeLeft <= 0) {
        sendJob(false);
        return;
    }
    ++rendering_.round;
    // A failed sheet adds nothing, and one the page may not fetch is one that failed.
    for (const auto& link : missing) rendering_.styleSheets[link];
    std::erase_if(missing,
                  [&](const std::string& link) { return !mayFetch(rendering_.sheetAddresses[link]); });
    if (missing.empty()) {
        sendJob(rendering_.round < kMaxStyleSheetRounds);
        return;
    }
    rendering_.sheetsToFetch.assign(missing.begin(), missing.end());
    rendering_.sheetsWaiting = missing.size();
    rendering_.roundStarted = base::Clock::uptime();
    // Past the sheets' share of the deadline the page goes out with what came.
    std::weak_ptr<bool> alive = alive_;
    styleSheetTimer_ = base::Timer::scheduled(rendering_.sheetTimeLeft, false, [this, alive](base::Timer&) {
        if (lives(alive)) endStyleSheetRound(false);
    });
    startDownloads();
}

void WebView::styleSheetArrived(const std::string& link, WebPage page) {
    const std::string& url = rendering_.sheetAddresses[link];
    if (!page.error &&
        (net::webOriginOf(url) == net::webOriginOf(pageURL_) || isStyleSheetType(page.contentType))) {
        // The renderer gets what the page's allowance leaves of it (the download ended at
        // kMaxStyleSheetBytes, a loader may not have). The kept part is a string of its own: one
        // cut short keeps its whole buffer.
        const size_t room = kMaxStyleSheetBytesInAll - rendering_.styleSheetBytes;
        std::string sheet(page.body, 0, std::min({page.body.size(), room, kMaxStyleSheetBytes}));
        rendering_.styleSheetBytes += sheet.size();
        rendering_.styleSheets[link] = std::move(sheet);
    }
    if (--rendering_.sheetsWaiting > 0) return;
    endStyleSheetRound(rendering_.round < kMaxStyleSheetRounds);
}

void WebView::endStyleSheetRound(bool mayAskForMore) {
    const double waited = base::elapsedSeconds(rendering_.roundStarted, base::Clock::uptime());
    rendering_.timeLeft -= waited;
    rendering_.sheetTimeLeft -= waited;
    cancelDownloads();
    sendJob(mayAskForMore && rendering_.sheetTimeLeft > 0);
}

void WebView::cancelDownloads() {
    rendering_.sheetsToFetch.clear();
    rendering_.sheetsWaiting = 0;
    if (styleSheetTimer_) styleSheetTimer_->invalidate();
    styleSheetTimer_.reset();
    // Taken out first: a cancel may call its done at once, which then finds nothing.
    for (Downloads* downloads : {&pageDownload_, &sheetDownloads_}) {
        const Downloads cancelled = std::move(*downloads);
        downloads->clear();
        for (const auto& [number, cancel] : cancelled)
            if (cancel) cancel();
    }
}

void WebView::download(Downloads& downloads, const std::string& url, const LoadOptions& options,
                       std::function<void(WebPage)> done) {
    const unsigned long number = ++lastDownload_;
    downloads[number];
    std::weak_ptr<bool> alive = alive_;
    Cancel cancel = loader_(url, options, [alive, &downloads, number, done = std::move(done)](WebPage page) {
        if (!lives(alive)) return;
        auto found = downloads.find(number);
        if (found == downloads.end()) return;  // cancelled
        downloads.erase(found);
        done(std::move(page));
    });
    // A download that ended at once, or was cancelled meanwhile (the view may have gone), needs
    // its cancel no more, or at once.
    auto found = lives(alive) ? downloads.find(number) : downloads.end();
    if (found != downloads.end()) {
        found->second = std::move(cancel);
    } else if (cancel) {
        cancel();
    }
}

void WebView::startDownloads() {
    // A download that ends at once starts the next itself: the loop goes on from what it left.
    if (startingDownloads_) return;
    startingDownloads_ = true;
    std::weak_ptr<bool> alive = alive_;
    while (downloadsInFlight() < kMaxDownloads &&
           (!rendering_.sheetsToFetch.empty() || !picturesToFetch_.empty())) {
        const unsigned long generation = generation_;
        if (!rendering_.sheetsToFetch.empty()) {
            const std::string link = std::move(rendering_.sheetsToFetch.front());
            rendering_.sheetsToFetch.pop_front();
            // It counts until it ends or is cancelled (a stopped load cancels its sheets).
            download(sheetDownloads_, rendering_.sheetAddresses[link], {kMaxStyleSheetBytes, publicPage_},
                     [this, alive, link](WebPage page) {
                         if (loading_) styleSheetArrived(link, std::move(page));
                         if (lives(alive)) startDownloads();
                     });
        } else {
            // A picture's transfer ends at what the page's share leaves, and at a picture's bound.
            const size_t room = kMaxPictureBytesInAll - std::min(pictureBytesHeld_, kMaxPictureBytesInAll);
            if (room == 0) {
                cancelPictures();
                break;
            }
            const PictureFetch picture = std::move(picturesToFetch_.front());
            picturesToFetch_.pop_front();
            // The bytes as they came: the renderer decodes them, never the app. The transfer is cut
            // one byte past the bound, so a longer picture shows as such and is let go whole.
            const size_t most = std::min(room, net::kMaxImageBodyBytes);
            download(pictureDownloads_, picture.url, {most + 1, publicPage_},
                     [this, alive, generation, address = picture.address, most](WebPage page) {
                         if (generation == generation_ && summary_ && !page.error && page.body.size() <= most)
                             pictureArrived(address, std::move(page.body));
                         if (lives(alive)) startDownloads();
                     });
        }
        if (!lives(alive)) return;
    }
    startingDownloads_ = false;
}

size_t WebView::downloadsInFlight() const {
    return sheetDownloads_.size() + pictureDownloads_.size();
}

size_t WebView::heldStyleSheetBytes() const {
    size_t bytes = 0;
    for (const auto& [link, sheet] : rendering_.styleSheets) bytes += sheet.capacity();
    return bytes;
}

void WebView::finishLoad() {
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::followLink(const std::string& url) {
    auto delegate = this->delegate();
    std::weak_ptr<bool> alive = alive_;
    if (delegate && !delegate->shouldStartLoadWithRequest(*this, url)) return;
    if (!lives(alive)) return;
    // No script runs and no local file opens: such links lead nowhere.
    if (!isWebAddress(url)) return;
    beginLoad(url);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    if (script == "document.title") return title_;
    auto call = parseScriptCall(script);
    if (!call) return {};
    auto found = pageFunctions_.find(call->name);
    if (found == pageFunctions_.end()) return {};
    // The function may redefine page functions: call a copy.
    const PageFunction function = found->second;
    return function(call->arguments);
}

void WebView::definePageFunction(const std::string& name, PageFunction function) {
    if (function)
        pageFunctions_[name] = std::move(function);
    else
        pageFunctions_.erase(name);
}

bool WebView::hasPageFunction(const std::string& name) const {
    return pageFunctions_.count(name) != 0;
}

void WebView::navigateFromPage(const std::string& url) {
    loadRequest(url);
}

std::string WebView::javaScriptStringLiteral(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "'";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\':
                out += "\\\\";
                continue;
            case '\'':
                out += "\\'";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7f) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            continue;
        }
        // U+2028 and U+2029 (E2 80 A8/A9) end a line inside a script.
        if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
             static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
            continue;
        }
        out += char(c);
    }
    out += '\'';
    return out;
}

namespace {

std::optional<uint32_t> hexValue(const std::string& text, size_t at, size_t digits) {
    if (at + digits > text.size()) return std::nullopt;
    uint32_t value = 0;
    for (size_t k = at; k < at + digits; ++k) {
        const char c = text[k];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + uint32_t(digit);
    }
    return value;
}

// A JS string literal starting at text[i] (the quote); i ends after the closing quote.
std::optional<std::string> readStringLiteral(const std::string& text, size_t& i) {
    const char quote = text[i++];
    std::string out;
    std::optional<uint32_t> highSurrogate;
    auto flushSurrogate = [&] {
        if (highSurrogate) base::text::appendUtf8(out, 0xFFFD);
        highSurrogate.reset();
    };
    while (i < text.size()) {
        const char c = text[i++];
        if (c == quote) {
            flushSurrogate();
            return out;
        }
        if (c == '\n' || c == '\r') return std::nullopt;  // a literal never spans lines
        if (c != '\\') {
            flushSurrogate();
            out += c;
            continue;
        }
        if (i >= text.size()) return std::nullopt;
        const char e = text[i++];
        uint32_t code = 0;
        switch (e) {
            case 'n':
                code = '\n';
                break;
            case 'r':
                code = '\r';
                break;
            case 't':
                code = '\t';
                break;
            case 'b':
                code = '\b';
                break;
            case 'f':
                code = '\f';
                break;
            case 'v':
                code = '\v';
                break;
            case '0':
                code = 0;
                break;
            case 'x': {
                auto value = hexValue(text, i, 2);
                if (!value) return std::nullopt;
                code = *value;
                i += 2;
                break;
            }
            case 'u': {
                auto value = hexValue(text, i, 4);
                if (!value) return std::nullopt;
                code = *value;
                i += 4;
                break;
            }
            case '\r':
                if (i < text.size() && text[i] == '\n') ++i;
                [[fallthrough]];
            case '\n':
                continue;  // a line continuation adds nothing
            default:
                code = static_cast<unsigned char>(e);
                break;
        }
        if (code >= 0xD800 && code <= 0xDBFF) {
            flushSurrogate();
            highSurrogate = code;
            continue;
        }
        if (code >= 0xDC00 && code <= 0xDFFF && highSurrogate) {
            base::text::appendUtf8(out, 0x10000 + ((*highSurrogate - 0xD800) << 10) + (code - 0xDC00));
            highSurrogate.reset();
            continue;
        }
        flushSurrogate();
        if (code >= 0xDC00 && code <= 0xDFFF) code = 0xFFFD;
        if (e == 'x' || e == 'u' || e == '0' || code < 0x80)
            base::text::appendUtf8(out, code);
        else
            out += e;  // an escaped byte of a UTF-8 sequence stands for itself
    }
    return std::nullopt;
}

void skipBlanks(const std::string& text, size_t& i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
}

}  // namespace

std::optional<WebView::ScriptCall> WebView::parseScriptCall(const std::string& script) {
    ScriptCall call;
    size_t i = 0;
    skipBlanks(script, i);
    while (i < script.size() && (std::isalnum(static_cast<unsigned char>(script[i])) || script[i] == '_' ||
                                 script[i] == '$' || script[i] == '.'))
        call.name += script[i++];
    if (call.name.empty() || std::isdigit(static_cast<unsigned char>(call.name[0]))) return std::nullopt;
    skipBlanks(script, i);
    if (i >= script.size() || script[i] != '(') return std::nullopt;
    ++i;
    skipBlanks(script, i);
    if (i < script.size() && script[i] == ')') {
        ++i;
    } else {
        while (true) {
            skipBlanks(script, i);
            if (i >= script.size()) return std::nullopt;
            if (script[i] == '\'' || script[i] == '"') {
                auto text = readStringLiteral(script, i);
                if (!text) return std::nullopt;
                call.arguments.emplace_back(std::move(*text));
            } else {
                const size_t start = i;
                if (script[i] == '-' || script[i] == '+') ++i;
                while (i < script.size() &&
                       (std::isdigit(static_cast<unsigned char>(script[i])) || script[i] == '.'))
                    ++i;
                const std::string number = script.substr(start, i - start);
                if (number.empty() || number.find_first_of("0123456789") == std::string::npos)
                    return std::nullopt;
                char* end = nullptr;
                const double value = std::strtod(number.c_str(), &end);
                if (end != number.c_str() + number.size()) return std::nullopt;
                call.arguments.emplace_back(value);
            }
            skipBlanks(script, i);
            if (i >= script.size()) return std::nullopt;
            if (script[i] == ')') {
                ++i;
                break;
            }
            if (script[i] != ',') return std::nullopt;
            ++i;
        }
    }
    skipBlanks(script, i);
    if (i < script.size() && script[i] == ';') ++i;
    skipBlanks(script, i);
    if (i != script.size()) return std::nullopt;
    return call;
}

std::string WebView::titleOfPage(const std::string& html) {
    const std::string lower = lowered(html);
    size_t open = lower.find("<title");
    while (open != std::string::npos) {
        const char next = open + 6 < lower.size() ? lower[open + 6] : '\0';
        if (next == '>' || std::isspace(static_cast<unsigned char>(next))) break;
        open = lower.find("<title", open + 6);
    }
    if (open == std::string::npos) return {};
    const size_t start = lower.find('>', open);
    if (start == std::string::npos) return {};
    const size_t end = lower.find("</title", start + 1);
    const std::string raw =
        html.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    return collapsedBlanks(decodeEntities(raw));
}

std::string WebView::textOfPage(const std::string& html) {
    static const char* const kBlocks[] = {"p",  "div", "br", "li", "tr", "h1",
                                          "h2", "h3",  "h4", "h5", "h6", "title"};
    static const char* const kHidden[] = {"script", "style", "head"};
    std::string raw;
    const std::string lower = lowered(html);
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            // Line breaks in the source are blanks; only blocks start lines.
            raw += html[i] == '\n' || html[i] == '\r' ? ' ' : html[i];
            ++i;
            continue;
        }
        const size_t close = html.find('>', i);
        if (close == std::string::npos) break;  // a cut tag shows nothing
        size_t k = i + 1;
        const bool closing = k < close && lower[k] == '/';
        if (closing) ++k;
        std::string name;
        for (; k < close && std::isalnum(static_cast<unsigned char>(lower[k])); ++k) name += lower[k];
        i = close + 1;
        if (!closing &&
            std::any_of(std::begin(kHidden), std::end(kHidden), [&](const char* h) { return name == h; })) {
            const size_t end = lower.find("</" + name, i);
            i = end == std::string::npos ? html.size() : end;
            continue;
        }
        if (std::any_of(std::begin(kBlocks), std::end(kBlocks), [&](const char* b) { return name == b; }))
            raw += '\n';
    }
    // Blanks collapse within a line; empty lines go.
    std::string out;
    size_t start = 0;
    const std::string decoded = decodeEntities(raw);
    while (start <= decoded.size()) {
        size_t end = decoded.find('\n', start);
        if (end == std::string::npos) end = decoded.size();
        const std::string line = collapsedBlanks(decoded.substr(start, end - start));
        if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
        start = end + 1;
    }
    return out;
}

// The laid-out page, as tall as its content: the tiles the renderer painted that meet what is
// drawn, copied; the page's background where none is yet.
class WebView::PageView : public View {
  public:
    explicit PageView(WebView& web) : web_(web) {}
    std::string className() const override { return "HtmlPageView"; }
    void draw(Canvas& canvas, const Rect& rect) const override { web_.drawTiles(canvas, rect); }

  private:
    WebView& web_;
};

void WebView::drawTiles(Canvas& canvas, const Rect& rect) const {
    lastTileDraw_ = {};
    if (!summary_) return;
    // The scale drawn at: tiles of another are shown meanwhile, and asked for anew.
    const double scale = canvas.deviceScale();
    // Only what the canvas shows (a scroll view clips the page to its window) is copied.
    const Rect page = Rect::make(0, 0, bounds().size.width, std::max(0.0, summary_->height));
    const Rect shown = rect.intersection(canvas.clipBounds()).intersection(page);
    const PageColor& bg = summary_->background;
    canvas.fillRect(shown, Color::rgb255(bg.red, bg.green, bg.blue));
    for (const auto& [row, tile] : tiles_) {
        if (!tile.image || !tile.rect.intersects(shown)) continue;
        canvas.drawImage(*tile.image, tile.rect);
        lastTileDraw_.tiles += 1;
        lastTileDraw_.pixels += uint64_t(tile.image->pixelWidth()) * uint64_t(tile.image->pixelHeight());
    }
    // Drawn at another scale, or shown again (unhidden) where no tile is yet: what shows is asked
    // for, after the draw.
    const bool rescaled = scale > 0 && std::abs(scale - tileScale_) > 1e-6;
    if (rescaled || (!rendering_.inFlight && nextRowToPaint(true) >= 0)) {
        std::weak_ptr<bool> alive = alive_;
        base::mainQueue().async([self = const_cast<WebView*>(this), alive, scale = rescaled ? scale : 0.0] {
            if (lives(alive)) self->scaleDrawn(scale);
        });
    }
}

void WebView::scaleDrawn(double scale) {
    if (scale > 0) tileScale_ = scale;
    pump();
}

void WebView::memoryWarning() {
    if (window() && !isHidden()) return;
    tiles_.clear();
}

void WebView::didMoveToWindow() {
    // Back in a window (a navigation pop keeps its frame: no layout runs), what shows is asked for
    // again: a memory warning may have dropped its tiles meanwhile.
    if (window()) pump();
}

Rect WebView::visibleRect() const {
    const Point offset = scrollView_->contentOffset();
    return Rect::make(offset.x, offset.y, bounds().size.width, bounds().size.height);
}

Rect WebView::rowRect(long row) const {
    const double top = double(row) * kTileHeight;
    const double height = std::min(kTileHeight, std::max(0.0, summary_->height) - top);
    const double width = std::clamp(bounds().size.width, 1.0, PageAnswerLimits::kMaxPageWidth);
    return Rect::make(0, top, width, std::max(0.0, height));
}

double WebView::clampedTileScale() const {
    // A row's pixels within what a tile may hold, and the rows a screen meets within the tiles'
    // bound (at a scale of 5 a row of the phone's width is 9.6 MB: three would fit, where a
    // screen meets four). A screen drawn finer than that shows its tiles a little magnified.
    const double width = std::clamp(bounds().size.width, 1.0, PageAnswerLimits::kMaxPageWidth);
    const double rowsShown = std::floor(std::max(0.0, bounds().size.height) / kTileHeight) + 2;
    const double most = std::min(
        {double(PageAnswerLimits::kMaxTileSide) / width, double(PageAnswerLimits::kMaxTileSide) / kTileHeight,
         std::sqrt(double(PageAnswerLimits::kMaxTilePixels) / (width * kTileHeight)) * 0.99,
         std::sqrt(double(kMaxTileBytes) / (rowsShown * width * kTileHeight * 4)) * 0.99});
    return std::clamp(tileScale_, PageAnswerLimits::kMinScale, std::min(most, PageAnswerLimits::kMaxScale));
}

long WebView::lastRow() const {
    if (!summary_ || summary_->height <= 0 || bounds().size.width <= 0) return -1;
    // A last sliver of the page too thin for a pixel at the scale is no row to paint.
    long last = long(std::ceil(summary_->height / kTileHeight)) - 1;
    if (last >= 0 &&
        PageTile::pixelsFor(summary_->height - double(last) * kTileHeight, clampedTileScale()) < 1)
        --last;
    return last;
}

std::vector<long> WebView::wantedRows() const {
    std::vector<long> rows;
    const long last = lastRow();
    if (last < 0) return rows;
    const Rect shown = visibleRect();
    const double screen = std::max(1.0, shown.height());
    const auto rowOf = [&](double y) { return std::clamp(long(std::floor(y / kTileHeight)), 0L, last); };
    const long top = rowOf(shown.minY()), bottom = rowOf(std::max(shown.minY(), shown.maxY() - 1e-6));
    const long above = rowOf(shown.minY() - screen), below = rowOf(shown.maxY() + screen);
    // What shows, always (the scale keeps it within kMaxTileBytes); then the screen below, then
    // the one above, within kMaxTileBytes.
    const double scale = clampedTileScale();
    const double rowBytes =
        std::ceil(std::clamp(bounds().size.width, 1.0, PageAnswerLimits::kMaxPageWidth) * scale) *
        std::ceil(kTileHeight * scale) * 4;
    for (long row = top; row <= bottom; ++row) rows.push_back(row);
    const auto add = [&](long row) {
        if (double(rows.size() + 1) * rowBytes <= double(kMaxTileBytes)) rows.push_back(row);
    };
    for (long row = bottom + 1; row <= below; ++row) add(row);
    for (long row = top - 1; row >= above; --row) add(row);
    return rows;
}

bool WebView::isCurrent(const Tile& tile) const {
    return !tile.stale && tile.layout == layoutNumber_ && std::abs(tile.scale - clampedTileScale()) <= 1e-6;
}

long WebView::nextRowToPaint(bool visibleOnly) const {
    const Rect shown = visibleRect();
    for (long row : wantedRows()) {
        if (visibleOnly && !rowRect(row).intersects(shown)) continue;
        auto found = tiles_.find(row);
        if (found == tiles_.end() || !isCurrent(found->second)) return row;
    }
    return -1;
}

bool WebView::isPainted() const {
    // A load under way shows what it replaces, or nothing yet.
    if (loading_) return false;
    if (!summary_) return true;
    if (rendering_.waiting) return false;
    return nextRowToPaint(true) < 0;
}

size_t WebView::tileBytes() const {
    size_t bytes = 0;
    for (const auto& [row, tile] : tiles_)
        if (tile.image) bytes += tile.image->pixels().size() * sizeof(uint32_t);
    return bytes;
}

void WebView::dropTilesNotWanted() {
    const std::vector<long> wanted = wantedRows();
    std::erase_if(tiles_, [&](const auto& entry) {
        return std::find(wanted.begin(), wanted.end(), entry.first) == wanted.end();
    });
    // The rows wanted fit the bound at the scale asked for; tiles of another scale may not: those
    // go first, then the rows wanted last.
    size_t bytes = tileBytes();
    const auto drop = [&](long row) {
        auto found = tiles_.find(row);
        if (found == tiles_.end() || !found->second.image) return;
        bytes -= found->second.image->pixels().size() * sizeof(uint32_t);
        tiles_.erase(found);
    };
    for (auto row = wanted.rbegin(); row != wanted.rend() && bytes > kMaxTileBytes; ++row)
        if (auto found = tiles_.find(*row); found != tiles_.end() && !isCurrent(found->second)) drop(*row);
    for (auto row = wanted.rbegin(); row != wanted.rend() && bytes > kMaxTileBytes; ++row) drop(*row);
}

std::string WebView::linkAt(Point point) const {
    if (!summary_) return {};
    const auto& links = summary_->links;
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if (link->box.contains(point)) return link->address;
    return {};
}

std::string WebView::pageText() const {
    if (summary_) return summary_->text;
    if (std::dynamic_pointer_cast<Label>(pageView_)) return shownText_;
    return {};
}

std::string WebView::shownText(std::string text) {
    if (text.size() <= kMaxShownTextBytes) return text;
    return std::string(
               base::text::utf8Prefix(text, kMaxShownTextBytes - std::char_traits<char>::length("…"))) +
           "…";
}

void WebView::clearPage() {
    cancelPictures();
    if (pageView_) pageView_->removeFromSuperview();
    pageView_.reset();
    summary_.reset();
    tiles_.clear();
    shownText_.clear();
    textCause_ = TextCause::kNone;
    pictureBytes_.clear();
    pictureBytesHeld_ = 0;
    picturesToSend_.clear();
    picturesWanted_.clear();
}

void WebView::showLaidOut(std::shared_ptr<const PageSummary> page) {
    summary_ = std::move(page);
    // Every tile is of an earlier layout now: each shows until its new paint comes.
    ++layoutNumber_;
    if (std::dynamic_pointer_cast<PageView>(pageView_)) {
        // The same load laid out again: the page stays where it was scrolled to.
        layoutSubviews();
        pageView_->setNeedsDisplay();
        return;
    }
    if (pageView_) pageView_->removeFromSuperview();
    tiles_.clear();
    auto view = std::make_shared<PageView>(*this);
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<PageView> weakView = view;
    auto tap = std::make_shared<TapGestureRecognizer>([this, alive, weakView](GestureRecognizer& recognizer) {
        auto living = alive.lock();
        auto shown = weakView.lock();
        if (!living || !*living || !shown || shown != pageView_ || recognizer.state() != GestureState::Ended)
            return;
        // The summary's boxes: a tap asks nothing of the renderer.
        const std::string link = linkAt(recognizer.locationInView(shown.get()));
        if (!link.empty()) followLink(link);
    });
    tap->setCancelsTouchesInView(false);
    view->addGestureRecognizer(tap);
    pageView_ = view;
    scrollView_->addSubview(pageView_);
    scrollView_->setContentOffset(scrollView_->minContentOffset());
    setNeedsLayout();
    layoutSubviews();
}

void WebView::showAsText(bool finishEvenWithoutText, TextCause cause) {
    // The text is read from the body off the main thread, then laid out cut to what a label shows.
    auto body = std::make_shared<std::string>(body_);
    std::weak_ptr<bool> alive = alive_;
    const unsigned long generation = generation_;
    base::globalQueue().async([this, alive, generation, body, finishEvenWithoutText, cause] {
        const bool picture = Image::hasPictureSignature(*body);
        auto text = std::make_shared<std::string>(picture ? std::string() : shownText(textOfPage(*body)));
        base::mainQueue().async([this, alive, generation, text, finishEvenWithoutText, cause] {
            if (!lives(alive) || generation != generation_) return;
            clearPage();
            showText(std::move(*text), finishEvenWithoutText, cause);
        });
    });
}

void WebView::showText(std::string text, bool finishEvenWithoutText, TextCause cause) {
    textCause_ = cause;
    auto label = std::make_shared<Label>();
    label->setNumberOfLines(0);
    label->setFont(Font::systemFont(15));
    label->setText(text);
    shownText_ = std::move(text);
    pageView_ = label;
    scrollView_->addSubview(pageView_);
    scrollView_->setContentOffset(scrollView_->minContentOffset());
    setNeedsLayout();
    if (!loading_) return;
    if (shownText_.empty() && !finishEvenWithoutText) {
        loading_ = false;
        fail({WebViewError::kCannotShowPage, "the page could not be shown"});
        return;
    }
    finishLoad();
}

void WebView::fetchPictures() {
    // Their references were checked as their summary came (referencesWritten).
    const std::string base = baseAddress(summary_->base);
    for (const auto& picture : summary_->pictures) {
        if (picturesWanted_.size() >= kMaxPictures) break;
        if (!isWebAddress(picture.address) || !picturesWanted_.insert(picture.address).second) continue;
        const auto url = referencedAddress(picture.reference, base);
        if (url && mayFetch(*url)) picturesToFetch_.push_back({picture.address, *url});
    }
    startDownloads();
}

void WebView::pictureArrived(const std::string& url, std::string bytes) {
    // Only a picture's bytes reach the renderer: not a page, a record or a reply of a service
    // that the page named as a picture.
    if (!Image::hasPictureSignature(bytes) || bytes.size() > PageAnswerLimits::kMaxPictureBytes ||
        pictureBytes_.count(url))
        return;
    if (pictureBytesHeld_ + bytes.size() > kMaxPictureBytesInAll) {
        // The page's share spent: what has not come keeps its place empty, and nothing more is
        // fetched for it.
        cancelPictures();
        return;
    }
    pictureBytesHeld_ += bytes.size();
    pictureBytes_[url] = std::make_shared<const std::string>(std::move(bytes));
    picturesToSend_.push_back(url);
    pump();
}

void WebView::cancelPictures() {
    picturesToFetch_.clear();
    // Taken out first: a cancel may call its done at once, which then finds nothing.
    const Downloads cancelled = std::move(pictureDownloads_);
    pictureDownloads_.clear();
    for (const auto& [number, cancel] : cancelled)
        if (cancel) cancel();
}

void WebView::layOutAgain() {
    if (!summary_ || loading_ || !renderer_) return;
    rendering_.waiting = true;
    pump();
}

void WebView::layoutSubviews() {
    const Rect area{{0, 0}, bounds().size};
    scrollView_->setFrame(area);
    if (!pageView_) return;
    if (summary_) {
        const double height = std::max(0.0, summary_->height);
        pageView_->setFrame({{0, 0}, {area.size.width, height}});
        scrollView_->setContentSize({area.size.width, height});
        if (area.size != rendering_.laidOutSize) {
            layOutAgain();
        } else {
            pump();
        }
        return;
    }
    constexpr double kMargin = 15;
    const double width = std::max(0.0, area.size.width - 2 * kMargin);
    const Size fits = pageView_->sizeThatFits({width, 0});
    pageView_->setFrame({{kMargin, kMargin}, {width, fits.height}});
    scrollView_->setContentSize({area.size.width, fits.height + 2 * kMargin});
}

}  // namespace ui
