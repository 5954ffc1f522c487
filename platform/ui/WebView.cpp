#include "platform/ui/WebView.h"

#include <cctype>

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

}  // namespace ui
