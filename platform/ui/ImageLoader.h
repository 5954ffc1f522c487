#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/ImageFetcher.h"
#include "platform/ui/Geometry.h"

namespace ui {

class Button;
class Image;
class ImageView;
class View;

// Where a fetched picture shows, which says how large it is decoded. Pictures come from other
// people and a small file can claim a huge picture (a 38 KB PNG declares 6300 x 6300, 160 MB of
// pixels), so every load names its box:
// - a box of points (a cell's picture, a portrait, a page's picture): decoded to at most the
//   box's pixels at the screen's scale with kBoxMargin more on each side, so that the picture
//   still fills a slightly larger box (a wider phone) sharply;
// - the full screen (a picture the user opens and may zoom): at most the screen's pixels at its
//   scale times kFullScreenZoom, the largest zoom of the picture previews: ten million pixels
//   (40 MB) on the 375 x 667 screen at scale 2, about a whole 12-megapixel photo.
// A box of no size (a view not laid out yet) is taken for the screen's. No box decodes more
// than the full screen, and a picture larger than its box is decoded reduced
// (Image::withDataScaledWithin), keeping its size in points. Main thread only (the screen's
// size and scale are read when the load starts).
class ImageBox {
  public:
    static constexpr double kBoxMargin = 1.25;
    static constexpr double kFullScreenZoom = 10;

    // A box of width x height points (the view's size where the picture shows).
    constexpr ImageBox(double width, double height) : size_{width, height} {}
    constexpr explicit ImageBox(Size points) : size_(points) {}
    static constexpr ImageBox fullScreen() { return ImageBox(Size{}, true); }

    [[nodiscard]] uint64_t maxPixels() const;
    // The full-screen cap at the screen's present size and scale.
    [[nodiscard]] static uint64_t fullScreenPixels();

  private:
    constexpr ImageBox(Size size, bool fullScreen) : size_(size), fullScreen_(fullScreen) {}
    Size size_;
    bool fullScreen_ = false;
};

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
// net::ImageFetcher (network and disk cache) and are decoded for the load's box (ImageBox);
// decoded images are kept in a memory cache (least recently used out first, by pixel bytes;
// emptied on a memory warning). A picture is kept as it was decoded: whole, under its URL,
// when it fits the box, which serves every box it fits; else reduced, under its URL and the
// box's cap, which serves loads of the same cap. A picture shown again at the same size comes
// from memory without being decoded again.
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

    void setImageWithURL(ImageView& view, const std::string& url, ImageBox box,
                         std::shared_ptr<const Image> placeholder = nullptr, unsigned options = 0,
                         net::ImageProgress progress = nullptr, ImageCompletion completion = nullptr);
    void setImageWithURL(Button& button, const std::string& url, ImageBox box, unsigned state,
                         std::shared_ptr<const Image> placeholder = nullptr, unsigned options = 0,
                         net::ImageProgress progress = nullptr, ImageCompletion completion = nullptr);
    void setBackgroundImageWithURL(Button& button, const std::string& url, ImageBox box, unsigned state,
                                   std::shared_ptr<const Image> placeholder = nullptr, unsigned options = 0,
                                   net::ImageProgress progress = nullptr,
                                   ImageCompletion completion = nullptr);

    // Cancels every load of the view's slots.
    void cancelImageLoads(const View& view);
    // Cancels every running load.
    void cancelAll();
    // Whether a load of one of the view's slots runs (false once it has completed, or was
    // cancelled, whoever cancelled it).
    [[nodiscard]] bool isLoading(const View& view) const;
    [[nodiscard]] size_t runningLoads() const;

    // The whole picture kept for url, if any.
    [[nodiscard]] std::shared_ptr<const Image> imageFromMemoryCache(const std::string& url);
    // What a load of url for box would take from memory, if anything.
    [[nodiscard]] std::shared_ptr<const Image> imageFromMemoryCache(const std::string& url, ImageBox box);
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

    void start(View& view, Slot slot, const std::string& url, ImageBox box,
               std::shared_ptr<const Image> placeholder, unsigned options, net::ImageProgress progress,
               ImageCompletion completion);
    [[nodiscard]] std::shared_ptr<const Image> cached(const std::string& url, uint64_t maxPixels);
    void keep(const std::string& url, uint64_t maxPixels, const std::shared_ptr<const Image>& image,
              bool refreshed);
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
