/*
 * Loads pictures into view slots in one path shared by image views and buttons. The public setters
 * all lead to start, which cancels the slot's earlier load, looks in memory and otherwise
 * registers a Load and hands decoder and completion closures to the fetcher. The fetch's
 * completion runs on main, stores the picture through keep and ends in finish or fail, both of
 * which first take the load out of the map. The memory cache and the map of loads live in one
 * State, which reset swaps for a new one, so a completion compares states before it touches
 * anything.
 */
#include "platform/ui/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCacheMemory.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

// The memory cache's key of a picture decoded reduced for a cap. A loadable URL has no control
// characters, so the key of a whole picture (its URL) never looks like one of these.
std::string reducedKey(const std::string& url, uint64_t maxPixels) {
    // keep relies on this layout: it finds a URL's reduced copies by the URL and newline in front.
    // A cap of 250000 gives the URL, a newline and "250000".
    return url + '\n' + std::to_string(maxPixels);
}

uint64_t pixelsOf(const Image& image) {
    // Both sides are widened before the product, which could overflow in 32 bits.
    return uint64_t(image.pixelWidth()) * uint64_t(image.pixelHeight());
}

}  // namespace

// Names one picture of a view. Its key, paired with the view's address, finds the running load in
// State::loads; an image view has a single slot, so its key leaves state out.
struct ImageLoader::Slot {
    enum class Kind { ImageViewImage, ButtonImage, ButtonBackground };
    Kind kind = Kind::ImageViewImage;
    unsigned state = 0;

