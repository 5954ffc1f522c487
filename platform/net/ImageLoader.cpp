/*
 * Loads a remote image into one slot of a view by trying memory, then disk, then the network.
 * start() records a Load under its view and slot, and the load moves through queryDisk(),
 * download() and decodeDownload() until finish() or fail() takes it out again and calls the
 * completion. File access and decoding run on the serial io_ queue, while the map of loads and the
 * memory cache are touched on the main thread. Each step back on the main queue first checks that
 * state_ is still the one it began with and that the load was not cancelled.
 */
#include "platform/net/ImageLoader.h"

#include <cstdlib>
#include <exception>
#include <map>
#include <string_view>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageCacheDisk.h"
#include "platform/net/ImageCacheMemory.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace net {

// Names the place an image goes to. Together with the view's address it identifies a load, so two
// requests with equal keys compete and the later one wins.
struct ImageLoader::Slot {
    enum class Kind { ImageViewImage, ButtonImage, ButtonBackground };
    Kind kind = Kind::ImageViewImage;
    unsigned state = 0;

    // Puts the kind and the state into the text: state 1 gives "button.image.1" or
    // "button.background.1", so a button's image and background load side by side. An image view
    // has a single slot, and its state is left out.
    [[nodiscard]] std::string key() const {
        switch (kind) {
            case Kind::ImageViewImage:
                return "image";
            case Kind::ButtonImage:
                return "button.image." + std::to_string(state);
            case Kind::ButtonBackground:
                return "button.background." + std::to_string(state);
        }
        return {};
    }
};

// One request for one slot of one view.
struct ImageLoader::Load {
    // Serves as a map key and is not dereferenced, because the view may be gone by the time the
    // load ends. Access to the view goes through the weak pointer below.
    const ui::View* viewKey = nullptr;
    std::weak_ptr<ui::View> view;
    Slot slot;
    std::string url;
    unsigned options = 0;
    std::shared_ptr<const ui::Image> placeholder;
    ImageProgress progress;
    ImageCompletion completion;
    std::shared_ptr<RequestManager> request;
    // Filled in start() on the main thread, so that the io_ jobs read this copy and do not ask for
    // the folder themselves.
    std::string diskFolder;
    // Once set, it stays set. The io_ jobs do not look at it, so work already queued there still
    // runs, and its result is dropped on the main queue.
    bool cancelled = false;

    [[nodiscard]] bool has(unsigned option) const { return (options & option) != 0; }
};

// Everything a test reset throws away. Work under way holds it weakly, so that a result
// arriving after a reset finds it gone and drops itself.
struct ImageLoader::State {
    ImageCacheMemory memory;
    // Holds a load from start() until it finishes, fails or is cancelled. At most one load sits
    // under each pair of view address and slot key.
    std::map<std::pair<const ui::View*, std::string>, std::shared_ptr<Load>> loads;
};

