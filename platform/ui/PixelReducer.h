#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

// Reduces a picture, its rows offered one by one from the top, into a smaller one of
// outWidth x outHeight: each output pixel is the average of what it covers, its colours
// premultiplied by their alpha. Down to a quarter a side every pixel counts, weighted by its
// share of the output pixel it falls in (a pixel across two adds to both); further down, each
// output pixel averages four by four pixels spread evenly over it, so that the work follows the
// output's size, not the size a picture claims, and rows it does not want need no converting.
// Holds two rows of output sums besides the result. One picture per object; any thread.
class PixelReducer {
  public:
    PixelReducer(int width, int height, int outWidth, int outHeight);
    ~PixelReducer();
    PixelReducer(const PixelReducer&) = delete;
    PixelReducer& operator=(const PixelReducer&) = delete;

    // Whether the next row is read (each row is offered once, in order; a row not wanted is
    // skipped by the caller).
    [[nodiscard]] bool wants(int row) const;
    // A wanted row of width premultiplied ARGB pixels.
    void addRow(const uint32_t* argb);
    // A wanted row of width pixels as straight red, green, blue and alpha bytes.
    void addRgbaRow(const uint8_t* rgba);
    // The reduced picture's premultiplied ARGB pixels, row by row.
    [[nodiscard]] std::vector<uint32_t> take();

    // The largest size of a picture's proportions within maxPixels, at least a pixel a side.
    [[nodiscard]] static std::pair<int, int> fittingSize(int width, int height, uint64_t maxPixels);
    // The scale of a picture reduced from width x height to outWidth x outHeight pixels that keeps
    // about its size in points: below 1 exactly when it was reduced.
    [[nodiscard]] static double reductionOf(int width, int height, int outWidth, int outHeight);

  private:
    struct Axis;
    void addLine(const uint32_t* line);
    void emit();

    std::unique_ptr<Axis> columns_, rows_;
    const int outWidth_, outHeight_;
    std::vector<uint32_t> pixels_;  // a wanted row's pixels, converted (addRgbaRow)
    std::vector<uint32_t> line_;    // the present row's sums across (at most 255 x width each)
    std::vector<uint64_t> sums_;    // the output row being filled, then the one after it
    std::vector<uint32_t> out_;
    size_t nextRow_ = 0;
    int outRow_ = 0;
};

}  // namespace ui
