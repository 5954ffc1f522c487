#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {
class Queue;
}

namespace ui {
class Button;
class Image;
class ImageView;
class View;
}  // namespace ui

namespace net {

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

// Where a delivered image came from.
enum class ImageCacheType { None, Disk, Memory };

struct ImageLoadError {
    enum class Kind {
        InvalidURL,  // not an http or https URL of printable ASCII
        Network,     // no answer: refused, timed out, cut off
        HttpStatus,  // an answer outside 200-299
        NotAnImage,  // bytes that decode as neither PNG nor JPEG
    };
    Kind kind = Kind::Network;
    int statusCode = 0;
    std::string message;
};

// Bytes received and expected (-1 when the answer did not say), on the main thread, once
// the answer is in.
using ImageProgress = std::function<void(int64_t receivedSize, int64_t expectedSize)>;
// On the main thread: the image (null on failure), the error (none on success), where the
// image came from, and the URL as given.
using ImageCompletion =
    std::function<void(std::shared_ptr<const ui::Image> image, const std::optional<ImageLoadError>& error,
                       ImageCacheType cacheType, const std::string& imageURL)>;

// Loads remote images into image views and buttons, through a memory cache (least recently
// used out first, by pixel bytes; emptied on a memory warning) and a disk cache of the
// downloaded bytes under <caches>/ImageCache.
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

    void setImageWithURL(ui::ImageView& view, const std::string& url,
                         std::shared_ptr<const ui::Image> placeholder = nullptr, unsigned options = 0,
                         ImageProgress progress = nullptr, ImageCompletion completion = nullptr);
    void setImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                         std::shared_ptr<const ui::Image> placeholder = nullptr, unsigned options = 0,
                         ImageProgress progress = nullptr, ImageCompletion completion = nullptr);
    void setBackgroundImageWithURL(ui::Button& button, const std::string& url, unsigned state,
                                   std::shared_ptr<const ui::Image> placeholder = nullptr,
                                   unsigned options = 0, ImageProgress progress = nullptr,
                                   ImageCompletion completion = nullptr);

    // Cancels every load of the view's slots.
    void cancelImageLoads(const ui::View& view);
    // Cancels every running load.
    void cancelAll();
    [[nodiscard]] size_t runningLoads() const;

    [[nodiscard]] std::shared_ptr<const ui::Image> imageFromMemoryCache(const std::string& url);
    void clearMemory();
    [[nodiscard]] size_t memoryCount() const;
    [[nodiscard]] uint64_t memoryCost() const;
    void setMemoryCostLimit(uint64_t bytes);

    // The disk cache's folder, count of files and their bytes; both wait for the writes
    // already queued.
    [[nodiscard]] std::string diskFolder() const;
    [[nodiscard]] size_t diskFileCount();
    [[nodiscard]] uint64_t diskSize();
    // Deletes the disk cache's files on a background queue, then calls completion (may be
    // empty) on the main queue.
    void clearDisk(std::function<void()> completion);

    // True for the URLs a load is tried on.
    [[nodiscard]] static bool isLoadableURL(const std::string& url);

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

    void start(ui::View& view, Slot slot, const std::string& url,
               std::shared_ptr<const ui::Image> placeholder, unsigned options, ImageProgress progress,
               ImageCompletion completion);
    void queryDisk(const std::shared_ptr<Load>& load);
    void download(const std::shared_ptr<Load>& load);
    void decodeDownload(const std::shared_ptr<Load>& load, std::string bytes);
    void finish(const std::shared_ptr<Load>& load, std::shared_ptr<const ui::Image> image,
                ImageCacheType cacheType);
    void fail(const std::shared_ptr<Load>& load, ImageLoadError error);
    void forget(const std::shared_ptr<Load>& load);
    static void cancelLoad(Load& load);
    static void apply(ui::View& view, const Slot& slot, std::shared_ptr<const ui::Image> image);

    std::shared_ptr<State> state_;
    std::shared_ptr<base::Queue> io_;
    bool observingMemoryWarnings_ = false;
};

}  // namespace net
