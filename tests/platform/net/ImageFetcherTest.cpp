#include "platform/net/ImageFetcher.h"

#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/RunLoop.h"
#include "platform/net/ImageCacheDisk.h"
#include "tests/platform/net/ImageOutcome.h"
#include "tests/platform/net/LoopbackServer.h"
#include "tests/platform/net/RawHttpPeer.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::kCrossThreadLimit;
using kqx::testing::waitFor;
using net::ImageCacheType;
using net::ImageFetcher;
using net::ImageFetchOptions;
using net::ImageLoadError;

// The decoder of these tests: an "image" is any bytes starting with "IMG".
bool isImage(std::string_view bytes) {
    return bytes.substr(0, 3) == "IMG";
}

// What one fetch's blocks saw.
struct FetchOutcome : nettest::ImageOutcome {
    std::vector<std::string> decoded;  // written on the fetcher's queue, read once done()

    net::ImageDecode decode() {
        return [this](std::string_view bytes) {
            decoded.emplace_back(bytes);
            return isImage(bytes);
        };
    }
    net::ImageFetchCompletion completion() {
        return [this](const std::optional<ImageLoadError>& e, ImageCacheType t) { record(e, t); };
    }
};

// A loopback image host: "/red" and "/blue" are images, "/missing" answers 404, "/text" is
// not an image, "/slow" is held at the gate; hits are counted.
class ImageFetcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server.serve("/red", red);
        server.serve("/blue", blue);
        server.serve("/missing", "no such image", 404);
        server.serve("/text", "<html>not an image</html>");
        server.serve("/slow", "IMG slow", 200, &gate);
        server.start();
    }

    std::shared_ptr<net::ImageFetch> start(FetchOutcome& outcome, const std::string& url,
                                           ImageFetchOptions options = {}) {
        return ImageFetcher::shared().fetch(url, options, outcome.decode(), outcome.progress(),
                                            outcome.completion());
    }

    FetchOutcome fetchAndWait(const std::string& url, ImageFetchOptions options = {},
                              double limit = kCrossThreadLimit) {
        FetchOutcome outcome;
        start(outcome, url, options);
        EXPECT_TRUE(waitFor([&] { return outcome.done(); }, limit));
        return outcome;
    }

    const std::string red = "IMG red";
    const std::string blue = "IMG blue, longer";
    nettest::Gate gate;
    nettest::LoopbackServer server;
    nettest::Gate::OpenOnExit openGate{gate};
};

TEST_F(ImageFetcherTest, BytesComeFromTheNetworkThenFromDisk) {
    const std::string url = server.url("/red");
    auto& fetcher = ImageFetcher::shared();

    FetchOutcome first;
    start(first, url);
    EXPECT_FALSE(first.done());  // never before fetch() returns
    EXPECT_EQ(fetcher.runningFetches(), 1u);
    ASSERT_TRUE(waitFor([&] { return first.done(); }, kCrossThreadLimit));
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.onMain);
    EXPECT_FALSE(first.error);
    EXPECT_EQ(first.cacheType, ImageCacheType::None);
    EXPECT_EQ(first.decoded, std::vector<std::string>{red});
    EXPECT_EQ(first.progressCalls, 1);
    EXPECT_EQ(first.received, int64_t(red.size()));
    EXPECT_EQ(first.expected, int64_t(red.size()));
    EXPECT_EQ(fetcher.runningFetches(), 0u);

    // The file is named by the URL's MD5, never by the URL itself.
    EXPECT_EQ(base::files::list(fetcher.diskFolder()), std::vector<std::string>{base::crypto::md5Hex(url)});
    EXPECT_EQ(fetcher.diskFileCount(), 1u);
    EXPECT_EQ(fetcher.diskSize(), red.size());

    const FetchOutcome fromDisk = fetchAndWait(url);
    EXPECT_FALSE(fromDisk.error);
    EXPECT_EQ(fromDisk.cacheType, ImageCacheType::Disk);
    EXPECT_EQ(fromDisk.decoded, std::vector<std::string>{red});
    EXPECT_EQ(fromDisk.progressCalls, 0);
    EXPECT_EQ(server.hits("/red"), 1);
}