    [[nodiscard]] std::string key() const {
        // The kind is part of the text so that a button's image and background for one state load
        // side by side: "button.image.0" and "button.background.0" are different slots.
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
    // Only compared as an address, never dereferenced, so it may outlast the view.
    const View* viewKey = nullptr;
    // Weak, so a running load does not keep its view alive; finish and fail lock it before they
    // use it.
    std::weak_ptr<View> view;
    Slot slot;
    std::string url;
    // Worked out once in start, so that the cache lookup, the decode and the key it is stored
    // under all use the same cap.
    uint64_t maxPixels = 0;
    unsigned options = 0;
    std::shared_ptr<const Image> placeholder;
    ImageCompletion completion;
    std::shared_ptr<net::ImageFetch> fetch;
    // Set by cancelLoad and tested by the fetch's completion, which may already be on its way when
    // the cancel comes.
    bool cancelled = false;

    [[nodiscard]] bool has(unsigned option) const { return (options & option) != 0; }
};

// Everything a test reset throws away. Work under way holds it weakly, so that a result
// arriving after a reset finds it gone and drops itself.
struct ImageLoader::State {
    ImageCacheMemory memory;
    // Ordered by view address, then slot key, so one view's loads lie next to each other;
    // isLoading depends on that.
    std::map<std::pair<const View*, std::string>, std::shared_ptr<Load>> loads;
};

ImageLoader& ImageLoader::shared() {
    // Made once and never deleted, so the pointer captured by the reset callback stays valid.
    static ImageLoader* loader = [] {
        auto* made = new ImageLoader;
        base::registerReset([made] { made->reset(); });
        return made;
    }();
    // Observing again after a reset, which empties the notification centre.
    loader->observeMemoryWarnings();
    return *loader;
}

ImageLoader::ImageLoader() : state_(std::make_shared<State>()) {}

ImageLoader::~ImageLoader() = default;

// The loads are cancelled while the old state still holds them. Clearing the flag lets the next
// call of shared() observe memory warnings again.
void ImageLoader::reset() {
    cancelAll();
    base::NotificationCenter::defaultCenter().removeObserver(this);
    observingMemoryWarnings_ = false;
    state_ = std::make_shared<State>();
}

void ImageLoader::observeMemoryWarnings() {
    // shared() comes here on each call, so the flag keeps it to one observer.
    if (observingMemoryWarnings_) return;
    observingMemoryWarnings_ = true;
    base::NotificationCenter::defaultCenter().addObserver(
        this, kApplicationDidReceiveMemoryWarningNotification, [this](const base::Notification&) {
            // The cache is used on the main thread only, so a warning posted on another thread is
            // passed on to the main queue.
            if (base::RunLoop::isMainThread()) {
                clearMemory();
            } else {
                base::mainQueue().async([] { ImageLoader::shared().clearMemory(); });
            }
        });
}

void ImageLoader::setImageWithURL(ImageView& view, const std::string& url, ImageBox box,
                                  std::shared_ptr<const Image> placeholder, unsigned options,
                                  net::ImageProgress progress, ImageCompletion completion) {
    start(view, Slot{Slot::Kind::ImageViewImage, 0}, url, box, std::move(placeholder), options,
          std::move(progress), std::move(completion));
}

void ImageLoader::setImageWithURL(Button& button, const std::string& url, ImageBox box, unsigned state,
                                  std::shared_ptr<const Image> placeholder, unsigned options,
                                  net::ImageProgress progress, ImageCompletion completion) {
    start(button, Slot{Slot::Kind::ButtonImage, state}, url, box, std::move(placeholder), options,
          std::move(progress), std::move(completion));
}

void ImageLoader::setBackgroundImageWithURL(Button& button, const std::string& url, ImageBox box,
                                            unsigned state, std::shared_ptr<const Image> placeholder,
                                            unsigned options, net::ImageProgress progress,
                                            ImageCompletion completion) {
    start(button, Slot{Slot::Kind::ButtonBackground, state}, url, box, std::move(placeholder), options,
          std::move(progress), std::move(completion));
}

// Takes the whole picture if it fits the cap, else a copy reduced for exactly this cap. A whole
// picture of 300 x 200 has 60000 pixels and serves a cap of 60000 or more; for a cap of 50000 only
// the key ending in 50000 is tried.
std::shared_ptr<const Image> ImageLoader::cached(const std::string& url, uint64_t maxPixels) {
    auto& memory = state_->memory;
    if (auto whole = memory.image(url); whole && pixelsOf(*whole) <= maxPixels) return whole;
    return memory.image(reducedKey(url, maxPixels));
}

// The image must not be null, as its scale is read to choose the key.
void ImageLoader::keep(const std::string& url, uint64_t maxPixels, const std::shared_ptr<const Image>& image,
                       bool refreshed) {
    auto& memory = state_->memory;
    // A refreshed picture replaces every copy of the old one, whatever box it was kept for.
    if (refreshed) {
        // The newline ends the match at the full URL: refreshing one that ends in "/1" leaves the
        // copies of one ending in "/10" alone.
        const std::string prefix = url + '\n';
        memory.remove(url);
        memory.removeIf(
            [&prefix](const std::string& key) { return key.compare(0, prefix.size(), prefix) == 0; });
    }
    // Whole when it was not reduced (a reduced picture's scale is below 1).
    if (image->scale() >= 1) {
        memory.store(url, image);
    } else {
        memory.store(reducedKey(url, maxPixels), image);
    }
}

// Does nothing when the view is not of the slot's type. A null image is passed on, which empties
// an image view's image.
void ImageLoader::apply(View& view, const Slot& slot, std::shared_ptr<const Image> image) {
    switch (slot.kind) {
        case Slot::Kind::ImageViewImage:
            if (auto* imageView = dynamic_cast<ImageView*>(&view)) imageView->setImage(std::move(image));
            break;
        case Slot::Kind::ButtonImage:
            if (auto* button = dynamic_cast<Button*>(&view)) button->setImage(std::move(image), slot.state);
            break;
        case Slot::Kind::ButtonBackground:
            if (auto* button = dynamic_cast<Button*>(&view))
                button->setBackgroundImage(std::move(image), slot.state);
            break;
    }
}

void ImageLoader::start(View& view, Slot slot, const std::string& url, ImageBox box,
                        std::shared_ptr<const Image> placeholder, unsigned options,
                        net::ImageProgress progress, ImageCompletion completion) {
    auto load = std::make_shared<Load>();
    load->viewKey = &view;
    // Empty unless a shared_ptr owns the view, and then finish and fail would drop the result.
    load->view = view.weak_from_this();
    load->slot = slot;
    load->url = url;
    load->maxPixels = box.maxPixels();
    load->options = options;
    load->placeholder = std::move(placeholder);
    load->completion = std::move(completion);

    const auto key = std::make_pair(load->viewKey, slot.key());
    // Done before the memory lookup, as a hit needs it too: the older fetch would otherwise arrive
    // later and cover the new picture, and its entry would still count as loading.
    if (auto it = state_->loads.find(key); it != state_->loads.end()) {
        cancelLoad(*it->second);
        state_->loads.erase(it);
    }
    // A null placeholder clears what the slot showed before, so a reused view does not keep its
    // old picture while the new one loads.
    if (!load->has(ImageOptionDelayPlaceholder)) apply(view, slot, load->placeholder);

    if (!load->has(ImageOptionRefreshCached)) {
        if (auto image = cached(url, load->maxPixels)) {
            if (!load->has(ImageOptionAvoidAutoSetImage)) apply(view, slot, image);
            // A hit is never registered, so isLoading is already false for this slot when the
            // completion runs.
            if (load->completion) load->completion(image, std::nullopt, net::ImageCacheType::Memory, url);
            return;
        }
    }
    // Registered before the fetch starts, so that forget finds the entry whenever the completion
    // runs.
    state_->loads[key] = load;

    // Written by the decoder on one of the fetcher's workers before the completion is posted to
    // main.
    auto decoded = std::make_shared<std::shared_ptr<const Image>>();
    std::weak_ptr<State> weakState = state_;
    net::ImageFetchOptions fetchOptions;
    fetchOptions.useDisk = !load->has(ImageOptionCacheMemoryOnly);
    fetchOptions.refreshCached = load->has(ImageOptionRefreshCached);
    // The decoder and the cost closure copy maxPixels instead of holding the load, which leaves
    // the load to the main thread.
    load->fetch = net::ImageFetcher::shared().fetch(
        url, fetchOptions,
        [decoded, maxPixels = load->maxPixels](std::string_view bytes) {
            *decoded = Image::withDataScaledWithin(bytes, maxPixels);
            return *decoded != nullptr;
        },
        std::move(progress),
        [this, weakState, load, decoded](const std::optional<net::ImageLoadError>& error,
                                         net::ImageCacheType cacheType) {
            // After a reset the weak state is gone or differs from the new one; a load cancelled
            // without a reset still has the same state and is caught by its flag.
            if (weakState.lock() != state_ || load->cancelled) return;
            if (error) {
                fail(load, *error);
                return;
            }
            // Kept before finish looks at the view, so the picture is in memory even if the view
            // is gone, and a completion that asks for the same URL and box can find it there.
            keep(load->url, load->maxPixels, *decoded, load->has(ImageOptionRefreshCached));
            finish(load, *decoded, cacheType);
        },
        [maxPixels = load->maxPixels](std::string_view bytes) {
            // A cost its header does not tell is the most the pool allows: the decode runs alone.
            return Image::decodingBytesWithin(bytes, maxPixels).value_or(net::kImageDecodeBudgetBytes);
        });
}

// Runs before the caller's completion, which may then start a new load for the same slot. The
// entry is erased only if it is still this load, since a newer one may have taken the key.
void ImageLoader::forget(const std::shared_ptr<Load>& load) {
    load->fetch.reset();
    const auto key = std::make_pair(load->viewKey, load->slot.key());
    if (auto it = state_->loads.find(key); it != state_->loads.end() && it->second == load)
        state_->loads.erase(it);
}

void ImageLoader::finish(const std::shared_ptr<Load>& load, std::shared_ptr<const Image> image,
                         net::ImageCacheType cacheType) {
    forget(load);
    // The locked pointer also keeps the view alive until the completion has returned.
    auto view = load->view.lock();
    if (!view) return;
    if (!load->has(ImageOptionAvoidAutoSetImage)) apply(*view, load->slot, image);
    if (load->completion) load->completion(std::move(image), std::nullopt, cacheType, load->url);
}

void ImageLoader::fail(const std::shared_ptr<Load>& load, const net::ImageLoadError& error) {
    forget(load);
    auto view = load->view.lock();
    if (!view) return;
    // Without the delay option start has already shown the placeholder, so there is nothing to
    // apply.
    if (load->has(ImageOptionDelayPlaceholder)) apply(*view, load->slot, load->placeholder);
    if (load->completion) load->completion(nullptr, error, net::ImageCacheType::None, load->url);
}

// The flag is set before the fetcher is told, so a completion that still runs finds it. Moving the
// handle out leaves it null, and a second call cancels nothing.
void ImageLoader::cancelLoad(Load& load) {
    load.cancelled = true;
    if (auto fetch = std::move(load.fetch)) net::ImageFetcher::shared().cancel(*fetch);
}

void ImageLoader::cancelImageLoads(const View& view) {
    auto& loads = state_->loads;
    for (auto it = loads.begin(); it != loads.end();) {
        if (it->first.first == &view) {
            cancelLoad(*it->second);
            // erase returns the next entry, as the erased iterator can no longer be advanced.
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageLoader::cancelAll() {
    // The map is emptied before the first cancel, so no entry is left that refers to a cancelled
    // load. A moved-from map has no promised content, hence the clear.
    auto loads = std::move(state_->loads);
    state_->loads.clear();
    for (auto& [key, load] : loads) cancelLoad(*load);
}

bool ImageLoader::isLoading(const View& view) const {
    // The empty string sorts before every slot key, so this lands on the view's first load if it
    // has one, and otherwise on another view's or the end.
    auto found = state_->loads.lower_bound(std::make_pair(&view, std::string()));
    return found != state_->loads.end() && found->first.first == &view;
}

size_t ImageLoader::runningLoads() const {
    return state_->loads.size();
}

std::shared_ptr<const Image> ImageLoader::imageFromMemoryCache(const std::string& url) {
    return state_->memory.image(url);
}

std::shared_ptr<const Image> ImageLoader::imageFromMemoryCache(const std::string& url, ImageBox box) {
    return cached(url, box.maxPixels());
}

void ImageLoader::clearMemory() {
    // Drops only the cache's own references: an image view holds its picture by shared_ptr and
    // goes on showing it, and running loads continue.
    state_->memory.clear();
}

size_t ImageLoader::memoryCount() const {
    return state_->memory.count();
}

uint64_t ImageLoader::memoryCost() const {
    return state_->memory.totalCost();
}

void ImageLoader::setMemoryCostLimit(uint64_t bytes) {
    state_->memory.setCostLimit(bytes);
}

}  // namespace ui
