#include "platform/net/ImageFetcher.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <map>

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageCacheDisk.h"

namespace net {

struct ImageFetch {
    std::string url;
    ImageFetchOptions options;
    ImageDecode decode;
    ImageProgress progress;
    ImageFetchCompletion completion;
    std::string diskFolder;
    std::shared_ptr<RequestManager> request;  // while downloading
    // Set on the main thread, read on the io queue too: a fetch cancelled while it waited for
    // the queue (a cell scrolled away, a page closed) decodes nothing.
    std::atomic<bool> cancelled{false};
};

// Everything a test reset throws away. Work under way holds it weakly, so that a result
// arriving after a reset finds it gone and drops itself.
struct ImageFetcher::State {
    std::map<const ImageFetch*, std::shared_ptr<ImageFetch>> running;
};

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

int64_t expectedLength(const HttpResponse& response) {
    for (const auto& [name, value] : response.headers) {
        if (name.size() == 14 && startsWithNoCase(name, "content-length")) {
            char* end = nullptr;
            const long long length = std::strtoll(value.c_str(), &end, 10);
            if (end != value.c_str() && length >= 0) return length;
        }
    }
    return -1;
}

// On the io queue: nothing may escape it, not even a failed allocation for a huge image.
bool decodes(const ImageFetch& fetch, std::string_view bytes) {
    if (fetch.cancelled) return false;
    try {
        return fetch.decode(bytes);
    } catch (const std::exception&) {
        return false;
    }
}

void stop(ImageFetch& fetch) {
    fetch.cancelled = true;
    if (auto request = std::move(fetch.request)) request->cancel();
}

}  // namespace

