/*
 * Decodes PNG and JPEG bytes into premultiplied ARGB pixels, derives new images from them and
 * encodes them back. Each decoder checks the size the header claims before it allocates pixels,
 * then hands them to fromPixels, which ties a pixel buffer to its width, height and scale. Drawing
 * operations render into a new buffer and end in fromPixels too, while changes of scale or cap
 * insets copy the image object. Images looked up by name are kept in a cache shared between
 * threads, under one mutex.
 */
#include "platform/ui/Image.h"

#include <cairo.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/Reset.h"
#include "platform/ui/ImageJpeg.h"
#include "platform/ui/PixelReducer.h"

namespace ui {
namespace {

// Decoding holds about eight bytes a pixel, so the size is checked from the header before
// anything is allocated: a small file can claim a huge image.
bool decodableSize(uint64_t width, uint64_t height) {
    // The 16384 limit on a side also makes the later casts of these sizes to int lossless.
    return width > 0 && height > 0 && width <= 16384 && height <= 16384 &&
           width * height <= Image::kMaxPixels;
}

// Premultiplied ARGB from straight RGBA bytes.
uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Adding 127 rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A
    // channel never comes out above alpha, which premultiplied pixels require.
    auto mul = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
    return (uint32_t(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// Reverses premultiply up to rounding: 100 at alpha 128 comes back as (25500 + 64) / 128 = 199,
// not the 200 it may have started as. The loss grows as alpha falls.
void unpremultiply(uint32_t p, uint8_t* rgba) {
    const uint32_t a = p >> 24;
    // Alpha 0 holds no colour to recover and would divide by zero, so it gives 0. The cap at 255
    // covers a channel larger than its alpha, which would otherwise wrap in uint8_t.
    auto un = [a](uint32_t c) {
        return a == 0 ? uint8_t(0) : uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    rgba[0] = un((p >> 16) & 0xff);
    rgba[1] = un((p >> 8) & 0xff);
    rgba[2] = un(p & 0xff);
    rgba[3] = uint8_t(a);
}

// The read position libpng's callback advances. The view owns nothing, so the bytes must outlive
// the decoding.
struct PngReader {
    std::string_view data;
    size_t pos = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in decodePng, so the copy below never runs
    // past the end of the data.
    if (r->pos + length > r->data.size()) png_error(png, "truncated");
    std::memcpy(out, r->data.data() + r->pos, length);
    r->pos += length;
}

// Decodes PNG bytes into w x h pixels: the whole picture when it has at most maxPixels, else
// a reduced one within them (reduction: its scale, below 1), averaged as the rows are read, so
// that decoding holds one row of the PNG besides the result whatever size the header claims.
// The rows of an interlaced PNG come in passes over the whole picture, so a reduced one takes
// the pixel nearest each output pixel's middle instead of an average. libpng reads every row;
// only the pixels the result takes are converted.
bool decodePng(std::string_view bytes, int* w, int* h, std::vector<uint32_t>* out,
               uint64_t maxPixels = UINT64_MAX, double* reduction = nullptr) {
    // The length is checked first because png_sig_cmp reads eight bytes. Bytes of another format
    // leave here with the outputs untouched, which lets callers try JPEG next.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngReader reader{bytes, 0};
    // Everything libpng's error jump may leave is declared before it, and freed on return.
    std::vector<png_bytep> rows;
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> sampleColumns;
    std::vector<int> sampleRows;
    std::unique_ptr<PixelReducer> reducer;
    // Errors libpng raises from here on, pngRead's and the size refusal included, land in this
    // branch. *w and *h are then still unset, but out may already have been resized.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!decodableSize(width, height)) png_error(png, "size");
    const auto [ow, oh] = PixelReducer::fittingSize(int(width), int(height), maxPixels);
    // These conversions bring palette, grey, 16-bit and alpha-less pictures to 8-bit RGBA, with
    // missing alpha filled as opaque. The buffers below count on four bytes a pixel, and
    // png_read_update_info must come after the conversions to take them in.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Makes libpng deliver interlaced passes as full-width rows. The count is 1 for a PNG that is
    // not interlaced.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_uint_32(ow) == width && png_uint_32(oh) == height) {
        buffer.resize(size_t(width) * height * 4);
        rows.resize(height);
        // The row pointers point into buffer, so it must not be resized until png_read_image is
        // done.
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = buffer.data() + size_t(y) * width * 4;
        png_read_image(png, rows.data());
        out->resize(size_t(width) * height);
        for (size_t i = 0; i < out->size(); ++i) {
            const uint8_t* p = &buffer[i * 4];
            (*out)[i] = premultiply(p[0], p[1], p[2], p[3]);
        }
    } else if (passes > 1) {
        buffer.resize(size_t(width) * 4);
        out->assign(size_t(ow) * size_t(oh), 0);
        // The middle of output pixel x, (x + 0.5) * width / ow, in whole numbers. From 10 columns
        // to 4 this picks 10/8, 30/8, 50/8 and 70/8, that is columns 1, 3, 6 and 8; the last is
        // always below width.
        for (int x = 0; x < ow; ++x)
            sampleColumns.push_back(uint32_t((2 * uint64_t(x) + 1) * width / (2 * uint64_t(ow))));
        // The same sampling turned round: for each source row the output row it fills, or -1. From
        // 10 rows to 4, source rows 1, 3, 6 and 8 hold 0, 1, 2 and 3.
        sampleRows.assign(height, -1);
        for (int y = 0; y < oh; ++y)
            sampleRows[size_t((2 * uint64_t(y) + 1) * height / (2 * uint64_t(oh)))] = y;
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y) {
                // Each pass has to read all rows, wanted or not, since libpng counts them to know
                // where a pass ends. That is why the skip comes after the read.
                png_read_row(png, buffer.data(), nullptr);
                const int target = sampleRows[y];
                if (target < 0 || !PNG_ROW_IN_INTERLACE_PASS(y, pass)) continue;
                for (int x = 0; x < ow; ++x) {
                    const uint32_t column = sampleColumns[size_t(x)];
                    const uint8_t* p = &buffer[size_t(column) * 4];
                    // One buffer serves all rows, so columns outside this pass may still hold
                    // pixels of another row. Each pixel arrives in exactly one pass, so each
                    // output pixel is written once.
                    if (PNG_COL_IN_INTERLACE_PASS(column, pass))
                        (*out)[size_t(target) * size_t(ow) + size_t(x)] = premultiply(p[0], p[1], p[2], p[3]);
                }
            }
        }
    } else {
        buffer.resize(size_t(width) * 4);
        reducer = std::make_unique<PixelReducer>(int(width), int(height), ow, oh);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, buffer.data(), nullptr);
            if (reducer->wants(int(y))) reducer->addRgbaRow(buffer.data());
        }
        *out = reducer->take();
    }
    // Reading stops after the last row, so chunks behind the picture data are not looked at.
    png_destroy_read_struct(&png, &info, nullptr);
    *w = ow;
    *h = oh;
    if (reduction) *reduction = PixelReducer::reductionOf(int(width), int(height), ow, oh);
    return true;
}