TEST_F(ImageFetcherTest, FailuresCacheNothing) {
    nettest::ClosedPort closed;
    struct Case {
        std::string url;
        ImageLoadError::Kind kind;
        int status;
    };
    const Case cases[] = {
        {server.url("/missing"), ImageLoadError::Kind::HttpStatus, 404},
        {server.url("/text"), ImageLoadError::Kind::NotAnImage, 0},
        {closed.url("/red"), ImageLoadError::Kind::Network, 0},
        {"", ImageLoadError::Kind::InvalidURL, 0},
        {"file:///etc/passwd", ImageLoadError::Kind::InvalidURL, 0},
        {server.url("/头像.png"), ImageLoadError::Kind::InvalidURL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        FetchOutcome outcome;
        start(outcome, c.url);
        EXPECT_FALSE(outcome.done());
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.onMain);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind, c.kind);
        EXPECT_EQ(outcome.error->statusCode, c.status);
    }
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 0u);
    EXPECT_EQ(ImageFetcher::shared().runningFetches(), 0u);
}

TEST_F(ImageFetcherTest, ADecoderThatThrowsRefusesTheBytes) {
    FetchOutcome outcome;
    ImageFetcher::shared().fetch(
        server.url("/red"), {}, [](std::string_view) -> bool { throw std::bad_alloc(); }, nullptr,
        outcome.completion());
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, ImageLoadError::Kind::NotAnImage);
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 0u);
}

TEST_F(ImageFetcherTest, CancelledFetchesCallNothing) {
    auto& fetcher = ImageFetcher::shared();
    FetchOutcome cancelledOne, cancelledByAll, kept;
    auto one = start(cancelledOne, server.url("/slow"));
    start(cancelledByAll, server.url("/slow"));
    ASSERT_TRUE(
        waitFor([&] { return gate.waiting() == 2; }, kCrossThreadLimit));  // past the disk, at the server
    fetcher.cancel(*one);
    EXPECT_EQ(fetcher.runningFetches(), 1u);
    fetcher.cancelAll();
    EXPECT_EQ(fetcher.runningFetches(), 0u);
    gate.open();

    // A later fetch runs through; the cancelled ones never report, and cache nothing.
    const FetchOutcome later = fetchAndWait(server.url("/slow"));
    EXPECT_FALSE(later.error);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(cancelledOne.calls + cancelledOne.progressCalls, 0);
    EXPECT_EQ(cancelledByAll.calls + cancelledByAll.progressCalls, 0);
    EXPECT_EQ(fetcher.diskFileCount(), 1u);
}

// Decoders held until released, as a slow picture holds its worker: each says when it has
// begun, and all go on at release (or after the cross-thread limit, so a failing test ends).
// They share their state, so that one that begins after a failed test has ended finds it.
class HeldDecoders {
  public:
    ~HeldDecoders() { release(); }
    net::ImageDecode decoder() {
        return [state = state_](std::string_view bytes) {
            ++state->holding;
            state->released.wait_for(std::chrono::duration<double>(kCrossThreadLimit));
            return isImage(bytes);
        };
    }
    [[nodiscard]] int holding() const { return state_->holding; }
    void release() {
        if (!state_->releasedOnce.exchange(true)) state_->release.set_value();
    }

  private:
    struct State {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> releasedOnce{false};
        std::atomic<int> holding{0};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Fault pinned: a fetch cancelled while it waited for a worker (a cell scrolled away, a page
// closed) still had its bytes decoded there, a huge picture's included. It decodes nothing
// now, and the disk's copy it did not decode stays for the next fetch.
TEST_F(ImageFetcherTest, AFetchCancelledWhileItWaitsForADecoderDecodesNothing) {
    auto& fetcher = ImageFetcher::shared();
    ASSERT_FALSE(fetchAndWait(server.url("/red")).error);  // on disk now
    HeldDecoders held;
    FetchOutcome holding[net::kImageDecodeWorkers];
    for (auto& outcome : holding)
        fetcher.fetch(server.url("/blue"), {.useDisk = false}, held.decoder(), nullptr, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return held.holding() == net::kImageDecodeWorkers; }, kCrossThreadLimit));
    FetchOutcome cancelled;
    auto waiting = start(cancelled, server.url("/red"));  // its decoding waits behind theirs
    fetcher.cancel(*waiting);
    held.release();
    for (const auto& outcome : holding)
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));

    const FetchOutcome later = fetchAndWait(server.url("/red"));  // after the cancelled one's turn
    EXPECT_EQ(later.cacheType, ImageCacheType::Disk);
    EXPECT_TRUE(cancelled.decoded.empty());
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(server.hits("/red"), 1);
}

