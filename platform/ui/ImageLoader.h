#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/ImageFetcher.h"

namespace ui {

class Button;
class Image;
class ImageView;
class View;

// Flags of one load; combine with |.
enum ImageOptions : unsigned {
    ImageOptionNone = 0,
    // Neither looked up on disk nor written there.
    ImageOptionCacheMemoryOnly = 1 << 0,
    // Fetched from the network even when cached; the answer replaces the cached copies.
    ImageOptionRefreshCached = 1 << 1,
    // The placeholder shows only once the load has failed, not while it runs.
    ImageOptionDelayPlaceholder = 1 << 2,
    // The image goes to the completion only; the view is left as it is.
    ImageOptionAvoidAutoSetImage = 1 << 3,
};

// On the main thread: the image (null on failure), the error (none on success), where the
// image came from, and the URL as given.
using ImageCompletion =
    std::function<void(std::shared_ptr<const Image> image, const std::optional<net::ImageLoadError>& error,
                       net::ImageCacheType cacheType, const std::string& imageURL)>;

// Loads remote images into image views and buttons: the bytes come through
// net::ImageFetcher (network and disk cache); decoded images are kept in a memory cache
// (least recently used out first, by pixel bytes; emptied on a memory warning).
//
// Each view slot (an image view's image, a button's image or background image for one
// state) runs at most one load: a new request for the slot cancels the earlier one, whose
// result and completion then never arrive. The placeholder shows at once (nothing shown
// when it is null) and stays when a load fails. A memory hit is applied, and its completion
// called, before the call returns; everything else arrives later on the main queue. A load
// whose view is gone finishes without a completion. Cancelled loads call nothing.
//
// Main thread only. Views must be owned by a std::shared_ptr (as every view is), so that a
// late result can tell whether its view still lives.
class ImageLoader {
  public:
    static ImageLoader& shared();

    void setImageWithURL(ImageView& view, const std::string& url,
                         std::shared_ptr<const Image> placeholder = nullptr, unsigned options = 0,
                         net::ImageProgress progress = nullptr, ImageCompletion completion = nullptr);
    void setImageWithURL(Button& button, const std::string& url, unsigned state,
                         std::shared_ptr<const Image> placeholder = nullptr, unsigned options = 0,
                         net::ImageProgress progress = nullptr, ImageCompletion completion = nullptr);
    void setBackgroundImageWithURL(Button& button, const std::string& url, unsigned state,
                                   std::shared_ptr<const Image> placeholder = nullptr, unsigned options = 0,
                                   net::ImageProgress progress = nullptr,
                                   ImageCompletion completion = nullptr);

    // Cancels every load of the view's slots.
    void cancelImageLoads(const View& view);
    // Cancels every running load.
    void cancelAll();
    [[nodiscard]] size_t runningLoads() const;

    [[nodiscard]] std::shared_ptr<const Image> imageFromMemoryCache(const std::string& url);
    void clearMemory();
    [[nodiscard]] size_t memoryCount() const;
    [[nodiscard]] uint64_t memoryCost() const;
    void setMemoryCostLimit(uint64_t bytes);

    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

  private:
    struct Load;
    struct Slot;
    struct State;

    ImageLoader();
    ~ImageLoader();
    void reset();
    void observeMemoryWarnings();

    void start(View& view, Slot slot, const std::string& url, std::shared_ptr<const Image> placeholder,
               unsigned options, net::ImageProgress progress, ImageCompletion completion);
    void finish(const std::shared_ptr<Load>& load, std::shared_ptr<const Image> image,
                net::ImageCacheType cacheType);
    void fail(const std::shared_ptr<Load>& load, const net::ImageLoadError& error);
    void forget(const std::shared_ptr<Load>& load);
    static void cancelLoad(Load& load);
    static void apply(View& view, const Slot& slot, std::shared_ptr<const Image> image);

    std::shared_ptr<State> state_;
    bool observingMemoryWarnings_ = false;
};

}  // namespace ui