// A big-endian word of a PNG's header (its IHDR chunk comes first: width at 16, height at 20).
uint64_t pngHeaderWord(const unsigned char* b, size_t at) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more cannot turn negative.
    // Bytes 00 00 01 2C give 300, and the product of two such words still fits 64 bits.
    return uint64_t(b[at]) << 24 | uint64_t(b[at + 1]) << 16 | uint64_t(b[at + 2]) << 8 | b[at + 3];
}

// The scale, in eighths, at which a JPEG of width x height is read: the largest of the decoder's
// reduced scales (1/8 to 8/8) whose result has at most maxPixels; 0 when none has.
int largestEighthsWithin(int width, int height, uint64_t maxPixels) {
    // Counting down makes the first fit the largest. For 4000 x 3000 and a limit of 1,000,000, 3/8
    // gives 1500 x 1125 = 1,687,500, too many, and 2/8 gives 1000 x 750 = 750,000, so the answer
    // is 2.
    for (int eighths = 8; eighths >= 1; --eighths) {
        if (uint64_t(jpeg::scaledSide(width, eighths)) * uint64_t(jpeg::scaledSide(height, eighths)) <=
            maxPixels)
            return eighths;
    }
    return 0;
}

// Decodes JPEG bytes whole, or with a cover box (both sides above 0) at the smallest of the
// decoder's scales whose result still covers the box, which skips most of the work for a
// thumbnail of a large photo.
bool decodeJpeg(std::string_view bytes, int* w, int* h, std::vector<uint32_t>* out, int coverWidth = 0,
                int coverHeight = 0) {
    // The callback gets the size from the header and answers with the scale in eighths; 0 refuses
    // the picture.
    return jpeg::decode(
        bytes,
        [coverWidth, coverHeight](int width, int height) {
            if (!decodableSize(uint64_t(width), uint64_t(height))) return 0;
            if (coverWidth <= 0 || coverHeight <= 0) return 8;
            // Counting up makes the first cover the smallest. A 4000 x 3000 photo for a 600 x 400
            // box fails at 1/8 (500 wide) and is read at 2/8, 1000 x 750. A box larger than 7/8 of
            // the photo gets the full size, never an enlarged one.
            for (int eighths = 1; eighths < 8; ++eighths) {
                if (jpeg::scaledSide(width, eighths) >= coverWidth &&
                    jpeg::scaledSide(height, eighths) >= coverHeight)
                    return eighths;
            }
            return 8;
        },
        w, h, out);
}