// Fault pinned: every picture was decoded on one serial queue, so one slow picture (a
// progressive JPEG of many scans took 28 s) held every portrait and cell of the app behind
// it. Pictures decode on a few workers: while some are held, the others come in, from the
// network and from disk.
TEST_F(ImageFetcherTest, ASlowPictureHoldsNoOtherBehindIt) {
    auto& fetcher = ImageFetcher::shared();
    ASSERT_FALSE(fetchAndWait(server.url("/red")).error);  // on disk now
    HeldDecoders held;
    FetchOutcome slow[net::kImageDecodeWorkers - 1];
    for (auto& outcome : slow)
        fetcher.fetch(server.url("/blue"), {.useDisk = false}, held.decoder(), nullptr, outcome.completion());
    ASSERT_TRUE(waitFor([&] { return held.holding() == net::kImageDecodeWorkers - 1; }, kCrossThreadLimit));

    const FetchOutcome fromDisk = fetchAndWait(server.url("/red"));
    EXPECT_FALSE(fromDisk.error);
    EXPECT_EQ(fromDisk.cacheType, ImageCacheType::Disk);
    const FetchOutcome fromNetwork = fetchAndWait(server.url("/blue"), {.useDisk = false});
    EXPECT_FALSE(fromNetwork.error);
    for (const auto& outcome : slow) EXPECT_FALSE(outcome.done());

    held.release();
    for (const auto& outcome : slow) {
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
        EXPECT_FALSE(outcome.error);
    }
}

// Fault pinned: four link cards whose thumbnails a server sent a byte a second held every other
// picture of the app (portraits, chat pictures, the disk cache) for the minute their requests
// took, each read holding a whole picture's room in the pool. The downloads hold a share of it
// only: a portrait from the disk shows beside them.
TEST_F(ImageFetcherTest, EndlessDownloadsLeaveRoomForThePicturesOnDisk) {
    auto& fetcher = ImageFetcher::shared();
    ASSERT_FALSE(fetchAndWait(server.url("/red")).error);  // on disk now
    // The thumbnails' server: a byte a second, until the test ends.
    std::promise<void> ended;
    std::shared_future<void> ending = ended.get_future().share();
    std::atomic<int> sending{0};
    nettest::LoopbackServer trickling;
    trickling.server().Get("/thumbnail.jpg", [&](const httplib::Request&, httplib::Response& res) {
        ++sending;
        res.set_chunked_content_provider("image/jpeg", [ending](size_t, httplib::DataSink& sink) {
            if (ending.wait_for(std::chrono::seconds(1)) == std::future_status::ready) return false;
            return sink.write("I", 1);
        });
    });
    trickling.start();
    struct EndOnExit {
        std::promise<void>& ended;
        ~EndOnExit() { ended.set_value(); }
    } endOnExit{ended};

    constexpr int kThumbnails = 4;
    FetchOutcome thumbnails[kThumbnails];
    for (auto& outcome : thumbnails) start(outcome, trickling.url("/thumbnail.jpg"), {.useDisk = false});
    ASSERT_TRUE(waitFor([&] { return sending >= kThumbnails - 1; }, kCrossThreadLimit));

    FetchOutcome portrait;
    start(portrait, server.url("/red"));
    ASSERT_TRUE(waitFor([&] { return portrait.done(); }, kCrossThreadLimit));
    EXPECT_FALSE(portrait.error);
    EXPECT_EQ(portrait.cacheType, ImageCacheType::Disk);
    for (const auto& outcome : thumbnails) EXPECT_FALSE(outcome.done());
    EXPECT_LE(fetcher.mostDecodePoolBytes(), net::kImageDecodeBudgetBytes);
    fetcher.cancelAll();
}

