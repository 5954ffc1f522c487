#include "platform/ui/PixelReducer.h"

#include <algorithm>
#include <cmath>

namespace ui {

// How the pixels of one axis (columns or rows) feed the output: which are read, and the output
// pixel each adds to with its weight there and in the next. Exactly: a source pixel is outSize
// units long and an output pixel size units. Sampled: kSamples pixels spread evenly over each
// output pixel, of weight 1.
struct PixelReducer::Axis {
    static constexpr int kExactFactor = 4;
    static constexpr int kSamples = 4;

    struct Tap {
        uint32_t index;   // the output pixel the source pixel adds to
        uint32_t first;   // its weight there
        uint32_t second;  // its weight in the next output pixel
    };

    Axis(int size, int outSize) : totals(size_t(outSize), 0) {
        if (size <= kExactFactor * outSize) {
            for (int x = 0; x < size; ++x) {
                const uint64_t start = uint64_t(x) * uint64_t(outSize);
                const uint64_t index = start / uint64_t(size);
                const uint64_t boundary = (index + 1) * uint64_t(size);
                const auto share = uint32_t(std::min(start + uint64_t(outSize), boundary) - start);
                add(uint32_t(x), uint32_t(index), share, uint32_t(outSize) - share);
            }
            return;
        }
        const uint64_t spots = uint64_t(outSize) * kSamples;
        for (uint64_t spot = 0; spot < spots; ++spot)
            add(uint32_t((2 * spot + 1) * uint64_t(size) / (2 * spots)), uint32_t(spot / kSamples), 1, 0);
    }

    void add(uint32_t source, uint32_t index, uint32_t first, uint32_t second) {
        sources.push_back(source);
        taps.push_back({index, first, second});
        totals[index] += first;
        if (second > 0) totals[index + 1] += second;
    }

    std::vector<uint32_t> sources;  // the source pixels read, ascending
    std::vector<Tap> taps;          // beside each
    std::vector<uint64_t> totals;   // the weights each output pixel gets
};

namespace {

// Alpha, red, green, blue in that order.
inline void addWeighted(uint32_t* sums, uint32_t pixel, uint32_t weight) {
    sums[0] += (pixel >> 24) * weight;
    sums[1] += ((pixel >> 16) & 0xff) * weight;
    sums[2] += ((pixel >> 8) & 0xff) * weight;
    sums[3] += (pixel & 0xff) * weight;
}

inline uint32_t premultipliedPixel(const uint8_t* p) {
    const uint32_t a = p[3];
    if (a == 255) return 0xff000000u | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
}

}  // namespace

PixelReducer::PixelReducer(int width, int height, int outWidth, int outHeight)
    : columns_(std::make_unique<Axis>(width, outWidth)),
      rows_(std::make_unique<Axis>(height, outHeight)),
      outWidth_(outWidth),
      outHeight_(outHeight),
      line_(size_t(outWidth) * 4),
      sums_(size_t(outWidth) * 8),
      out_(size_t(outWidth) * size_t(outHeight)) {}

PixelReducer::~PixelReducer() = default;

bool PixelReducer::wants(int row) const {
    return nextRow_ < rows_->sources.size() && rows_->sources[nextRow_] == uint32_t(row);
}

void PixelReducer::addRgbaRow(const uint8_t* rgba) {
    const std::vector<uint32_t>& read = columns_->sources;
    if (pixels_.empty() && !read.empty()) pixels_.resize(size_t(read.back()) + 1);
    uint32_t* pixels = pixels_.data();
    for (const uint32_t x : read) pixels[x] = premultipliedPixel(rgba + size_t(x) * 4);
    addRow(pixels);
}

void PixelReducer::addRow(const uint32_t* argb) {
    // Plain pointers in the loops: they run for every pixel read, in unoptimised builds too.
    uint32_t* line = line_.data();
    const size_t lineSize = line_.size();
    std::fill(line, line + lineSize, 0);
    const uint32_t* sources = columns_->sources.data();
    const Axis::Tap* taps = columns_->taps.data();
    for (size_t i = 0, count = columns_->sources.size(); i < count; ++i) {
        const uint32_t pixel = argb[sources[i]];
        const Axis::Tap tap = taps[i];
        addWeighted(line + size_t(tap.index) * 4, pixel, tap.first);
        if (tap.second > 0) addWeighted(line + size_t(tap.index + 1) * 4, pixel, tap.second);
    }
    addLine(line);
}

void PixelReducer::addLine(const uint32_t* line) {
    const Axis::Tap tap = rows_->taps[nextRow_++];
    while (outRow_ < int(tap.index)) emit();  // the rows above have had all they get
    const size_t lineSize = line_.size();
    uint64_t* current = sums_.data();
    uint64_t* next = current + lineSize;
    for (size_t i = 0; i < lineSize; ++i) current[i] += uint64_t(line[i]) * tap.first;
    if (tap.second > 0)
        for (size_t i = 0; i < lineSize; ++i) next[i] += uint64_t(line[i]) * tap.second;
}

void PixelReducer::emit() {
    const size_t lineSize = line_.size();
    uint64_t* current = sums_.data();
    uint32_t* target = out_.data() + size_t(outRow_) * size_t(outWidth_);
    const uint64_t rowTotal = rows_->totals[size_t(outRow_)];
    for (int x = 0; x < outWidth_; ++x) {
        const uint64_t total = columns_->totals[size_t(x)] * rowTotal;
        uint32_t pixel = 0;
        for (int k = 0; total > 0 && k < 4; ++k)
            pixel |= uint32_t((current[size_t(x) * 4 + size_t(k)] + total / 2) / total) << (24 - 8 * k);
        target[x] = pixel;
    }
    std::copy(current + lineSize, current + 2 * lineSize, current);
    std::fill(current + lineSize, current + 2 * lineSize, 0);
    ++outRow_;
}

std::vector<uint32_t> PixelReducer::take() {
    while (outRow_ < outHeight_) emit();
    return std::move(out_);
}

std::pair<int, int> PixelReducer::fittingSize(int width, int height, uint64_t maxPixels) {
    maxPixels = std::max<uint64_t>(maxPixels, 1);
    if (uint64_t(width) * uint64_t(height) <= maxPixels) return {width, height};
    const double factor = std::sqrt(double(maxPixels) / (double(width) * double(height)));
    int w = std::clamp(int(width * factor), 1, width), h = std::clamp(int(height * factor), 1, height);
    // Only a picture far longer than it is wide (or the reverse) gets here with a side of 1.
    if (uint64_t(w) * uint64_t(h) > maxPixels) {
        if (w == 1)
            h = int(std::min<uint64_t>(maxPixels, uint64_t(height)));
        else
            w = int(std::max<uint64_t>(1, maxPixels / uint64_t(h)));
    }
    return {w, h};
}

double PixelReducer::reductionOf(int width, int height, int outWidth, int outHeight) {
    const uint64_t whole = uint64_t(width) * uint64_t(height),
                   kept = uint64_t(outWidth) * uint64_t(outHeight);
    return kept >= whole ? 1 : std::sqrt(double(kept) / double(whole));
}

}  // namespace ui
