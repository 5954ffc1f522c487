// The photo grid's thumbnails: when an album opens, each of its photos becomes a square
// thumbnail (device::PhotoLibrary::thumbnail, what the picker's cells show). For an album of
// 40 photos of 3000 x 2000 pixels, the library's thumbnails may cost at most 1.5 times
// libjpeg-turbo decoding the same files at the scale that just covers the thumbnail and
// cropping the middle square, in a bare loop.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/base/Files.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/Image.h"

namespace {

// Both benchmarks go through the one album that album() writes on its first call, the first with
// the library's thumbnails and the second with a hand-written decode and crop. main must set
// KQX_HOME before they run, because the album lands in the folder the library reports.
// RatioReporter then keeps the median processor time of each benchmark under its function name,
// and main divides the two and prints the goal line.
constexpr int kPhotos = 40;
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;
constexpr int kSide = device::PhotoLibrary::kThumbnailPixels;
constexpr const char* kAlbum = "Bench";

// A photo-like picture: soft gradients with a bright disc (a gem on cloth), varied by seed.
std::string photoJpeg(int seed) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    const double cx = kWidth * (0.3 + 0.1 * (seed % 4));
    const double cy = kHeight * 0.5;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double d = std::hypot(x - cx, y - cy) / 600.0;
            const double shine = d < 1 ? 1 - d : 0;
            // No channel falls below zero before the cast to unsigned: the lowest values are 20
            // for red, 10 for green and 40 for blue. Blue can reach 90 + 50 + 120 = 260, so the
            // clamp to 255 below keeps it from spilling into green's bits.
            const auto r = uint32_t(std::lround(60 + 40 * std::sin(x * 0.004 + seed) + 150 * shine));
            const auto g = uint32_t(std::lround(40 + 30 * std::sin(y * 0.005) + 150 * shine));
            const auto b = uint32_t(std::lround(90 + 50 * std::sin((x + y) * 0.003) + 120 * shine));
            pixels[size_t(y) * kWidth + x] =
                0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
        }
    }
    return ui::Image::fromPixels(kWidth, kHeight, std::move(pixels))->jpegData(0.85).value_or("");
}

// The album, written once into a fresh library folder.
const std::vector<device::PhotoAsset>& album() {
    // The static's initializer runs once, on the first call. Both benchmarks make that call ahead
    // of their timed loop, so drawing and writing the photos is not measured.
    static const std::vector<device::PhotoAsset> photos = [] {
        const std::string folder = device::PhotoLibrary::folder() + "/" + kAlbum;
        if (!base::files::createDirectories(folder)) std::abort();
        std::vector<std::string> distinct;
        for (int seed = 0; seed < 4; ++seed) distinct.push_back(photoJpeg(seed));
        for (int i = 0; i < kPhotos; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
            // Four pictures are encoded and shared out in turn, ten files each: IMG_0001, IMG_0005
            // and IMG_0009 hold the same bytes.
            if (!base::files::writeAtomically(folder + "/" + name, distinct[size_t(i) % distinct.size()]))
                std::abort();
        }
        return device::PhotoLibrary::assets(kAlbum);
    }();
    return photos;
}

void BM_LibraryThumbnails(benchmark::State& state) {
    const auto& photos = album();
    for (auto _ : state) {
        for (const auto& photo : photos) {
            auto thumbnail = device::PhotoLibrary::thumbnail(photo);
            if (!thumbnail || thumbnail->pixelWidth() != kSide) state.SkipWithError("no thumbnail");
            benchmark::DoNotOptimize(thumbnail);
        }
    }
}
// One iteration is one pass over the album. The repetitions are needed for the ratio too: the
// reporter stores only the median aggregate, which a single run would not produce.
BENCHMARK(BM_LibraryThumbnails)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_BareTurboJpeg(benchmark::State& state) {
    const auto& photos = album();
    for (auto _ : state) {
        for (const auto& photo : photos) {
            const auto bytes = base::files::read(photo.path);
            if (!bytes) state.SkipWithError("unreadable");
            tjhandle tj = tjInitDecompress();
            auto* src = reinterpret_cast<const unsigned char*>(bytes->data());
            int w = 0, h = 0, subsamp = 0, colorspace = 0;
            tjDecompressHeader3(tj, src, (unsigned long)bytes->size(), &w, &h, &subsamp, &colorspace);
            int count = 0;
            const tjscalingfactor* factors = tjGetScalingFactors(&count);
            // Starting from the full size means that a photo for which no smaller scale covers the
            // thumbnail is decoded unscaled.
            int sw = w, sh = h;
            for (int i = 0; i < count; ++i) {
                const int fw = TJSCALED(w, factors[i]);
                const int fh = TJSCALED(h, factors[i]);
                // Takes the scale with the fewest pixels whose two sides both still reach kSide.
                // At 1/8 a photo is 375 x 250, which qualifies only if kSide is at most 250.
                if (fw >= kSide && fh >= kSide && fw * fh < sw * sh) {
                    sw = fw;
                    sh = fh;
                }
            }
            std::vector<uint32_t> decoded(size_t(sw) * sh);
            // Pitch 0 means tightly packed rows, which the crop's index arithmetic relies on.
            tjDecompress2(tj, src, (unsigned long)bytes->size(),
                          reinterpret_cast<unsigned char*>(decoded.data()), sw, 0, sh, TJPF_BGRA, 0);
            tjDestroy(tj);
            const int side = std::min(sw, sh);
            std::vector<uint32_t> square(size_t(side) * side);
            // Copies the middle square row by row. From 375 x 250 the side is 250, so each row
            // skips (375 - 250) / 2 = 62 pixels at the left and no rows are skipped. The square
            // keeps this side and is not resampled to kSide.
            for (int y = 0; y < side; ++y)
                std::copy_n(&decoded[size_t(y + (sh - side) / 2) * sw + (sw - side) / 2], side,
                            &square[size_t(y) * side]);
            benchmark::DoNotOptimize(square);
        }
    }
}
BENCHMARK(BM_BareTurboJpeg)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // A library of its own in a temporary home, removed at the end.
    char home[] = "/tmp/bench_albumThumbnails.XXXXXX";
    // mkdtemp writes the final name over the X characters, so home has to be a writable array.
    if (!mkdtemp(home)) return 1;
    setenv("KQX_HOME", home, 1);
    benchmark::Initialize(&argc, argv);
    kqx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double library = reporter.seconds("BM_LibraryThumbnails");
    const double bare = reporter.seconds("BM_BareTurboJpeg");
    // A benchmark without a recorded median, such as one left out by a filter, reads as 0. No
    // ratio is printed then, which also avoids dividing by zero.
    if (library > 0 && bare > 0) {
        std::printf(
            "%d thumbnails of %d x %d photos: library %.1f ms, bare libjpeg-turbo %.1f ms; library / bare = "
            "%.2f (goal: at most 1.50)\n",
            kPhotos, kWidth, kHeight, library, bare, library / bare);
        kqx::bench::PrintRatioLine("album thumbnails / bare libjpeg-turbo", library / bare, "<=", 1.50);
    }
    benchmark::Shutdown();
    // With an error code passed in, a failed removal does not throw, and the exit status stays 0.
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