// Fault pinned: downloaded bytes waited whole for a decoder, as many as had been asked for:
// 64 pictures of 32 MB took the app to 308 MB. Reads and decodes take turns within the pool's
// one budget now: while the decoders are busy and bytes wait for one, no other read starts.
TEST_F(ImageFetcherTest, NoReadStartsWhileBytesWaitForADecoder) {
    auto& fetcher = ImageFetcher::shared();
    nettest::LoopbackServer host;
    const std::string large = "IMG" + std::string(1024 * 1024, 'p');
    host.serve("/large", large);
    host.start();
    HeldDecoders held;
    constexpr int kFetches = 12;
    FetchOutcome outcomes[kFetches];
    for (auto& outcome : outcomes)
        fetcher.fetch(host.url("/large"), {.useDisk = false}, held.decoder(), nullptr, outcome.completion());
    // Settled: the workers hold three, bytes wait beside them, and every read begun has come in
    // (one still out would count as a whole body's room, kMaxImageBodyBytes).
    ASSERT_TRUE(waitFor(
        [&] {
            const auto hits = uint64_t(host.hits("/large"));
            return held.holding() == net::kImageDecodeWorkers && hits > uint64_t(net::kImageDecodeWorkers) &&
                   fetcher.decodePoolBytes() == hits * large.size();
        },
        5 * kCrossThreadLimit));
    EXPECT_LT(host.hits("/large"), kFetches);
    EXPECT_LE(fetcher.mostDecodePoolBytes(), net::kImageDecodeBudgetBytes);
    EXPECT_EQ(fetcher.runningFetches(), size_t(kFetches));

    held.release();
    for (const auto& outcome : outcomes) {
        ASSERT_TRUE(waitFor([&] { return outcome.done(); }, 5 * kCrossThreadLimit));
        EXPECT_FALSE(outcome.error);
    }
    EXPECT_EQ(host.hits("/large"), kFetches);
    EXPECT_LE(fetcher.mostDecodePoolBytes(), net::kImageDecodeBudgetBytes);
    EXPECT_EQ(fetcher.decodePoolBytes(), 0u);
}

