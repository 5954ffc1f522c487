#include "platform/net/ImageFetcher.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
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
    ImageDecodeCost decodeCost;
    ImageProgress progress;
    ImageFetchCompletion completion;
    std::string diskFolder;
    std::shared_ptr<RequestManager> request;  // while downloading
    // Set on the main thread, read by the disk's queue and the decoders too: a fetch cancelled
    // while it waited for them (a cell scrolled away, a page closed) decodes nothing.
    std::atomic<bool> cancelled{false};
    // Its part of the decode pool, on the main thread: whether its next read is of the disk's
    // copy, what it holds of the budget, its bytes while they wait for a decoder and what their
    // decoding costs besides them, and whether a decoder has them.
    std::weak_ptr<void> pool;  // the process-wide state it counts in
    bool fromDisk = false;
    bool downloading = false;  // what it holds counts in the downloads' share too
    uint64_t held = 0;
    std::string bytes;
    uint64_t cost = 0;
    bool decoding = false;
};

// Everything a test reset throws away. Work under way holds it weakly, so that a result
// arriving after a reset finds it gone and drops itself.
struct ImageFetcher::State {
    std::map<const ImageFetch*, std::shared_ptr<ImageFetch>> running;
    // The decode pool: what it holds (and the most it held), its decodes under way, and the
    // fetches waiting for room to read their bytes or to decode them, in the order they came.
    uint64_t held = 0;
    uint64_t mostHeld = 0;
    uint64_t downloadsHeld = 0;  // of held, by downloads under way
    int decoding = 0;
    std::deque<std::shared_ptr<ImageFetch>> toRead;
    std::deque<std::shared_ptr<ImageFetch>> toDecode;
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

// On a decoder: nothing may escape it, not even a failed allocation for a huge image.
bool decodes(const ImageFetch& fetch, std::string_view bytes) {
    if (fetch.cancelled) return false;
    try {
        return fetch.decode(bytes);
    } catch (const std::exception&) {
        return false;
    }
}

// What decoding the bytes costs besides them; a cost that cannot be told is the most a decode
// can cost, which the pool lets run alone.
uint64_t costOf(const ImageFetch& fetch, std::string_view bytes) {
    if (!fetch.decodeCost) return 0;
    try {
        return fetch.decodeCost(bytes);
    } catch (const std::exception&) {
        return kImageDecodeBudgetBytes;
    }
}

void stop(ImageFetch& fetch) {
    fetch.cancelled = true;
    if (auto request = std::move(fetch.request)) request->cancel();
}

void forget(std::deque<std::shared_ptr<ImageFetch>>& queue, const ImageFetch& fetch) {
    queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const auto& f) { return f.get() == &fetch; }),
                queue.end());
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
    : state_(std::make_shared<State>()),
      io_(base::makeSerialQueue("net.ImageCache")),
      decoders_(base::makeWorkerQueue("net.ImageDecode", kImageDecodeWorkers)) {}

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
                                                ImageFetchCompletion completion, ImageDecodeCost decodeCost) {
    auto fetch = std::make_shared<ImageFetch>();
    fetch->url = url;
    fetch->options = options;
    fetch->decode = std::move(decode);
    fetch->decodeCost = std::move(decodeCost);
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
    fetch->pool = state_;
    fetch->fromDisk = options.useDisk && !options.refreshCached;
    state_->toRead.push_back(fetch);
    pump();
    return fetch;
}

void ImageFetcher::hold(ImageFetch& fetch, uint64_t bytes) {
    // A fetch of the state before a reset counts in nothing now.
    if (fetch.pool.lock() != state_) return;
    auto& state = *state_;
    state.held = state.held - fetch.held + bytes;
    if (fetch.downloading) state.downloadsHeld = state.downloadsHeld - fetch.held + bytes;
    fetch.held = bytes;
    state.mostHeld = std::max(state.mostHeld, state.held);
}