// Draws an image's pixels into a new surface of w x h pixels through cairo, with
// source rectangle src (pixels) mapped onto the whole target.
std::vector<uint32_t> redraw(const Image& image, const Rect& src, int w, int h, double alpha = 1) {
    std::vector<uint32_t> out(size_t(w) * h, 0);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // The surface is laid straight over the vector, so cairo's stride must equal the packed row;
    // otherwise the result stays transparent.
    if (stride != w * 4 || w <= 0 || h <= 0) return out;
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(out.data()), CAIRO_FORMAT_ARGB32, w, h, stride);
    // Cairo takes only a writable pointer, but this surface serves as a source and is just read,
    // so the shared pixels stay unchanged.
    auto* data = const_cast<uint32_t*>(image.pixels().data());
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(data), CAIRO_FORMAT_ARGB32,
                                            image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
    cairo_t* cr = cairo_create(target);
    // Scaling first keeps the source offset in source pixels. With src starting at 100 and 200
    // wide, drawn 50 wide, the factor is 0.25: source column 100 lands at 0 and column 300 at 50.
    cairo_scale(cr, w / src.width(), h / src.height());
    cairo_set_source_surface(cr, source, -src.x(), -src.y());
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // Repeats the edge pixels outward. Without it the filter would mix in transparency at the
    // border and leave faded edges.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    // Both surfaces borrow memory they do not own, so drawing is flushed and the surfaces are gone
    // before the vector is returned.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return out;
}

std::mutex gNamedMutex;
// The map is created on first use and never deleted, so it stays usable while other statics are
// destroyed. Callers must hold gNamedMutex for as long as they use the reference.
std::map<std::string, std::shared_ptr<const Image>>& namedCache() {
    static auto* cache = [] {
        auto* c = new std::map<std::string, std::shared_ptr<const Image>>;
        // The callback takes the mutex itself, so a reset must not run on a thread already holding
        // it. Images handed out earlier survive the clear through their own shared_ptr.
        base::registerReset([c] {
            std::lock_guard lock(gNamedMutex);
            c->clear();
        });
        return c;
    }();
    return *cache;
}

}  // namespace