// What a decode will hold besides its bytes (its pixels, a JPEG's coefficients) counts in the
// pool too: decodes run together only while their costs fit the budget, and one that costs more
// than the whole budget still runs, alone.
TEST_F(ImageFetcherTest, DecodesRunTogetherOnlyWhileTheirCostsFitTheBudget) {
    auto& fetcher = ImageFetcher::shared();
    constexpr uint64_t kBudget = net::kImageDecodeBudgetBytes;
    const struct {
        const char* name;
        uint64_t cost;
        int together;
    } cases[] = {
        {"small", 1024 * 1024, net::kImageDecodeWorkers},
        {"over half the budget", kBudget / 2 + 1, 1},
        {"over the whole budget", 2 * kBudget, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldDecoders held;
        FetchOutcome outcomes[net::kImageDecodeWorkers];
        for (auto& outcome : outcomes)
            fetcher.fetch(server.url("/red"), {.useDisk = false}, held.decoder(), nullptr,
                          outcome.completion(), [cost = c.cost](std::string_view) { return cost; });
        // Every picture's bytes are in; those whose cost has room are decoding.
        const uint64_t settled = net::kImageDecodeWorkers * red.size() + uint64_t(c.together) * c.cost;
        ASSERT_TRUE(
            waitFor([&] { return held.holding() == c.together && fetcher.decodePoolBytes() == settled; },
                    kCrossThreadLimit));
        held.release();
        for (const auto& outcome : outcomes) {
            ASSERT_TRUE(waitFor([&] { return outcome.done(); }, kCrossThreadLimit));
            EXPECT_FALSE(outcome.error);
        }
        EXPECT_EQ(fetcher.decodePoolBytes(), 0u);
    }
}

// The disk keeps its order with decoding beside it: a clear asked for while a downloaded
// picture is still being decoded removes that picture too, as it did when decoding held the
// disk's queue; a picture that arrives after the clear is kept.
TEST_F(ImageFetcherTest, AClearAskedForWhileAPictureDecodesRemovesItToo) {
    auto& fetcher = ImageFetcher::shared();
    HeldDecoders held;
    FetchOutcome decoding;
    fetcher.fetch(server.url("/blue"), {}, held.decoder(), nullptr, decoding.completion());
    ASSERT_TRUE(waitFor([&] { return held.holding() == 1; }, kCrossThreadLimit));
    bool cleared = false;
    fetcher.clearDisk([&] { cleared = true; });
    ASSERT_TRUE(waitFor([&] { return cleared; }, kCrossThreadLimit));
    held.release();
    ASSERT_TRUE(waitFor([&] { return decoding.done(); }, kCrossThreadLimit));
    EXPECT_FALSE(decoding.error);
    EXPECT_EQ(fetcher.diskFileCount(), 0u);

    EXPECT_FALSE(fetchAndWait(server.url("/red")).error);
    EXPECT_EQ(fetcher.diskFileCount(), 1u);
}

// Regression: the io queue's task could hold the last reference to a finished fetch, so
// that the caller's completion, and the screen objects it captured, died on the io thread
// (now on a decoding worker or the disk's queue).
TEST_F(ImageFetcherTest, WhatTheBlocksCapturedIsReleasedOnTheMainThread) {
    struct ReleasedOn {
        std::atomic<int>& offMain;
        explicit ReleasedOn(std::atomic<int>& counter) : offMain(counter) {}
        ~ReleasedOn() {
            if (!base::RunLoop::isMainThread()) ++offMain;
        }
    };
    std::atomic<int> offMain{0};
    int done = 0;
    constexpr int kFetches = 40;  // the first from the network, the others from disk
    for (int i = 0; i < kFetches; ++i) {
        if (i == 1) ASSERT_TRUE(waitFor([&] { return done == 1; }, kCrossThreadLimit));
        auto token = std::make_shared<ReleasedOn>(offMain);
        ImageFetcher::shared().fetch(
            server.url("/red"), {}, isImage, nullptr,
            [token, &done](const std::optional<ImageLoadError>&, ImageCacheType) { ++done; });
    }
    ASSERT_TRUE(waitFor([&] { return done == kFetches; }, kCrossThreadLimit));
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 1u);  // and the io queue has run out
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(offMain, 0);
}

TEST_F(ImageFetcherTest, RefusedDiskBytesAreRemovedAndFetchedAgain) {
    const std::string url = server.url("/red");
    const net::ImageCacheDisk disk(ImageFetcher::shared().diskFolder());
    ASSERT_TRUE(disk.write(url, "garbage"));
    const FetchOutcome outcome = fetchAndWait(url);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(outcome.cacheType, ImageCacheType::None);
    EXPECT_EQ(outcome.decoded, (std::vector<std::string>{"garbage", red}));
    EXPECT_EQ(server.hits("/red"), 1);
    EXPECT_EQ(base::files::read(disk.pathForKey(url)), red);
}

// Fault pinned: a disk copy the decoder refused was removed by a later task on the disk's queue
// than the one that read it, so a fresh copy written in between went with it. Only the bytes
// that were read are removed.
TEST_F(ImageFetcherTest, ARefusedDiskCopyIsRemovedOnlyWhileItHoldsTheBytesRead) {
    auto& fetcher = ImageFetcher::shared();
    // The picture, and later no answer but a 404.
    std::atomic<bool> gone{false};
    nettest::LoopbackServer host;
    host.server().Get("/fresh", [&](const httplib::Request&, httplib::Response& response) {
        response.status = gone ? 404 : 200;
        response.set_content(gone ? "gone" : "IMG fresh", "image/png");
    });
    host.start();
    const std::string url = host.url("/fresh");
    const net::ImageCacheDisk disk(fetcher.diskFolder());
    ASSERT_TRUE(disk.write(url, "damaged"));

    HeldDecoders held;
    FetchOutcome damaged;
    fetcher.fetch(url, {}, held.decoder(), nullptr, damaged.completion());
    ASSERT_TRUE(waitFor([&] { return held.holding() == 1; }, kCrossThreadLimit));  // the damaged copy
    // Meanwhile a refreshing fetch writes a fresh copy.
    const FetchOutcome fresh = fetchAndWait(url, {.refreshCached = true});
    EXPECT_FALSE(fresh.error);
    ASSERT_EQ(base::files::read(disk.pathForKey(url)), "IMG fresh");

    gone = true;
    held.release();
    ASSERT_TRUE(waitFor([&] { return damaged.done(); }, kCrossThreadLimit));
    ASSERT_TRUE(damaged.error);  // fetched again: the 404
    EXPECT_EQ(damaged.error->statusCode, 404);
    EXPECT_EQ(base::files::read(disk.pathForKey(url)), "IMG fresh");
    EXPECT_EQ(fetcher.decodePoolBytes(), 0u);
}