void ImageFetcher::pump() {
    auto& state = *state_;
    // Decodes first: the bytes they would free are what holds the pool. Each that has room
    // starts, in the order they came; the first starts anyway when no other decode runs.
    for (auto it = state.toDecode.begin();
         it != state.toDecode.end() && state.decoding < kImageDecodeWorkers;) {
        if (state.decoding > 0 && state.held + (*it)->cost > kImageDecodeBudgetBytes) {
            ++it;
            continue;
        }
        auto fetch = std::move(*it);
        it = state.toDecode.erase(it);
        decode(fetch);
    }
    // Reads, while no bytes wait for a decoder: more bytes would only wait beside them, and the
    // room a decode waits for goes to it. A download waits while the downloads hold their share,
    // however slowly their servers send: a read of the disk behind it goes first.
    for (auto it = state.toRead.begin();
         it != state.toRead.end() && state.toDecode.empty() &&
         (state.held == 0 || state.held + kMaxImageBodyBytes <= kImageDecodeBudgetBytes);) {
        if (!(*it)->fromDisk && state.downloadsHeld + kMaxImageBodyBytes > kImageDownloadShareBytes) {
            ++it;
            continue;
        }
        auto fetch = std::move(*it);
        it = state.toRead.erase(it);
        // Until its bytes are in, a read may bring the most a fetch takes.
        fetch->downloading = !fetch->fromDisk;
        hold(*fetch, kMaxImageBodyBytes);
        if (fetch->fromDisk) {
            queryDisk(fetch);
        } else {
            download(fetch);
        }
    }
}

void ImageFetcher::queryDisk(const std::shared_ptr<ImageFetch>& fetch) {
    // Each task hands its hold on the fetch to the next (decoding, the disk, the main queue),
    // so that what the caller's blocks captured is released on the main thread, never on a
    // worker. The hold is an init-capture: a plain copy of the const parameter would be const,
    // and "moving" it would copy, leaving the worker's task a reference to drop last.
    std::weak_ptr<State> weakState = state_;
    io_->async([this, weakState, fetch = fetch]() mutable {
        auto bytes = fetch->cancelled ? std::nullopt : ImageCacheDisk(fetch->diskFolder).read(fetch->url);
        if (!bytes) {
            next(weakState, std::move(fetch), Next::Download);
            return;
        }
        base::mainQueue().async(
            [this, weakState, fetch = std::move(fetch), bytes = std::move(*bytes)]() mutable {
                if (weakState.lock() != state_ || fetch->cancelled) return;
                bytesRead(fetch, std::move(bytes));
            });
    });
}

void ImageFetcher::bytesRead(const std::shared_ptr<ImageFetch>& fetch, std::string bytes) {
    if (fetch->downloading) {
        hold(*fetch, 0);
        fetch->downloading = false;
    }
    fetch->cost = costOf(*fetch, bytes);
    hold(*fetch, bytes.size());
    fetch->bytes = std::move(bytes);
    state_->toDecode.push_back(fetch);
    pump();
}

void ImageFetcher::decode(const std::shared_ptr<ImageFetch>& fetch) {
    ++state_->decoding;
    fetch->decoding = true;
    hold(*fetch, fetch->held + fetch->cost);
    std::weak_ptr<State> weakState = state_;
    // A clear asked for from now on removes downloaded bytes, as it did when decoding and
    // writing were one task on the disk's queue, queued before the clear.
    const uint64_t clears = clears_;
    decoders_->async([this, weakState, fetch = fetch, bytes = std::move(fetch->bytes), clears]() mutable {
        const bool decoded = decodes(*fetch, bytes);
        if (fetch->fromDisk) {
            if (decoded || fetch->cancelled) {
                // A fetch cancelled meanwhile refused the bytes unread: the copy stays.
                next(weakState, std::move(fetch), decoded ? Next::FoundOnDisk : Next::Download);
                return;
            }
            // Damaged: removed (unless a fresh copy replaced these bytes meanwhile), then fetched
            // again.
            io_->async([this, weakState, fetch = std::move(fetch), bytes = std::move(bytes)]() mutable {
                ImageCacheDisk(fetch->diskFolder).removeIfHolding(fetch->url, bytes);
                next(weakState, std::move(fetch), Next::DownloadAgain);
            });
            return;
        }
        if (!decoded || !fetch->options.useDisk) {
            next(weakState, std::move(fetch), decoded ? Next::Decoded : Next::NotAnImage);
            return;
        }
        // Written before the completion, so that the disk's count and size include it then.
        io_->async([this, weakState, fetch = std::move(fetch), bytes = std::move(bytes), clears]() mutable {
            if (clears_ == clears) ImageCacheDisk(fetch->diskFolder).write(fetch->url, bytes);
            next(weakState, std::move(fetch), Next::Decoded);
        });
    });
}