namespace {

// Lowers ASCII letters of the text but not of the prefix, so the prefix must be passed in lower
// case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The length test of 14 turns the prefix match into a match of the whole name. A value without
// leading digits, or a negative one, is passed over and the search goes on; -1 means no usable
// header was found.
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
std::shared_ptr<const ui::Image> decode(std::string_view bytes) {
    // An exception becomes null, which callers treat like data that is not an image.
    try {
        return ui::Image::withData(bytes);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

ImageLoader& ImageLoader::shared() {
    // The loader is created once and not deleted, which keeps the raw this captured by queued jobs
    // and handlers valid.
    static ImageLoader* loader = [] {
        auto* made = new ImageLoader;
        base::registerReset([] { ImageLoader::shared().reset(); });
        return made;
    }();
    // Observing again after a reset, which empties the notification centre.
    loader->observeMemoryWarnings();
    return *loader;
}

ImageLoader::ImageLoader()
    : state_(std::make_shared<State>()), io_(base::makeSerialQueue("net.ImageCache")) {}

ImageLoader::~ImageLoader() = default;

// The loads are cancelled while the old state is still in place. Replacing state_ then makes the
// weak pointers held by pending work either expire or differ from it, so late results fail their
// check.
void ImageLoader::reset() {
    cancelAll();
    base::NotificationCenter::defaultCenter().removeObserver(this);
    observingMemoryWarnings_ = false;
    state_ = std::make_shared<State>();
}

void ImageLoader::observeMemoryWarnings() {
    if (observingMemoryWarnings_) return;
    observingMemoryWarnings_ = true;
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationDidReceiveMemoryWarningNotification, [this](const base::Notification&) {
            // The notification may arrive on another thread, and the memory cache belongs to the
            // main thread, so the clearing is handed over.
            if (base::RunLoop::isMainThread()) {
                clearMemory();
            } else {
                base::mainQueue().async([] { ImageLoader::shared().clearMemory(); });
            }
        });
}

bool ImageLoader::isLoadableURL(const std::string& url) {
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
        // Seen as unsigned, the bytes of a UTF-8 character are 0x80 or more and are refused with
        // spaces and control characters. Such characters have to be percent-encoded by the caller.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return false;
    }
    return true;
}

// The state 0 is a filler, since neither Slot::key() nor apply() uses it for an image view.
void ImageLoader::setImageWithURL(ui::ImageView& view, const std::string& url,
                                  std::shared_ptr<const ui::Image> placeholder, unsigned options,
                                  ImageProgress progress, ImageCompletion completion) {
    start(view, Slot{Slot::Kind::ImageViewImage, 0}, url, std::move(placeholder), options,
          std::move(progress), std::move(completion));
}

// The state belongs to the slot, so a second call for the same state cancels the first, while
// loads for other states go on.
void ImageLoader::setImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                  std::shared_ptr<const ui::Image> placeholder, unsigned options,
                                  ImageProgress progress, ImageCompletion completion) {
    start(button, Slot{Slot::Kind::ButtonImage, state}, url, std::move(placeholder), options,
          std::move(progress), std::move(completion));
}

void ImageLoader::setBackgroundImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                            std::shared_ptr<const ui::Image> placeholder, unsigned options,
                                            ImageProgress progress, ImageCompletion completion) {
    start(button, Slot{Slot::Kind::ButtonBackground, state}, url, std::move(placeholder), options,
          std::move(progress), std::move(completion));
}

// A view whose type does not fit the slot is left alone. The image may be null, as when a load was
// given no placeholder.
void ImageLoader::apply(ui::View& view, const Slot& slot, std::shared_ptr<const ui::Image> image) {
    switch (slot.kind) {
        case Slot::Kind::ImageViewImage:
            if (auto* imageView = dynamic_cast<ui::ImageView*>(&view)) imageView->setImage(std::move(image));
            break;
        case Slot::Kind::ButtonImage:
            if (auto* button = dynamic_cast<ui::Button*>(&view))
                button->setImage(std::move(image), slot.state);
            break;
        case Slot::Kind::ButtonBackground:
            if (auto* button = dynamic_cast<ui::Button*>(&view))
                button->setBackgroundImage(std::move(image), slot.state);
            break;
    }
}

// Replaces whatever load the slot had, then takes the shortest way to an image. Only a memory hit
// completes before this returns.
void ImageLoader::start(ui::View& view, Slot slot, const std::string& url,
                        std::shared_ptr<const ui::Image> placeholder, unsigned options,
                        ImageProgress progress, ImageCompletion completion) {
    auto load = std::make_shared<Load>();
    load->viewKey = &view;
    // Works only for a view owned by a shared_ptr. Otherwise the weak pointer is empty, and
    // finish() and fail() would take the view for gone.
    load->view = view.weak_from_this();
    load->slot = slot;
    load->url = url;
    load->options = options;
    load->placeholder = std::move(placeholder);
    load->progress = std::move(progress);
    load->completion = std::move(completion);

    const auto key = std::make_pair(load->viewKey, slot.key());
    // The earlier load goes before the placeholder is shown, so its result cannot land on top of
    // the new one. This also covers a new view that took over the address of a dead one.
    if (auto it = state_->loads.find(key); it != state_->loads.end()) {
        cancelLoad(*it->second);
        state_->loads.erase(it);
    }
    if (!load->has(ImageOptionDelayPlaceholder)) apply(view, slot, load->placeholder);

    if (!isLoadableURL(url)) {
        // The load is recorded although nothing will be fetched, so that a cancel or a newer
        // request can still stop the failure queued below. The queue keeps the completion from
        // running inside the caller's own call.
        state_->loads[key] = load;
        std::weak_ptr<State> weakState = state_;
        base::mainQueue().async([this, weakState, load] {
            if (weakState.lock() != state_ || load->cancelled) return;
            fail(load, {ImageLoadError::Kind::InvalidURL, 0, "not an http or https URL"});
        });
        return;
    }
    if (!load->has(ImageOptionRefreshCached)) {
        if (auto image = state_->memory.image(url)) {
            // This replaces the placeholder set a moment ago, within the same call. The load was
            // not recorded, so there is nothing to forget.
            if (!load->has(ImageOptionAvoidAutoSetImage)) apply(view, slot, image);
            if (load->completion) load->completion(image, std::nullopt, ImageCacheType::Memory, url);
            return;
        }
    }
    state_->loads[key] = load;
    load->diskFolder = ImageCacheDisk::defaultFolder();
    // Both options pass over the disk lookup, but they differ later: a refreshed image is written
    // to disk, a memory-only one is not.
    if (load->has(ImageOptionCacheMemoryOnly) || load->has(ImageOptionRefreshCached)) {
        download(load);
    } else {
        queryDisk(load);
    }
}