TEST_F(ImageFetcherTest, OptionsChooseHowTheDiskIsUsed) {
    auto& fetcher = ImageFetcher::shared();
    {
        SCOPED_TRACE("without the disk: neither read nor written");
        ImageFetchOptions options;
        options.useDisk = false;
        EXPECT_EQ(fetchAndWait(server.url("/red"), options).cacheType, ImageCacheType::None);
        EXPECT_EQ(fetcher.diskFileCount(), 0u);
        fetchAndWait(server.url("/red"));
        EXPECT_EQ(fetcher.diskFileCount(), 1u);
        EXPECT_EQ(fetchAndWait(server.url("/red"), options).cacheType, ImageCacheType::None);
        EXPECT_EQ(server.hits("/red"), 3);
    }
    {
        SCOPED_TRACE("refresh: fetched although on disk, and written again");
        const net::ImageCacheDisk disk(fetcher.diskFolder());
        ASSERT_TRUE(disk.write(server.url("/blue"), "IMG stale"));
        ImageFetchOptions options;
        options.refreshCached = true;
        const FetchOutcome outcome = fetchAndWait(server.url("/blue"), options);
        EXPECT_EQ(outcome.cacheType, ImageCacheType::None);
        EXPECT_EQ(outcome.decoded, std::vector<std::string>{blue});
        EXPECT_EQ(server.hits("/blue"), 1);
        EXPECT_EQ(base::files::read(disk.pathForKey(server.url("/blue"))), blue);
    }
}

TEST_F(ImageFetcherTest, DiskCountSizeAndClear) {
    auto& fetcher = ImageFetcher::shared();
    fetchAndWait(server.url("/red"));
    fetchAndWait(server.url("/blue"));
    EXPECT_EQ(fetcher.diskFileCount(), 2u);
    EXPECT_EQ(fetcher.diskSize(), red.size() + blue.size());

    bool cleared = false;
    bool clearedOnMain = false;
    fetcher.clearDisk([&] {
        cleared = true;
        clearedOnMain = base::RunLoop::isMainThread();
    });
    EXPECT_FALSE(cleared);
    ASSERT_TRUE(waitFor([&] { return cleared; }, kCrossThreadLimit));
    EXPECT_TRUE(clearedOnMain);
    EXPECT_EQ(fetcher.diskFileCount(), 0u);
    EXPECT_EQ(fetcher.diskSize(), 0u);

    // After clearing, a fresh fetch writes again.
    EXPECT_EQ(fetchAndWait(server.url("/red")).cacheType, ImageCacheType::None);
    EXPECT_EQ(fetcher.diskFileCount(), 1u);
}

