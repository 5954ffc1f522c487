#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/HtmlDocument.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PagePainter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

namespace ui {
namespace {

std::string lowered(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string decodeEntities(const std::string& text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&amp;", "&"}, {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
        {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [entity, value] : kEntities) {
                if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += value;
                    i += std::char_traits<char>::length(entity);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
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
    return [](const std::string& url, std::optional<size_t> cutAt, std::function<void(WebPage)> done) {
        auto request = net::RequestManager::manager();
        if (cutAt) request->setMaximumBodySize(*cutAt, net::RequestManager::LongerBody::kIsCut);
        request->GET(
            url,
            [done](net::HttpResponse response) {
                done(WebPage{std::move(response.body), std::nullopt});
            },
            [done](net::HttpError error) {
                if (error.statusCode != 0) {
                    done(WebPage{std::move(error.body), std::nullopt});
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

WebView::WebView(Rect frame)
    : View(frame), scrollView_(std::make_shared<ScrollView>(Rect{{0, 0}, frame.size})) {
    addSubview(scrollView_);
}

WebView::~WebView() {
    *alive_ = false;
    cancelDownloads();
    cancelPictures();
    if (renderer_) renderer_->retire();
}

bool WebView::isWebAddress(const std::string& url) {
    const std::string lower = lowered(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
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
    download(pageDownload_, url, std::nullopt, [this, generation](WebPage page) {
        if (generation != generation_ || !loading_) return;
        if (page.error) {
            loading_ = false;
            fail(*page.error);
            return;
        }
        pageArrived(generation, std::move(page.body));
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

void WebView::pageArrived(unsigned long generation, std::string body) {
    // The picture is decoded, and the title read, off the main thread: a picture fitted into the
    // view is decoded no larger. A page larger than the renderer takes is never sent to it: its
    // text is read here too.
    auto shared = std::make_shared<std::string>(std::move(body));
    const uint64_t maxPixels = pictureBox().maxPixels();
    std::weak_ptr<bool> alive = alive_;
    base::globalQueue().async([this, alive, generation, shared, maxPixels] {
        auto picture = Image::withDataScaledWithin(*shared, maxPixels);
        // A picture the decoders refuse has no text to show either.
        const bool refusedPicture = !picture && Image::hasPictureSignature(*shared);
        std::string title = picture || refusedPicture ? std::string() : titleOfPage(*shared);
        std::optional<std::string> text;
        if (!picture && !refusedPicture && shared->size() > HtmlDocument::kMaxBytes)
            text = shownText(textOfPage(*shared));
        base::mainQueue().async([this, alive, generation, shared, picture, refusedPicture,
                                 title = std::move(title), text = std::move(text)]() mutable {
            if (!lives(alive) || generation != generation_ || !loading_) return;
            if (refusedPicture) {
                loading_ = false;
                fail({WebViewError::kCannotShowPage, "the picture could not be shown"});
                return;
            }
            body_ = std::move(*shared);
            title_ = std::move(title);
            if (picture) {
                showPicture(std::move(picture));
                finishLoad();
                return;
            }
            if (text) {
                clearPage();
                showText(std::move(*text), true);
                return;
            }
            startRendering();
        });
    });
}

void WebView::startRendering() {
    clearPage();
    rendering_ = Rendering();
    rendering_.timeLeft = rendererLimits_.deadlineSeconds;
    rendering_.sheetTimeLeft = rendererLimits_.deadlineSeconds * kStyleSheetShareOfDeadline;
    if (renderer_ && !renderer_->usable()) {
        renderer_->retire();
        renderer_.reset();
    }
    sendJob(true);
}

void WebView::sendJob(bool mayAskForStyleSheets) {
    // A renderer near its CPU limit is retired between jobs; a fresh one is given the whole page.
    if (!renderer_ || renderer_->worn()) {
        if (renderer_) renderer_->retire();
        renderer_ = PageRenderer::start(PageRenderer::originOf(url_), rendererLimits_);
    }
    PageJob job;
    job.load = generation_;
    // While the page loads each round brings what it has so far; later a kept renderer lays
    // out the page it built, and a fresh one builds it again.
    job.hasContent = loading_ || renderer_->builtLoad() != generation_;
    if (job.hasContent) {
        job.body = body_;
        job.baseURL = url_;
        job.styleSheets = rendering_.styleSheets;
        job.mayAskForStyleSheets = mayAskForStyleSheets;
    }
    job.pictureSizes = rendering_.pictureSizes;
    job.width = bounds().size.width;
    job.height = bounds().size.height;
    rendering_.laidOutSize = bounds().size;
    rendering_.inFlight = true;
    rendering_.waiting = false;
    renderer_->setBuiltLoad(job.hasContent ? 0 : renderer_->builtLoad());
    const double deadline = loading_ ? std::max(0.0, rendering_.timeLeft) : rendererLimits_.deadlineSeconds;
    std::weak_ptr<bool> alive = alive_;
    const unsigned long generation = generation_;
    renderer_->send(std::move(job), deadline, [this, alive, generation](PageRenderer::Result result) {
        if (!lives(alive)) return;
        jobAnswered(generation, std::move(result));
    });
}

void WebView::jobAnswered(unsigned long generation, PageRenderer::Result result) {
    // A renderer answers the jobs it was given one by one: this one is free again, whether or
    // not the load it worked for was stopped meanwhile.
    rendering_.inFlight = false;
    if (generation != generation_) return;
    if (loading_) rendering_.timeLeft -= result.seconds;
    const PageAnswer* answer = result.answer ? &*result.answer : nullptr;
    const bool nonsense = !answer || answer->load != generation ||
                          answer->kind == PageAnswer::Kind::kNoPage ||
                          (answer->kind == PageAnswer::Kind::kStyleSheets && !loading_);
    if (result.outcome != PageRenderer::Outcome::kAnswered || nonsense) {
        // That renderer is done: the page shows as text, and the next one gets a fresh renderer.
        if (renderer_) renderer_->retire();
        renderer_.reset();
        showAsText(false);
        return;
    }
    switch (answer->kind) {
        case PageAnswer::Kind::kStyleSheets:
            fetchStyleSheets(answer->styleSheets);
            return;
        case PageAnswer::Kind::kRefused:
            showAsText(true);
            return;
        default:
            break;
    }
    renderer_->setBuiltLoad(generation);
    const bool finishing = !shown_ && loading_;
    showLaidOut(answer->page);
    // The load has ended once its page shows; its pictures come after. The delegate hears it
    // last, as it may release the view or begin another load.
    if (finishing) loading_ = false;
    // Pictures memory has come at once, and may have sent the next layout already.
    fetchPictures();
    if (rendering_.waiting && !rendering_.inFlight) sendJob(false);
    if (finishing) finishLoad();
}

namespace {

// A sheet may import others, found once it is parsed: a few rounds at most.
constexpr int kMaxStyleSheetRounds = 3;

}  // namespace

void WebView::fetchStyleSheets(const std::vector<std::string>& links) {
    std::vector<std::string> missing;
    for (const auto& link : links) {
        if (rendering_.styleSheets.count(link) || !isWebAddress(link)) continue;
        if (rendering_.styleSheets.size() + missing.size() >= kMaxStyleSheets) break;
        if (std::find(missing.begin(), missing.end(), link) == missing.end()) missing.push_back(link);
    }
    if (missing.empty() || rendering_.round >= kMaxStyleSheetRounds || rendering_.sheetTimeLeft <= 0) {
        sendJob(false);
        return;
    }
    ++rendering_.round;
    for (const auto& link : missing) rendering_.styleSheets[link];  // a failed sheet adds nothing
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
    if (!page.error) {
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

void WebView::download(Downloads& downloads, const std::string& url, std::optional<size_t> cutAt,
                       std::function<void(WebPage)> done) {
    const unsigned long number = ++lastDownload_;
    downloads[number];
    std::weak_ptr<bool> alive = alive_;
    Cancel cancel = loader_(url, cutAt, [alive, &downloads, number, done = std::move(done)](WebPage page) {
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
    // A picture cancelled from outside (ImageLoader::cancelAll) calls nothing: its place is free,
    // and it is asked for again.
    for (auto it = pictureSlots_.begin(); it != pictureSlots_.end();) {
        if (ImageLoader::shared().isLoading(*it->first)) {
            ++it;
            continue;
        }
        picturesToFetch_.push_front(std::move(it->second));
        it = pictureSlots_.erase(it);
    }
    while (downloadsInFlight() < kMaxDownloads &&
           (!rendering_.sheetsToFetch.empty() || !picturesToFetch_.empty())) {
        const unsigned long generation = generation_;
        if (!rendering_.sheetsToFetch.empty()) {
            const std::string link = std::move(rendering_.sheetsToFetch.front());
            rendering_.sheetsToFetch.pop_front();
            // It counts until it ends or is cancelled (a stopped load cancels its sheets).
            download(sheetDownloads_, link, kMaxStyleSheetBytes, [this, alive, link](WebPage page) {
                if (loading_) styleSheetArrived(link, std::move(page));
                if (lives(alive)) startDownloads();
            });
            if (!lives(alive)) return;
        } else {
            const std::string url = std::move(picturesToFetch_.front());
            picturesToFetch_.pop_front();
            auto slot = std::make_shared<ImageView>();
            pictureSlots_.emplace(slot, url);
            ImageLoader::shared().setImageWithURL(
                *slot, url, pictureBox(), nullptr, ImageOptionAvoidAutoSetImage, nullptr,
                [this, alive, generation, url, weakSlot = std::weak_ptr<ImageView>(slot)](
                    std::shared_ptr<const Image> image, const std::optional<net::ImageLoadError>&,
                    net::ImageCacheType, const std::string&) {
                    if (!lives(alive)) return;
                    if (auto done = weakSlot.lock()) pictureSlots_.erase(done);
                    if (generation == generation_ && image && shown_) pictureArrived(url, std::move(image));
                    startDownloads();
                });
        }
    }
    startingDownloads_ = false;
}

size_t WebView::downloadsInFlight() const {
    const auto loading = [](const auto& slot) { return ImageLoader::shared().isLoading(*slot.first); };
    return sheetDownloads_.size() +
           size_t(std::count_if(pictureSlots_.begin(), pictureSlots_.end(), loading));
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

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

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
        if (highSurrogate) appendUtf8(out, 0xFFFD);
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
            appendUtf8(out, 0x10000 + ((*highSurrogate - 0xD800) << 10) + (code - 0xDC00));
            highSurrogate.reset();
            continue;
        }
        flushSurrogate();
        if (code >= 0xDC00 && code <= 0xDFFF) code = 0xFFFD;
        if (e == 'x' || e == 'u' || e == '0' || code < 0x80)
            appendUtf8(out, code);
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

// The laid-out page, as tall as its content: the display-list items that meet what is drawn.
class WebView::PageView : public View {
  public:
    PageView(WebView& web, std::shared_ptr<const PageDisplayList> page)
        : web_(web), painter_(std::make_unique<PagePainter>(std::move(page))) {}
    std::string className() const override { return "HtmlPageView"; }
    void setPage(std::shared_ptr<const PageDisplayList> page) {
        painter_ = std::make_unique<PagePainter>(std::move(page));
        setNeedsDisplay();
    }
    [[nodiscard]] const PagePainter& painter() const { return *painter_; }
    void draw(Canvas& canvas, const Rect& rect) const override {
        painter_->draw(canvas, rect, [this](const std::string& url) { return web_.pictureAt(url); });
        // Pictures this draw had no room to reduce show at the next one, which a post asks for.
        if (painter_->lastDraw().picturesLeft > 0)
            base::mainQueue().async([weak = weak_from_this()] {
                if (auto view = weak.lock()) std::const_pointer_cast<View>(view)->setNeedsDisplay();
            });
    }

  private:
    WebView& web_;
    std::unique_ptr<PagePainter> painter_;
};

PageDrawWork WebView::lastPageDraw() const {
    auto view = std::dynamic_pointer_cast<PageView>(pageView_);
    return view ? view->painter().lastDraw() : PageDrawWork{};
}

std::string WebView::pageText() const {
    if (shown_) return shown_->text;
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
    shown_.reset();
    shownText_.clear();
    pictures_.clear();
    picturesSized_.clear();
    picturesFetched_ = 0;
    picturePixels_ = 0;
    pictureBudgetSpent_ = false;
}

void WebView::showLaidOut(std::shared_ptr<const PageDisplayList> page) {
    shown_ = page;
    if (auto view = std::dynamic_pointer_cast<PageView>(pageView_)) {
        // The same load laid out again: the page stays where it was scrolled to.
        view->setPage(std::move(page));
        layoutSubviews();
        return;
    }
    if (pageView_) pageView_->removeFromSuperview();
    auto view = std::make_shared<PageView>(*this, std::move(page));
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<PageView> weakView = view;
    auto tap = std::make_shared<TapGestureRecognizer>([this, alive, weakView](GestureRecognizer& recognizer) {
        auto living = alive.lock();
        auto shown = weakView.lock();
        if (!living || !*living || !shown || shown != pageView_ || recognizer.state() != GestureState::Ended)
            return;
        const std::string link = shown->painter().linkAt(recognizer.locationInView(shown.get()));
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

void WebView::showPicture(std::shared_ptr<const Image> picture) {
    clearPage();
    auto imageView = std::make_shared<ImageView>();
    imageView->setImage(std::move(picture));
    imageView->setContentMode(ContentMode::ScaleAspectFit);
    pageView_ = imageView;
    scrollView_->addSubview(pageView_);
    scrollView_->setContentOffset(scrollView_->minContentOffset());
    setNeedsLayout();
}

void WebView::showAsText(bool finishEvenWithoutText) {
    // The text is read from the body off the main thread, then laid out cut to what a label shows.
    auto body = std::make_shared<std::string>(body_);
    std::weak_ptr<bool> alive = alive_;
    const unsigned long generation = generation_;
    base::globalQueue().async([this, alive, generation, body, finishEvenWithoutText] {
        auto text = std::make_shared<std::string>(shownText(textOfPage(*body)));
        base::mainQueue().async([this, alive, generation, text, finishEvenWithoutText] {
            if (!lives(alive) || generation != generation_) return;
            clearPage();
            showText(std::move(*text), finishEvenWithoutText);
        });
    });
}

void WebView::showText(std::string text, bool finishEvenWithoutText) {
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

ImageBox WebView::pictureBox() const {
    const Size size = bounds().size;
    return size.width > 0 && size.height > 0 ? ImageBox(size) : ImageBox(Screen::main().bounds().size);
}

uint64_t WebView::picturePixelBudget() {
    const Screen& screen = Screen::main();
    return uint64_t(kPictureBudgetScreens * screen.bounds().width() * screen.bounds().height() *
                    screen.scale() * screen.scale());
}

std::shared_ptr<const Image> WebView::pictureAt(const std::string& url) const {
    auto found = pictures_.find(url);
    return found == pictures_.end() ? nullptr : found->second;
}

void WebView::fetchPictures() {
    if (pictureBudgetSpent_) return;
    for (const auto& picture : shown_->pictures) {
        auto [known, added] = picturesSized_.try_emplace(picture.address, picture.sized);
        known->second = picture.sized;
        if (!added || !isWebAddress(picture.address)) continue;
        if (picturesFetched_ >= kMaxPictures) break;
        ++picturesFetched_;
        picturesToFetch_.push_back(picture.address);
    }
    startDownloads();
}

void WebView::pictureArrived(const std::string& url, std::shared_ptr<const Image> image) {
    const uint64_t pixels = uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight());
    if (picturePixels_ + pixels > picturePixelBudget()) {
        // The page has had its share: what has not come keeps its place empty, and nothing more
        // is fetched or decoded for it.
        pictureBudgetSpent_ = true;
        cancelPictures();
        return;
    }
    picturePixels_ += pixels;
    const Size size = image->size();
    pictures_[url] = std::move(image);
    if (pageView_) pageView_->setNeedsDisplay();
    if (picturesSized_[url]) return;
    // Its size makes room for it: the page is laid out again, the last layout shown meanwhile.
    rendering_.pictureSizes[url] = size;
    layOutAgain();
}

void WebView::cancelPictures() {
    // Moved out first: a memory hit completes inside the loop of startDownloads, and this may
    // be called from a completion.
    const auto slots = std::move(pictureSlots_);
    pictureSlots_.clear();
    picturesToFetch_.clear();
    for (const auto& [slot, url] : slots) ImageLoader::shared().cancelImageLoads(*slot);
}

void WebView::layOutAgain() {
    if (!shown_ || loading_ || !renderer_) return;
    if (rendering_.inFlight) {
        rendering_.waiting = true;
        return;
    }
    sendJob(false);
}

void WebView::layoutSubviews() {
    // Pictures cancelled from outside are asked for again.
    if (!pictureSlots_.empty()) startDownloads();
    const Rect area{{0, 0}, bounds().size};
    scrollView_->setFrame(area);
    if (!pageView_) return;
    if (shown_) {
        const double height = std::max(0.0, shown_->height);
        pageView_->setFrame({{0, 0}, {area.size.width, height}});
        scrollView_->setContentSize({area.size.width, height});
        if (area.size != rendering_.laidOutSize) layOutAgain();
        return;
    }
    if (std::dynamic_pointer_cast<ImageView>(pageView_)) {
        pageView_->setFrame(area);
        scrollView_->setContentSize(area.size);
        return;
    }
    constexpr double kMargin = 15;
    const double width = std::max(0.0, area.size.width - 2 * kMargin);
    const Size fits = pageView_->sizeThatFits({width, 0});
    pageView_->setFrame({{kMargin, kMargin}, {width, fits.height}});
    scrollView_->setContentSize({area.size.width, fits.height + 2 * kMargin});
}

}  // namespace ui