// Reads and decodes on io_, then decides on the main queue. A missing file and a damaged one both
// arrive there as null and lead to a download.
void ImageLoader::queryDisk(const std::shared_ptr<Load>& load) {
    std::weak_ptr<State> weakState = state_;
    io_->async([this, weakState, load] {
        const ImageCacheDisk disk(load->diskFolder);
        std::shared_ptr<const ui::Image> image;
        if (auto bytes = disk.read(load->url)) {
            image = decode(*bytes);
            if (!image) disk.remove(load->url);  // damaged: fetch it again
        }
        base::mainQueue().async([this, weakState, load, image] {
            if (weakState.lock() != state_ || load->cancelled) return;
            if (!image) {
                download(load);
                return;
            }
            // Stored before finish() looks for the view, so the image stays cached even if its
            // view has gone.
            state_->memory.store(load->url, image);
            finish(load, image, ImageCacheType::Disk);
        });
    });
}

// The load holds the request and the handlers hold the load. forget() and cancelLoad() both let go
// of the request, which ends that tie.
void ImageLoader::download(const std::shared_ptr<Load>& load) {
    std::weak_ptr<State> weakState = state_;
    load->request = RequestManager::manager();
    load->request->GET(
        load->url,
        [this, weakState, load](const HttpResponse& response) {
            if (weakState.lock() != state_ || load->cancelled) return;
            if (load->progress) {
                const int64_t expected = expectedLength(response);
                // Called once with the whole body: 5000 bytes under a Content-Length of 5000
                // report (5000, 5000), and without that header (5000, -1).
                load->progress(int64_t(response.body.size()), expected);
            }
            if (weakState.lock() != state_ || load->cancelled) return;  // the progress block may cancel
            decodeDownload(load, response.body);
        },
        [this, weakState, load](const HttpError& error) {
            if (weakState.lock() != state_ || load->cancelled) return;
            // A status code of 0 stands for no HTTP answer. A 404, by contrast, is reported as
            // HttpStatus with its code.
            if (error.statusCode == 0) {
                fail(load, {ImageLoadError::Kind::Network, 0, error.message});
            } else {
                fail(load, {ImageLoadError::Kind::HttpStatus, error.statusCode, error.message});
            }
        });
}

// Takes the bytes by value because the io_ job outlives the response they came from.
void ImageLoader::decodeDownload(const std::shared_ptr<Load>& load, std::string bytes) {
    std::weak_ptr<State> weakState = state_;
    io_->async([this, weakState, load, bytes = std::move(bytes)] {
        auto image = decode(bytes);
        // Writes the bytes as downloaded, and only after they decoded, so an error page sent in
        // place of an image does not enter the disk cache. A load cancelled by now is still
        // written.
        if (image && !load->has(ImageOptionCacheMemoryOnly))
            ImageCacheDisk(load->diskFolder).write(load->url, bytes);
        base::mainQueue().async([this, weakState, load, image] {
            if (weakState.lock() != state_ || load->cancelled) return;
            if (!image) {
                fail(load, {ImageLoadError::Kind::NotAnImage, 0, "the answer is not a PNG or JPEG image"});
                return;
            }
            state_->memory.store(load->url, image);
            finish(load, image, ImageCacheType::None);
        });
    });
}

