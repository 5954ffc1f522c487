#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace ui {

enum class ImageResizingMode { Tile, Stretch };

// An immutable bitmap: premultiplied ARGB, 32 bits a pixel (native byte order), with a
// scale (pixels per point). Images are shared: every operation returns a new image.
class Image {
  public:
    // Looks up "<name>@2x.png", "<name>.png", "<name>@2x.jpg", "<name>.jpg" and the name as
    // given, in the bundle's resources. Cached by name.
    static std::shared_ptr<const Image> named(const std::string& name);
    static std::shared_ptr<const Image> withContentsOfFile(const std::string& path);
    // The most pixels a decoded image may have (a 12-megapixel photo has room to spare).
    static constexpr uint64_t kMaxPixels = 40'000'000;
    // Decoding is bounded in work as well as in pixels, whoever made the picture. A progressive
    // JPEG decodes its whole picture again at every scan, and a file can repeat its scans for a
    // few bytes each (10,000 scans in 670 KB took 32 s): one of more than kMaxJpegScans scans
    // (encoders write about ten) is refused as the scan past the limit begins. A JPEG of
    // several scans keeps the coefficients of the whole picture while it is read, at whatever
    // scale it is decoded (two bytes a pixel of each component at its sampling): one that would
    // keep more than kMaxJpegCoefficientBytes (a 16-megapixel picture of three full components,
    // a 32-megapixel photo of subsampled colour) is refused from its header, before anything is
    // decoded. A JPEG the decoder warns about (damaged or cut data) is refused at the first
    // warning. So a JPEG costs at most kMaxJpegScans passes over at most kMaxPixels, and its
    // pixels and coefficients in memory; a PNG one reading of its rows (seven passes when
    // interlaced), and its pixels (or, reduced, one row besides the result).
    static constexpr int kMaxJpegScans = 50;
    static constexpr uint64_t kMaxJpegCoefficientBytes = uint64_t(96) << 20;

    // PNG or JPEG bytes; null for anything else and for an image of more than kMaxPixels.
    static std::shared_ptr<const Image> withData(std::string_view bytes, double scale = 1);
    // Like withData at scale 1, but a JPEG is decoded only as large as it must be to still
    // cover coverWidth x coverHeight pixels (the decoder's reduced scales: 1/2, 1/4, 1/8...).
    static std::shared_ptr<const Image> withDataCovering(std::string_view bytes, int coverWidth,
                                                         int coverHeight);
    // Like withData at scale 1, for pictures from outside that need hold no more than
    // maxPixels: a PNG whose header declares more is refused before anything is decoded; a
    // JPEG is decoded at the largest of the decoder's reduced scales (1/1 down to 1/8) that
    // fits, and refused when none does.
    static std::shared_ptr<const Image> withDataWithin(std::string_view bytes, uint64_t maxPixels);
    // The decoder of pictures from outside (the network, a page, a message), for a box known
    // beforehand: ImageBox::maxPixels() on the main thread, then this on any thread. Decoded to
    // at most maxPixels, keeping the picture's proportions and its size in points (a reduced
    // picture gets a scale below 1). A JPEG is decoded at the largest of the decoder's reduced
    // scales that fits (or its smallest, an eighth a side) and averaged down from there; a
    // larger PNG is averaged down as its rows are read (an interlaced one sampled), so whatever
    // size a header claims, decoding holds one row of it besides the result. Bounded in work as
    // stated above. Null for anything else and beyond kMaxPixels.
    static std::shared_ptr<const Image> withDataScaledWithin(std::string_view bytes, uint64_t maxPixels);
    // What withDataScaledWithin(bytes, maxPixels) holds while it decodes, besides the bytes: its
    // pixels (a whole PNG's rows too; a JPEG's at the reduced scale it is read at) and a JPEG of
    // several scans its coefficients, as the header tells; 0 for bytes it refuses at once. Reads
    // the header only, a JPEG's within its first jpeg::kMostHeaderBytes: nullopt when it runs on
    // past them, a cost that cannot be told (the decoder may still take the picture).
    static std::optional<uint64_t> decodingBytesWithin(std::string_view bytes, uint64_t maxPixels);
    // The pixels withDataScaledWithin(bytes, maxPixels) gives when it decodes them, read from the
    // header alone as decodingBytesWithin reads it; nullopt when the header does not tell (bytes
    // it refuses, a JPEG's header past jpeg::kMostHeaderBytes).
    static std::optional<uint64_t> decodedPixelsWithin(std::string_view bytes, uint64_t maxPixels);
    // Bytes that begin as a picture file does (PNG, JPEG, GIF, WebP), whether or not they decode.
    static bool hasPictureSignature(std::string_view bytes);
    static std::shared_ptr<const Image> withColor(const Color& color, Size size = {1, 1});
    static std::shared_ptr<const Image> fromPixels(int width, int height, std::vector<uint32_t> argb,
                                                   double scale = 1);

    Size size() const { return {width_ / scale_, height_ / scale_}; }  // points
    double scale() const { return scale_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return *pixels_; }
    // The pixels as shared by the images made from this one; they never change.
    const std::shared_ptr<const std::vector<uint32_t>>& sharedPixels() const { return pixels_; }
    // The colour at a pixel (not premultiplied).
    Color pixelColor(int x, int y) const;

    std::optional<std::string> pngData() const;
    // quality 0...1.
    std::optional<std::string> jpegData(double quality) const;

    // Stretchable images: drawing a larger rectangle stretches the middle, keeping the caps.
    const EdgeInsets& capInsets() const { return capInsets_; }
    std::shared_ptr<const Image> resizableImage(EdgeInsets capInsets,
                                                ImageResizingMode mode = ImageResizingMode::Stretch) const;
    std::shared_ptr<const Image> stretchableImage(int leftCapWidth, int topCapHeight) const;
    bool isResizable() const { return resizable_; }

    // Redrawn at a size in points at the given scale (0: this image's scale).
    std::shared_ptr<const Image> scaledToSize(Size size, double scale = 0) const;
    // A transparent canvas of canvasSize points at scale with this image drawn into rect
    // (points); what falls outside the canvas is cut off.
    std::shared_ptr<const Image> drawnInCanvas(Size canvasSize, const Rect& rect, double scale = 1) const;
    // A rectangle in pixels.
    std::shared_ptr<const Image> cropped(const Rect& pixelRect) const;
    // Scale to fill then centre-crop to exactly size points at scale.
    std::shared_ptr<const Image> scaledToFillAndCropped(Size size, double scale = 1) const;
    // Fits into box keeping the aspect ratio; enlarges only when allowed.
    std::shared_ptr<const Image> fittedInto(Size box, bool allowEnlarging, double scale = 1) const;
    std::shared_ptr<const Image> withAlpha(double alpha) const;
    std::shared_ptr<const Image> withScale(double scale) const;

    // Where the image came from, for the tree dump ("back", "home_selected", a file name).
    const std::string& name() const { return name_; }

  private:
    Image() = default;
    int width_ = 0;
    int height_ = 0;
    double scale_ = 1;
    std::shared_ptr<const std::vector<uint32_t>> pixels_;
    EdgeInsets capInsets_;
    bool resizable_ = false;
    ImageResizingMode resizingMode_ = ImageResizingMode::Stretch;
    std::string name_;
};

}  // namespace ui