std::shared_ptr<const Image> Image::fromPixels(int width, int height, std::vector<uint32_t> argb,
                                               double scale) {
    // Pixel access elsewhere indexes by y * width + x without checking the buffer, relying on this
    // size match.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height)) return nullptr;
    auto image = std::shared_ptr<Image>(new Image);
    image->width_ = width;
    image->height_ = height;
    image->scale_ = scale > 0 ? scale : 1;
    // The buffer is const and shared, so images that differ only in scale or caps can use the same
    // pixels.
    image->pixels_ = std::make_shared<const std::vector<uint32_t>>(std::move(argb));
    return image;
}

std::shared_ptr<const Image> Image::withData(std::string_view bytes, double scale) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!decodePng(bytes, &w, &h, &pixels) && !decodeJpeg(bytes, &w, &h, &pixels)) return nullptr;
    return fromPixels(w, h, std::move(pixels), scale);
}

std::shared_ptr<const Image> Image::withDataWithin(std::string_view bytes, uint64_t maxPixels) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // A PNG above the limit is refused from its header alone, without decoding. It is never
    // reduced here, whereas a JPEG is read at a smaller scale.
    if (bytes.size() >= 8 && png_sig_cmp(b, 0, 8) == 0) {
        // The IHDR chunk comes first and gives the size.
        if (bytes.size() < 24 || std::memcmp(b + 12, "IHDR", 4) != 0 ||
            pngHeaderWord(b, 16) * pngHeaderWord(b, 20) > maxPixels)
            return nullptr;
        return withData(bytes);
    }
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    const bool decoded = jpeg::decode(
        bytes,
        [maxPixels](int width, int height) {
            // A JPEG that exceeds the limit even at 1/8 gets 0 and is refused.
            return decodableSize(uint64_t(width), uint64_t(height))
                       ? largestEighthsWithin(width, height, maxPixels)
                       : 0;
        },
        &w, &h, &pixels);
    if (!decoded) return nullptr;
    return fromPixels(w, h, std::move(pixels), 1);
}

std::shared_ptr<const Image> Image::withDataScaledWithin(std::string_view bytes, uint64_t maxPixels) {
    // A limit of 0 is taken as 1, since a result needs at least one pixel.
    maxPixels = std::max<uint64_t>(maxPixels, 1);
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, outWidth = 0, outHeight = 0;
    std::vector<uint32_t> pixels;
    if (bytes.size() >= 8 && png_sig_cmp(b, 0, 8) == 0) {
        double reduction = 1;
        // With a PNG signature a failed decode is final; the bytes are not tried as JPEG.
        if (!decodePng(bytes, &outWidth, &outHeight, &pixels, maxPixels, &reduction)) return nullptr;
        return fromPixels(outWidth, outHeight, std::move(pixels), reduction);
    }
    // A JPEG at the largest of the decoder's reduced scales that fits, else at its smallest
    // (an eighth a side: at most kMaxPixels / 64), averaged down from there.
    int w = 0, h = 0;
    const bool decoded = jpeg::decode(
        bytes,
        [&width, &height, maxPixels](int fullWidth, int fullHeight) {
            // The full size is kept for the scale computed at the end, because w and h will hold
            // only the reduced size.
            if (!decodableSize(uint64_t(fullWidth), uint64_t(fullHeight))) return 0;
            width = fullWidth;
            height = fullHeight;
            // When no scale fits, 1/8 is still read rather than refused, and the step after
            // decoding brings it within the limit.
            return std::max(largestEighthsWithin(fullWidth, fullHeight, maxPixels), 1);
        },
        &w, &h, &pixels);
    if (!decoded) return nullptr;
    std::tie(outWidth, outHeight) = PixelReducer::fittingSize(w, h, maxPixels);
    // Runs only when 1/8 is still too large: 4000 x 3000 with a limit of 100,000 is read at 500 x
    // 375 = 187,500 pixels and then averaged down.
    if (outWidth != w || outHeight != h) {
        PixelReducer reducer(w, h, outWidth, outHeight);
        for (int y = 0; y < h; ++y)
            if (reducer.wants(y)) reducer.addRow(&pixels[size_t(y) * size_t(w)]);
        pixels = reducer.take();
    }
    // The scale is taken against the full size, so the image keeps its measure in points: 1000
    // pixels left of 4000 at scale 0.25 still count as 4000 points.
    return fromPixels(outWidth, outHeight, std::move(pixels),
                      PixelReducer::reductionOf(width, height, outWidth, outHeight));
}