// The caller must pass its own shared_ptr and not the map's entry, because the erase destroys that
// entry while finish() and fail() go on using the load.
void ImageLoader::forget(const std::shared_ptr<Load>& load) {
    load->request.reset();
    const auto key = std::make_pair(load->viewKey, load->slot.key());
    // Comparing the pointers keeps a newer load in the same slot from being removed by an older
    // one.
    if (auto it = state_->loads.find(key); it != state_->loads.end() && it->second == load)
        state_->loads.erase(it);
}

// Forgetting comes first, so the completion can start a new load for the same slot without meeting
// this one. The locked pointer keeps the view alive until the completion returns.
void ImageLoader::finish(const std::shared_ptr<Load>& load, std::shared_ptr<const ui::Image> image,
                         ImageCacheType cacheType) {
    forget(load);
    auto view = load->view.lock();
    if (!view) return;
    if (!load->has(ImageOptionAvoidAutoSetImage)) apply(*view, load->slot, image);
    if (load->completion) load->completion(std::move(image), std::nullopt, cacheType, load->url);
}

void ImageLoader::fail(const std::shared_ptr<Load>& load, ImageLoadError error) {
    forget(load);
    auto view = load->view.lock();
    if (!view) return;
    // Without this option the placeholder has been showing since start(), so there is nothing to
    // change.
    if (load->has(ImageOptionDelayPlaceholder)) apply(*view, load->slot, load->placeholder);
    if (load->completion) load->completion(nullptr, error, ImageCacheType::None, load->url);
}

// The flag is set before the request is cancelled, so a handler that runs because of the cancel
// returns at its check. The caller removes the load from the map.
void ImageLoader::cancelLoad(Load& load) {
    load.cancelled = true;
    if (auto request = std::move(load.request)) request->cancel();
}

void ImageLoader::cancelImageLoads(const ui::View& view) {
    auto& loads = state_->loads;
    for (auto it = loads.begin(); it != loads.end();) {
        if (it->first.first == &view) {
            cancelLoad(*it->second);
            // erase() returns the next entry, which keeps the walk valid. Several entries can
            // match, such as a button's image and background.
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageLoader::cancelAll() {
    // The map is emptied before any request is cancelled, so nothing set off by a cancel can
    // disturb the loop.
    auto loads = std::move(state_->loads);
    state_->loads.clear();
    for (auto& [key, load] : loads) cancelLoad(*load);
}

// Counts a refused URL until its failure is delivered, but not a memory hit, which is never
// recorded.
size_t ImageLoader::runningLoads() const {
    return state_->loads.size();
}

std::shared_ptr<const ui::Image> ImageLoader::imageFromMemoryCache(const std::string& url) {
    return state_->memory.image(url);
}

void ImageLoader::clearMemory() {
    state_->memory.clear();
}

size_t ImageLoader::memoryCount() const {
    return state_->memory.count();
}

uint64_t ImageLoader::memoryCost() const {
    return state_->memory.totalCost();
}

// The limit lives in the state, so a reset drops it along with the cached images.
void ImageLoader::setMemoryCostLimit(uint64_t bytes) {
    state_->memory.setCostLimit(bytes);
}

std::string ImageLoader::diskFolder() const {
    return ImageCacheDisk::defaultFolder();
}

size_t ImageLoader::diskFileCount() {
    const ImageCacheDisk disk(diskFolder());
    size_t count = 0;
    // The job runs in turn after those already on io_, and sync() waits for it, which is why
    // capturing a local by reference works here.
    io_->sync([&] { count = disk.fileCount(); });
    return count;
}

uint64_t ImageLoader::diskSize() {
    const ImageCacheDisk disk(diskFolder());
    uint64_t size = 0;
    io_->sync([&] { size = disk.size(); });
    return size;
}

// Writes queued earlier run first and are deleted too, while a download decoded later fills the
// folder again. The memory cache is untouched, and a reset before the end drops the completion.
void ImageLoader::clearDisk(std::function<void()> completion) {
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
