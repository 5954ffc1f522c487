#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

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

WebView::WebView(Rect frame) : View(frame) {}

WebView::~WebView() {
    *alive_ = false;
}

bool WebView::isWebAddress(const std::string& url) {
    const std::string lower = lowered(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

void WebView::loadRequest(const std::string& url) {
    auto delegate = this->delegate();
    if (delegate && !delegate->shouldStartLoadWithRequest(*this, url)) return;
    stopLoading();
    url_ = url;
    const unsigned long generation = ++generation_;
    if (!isWebAddress(url) || !loader_) {
        fail({WebViewError::kUnsupportedURL, "unsupported URL"});
        return;
    }
    loading_ = true;
    if (delegate) delegate->webViewDidStartLoad(*this);
    std::weak_ptr<bool> alive = alive_;
    loader_(url, [this, alive, generation](WebPage page) {
        auto living = alive.lock();
        if (!living || !*living || generation != generation_ || !loading_) return;
        loading_ = false;
        if (page.error) {
            fail(*page.error);
            return;
        }
        body_ = std::move(page.body);
        showPage();
        if (auto d = this->delegate()) d->webViewDidFinishLoad(*this);
    });
}

void WebView::stopLoading() {
    if (!loading_) return;
    loading_ = false;
    ++generation_;
    fail({WebViewError::kCancelled, "cancelled"});
}

void WebView::fail(const WebViewError& error) {
    if (auto d = delegate()) d->didFailLoadWithError(*this, error);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) const {
    if (script == "document.title") return titleOfPage(body_);
    return {};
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

void WebView::showPage() {
    if (pageView_) pageView_->removeFromSuperview();
    pageView_.reset();
    if (auto picture = Image::withData(body_)) {
        auto imageView = std::make_shared<ImageView>();
        imageView->setImage(picture);
        imageView->setContentMode(ContentMode::ScaleAspectFit);
        pageView_ = imageView;
    } else {
        auto label = std::make_shared<Label>();
        label->setNumberOfLines(0);
        label->setFont(Font::systemFont(15));
        label->setText(textOfPage(body_));
        pageView_ = label;
    }
    addSubview(pageView_);
    setNeedsLayout();
}

void WebView::layoutSubviews() {
    if (!pageView_) return;
    const Rect area = bounds();
    if (std::dynamic_pointer_cast<ImageView>(pageView_)) {
        pageView_->setFrame(area);
        return;
    }
    constexpr double kMargin = 15;
    const double width = std::max(0.0, area.size.width - 2 * kMargin);
    const Size fits = pageView_->sizeThatFits({width, 0});
    pageView_->setFrame(
        {{kMargin, kMargin}, {width, std::min(fits.height, std::max(0.0, area.size.height - 2 * kMargin))}});
}

}  // namespace ui