// Looks only at the leading bytes. GIF and WebP are recognised too, although withData tries just
// PNG and JPEG, so true does not promise that decoding succeeds.
bool Image::hasPictureSignature(std::string_view bytes) {
    const auto starts = [bytes](size_t at, std::string_view prefix) {
        // The length test comes first because compare throws when its start lies beyond the end.
        return bytes.size() >= at + prefix.size() && bytes.compare(at, prefix.size(), prefix) == 0;
    };
    return starts(0, "\x89PNG\r\n\x1a\n") || starts(0, "\xFF\xD8\xFF") || starts(0, "GIF87a") ||
           starts(0, "GIF89a") || (starts(0, "RIFF") && starts(8, "WEBP"));
}

namespace {

// What withDataScaledWithin does with bytes, told by their header: the size it reads them at
// (a JPEG's reduced scale; a PNG's own), the size of its result, and a JPEG's coefficients.
// Refused: bytes it refuses at once. Untold: a JPEG whose header runs on past
// jpeg::kMostHeaderBytes.
struct ScaledDecode {
    enum class Told : uint8_t { kTold, kRefused, kUntold };
    // Refusal is the default, so an early return from scaledDecodeOf needs to set nothing.
    Told told = Told::kRefused;
    bool png = false;
    // Wide enough for raw PNG header words, which are stored before decodableSize has bounded
    // them.
    uint64_t readWidth = 0, readHeight = 0;
    int outWidth = 0, outHeight = 0;
    uint64_t coefficientBytes = 0;
};

// Repeats the choices of withDataScaledWithin without decoding: the same minimum limit, the same
// eighths and the same fittingSize call. A change to one has to be made in the other, or the
// forecasts drift from the real result.
ScaledDecode scaledDecodeOf(std::string_view bytes, uint64_t maxPixels) {
    maxPixels = std::max<uint64_t>(maxPixels, 1);
    ScaledDecode decode;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 8 && png_sig_cmp(b, 0, 8) == 0) {
        if (bytes.size() < 24 || std::memcmp(b + 12, "IHDR", 4) != 0) return decode;
        decode.png = true;
        decode.readWidth = pngHeaderWord(b, 16);
        decode.readHeight = pngHeaderWord(b, 20);
        if (!decodableSize(decode.readWidth, decode.readHeight)) return decode;
    } else {
        bool pastPrefix = false;
        const auto header = jpeg::readHeader(bytes, &pastPrefix);
        // Tested before the header itself, so that a header running too long counts as untold and
        // not as refused.
        if (pastPrefix) {
            decode.told = ScaledDecode::Told::kUntold;
            return decode;
        }
        if (!header || !decodableSize(uint64_t(header->width), uint64_t(header->height)) ||
            header->coefficientBytes > Image::kMaxJpegCoefficientBytes)
            return decode;
        const int eighths = std::max(largestEighthsWithin(header->width, header->height, maxPixels), 1);
        decode.readWidth = uint64_t(jpeg::scaledSide(header->width, eighths));
        decode.readHeight = uint64_t(jpeg::scaledSide(header->height, eighths));
        decode.coefficientBytes = header->coefficientBytes;
    }
    // The casts to int hold because decodableSize has passed on both paths.
    std::tie(decode.outWidth, decode.outHeight) =
        PixelReducer::fittingSize(int(decode.readWidth), int(decode.readHeight), maxPixels);
    decode.told = ScaledDecode::Told::kTold;
    return decode;
}

}  // namespace