ImageFetcher& ImageFetcher::shared() {
    static ImageFetcher* fetcher = [] {
        auto* made = new ImageFetcher;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    return *fetcher;
}

ImageFetcher::ImageFetcher()
    : state_(std::make_shared<State>()), io_(base::makeSerialQueue("net.ImageCache")) {}

ImageFetcher::~ImageFetcher() = default;

void ImageFetcher::reset() {
    cancelAll();
    state_ = std::make_shared<State>();
}

bool ImageFetcher::isLoadableURL(const std::string& url) {
    size_t hostStart = 0;
    if (startsWithNoCase(url, "http://")) {
        hostStart = 7;
    } else if (startsWithNoCase(url, "https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#')
        return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return false;
    }
    return true;
}

std::shared_ptr<ImageFetch> ImageFetcher::fetch(const std::string& url, ImageFetchOptions options,
                                                ImageDecode decode, ImageProgress progress,
                                                ImageFetchCompletion completion) {
    auto fetch = std::make_shared<ImageFetch>();
    fetch->url = url;
    fetch->options = options;
    fetch->decode = std::move(decode);
    fetch->progress = std::move(progress);
    fetch->completion = std::move(completion);
    state_->running[fetch.get()] = fetch;

    if (!isLoadableURL(url)) {
        std::weak_ptr<State> weakState = state_;
        base::mainQueue().async([this, weakState, fetch] {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            finish(fetch, ImageLoadError{ImageLoadError::Kind::InvalidURL, 0, "not an http or https URL"},
                   ImageCacheType::None);
        });
        return fetch;
    }
    // Only a URL that can load has a place on disk: finding the folder makes sure that it
    // exists, a few file system calls that a row without a picture (an empty URL) need not pay.
    fetch->diskFolder = ImageCacheDisk::defaultFolder();
    if (options.useDisk && !options.refreshCached) {
        queryDisk(fetch);
    } else {
        download(fetch);
    }
    return fetch;
}

void ImageFetcher::queryDisk(const std::shared_ptr<ImageFetch>& fetch) {
    std::weak_ptr<State> weakState = state_;
    // The task hands its hold on the fetch to the main queue, so that what the caller's
    // blocks captured is released on the main thread, never on the io queue. The hold is
    // an init-capture: a plain copy of the const parameter would be const, and "moving" it
    // would copy, leaving the io task a reference to drop last.
    io_->async([this, weakState, fetch = fetch]() mutable {
        const ImageCacheDisk disk(fetch->diskFolder);
        bool found = false;
        if (auto bytes = fetch->cancelled ? std::nullopt : disk.read(fetch->url)) {
            found = decodes(*fetch, *bytes);
            // Damaged: fetch it again (a fetch cancelled meanwhile refused it unread).
            if (!found && !fetch->cancelled) disk.remove(fetch->url);
        }
        base::mainQueue().async([this, weakState, fetch = std::move(fetch), found] {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            if (found) {
                finish(fetch, std::nullopt, ImageCacheType::Disk);
            } else {
                download(fetch);
            }
        });
    });
}

void ImageFetcher::download(const std::shared_ptr<ImageFetch>& fetch) {
    std::weak_ptr<State> weakState = state_;
    fetch->request = RequestManager::manager();
    fetch->request->setMaximumBodySize(kMaxImageBodyBytes);
    fetch->request->GET(
        fetch->url,
        [this, weakState, fetch](const HttpResponse& response) {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            if (fetch->progress) fetch->progress(int64_t(response.body.size()), expectedLength(response));
            if (weakState.lock() != state_ || fetch->cancelled) return;  // the progress block may cancel
            decodeDownload(fetch, response.body);
        },
        [this, weakState, fetch](const HttpError& error) {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            const auto kind =
                error.statusCode == 0 ? ImageLoadError::Kind::Network : ImageLoadError::Kind::HttpStatus;
            finish(fetch, ImageLoadError{kind, error.statusCode, error.message}, ImageCacheType::None);
        });
}

void ImageFetcher::decodeDownload(const std::shared_ptr<ImageFetch>& fetch, std::string bytes) {
    std::weak_ptr<State> weakState = state_;
    // An init-capture, as in queryDisk, so that the hold really moves to the main queue.
    io_->async([this, weakState, fetch = fetch, bytes = std::move(bytes)]() mutable {
        const bool decoded = decodes(*fetch, bytes);
        if (decoded && fetch->options.useDisk) ImageCacheDisk(fetch->diskFolder).write(fetch->url, bytes);
        base::mainQueue().async([this, weakState, fetch = std::move(fetch), decoded] {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            if (decoded) {
                finish(fetch, std::nullopt, ImageCacheType::None);
            } else {
                finish(fetch,
                       ImageLoadError{ImageLoadError::Kind::NotAnImage, 0, "the answer is not an image"},
                       ImageCacheType::None);
            }
        });
    });
}

void ImageFetcher::finish(const std::shared_ptr<ImageFetch>& fetch,
                          const std::optional<ImageLoadError>& error, ImageCacheType cacheType) {
    fetch->request.reset();
    state_->running.erase(fetch.get());
    fetch->completion(error, cacheType);
}

void ImageFetcher::cancel(ImageFetch& fetch) {
    stop(fetch);
    state_->running.erase(&fetch);
}

void ImageFetcher::cancelAll() {
    auto running = std::move(state_->running);
    state_->running.clear();
    for (const auto& [key, fetch] : running) stop(*fetch);
}

size_t ImageFetcher::runningFetches() const {
    return state_->running.size();
}

std::string ImageFetcher::diskFolder() const {
    return ImageCacheDisk::defaultFolder();
}

size_t ImageFetcher::diskFileCount() {
    const ImageCacheDisk disk(diskFolder());
    size_t count = 0;
    io_->sync([&] { count = disk.fileCount(); });
    return count;
}

uint64_t ImageFetcher::diskSize() {
    const ImageCacheDisk disk(diskFolder());
    uint64_t size = 0;
    io_->sync([&] { size = disk.size(); });
    return size;
}

void ImageFetcher::clearDisk(std::function<void()> completion) {
    std::weak_ptr<State> weakState = state_;
    io_->async([this, weakState, folder = diskFolder(), completion = std::move(completion)] {
        ImageCacheDisk(folder).clear();
        base::mainQueue().async([this, weakState, completion] {
            if (weakState.lock() != state_) return;
            if (completion) completion();
        });
    });
}

}  // namespace net
