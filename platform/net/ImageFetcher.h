#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace base {
class Queue;
}

namespace net {

// The most bytes of one image a fetch takes (room for any photo); a longer answer fails
// the fetch as a network error.
inline constexpr size_t kMaxImageBodyBytes = 32 * 1024 * 1024;

// Where an image came from.
enum class ImageCacheType {
    None,    // the network
    Disk,    // the disk cache of downloaded bytes
    Memory,  // a cache of decoded images kept by the layer that decodes them
};

struct ImageLoadError {
    enum class Kind {
        InvalidURL,  // not an http or https URL of printable ASCII
        Network,     // no answer: refused, timed out, cut off, longer than kMaxImageBodyBytes
        HttpStatus,  // an answer outside 200-299
        NotAnImage,  // bytes that the decoder refused
    };
    Kind kind = Kind::Network;
    int statusCode = 0;
    std::string message;
};

// Bytes received and expected (-1 when the answer did not say), on the main thread, once
// the answer is in.
using ImageProgress = std::function<void(int64_t receivedSize, int64_t expectedSize)>;

// Turns fetched bytes into an image, on one of the fetcher's decoding workers (several run at
// once, for different fetches); false when they are not an image. A decoder that throws
// refuses the bytes.
using ImageDecode = std::function<bool(std::string_view bytes)>;
// What decoding bytes will hold besides them (the pixels it makes, the coefficients a JPEG of
// several scans keeps), as their header tells; 0 for bytes the decoder refuses at once, and
// kImageDecodeBudgetBytes for a cost the header does not tell (the decode then runs alone). Called
// on the main thread before the bytes go to a decoder; it must read no more than a bounded part of
// a header.
using ImageDecodeCost = std::function<uint64_t(std::string_view bytes)>;

// The pictures decoded at once: a slow one (a large photo, a hostile file at the decoder's
// bounds) leaves the others workers of their own.
inline constexpr int kImageDecodeWorkers = 3;

// The decode pool's budget, one for every fetch of the app: the bytes being read (a download
// or a disk read counts kMaxImageBodyBytes until its bytes are in, then their size), the bytes
// waiting for a decoder, and the decodes under way (their bytes and their cost). A decode starts
// only while the pool has room for its cost, or when no other decode runs (so a picture that
// costs more than the whole budget is still decoded, alone); a read only while the pool has
// room for kMaxImageBodyBytes more and no bytes wait for a decoder. Downloads hold at most
// kImageDownloadShareBytes of it: a server that sends a byte a second keeps its read's room for
// the minute the request may take, and the rest stays for reads from disk, which end soon.
// Fetches waiting for their turn hold nothing but their address. So reads, waiting bytes and the
// decodes that start beside others stay within this, and the pool holds at most this plus the
// cost of one decode (the one let start, whatever its cost, while no other runs).
inline constexpr uint64_t kImageDecodeBudgetBytes = uint64_t(128) << 20;
inline constexpr uint64_t kImageDownloadShareBytes = kImageDecodeBudgetBytes - kMaxImageBodyBytes;

// On the main thread: the error (none when the decoder took the bytes) and where the bytes
// came from (None or Disk).
using ImageFetchCompletion =
    std::function<void(const std::optional<ImageLoadError>& error, ImageCacheType cacheType)>;

// How one fetch uses the disk cache.
struct ImageFetchOptions {
    // Looked up on disk first, and the downloaded bytes written there.
    bool useDisk = true;
    // Fetched from the network even when on disk; the answer replaces the cached copy
    // (when useDisk).
    bool refreshCached = false;
};

// One fetch under way (opaque): the handle that cancels it.
struct ImageFetch;

// Fetches the bytes of remote images, through a disk cache of the downloaded bytes under
// <caches>/ImageCache. Bytes are written to disk only once the caller's decoder has taken
// them; cached bytes the decoder refuses are removed (unless a fresh copy replaced them
// meanwhile) and fetched again. The disk is read, written and cleared on one serial queue, in
// the order asked (a clear asked for after a download arrived removes it, however long its
// decoding took); decoding runs beside it on kImageDecodeWorkers workers. Reads and decodes
// take their turns within the pool's budget (kImageDecodeBudgetBytes), in the order asked; a read
// of the disk goes past downloads that wait for the downloads' share.
//
// The completion is called once, on the main queue, always after fetch() has returned.
// A cancelled fetch calls nothing more (neither progress nor completion, nor its decoder
// unless it had already begun), and neither does one still running when the process-wide
// state is reset for a test.
//
// Main thread only.
class ImageFetcher {
  public:
    static ImageFetcher& shared();

    // decode and completion must not be empty; without a decodeCost a decode costs its bytes.
    std::shared_ptr<ImageFetch> fetch(const std::string& url, ImageFetchOptions options, ImageDecode decode,
                                      ImageProgress progress, ImageFetchCompletion completion,
                                      ImageDecodeCost decodeCost = nullptr);
    void cancel(ImageFetch& fetch);
    // Cancels every running fetch.
    void cancelAll();
    [[nodiscard]] size_t runningFetches() const;
    // What the decode pool holds of its budget now, and the most it has held (since the start,
    // or the last reset of the process-wide state for a test).
    [[nodiscard]] uint64_t decodePoolBytes() const;
    [[nodiscard]] uint64_t mostDecodePoolBytes() const;

    // The disk cache's folder, count of files and their bytes; both wait for the writes
    // already queued (a download's write is queued once it is decoded, before its completion).
    [[nodiscard]] std::string diskFolder() const;
    [[nodiscard]] size_t diskFileCount();
    [[nodiscard]] uint64_t diskSize();
    // Deletes the disk cache's files on a background queue, then calls completion (may be
    // empty) on the main queue.
    void clearDisk(std::function<void()> completion);

    // True for the URLs a fetch is tried on.
    [[nodiscard]] static bool isLoadableURL(const std::string& url);

    ImageFetcher(const ImageFetcher&) = delete;
    ImageFetcher& operator=(const ImageFetcher&) = delete;

  private:
    struct State;

    ImageFetcher();
    ~ImageFetcher();
    void reset();

    // The pool, on the main thread: starts what its budget has room for.
    void pump();
    void hold(ImageFetch& fetch, uint64_t bytes);
    // Cancels the fetch, giving back what it held of the pool, without pumping.
    void drop(ImageFetch& fetch);
    void queryDisk(const std::shared_ptr<ImageFetch>& fetch);
    void download(const std::shared_ptr<ImageFetch>& fetch);
    // The fetch's bytes are in: they wait for a decoder.
    void bytesRead(const std::shared_ptr<ImageFetch>& fetch, std::string bytes);
    void decode(const std::shared_ptr<ImageFetch>& fetch);
    // From a worker: the fetch's next step, on the main queue; a fetch cancelled meanwhile only
    // gives back what it held of the pool, and nothing runs once the state was reset.
    enum class Next { FoundOnDisk, Download, DownloadAgain, Decoded, NotAnImage };
    void next(const std::weak_ptr<State>& weakState, std::shared_ptr<ImageFetch> fetch, Next step);
    void finish(const std::shared_ptr<ImageFetch>& fetch, const std::optional<ImageLoadError>& error,
                ImageCacheType cacheType);

    std::shared_ptr<State> state_;
    std::shared_ptr<base::Queue> io_;
    std::shared_ptr<base::Queue> decoders_;
    // Counted on the main thread at each clearDisk, read by the disk's queue.
    std::atomic<uint64_t> clears_{0};
};

}  // namespace net