std::optional<uint64_t> Image::decodingBytesWithin(std::string_view bytes, uint64_t maxPixels) {
    const ScaledDecode decode = scaledDecodeOf(bytes, maxPixels);
    // No value means the cost is not known; 0 means the bytes are refused before any pixels are
    // held.
    if (decode.told == ScaledDecode::Told::kUntold) return std::nullopt;
    if (decode.told == ScaledDecode::Told::kRefused) return 0;
    const bool whole = uint64_t(decode.outWidth) == decode.readWidth && uint64_t(decode.outHeight) == decode.readHeight;
    // For a 1000 x 1000 PNG kept whole the sum is 2 * 4,000,000 = 8,000,000 bytes; reduced to 500
    // x 500 it is 1,000,000 + 32,000 = 1,032,000.
    const uint64_t result = uint64_t(decode.outWidth) * uint64_t(decode.outHeight) * 4;
    // A PNG whole: its rows beside the result; reduced: one row (libpng's rows of up to eight
    // bytes a pixel, and its own) beside the result.
    if (decode.png) return whole ? 2 * result : result + decode.readWidth * 32;
    // A JPEG: what it is read at, the result when reduced from that, and its coefficients.
    return decode.readWidth * decode.readHeight * 4 + (whole ? 0 : result) + decode.coefficientBytes;
}

std::optional<uint64_t> Image::decodedPixelsWithin(std::string_view bytes, uint64_t maxPixels) {
    const ScaledDecode decode = scaledDecodeOf(bytes, maxPixels);
    // Unlike decodingBytesWithin, refused and untold bytes both give no value here.
    if (decode.told != ScaledDecode::Told::kTold) return std::nullopt;
    return uint64_t(decode.outWidth) * uint64_t(decode.outHeight);
}

// The box affects only JPEGs; a PNG is decoded at its full size.
std::shared_ptr<const Image> Image::withDataCovering(std::string_view bytes, int coverWidth, int coverHeight) {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!decodePng(bytes, &w, &h, &pixels) && !decodeJpeg(bytes, &w, &h, &pixels, coverWidth, coverHeight))
        return nullptr;
    return fromPixels(w, h, std::move(pixels), 1);
}

std::shared_ptr<const Image> Image::withContentsOfFile(const std::string& path) {
    auto bytes = base::files::read(path);
    if (!bytes) return nullptr;
    const auto slash = path.find_last_of('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const double scale = file.find("@3x.") != std::string::npos   ? 3
                         : file.find("@2x.") != std::string::npos ? 2
                                                                  : 1;
    auto image = withData(*bytes, scale);
    if (!image) return nullptr;
    // Casting const away is fine here: fromPixels created the object as non-const and nobody else
    // holds it yet.
    auto named = std::const_pointer_cast<Image>(image);
    named->name_ = file;
    return image;
}

std::shared_ptr<const Image> Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    {
        // The lock is dropped before files are read. Two threads may therefore load the same name
        // at once; the later one replaces the cache entry, and both images stay valid.
        std::lock_guard lock(gNamedMutex);
        auto it = namedCache().find(name);
        if (it != namedCache().end()) return it->second;
    }
    const auto& bundle = base::Bundle::main();
    std::shared_ptr<const Image> found;
    // Double-resolution files win over plain ones, and PNG over JPEG at each resolution. The empty
    // suffix comes last and serves names that carry their own extension. A file that is found but
    // does not decode passes the turn to the next suffix.
    for (const char* suffix : {"@2x.png", ".png", "@2x.jpg", ".jpg", ""}) {
        if (auto path = bundle.pathForResource(name + suffix)) {
            if ((found = withContentsOfFile(*path))) break;
        }
    }
    // Misses are not cached, so an unknown name is searched again on each call.
    if (found) {
        std::const_pointer_cast<Image>(found)->name_ = name;
        std::lock_guard lock(gNamedMutex);
        namedCache()[name] = found;
    }
    return found;
}