void ImageFetcher::next(const std::weak_ptr<State>& weakState, std::shared_ptr<ImageFetch> fetch, Next step) {
    base::mainQueue().async([this, weakState, fetch = std::move(fetch), step] {
        if (weakState.lock() != state_) return;
        if (fetch->decoding) {
            fetch->decoding = false;
            --state_->decoding;
        }
        if (fetch->cancelled) {
            // What it held went back to the pool when it was cancelled, but for its decode.
            hold(*fetch, 0);
            pump();
            return;
        }
        switch (step) {
            case Next::FoundOnDisk:
                finish(fetch, std::nullopt, ImageCacheType::Disk);
                break;
            case Next::Download:
            case Next::DownloadAgain:
                // Not on disk, or refused there: its turn to read from the network comes first,
                // within the downloads' share.
                hold(*fetch, 0);
                fetch->fromDisk = false;
                state_->toRead.push_front(fetch);
                break;
            case Next::Decoded:
                finish(fetch, std::nullopt, ImageCacheType::None);
                break;
            case Next::NotAnImage:
                finish(fetch,
                       ImageLoadError{ImageLoadError::Kind::NotAnImage, 0, "the answer is not an image"},
                       ImageCacheType::None);
                break;
        }
        pump();
    });
}

void ImageFetcher::download(const std::shared_ptr<ImageFetch>& fetch) {
    std::weak_ptr<State> weakState = state_;
    fetch->request = RequestManager::manager();
    fetch->request->setMaximumBodySize(kMaxImageBodyBytes);
    fetch->request->GET(
        fetch->url,
        [this, weakState, fetch](HttpResponse response) {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            if (fetch->progress) fetch->progress(int64_t(response.body.size()), expectedLength(response));
            if (weakState.lock() != state_ || fetch->cancelled) return;  // the progress block may cancel
            fetch->request.reset();
            bytesRead(fetch, std::move(response.body));
        },
        [this, weakState, fetch](const HttpError& error) {
            if (weakState.lock() != state_ || fetch->cancelled) return;
            const auto kind =
                error.statusCode == 0 ? ImageLoadError::Kind::Network : ImageLoadError::Kind::HttpStatus;
            finish(fetch, ImageLoadError{kind, error.statusCode, error.message}, ImageCacheType::None);
            pump();
        });
}

void ImageFetcher::finish(const std::shared_ptr<ImageFetch>& fetch,
                          const std::optional<ImageLoadError>& error, ImageCacheType cacheType) {
    fetch->request.reset();
    hold(*fetch, 0);
    state_->running.erase(fetch.get());
    fetch->completion(error, cacheType);
}

void ImageFetcher::drop(ImageFetch& fetch) {
    stop(fetch);
    state_->running.erase(&fetch);
    // What it waits with, or reads, goes back to the pool now; a decode under way gives back
    // its part when it ends.
    forget(state_->toRead, fetch);
    forget(state_->toDecode, fetch);
    fetch.bytes = std::string();
    if (!fetch.decoding) hold(fetch, 0);
}

void ImageFetcher::cancel(ImageFetch& fetch) {
    drop(fetch);
    pump();
}

void ImageFetcher::cancelAll() {
    auto running = std::move(state_->running);
    state_->running.clear();
    for (const auto& [key, fetch] : running) drop(*fetch);
    pump();
}

size_t ImageFetcher::runningFetches() const {
    return state_->running.size();
}

uint64_t ImageFetcher::decodePoolBytes() const {
    return state_->held;
}

uint64_t ImageFetcher::mostDecodePoolBytes() const {
    return state_->mostHeld;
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
    ++clears_;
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