TEST(ImageFetcherURLTest, OnlyHttpAndHttpsOfPrintableASCII) {
    struct Case {
        const char* url;
        bool loadable;
    };
    const Case cases[] = {
        {"http://h/a.png", true},
        {"HTTPS://h/a.png?x=1#f", true},
        {"http://127.0.0.1:8080/%E5%A4%B4.png", true},
        {"", false},
        {"http://", false},
        {"https:///a.png", false},
        {"ftp://h/a.png", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/relative/a.png", false},
        {"http://h/a b.png", false},
        {"http://h/a\r\nX: y", false},
        {"http://h/头像.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageFetcher::isLoadableURL(c.url), c.loadable) << c.url;
}

TEST(ImageCacheDiskTest, FileNamesNeverComeFromTheKey) {
    const std::string folder = base::files::join(kqx::testing::sandboxHome(), "disk");
    const net::ImageCacheDisk disk(folder);
    for (const std::string key : {"http://h/../../etc/passwd", "http://h/a/b.png", "", "/absolute"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(disk.pathForKey(key), folder + "/" + base::crypto::md5Hex(key));
        ASSERT_TRUE(disk.write(key, "bytes of " + key));
        EXPECT_EQ(disk.read(key), "bytes of " + key);
    }
    EXPECT_EQ(disk.fileCount(), 4u);
    disk.clear();
    EXPECT_EQ(disk.fileCount(), 0u);
    EXPECT_TRUE(base::files::isDirectory(folder));
}

// An image host that never stops sending: the fetch fails as a network error at the image
// limit, holding no more than about three times the limit meanwhile.
TEST_F(ImageFetcherTest, EndlessImageFailsAtTheLimitWithinBoundedMemory) {
    nettest::RawHttpPeer peer(nettest::endlessBody(nettest::Framing::UntilClose));
    FetchOutcome outcome;
    {
        kqx::testing::AllocationPeak peak;
        start(outcome, peer.url("/endless.jpg"));
        const size_t bound = 3 * net::kMaxImageBodyBytes + 16 * 1024 * 1024;
        const bool done =
            waitFor([&] { return outcome.done() || peak.growth() >= bound; }, kCrossThreadLimit);
        EXPECT_LT(peak.growth(), bound);
        ASSERT_TRUE(done);
    }
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, ImageLoadError::Kind::Network);
    EXPECT_NE(outcome.error->message.find(std::to_string(net::kMaxImageBodyBytes) + " bytes"),
              std::string::npos)
        << outcome.error->message;
    EXPECT_TRUE(outcome.decoded.empty());
    EXPECT_EQ(ImageFetcher::shared().diskFileCount(), 0u);
}

// An image of exactly the limit is still taken.
TEST_F(ImageFetcherTest, ImageOfExactlyTheLimitIsTaken) {
    nettest::LoopbackServer host;
    host.serve("/large", "IMG" + std::string(net::kMaxImageBodyBytes - 3, 'p'));
    host.start();
    // 32 MB through a sanitizer build takes seconds when idle and many times that on a loaded
    // machine: the wait is sized for the transfer, not for an ordinary answer.
    const FetchOutcome outcome = fetchAndWait(host.url("/large"), {.useDisk = false}, 5 * kCrossThreadLimit);
    EXPECT_FALSE(outcome.error);
    ASSERT_EQ(outcome.decoded.size(), 1u);
    EXPECT_EQ(outcome.decoded[0].size(), net::kMaxImageBodyBytes);
}

// Fault pinned: a picture's body was copied twice on the main thread on its way from the
// transfer to the decode pool (into the response, and into the pool), three bodies held at once.
// It is moved: when the pool reads its cost, the bytes it reads are in the transfer's own
// buffer, and the app holds nothing beside it.
TEST_F(ImageFetcherTest, APicturesBodyReachesTheDecodePoolWithoutACopy) {
    const std::string body = "IMG" + std::string(28 * 1024 * 1024, 'p');
    nettest::RawHttpPeer peer([&](nettest::RawHttpPeer& self, int connection, const std::string&) {
        if (self.send(connection, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\nConnection: close\r\n\r\n"))
            self.send(connection, body);
    });
    const size_t before = kqx::testing::allocatedBytes();
    std::optional<size_t> heldBesideTheBytes;
    FetchOutcome outcome;
    ImageFetcher::shared().fetch(peer.url("/large.png"), {.useDisk = false}, outcome.decode(),
                                 outcome.progress(), outcome.completion(), [&](std::string_view bytes) {
                                     // The block the bytes are in, as the allocator gave it.
                                     const size_t buffer =
                                         malloc_usable_size(const_cast<char*>(bytes.data()));
                                     heldBesideTheBytes = kqx::testing::allocatedBytes() - before - buffer;
                                     return uint64_t(bytes.size());
                                 });
    ASSERT_TRUE(waitFor([&] { return outcome.done(); }, 5 * kCrossThreadLimit));
    EXPECT_FALSE(outcome.error);
    ASSERT_TRUE(heldBesideTheBytes);
    // Each copy would hold the body again.
    EXPECT_LT(*heldBesideTheBytes, body.size() / 2);
}

}  // namespace