std::shared_ptr<const Image> Image::withColor(const Color& color, Size size) {
    // The size is in pixels, since the image gets scale 1, and each side is at least 1.
    const int w = std::max(1, int(std::lround(size.width))), h = std::max(1, int(std::lround(size.height)));
    auto c = [](double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
    const uint32_t p = premultiply(c(color.red), c(color.green), c(color.blue), c(color.alpha));
    return fromPixels(w, h, std::vector<uint32_t>(size_t(w) * h, p), 1);
}

// Coordinates are pixels, not points, and the colour comes back with straight alpha. A position
// outside the image gives clear.
Color Image::pixelColor(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    uint8_t rgba[4];
    unpremultiply((*pixels_)[size_t(y) * width_ + x], rgba);
    return Color::rgb(rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0, rgba[3] / 255.0);
}

namespace {
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Nothing needs flushing in memory, but the function must exist: given null, libpng falls back to
// flushing the pointer as a stdio file, and here it is a std::string.
void pngFlush(png_structp) {}
}  // namespace

std::optional<std::string> Image::pngData() const {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, so the error return still frees it.
    std::vector<uint8_t> row(size_t(width_) * 4);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    // Eight-bit RGBA matches the four straight-alpha bytes that unpremultiply writes for each
    // pixel.
    png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x)
            unpremultiply((*pixels_)[size_t(y) * width_ + x], &row[size_t(x) * 4]);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::optional<std::string> Image::jpegData(double quality) const {
    std::vector<uint8_t> rgb(size_t(width_) * height_ * 3);
    for (size_t i = 0; i < size_t(width_) * height_; ++i) {
        uint8_t rgba[4];
        // The blend below needs straight colour: 200 at alpha 128 becomes (25600 + 32385 + 127) /
        // 255 = 227, and a fully transparent pixel becomes 255, white.
        unpremultiply((*pixels_)[i], rgba);
        // JPEG has no alpha: composite over white, as saving a transparent image does.
        for (int k = 0; k < 3; ++k)
            rgb[i * 3 + k] = uint8_t((rgba[k] * rgba[3] + 255 * (255 - rgba[3]) + 127) / 255);
    }
    tjhandle tj = tjInitCompress();
    if (!tj) return std::nullopt;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Quality runs from 0 to 1: 0.8 becomes 80, 0 becomes 1, and anything above 1 becomes 100.
    const int q = std::clamp(int(std::lround(quality * 100)), 1, 100);
    // The null buffer makes TurboJPEG allocate the output, which is why tjFree releases it once
    // the bytes are copied. A pitch of 0 means tightly packed rows.
    const bool ok =
        tjCompress2(tj, rgb.data(), width_, 0, height_, TJPF_RGB, &buffer, &size, TJSAMP_420, q, 0) == 0;
    std::optional<std::string> out;
    if (ok) out = std::string(reinterpret_cast<const char*>(buffer), size);
    tjFree(buffer);
    tjDestroy(tj);
    return out;
}

std::shared_ptr<const Image> Image::resizableImage(EdgeInsets capInsets, ImageResizingMode mode) const {
    auto image = std::shared_ptr<Image>(new Image(*this));
    image->capInsets_ = capInsets;
    image->resizable_ = true;
    image->resizingMode_ = mode;
    return image;
}

// One pixel is left between the caps to stretch: width 21 with a left cap of 10 gets a right cap
// of 21 - 10 - 1 = 10. A cap of 0 gives both sides of that axis 0, so the whole axis stretches.
std::shared_ptr<const Image> Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
    // The phone's rule: the right cap is width - left - 1, the bottom cap height - top - 1.
    const Size s = size();
    EdgeInsets e{double(topCapHeight), double(leftCapWidth), topCapHeight ? s.height - topCapHeight - 1 : 0,
                 leftCapWidth ? s.width - leftCapWidth - 1 : 0};
    return resizableImage(e);
}

std::shared_ptr<const Image> Image::scaledToSize(Size size, double scale) const {
    // A scale of 0 or less means the image's own.
    if (scale <= 0) scale = scale_;
    const int w = std::max(1, int(std::lround(size.width * scale))),
              h = std::max(1, int(std::lround(size.height * scale)));
    // The whole image is mapped onto the target, so the proportions change when those of size
    // differ.
    return fromPixels(w, h, redraw(*this, Rect::make(0, 0, width_, height_), w, h), scale);
}

std::shared_ptr<const Image> Image::drawnInCanvas(Size canvasSize, const Rect& rect, double scale) const {
    const int width = std::max(1, int(std::lround(canvasSize.width * scale)));
    const int height = std::max(1, int(std::lround(canvasSize.height * scale)));
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    // The image is first brought to its final pixel size, so the loops below copy pixel for pixel.
    // They replace the canvas pixels instead of blending; whatever the image does not reach stays
    // transparent.
    const auto drawn = scaledToSize(rect.size, scale);
    if (!drawn) return nullptr;
    const long left = std::lround(rect.x() * scale), top = std::lround(rect.y() * scale);
    const auto& source = drawn->pixels();
    for (int y = 0; y < drawn->pixelHeight(); ++y) {
        const long ty = top + y;
        // Rows and columns that fall outside the canvas are dropped, so rect may hang over any
        // edge or miss it altogether.
        if (ty < 0 || ty >= height) continue;
        for (int x = 0; x < drawn->pixelWidth(); ++x) {
            const long tx = left + x;
            if (tx < 0 || tx >= width) continue;
            pixels[size_t(ty) * size_t(width) + size_t(tx)] =
                source[size_t(y) * size_t(drawn->pixelWidth()) + size_t(x)];
        }
    }
    return fromPixels(width, height, std::move(pixels), scale);
}

// Takes pixels, not points. A rectangle reaching outside is cut to the overlap, and one with no
// overlap gives nullptr.
std::shared_ptr<const Image> Image::cropped(const Rect& pixelRect) const {
    const Rect r = pixelRect.intersection(Rect::make(0, 0, width_, height_));
    if (r.isEmpty()) return nullptr;
    // Fractions are cut off: x 2.7 and width 3.9 copy three columns from column 2. An overlap
    // narrower than one pixel becomes 0, which fromPixels turns into nullptr.
    const int x0 = int(r.x()), y0 = int(r.y()), w = int(r.width()), h = int(r.height());
    std::vector<uint32_t> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels_->begin() + long(size_t(y0 + y) * width_ + x0), w,
                    out.begin() + long(size_t(y) * w));
    return fromPixels(w, h, std::move(out), scale_);
}

std::shared_ptr<const Image> Image::scaledToFillAndCropped(Size size, double scale) const {
    const int w = std::max(1, int(std::lround(size.width * scale))),
              h = std::max(1, int(std::lround(size.height * scale)));
    // The larger factor fills both sides, and the excess is cut evenly at both ends. For 400 x 200
    // into 100 x 100 it is max(0.25, 0.5) = 0.5, so the source is 200 x 200 starting at x = 100.
    const double factor = std::max(double(w) / width_, double(h) / height_);
    const double srcW = w / factor, srcH = h / factor;
    const Rect src = Rect::make((width_ - srcW) / 2, (height_ - srcH) / 2, srcW, srcH);
    return fromPixels(w, h, redraw(*this, src, w, h), scale);
}

std::shared_ptr<const Image> Image::fittedInto(Size box, bool allowEnlarging, double scale) const {
    const Size s = size();
    // The smaller factor keeps the whole image inside the box: 400 x 200 into 100 x 100 gives 0.25
    // and a result of 100 x 50.
    double factor = std::min(box.width / s.width, box.height / s.height);
    if (!allowEnlarging) factor = std::min(factor, 1.0);
    return scaledToSize({s.width * factor, s.height * factor}, scale);
}

// Redraws at the same size with each channel multiplied by alpha. The result is a fresh image that
// keeps the scale but not the name, cap insets or resizing mode.
std::shared_ptr<const Image> Image::withAlpha(double alpha) const {
    return fromPixels(width_, height_,
                      redraw(*this, Rect::make(0, 0, width_, height_), width_, height_, alpha), scale_);
}

// Changes only how many points the pixels stand for; nothing is resampled.
std::shared_ptr<const Image> Image::withScale(double scale) const {
    auto image = std::shared_ptr<Image>(new Image(*this));
    image->scale_ = scale > 0 ? scale : 1;
    return image;
}

}  // namespace ui
