#include "platform/ui/page-engine/PagePainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PangoSupport.h"
#include "platform/ui/page-engine/PageFonts.h"
#include "platform/ui/page-engine/PageOutline.h"
#include "platform/ui/page-engine/PagePlaces.h"

namespace ui {
namespace {

namespace outline = pageoutline;
using outline::kSmallest;

// The size a run is laid out at; it is scaled to its own when drawn.
constexpr int kLayoutSize = 16;
// Cairo keeps coordinates in 24.8 fixed point: text whose origin lies further than this from
// what is drawn is left out (only a made-up box can bring it to the screen).
constexpr double kFarthestText = 1'000'000;

Color colorOf(const PageColor& c) {
    return Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0);
}

void setSource(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

double areaOf(const Rect& rect) {
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

// A picture, or one of its reduced copies: premultiplied ARGB.
struct Level {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// The picture reduced by 2^steps each way (rounded up), each pixel the mean of the block of the
// picture it covers (less at the right and bottom edges), read every stride-th pixel each way
// (a power of two up to the block): one pass over those pixels.
std::vector<uint32_t> reduced(const Level& from, int steps, int stride, int& width, int& height) {
    const int block = 1 << steps;
    width = (from.width + block - 1) / block;
    height = (from.height + block - 1) / block;
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    std::vector<uint64_t> sums(size_t(width) * 4);
    const auto sampled = [&](int n) { return uint64_t((n + stride - 1) / stride); };
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int rows = std::min(block, from.height - y * block);
        for (int r = 0; r < rows; r += stride) {
            const uint32_t* row = from.pixels + size_t(y * block + r) * size_t(from.width);
            for (int x = 0; x < from.width; x += stride) {
                const uint32_t pixel = row[x];
                uint64_t* sum = &sums[size_t(x >> steps) * 4];
                sum[0] += pixel & 0xff;
                sum[1] += (pixel >> 8) & 0xff;
                sum[2] += (pixel >> 16) & 0xff;
                sum[3] += pixel >> 24;
            }
        }
        for (int x = 0; x < width; ++x) {
            const uint64_t count = sampled(rows) * sampled(std::min(block, from.width - x * block));
            const uint64_t* sum = &sums[size_t(x) * 4];
            uint32_t pixel = 0;
            for (int channel = 0; channel < 4; ++channel)
                pixel |= uint32_t((sum[channel] + count / 2) / count) << (8 * channel);
            out[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    }
    return out;
}

}  // namespace

// Items by the bands they meet at their level (pagedraw::placeOf), each band's in paint order.
class PagePainter::Index {
  public:
    explicit Index(const PageDisplayList& page) {
        std::vector<pagedraw::Place> places(page.items.size());
        std::vector<bool> placed(page.items.size(), false);
        for (size_t level = 0; level < pagedraw::kLevels; ++level) {
            size_t first = 0, last = 0;
            pagedraw::bandsMeeting(level, 0, std::max(0.0, page.height), first, last);
            levels_[level].bands = last + 1;
        }
        for (size_t i = 0; i < page.items.size(); ++i) {
            const Rect bounds = pagedraw::shownBounds(page, page.items[i]);
            if (bounds.isEmpty()) continue;
            places[i] = pagedraw::placeOf(bounds);
            placed[i] = true;
            Level& level = levels_[places[i].level];
            if (level.starts.empty()) level.starts.assign(level.bands + 1, 0);
            for (size_t band = places[i].first; band <= places[i].last && band < level.bands; ++band)
                ++level.starts[band + 1];
        }
        for (Level& level : levels_) {
            for (size_t band = 1; band < level.starts.size(); ++band) level.starts[band] += level.starts[band - 1];
            if (!level.starts.empty()) level.items.resize(level.starts.back());
        }
        std::vector<uint32_t> filled[pagedraw::kLevels];
        for (size_t l = 0; l < pagedraw::kLevels; ++l) filled[l] = levels_[l].starts;
        for (size_t i = 0; i < page.items.size(); ++i) {
            if (!placed[i]) continue;
            Level& level = levels_[places[i].level];
            std::vector<uint32_t>& next = filled[places[i].level];
            for (size_t band = places[i].first; band <= places[i].last && band < level.bands; ++band)
                level.items[next[band]++] = uint32_t(i);
        }
    }

    // Calls f once with each item kept in a band that [top, bottom) meets, in paint order: the
    // bands' lists merged.
    template <typename F>
    void forEachMeeting(double top, double bottom, F&& f) const {
        lists_.clear();
        heap_.clear();
        for (const Level& level : levels_) {
            if (level.items.empty()) continue;
            const size_t index = size_t(&level - levels_);
            size_t first = 0, last = 0;
            pagedraw::bandsMeeting(index, top, bottom, first, last);
            for (size_t band = first; band <= last && band < level.bands; ++band) {
                const uint32_t* begin = level.items.data() + level.starts[band];
                const uint32_t* end = level.items.data() + level.starts[band + 1];
                if (begin == end) continue;
                heap_.emplace_back(*begin, uint32_t(lists_.size()));
                lists_.emplace_back(begin, end);
            }
        }
        const auto later = [](const std::pair<uint32_t, uint32_t>& a, const std::pair<uint32_t, uint32_t>& b) {
            return a.first > b.first;
        };
        std::make_heap(heap_.begin(), heap_.end(), later);
        bool any = false;
        uint32_t last = 0;
        while (!heap_.empty()) {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            const auto [item, list] = heap_.back();
            heap_.pop_back();
            if (!any || item != last) f(item);
            any = true;
            last = item;
            auto& [at, end] = lists_[list];
            if (++at == end) continue;
            heap_.emplace_back(*at, list);
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }

  private:
    struct Level {
        size_t bands = 0;
        std::vector<uint32_t> starts;  // where each band's items begin in items (empty: none)
        std::vector<uint32_t> items;
    };
    Level levels_[pagedraw::kLevels];
    mutable std::vector<std::pair<const uint32_t*, const uint32_t*>> lists_;
    mutable std::vector<std::pair<uint32_t, uint32_t>> heap_;
};

namespace {

// The runs' Pango layouts at kLayoutSize, by run, and the fonts they are in, by bucket.
class RunLayouts {
  public:
    RunLayouts() = default;
    RunLayouts(const RunLayouts&) = delete;
    RunLayouts& operator=(const RunLayouts&) = delete;
    ~RunLayouts() {
        for (auto& [index, kept] : layouts_) g_object_unref(kept.layout);
        for (auto* description : descriptions_)
            if (description) pango_font_description_free(description);
    }

    // The run's layout: kept from an earlier draw, or made now and kept while there is room
    // beside the layouts of this draw (temporary: the caller frees it).
    PangoLayout* layoutOf(uint32_t index, const PageTextRun& run, uint64_t draw, PageDrawWork& work,
                          bool& temporary) {
        temporary = false;
        auto found = layouts_.find(index);
        if (found != layouts_.end()) {
            found->second.draw = draw;
            return found->second.layout;
        }
        work.runsLaidOut += 1;
        work.bytesLaidOut += double(run.text.size());
        PangoLayout* layout = pango_layout_new(pango::context());
        pango_layout_set_font_description(layout, description(pagedraw::fontBucket(run), run));
        const std::string clean = pango::sanitize(run.text);
        pango_layout_set_text(layout, clean.data(), int(clean.size()));
        const size_t bytes = run.text.size();
        const auto full = [&] {
            return layouts_.size() >= PagePainter::kMaxKeptLayouts ||
                   bytes_ + bytes > PagePainter::kMaxKeptLayoutBytes;
        };
        if (full() && evicted_ != draw) {
            // Those of earlier draws go; this draw's stay.
            evicted_ = draw;
            for (auto at = layouts_.begin(); at != layouts_.end();) {
                if (at->second.draw == draw) {
                    ++at;
                    continue;
                }
                g_object_unref(at->second.layout);
                bytes_ -= at->second.bytes;
                at = layouts_.erase(at);
            }
        }
        if (full()) {
            temporary = true;
            return layout;
        }
        layouts_.emplace(index, Kept{layout, draw, bytes});
        bytes_ += bytes;
        return layout;
    }
    [[nodiscard]] size_t keptBytes() const { return bytes_; }

  private:
    PangoFontDescription* description(uint32_t bucket, const PageTextRun& run) {
        if (!descriptions_[bucket]) {
            const int weight = int(bucket / 2 % 10 + 1) * 100;
            descriptions_[bucket] = pagefonts::newDescription(run.family, kLayoutSize, weight, run.italic);
        }
        return descriptions_[bucket];
    }
    struct Kept {
        PangoLayout* layout;
        uint64_t draw;
        size_t bytes;  // of the run's text
    };
    std::unordered_map<uint32_t, Kept> layouts_;
    size_t bytes_ = 0;  // of the layouts kept
    uint64_t evicted_ = 0;
    PangoFontDescription* descriptions_[kPageFontFamilies * 20] = {};
};

// Pictures' reduced copies, made as draws need them, each from the picture in one pass; a draw
// reads at most pagedraw::kMostPictureLevelPixels of pictures to make them (the first copy a draw
// makes always fits: a larger picture is read at every second, fourth... pixel each way). The
// copies of a picture hold a third of its pixels at most.
class PictureLevels {
  public:
    // The copy of image reduced by the largest power of two up to shrink (the picture itself below
    // 2, or when that copy would hold more than a draw reads); nothing when making it would read
    // past this draw's bound (counted as left for a later draw).
    std::optional<Level> levelOf(const std::shared_ptr<const Image>& image, double shrink, uint64_t draw,
                                 PageDrawWork& work) {
        const Level picture{image->pixels().data(), image->pixelWidth(), image->pixelHeight()};
        int steps = 0;
        while (steps < 30 && double(2 << steps) <= shrink &&
               (picture.width >> steps > 1 || picture.height >> steps > 1))
            ++steps;
        if (steps == 0) return picture;
        const auto sampled = [&](int stride) {
            return std::ceil(double(picture.width) / stride) * std::ceil(double(picture.height) / stride);
        };
        int stride = 1;
        while (sampled(stride) > pagedraw::kMostPictureLevelPixels) stride *= 2;
        if (stride > 1 << steps) return picture;
        auto& levels = levels_[image.get()];
        if (!levels.image) levels.image = image;
        auto found = levels.copies.find(steps);
        if (found != levels.copies.end()) return found->second.level();
        if (draw != draw_) {
            draw_ = draw;
            read_ = 0;
        }
        const double read = sampled(stride);
        if (read_ + read > pagedraw::kMostPictureLevelPixels) {
            work.picturesLeft += 1;
            return std::nullopt;
        }
        read_ += read;
        work.pictureLevels += read;
        Copy& copy = levels.copies[steps];
        copy.pixels = reduced(picture, steps, stride, copy.width, copy.height);
        return copy.level();
    }

  private:
    struct Copy {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        [[nodiscard]] Level level() const { return {pixels.data(), width, height}; }
    };
    struct Levels {
        std::shared_ptr<const Image> image;
        std::map<int, Copy> copies;
    };
    std::unordered_map<const Image*, Levels> levels_;
    uint64_t draw_ = 0;
    double read_ = 0;
};

}  // namespace

// What draws keep, and the work and characters of the draw under way.
class PagePainter::Cache {
  public:
    RunLayouts layouts;
    PictureLevels levels;
    PageDrawWork work;
    uint64_t draws = 0;
};

namespace {

// One item's drawing: where it shows (the rectangle drawn within the item's clip) and what the
// draw has done so far.
struct Drawing {
    Canvas& canvas;
    cairo_t* cr;
    Rect visible;
    bool unclipped;
    PageDrawWork& work;
    PictureLevels& levels;
    RunLayouts& layouts;
    uint64_t draw;
    // What is handed to cairo stays within this: what shows, widened by margin.
    [[nodiscard]] Rect reach(double margin) const { return visible.insetBy(-margin, -margin); }
    void fill(const Rect& rect, const Color& color, bool solid) {
        if (rect.isEmpty()) return;
        canvas.fillRect(rect, color);
        (solid && color.alpha >= 1 ? work.solidArea : work.fillArea) += areaOf(rect);
    }
};

// Adds a piece to the path; first: it begins a path of its own.
void addPiece(cairo_t* cr, const outline::Piece& piece, bool first) {
    if (!piece.curve) {
        if (first) cairo_move_to(cr, piece.start.x, piece.start.y);
        cairo_line_to(cr, piece.end.x, piece.end.y);
        return;
    }
    if (first) cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, piece.centre.x, piece.centre.y);
    cairo_scale(cr, piece.rx, piece.ry);
    cairo_arc(cr, 0, 0, 1, piece.from, piece.to);
    cairo_restore(cr);
}

// The outline as a closed path that encloses what it encloses within reach: a part of it outside
// reach goes along reach's side instead. The stretches of a piece within reach (one, but for
// rounding where it crosses reach's sides) are handed to cairo as one part, a curve counted once
// a piece as the reader counts it.
void clampedPath(Drawing& d, const outline::Outline& o, const Rect& reach) {
    const auto clamp = [&](Point p) {
        return Point{std::clamp(p.x, reach.minX(), reach.maxX()), std::clamp(p.y, reach.minY(), reach.maxY())};
    };
    cairo_new_path(d.cr);
    bool started = false;
    for (size_t i = 0; i < o.count; ++i) {
        const outline::Piece& piece = o.pieces[i];
        double inner[4] = {0};
        const size_t splits = outline::crossings(piece, reach, inner);
        double at[6] = {0};
        std::copy(inner, inner + splits, at + 1);
        at[splits + 1] = 1;
        const auto inside = [&](size_t s) {
            const Point middle = piece.at((at[s] + at[s + 1]) / 2);
            return middle.x >= reach.minX() && middle.x <= reach.maxX() && middle.y >= reach.minY() &&
                   middle.y <= reach.maxY();
        };
        bool counted = false;
        for (size_t s = 0; s <= splits; ++s) {
            if (at[s + 1] <= at[s]) continue;
            if (!started) {
                const Point start = clamp(outline::part(piece, at[s], at[s + 1]).start);
                cairo_move_to(d.cr, start.x, start.y);
                started = true;
            }
            if (!inside(s)) {
                const Point end = clamp(outline::part(piece, at[s], at[s + 1]).end);
                cairo_line_to(d.cr, end.x, end.y);
                continue;
            }
            // The inside stretches that follow on from this one join it.
            size_t last = s;
            while (last + 1 <= splits && (at[last + 2] <= at[last + 1] || inside(last + 1))) ++last;
            const outline::Piece stretch = outline::part(piece, at[s], at[last + 1]);
            addPiece(d.cr, stretch, false);
            if (stretch.curve) {
                d.work.curves += counted ? 0 : 1;
                d.work.curveLength += stretch.extent();
                counted = true;
            }
            s = last;
        }
    }
    cairo_close_path(d.cr);
}

// Strokes the outline where it meets what shows (widened by the width): the whole outline as one
// path when all of it does, else each stretch that does, its dashes begun at their phase there.
void strokeOutline(Drawing& d, const outline::Outline& o, double width, PageBorder::Style style, const Color& color) {
    const Rect reach = d.reach(width + 1);
    struct Stretch {
        size_t piece;
        double from, to;
    };
    Stretch stretches[8];
    size_t count = 0;
    bool whole = o.closed;
    for (size_t i = 0; i < o.count; ++i) {
        double from = 0, to = 0;
        if (!outline::within(o.pieces[i], reach, from, to)) {
            whole = false;
            continue;
        }
        stretches[count++] = {i, from, to};
        whole = whole && from == 0 && to == 1;
    }
    if (count == 0) return;
    const bool dotted = style == PageBorder::Style::kDotted, dashed = style == PageBorder::Style::kDashed;
    const double period = dotted ? 2 * width : 6 * width;
    cairo_save(d.cr);
    setSource(d.cr, color);
    cairo_set_line_width(d.cr, width);
    // Round dots as wide as the border, one width apart; dashes three widths long.
    const double dots[] = {0, 2 * width}, dashes[] = {3 * width, 3 * width};
    cairo_set_line_cap(d.cr, dotted ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    const auto stroke = [&](double phase, double length) {
        if (dotted || dashed) cairo_set_dash(d.cr, dotted ? dots : dashes, 2, phase);
        cairo_stroke(d.cr);
        d.work.strokes += 1;
        // Cairo fills and composites only what shows.
        d.work.fillArea += std::min(length * width, areaOf(d.visible));
        if (!dotted && !dashed) return;
        const double made = length / period + 1;
        d.work.dashes += made;
        d.work.dashWidth += made * std::min(width, d.visible.height());
    };
    const auto add = [&](const outline::Piece& stretch, bool first) {
        addPiece(d.cr, stretch, first);
        const double length = stretch.curve ? stretch.extent() : stretch.lengthTo(1);
        (stretch.curve ? d.work.curveLength : d.work.lineLength) += length;
        if (stretch.curve) d.work.curves += 1;
        return length;
    };
    if (whole) {
        // Its dashes run on round the corners, as far as the path's start.
        cairo_new_path(d.cr);
        double length = 0;
        for (size_t i = 0; i < o.count; ++i) length += add(o.pieces[i], i == 0);
        cairo_close_path(d.cr);
        stroke(0, length);
    } else {
        for (size_t i = 0; i < count;) {
            // The stretches that follow on from one another make one path.
            size_t j = i;
            while (j + 1 < count && stretches[j].to == 1 && stretches[j + 1].from == 0 &&
                   stretches[j + 1].piece == stretches[j].piece + 1)
                ++j;
            double phase = 0;
            if (dotted || dashed) {
                for (size_t p = 0; p < stretches[i].piece; ++p) phase += o.pieces[p].lengthTo(1);
                phase = std::fmod(phase + o.pieces[stretches[i].piece].lengthTo(stretches[i].from), period);
            }
            cairo_new_path(d.cr);
            double length = 0;
            for (size_t s = i; s <= j; ++s)
                length += add(outline::part(o.pieces[stretches[s].piece], stretches[s].from, stretches[s].to), s == i);
            stroke(phase, length);
            i = j + 1;
        }
    }
    cairo_restore(d.cr);
}

// Fills region with image, its first tile (or only one) at tile: one pattern, from the picture's
// copy nearest above the size it shows at. A picture magnified past kMostMagnification on either
// axis, still kMostShrink too large on both when reduced to a pixel, or kMostAxisShrink on one,
// is filled with its colour there.
void paintPicture(Drawing& d, const std::shared_ptr<const Image>& image, const Rect& tile, const Rect& region,
                  bool repeat) {
    if (region.isEmpty() || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return;
    cairo_matrix_t ctm;
    cairo_get_matrix(d.cr, &ctm);
    // Device pixels the tile covers each way.
    const double across = tile.width() * std::hypot(ctm.xx, ctm.yx);
    const double down = tile.height() * std::hypot(ctm.xy, ctm.yy);
    if (!(across > 0) || !(down > 0)) return;
    // The copy is chosen by the axis shrunk less; the other is bounded on its own below.
    const double shrink = std::min(image->pixelWidth() / across, image->pixelHeight() / down);
    // A picture whose copy this draw cannot make shows as one not come yet; a later draw makes it.
    const auto made = d.levels.levelOf(image, shrink, d.draw, d.work);
    if (!made) return;
    const Level level = *made;
    d.work.pictures += 1;
    d.work.pictureArea += areaOf(region);
    const bool magnified = std::max(across / level.width, down / level.height) > PagePainter::kMostMagnification;
    // Each axis on its own too: a tile a sliver wide and of normal height (the copy is chosen by
    // the axis shrunk less) would hand pixman a matrix past what it takes on that axis alone.
    const double xShrink = level.width / across, yShrink = level.height / down;
    const bool shrunk = std::min(xShrink, yShrink) > PagePainter::kMostShrink ||
                        std::max(xShrink, yShrink) > PagePainter::kMostAxisShrink;
    if (magnified || shrunk) {
        d.work.picturesFilled += 1;
        double u = (region.midX() - tile.x()) / tile.width(), v = (region.midY() - tile.y()) / tile.height();
        u = repeat ? u - std::floor(u) : std::clamp(u, 0.0, 1.0);
        v = repeat ? v - std::floor(v) : std::clamp(v, 0.0, 1.0);
        const int x = std::clamp(int(u * level.width), 0, level.width - 1);
        const int y = std::clamp(int(v * level.height), 0, level.height - 1);
        const uint32_t pixel = level.pixels[size_t(y) * size_t(level.width) + size_t(x)];
        const double alpha = double(pixel >> 24);
        if (alpha <= 0) return;
        cairo_set_source_rgba(d.cr, double((pixel >> 16) & 0xff) / alpha, double((pixel >> 8) & 0xff) / alpha,
                              double(pixel & 0xff) / alpha, alpha / 255);
        cairo_rectangle(d.cr, region.x(), region.y(), region.width(), region.height());
        cairo_fill(d.cr);
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(level.pixels)), CAIRO_FORMAT_ARGB32, level.width,
        level.height, level.width * 4);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t toPicture;
    cairo_matrix_init_scale(&toPicture, level.width / tile.width(), level.height / tile.height());
    cairo_matrix_translate(&toPicture, -tile.x(), -tile.y());
    cairo_pattern_set_matrix(pattern, &toPicture);
    cairo_set_source(d.cr, pattern);
    cairo_rectangle(d.cr, region.x(), region.y(), region.width(), region.height());
    cairo_fill(d.cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

// A background's tiles within area: on an axis that repeats, from the tile at area's start.
void paintTiles(Drawing& d, const std::shared_ptr<const Image>& image, const PageBackground& bg, const Rect& area) {
    const double w = bg.tile.width, h = bg.tile.height;
    const bool repeatX =
        bg.repeat == PageBackground::Repeat::kRepeat || bg.repeat == PageBackground::Repeat::kRepeatX;
    const bool repeatY =
        bg.repeat == PageBackground::Repeat::kRepeat || bg.repeat == PageBackground::Repeat::kRepeatY;
    double x = bg.origin.x, y = bg.origin.y;
    double x0 = area.minX(), x1 = area.maxX(), y0 = area.minY(), y1 = area.maxY();
    if (repeatX) {
        x += std::floor((x0 - x) / w) * w;
    } else {
        x0 = std::max(x0, x);
        x1 = std::min(x1, x + w);
    }
    if (repeatY) {
        y += std::floor((y0 - y) / h) * h;
    } else {
        y0 = std::max(y0, y);
        y1 = std::min(y1, y + h);
    }
    if (x1 <= x0 || y1 <= y0) return;
    paintPicture(d, image, Rect::make(x, y, w, h), Rect::make(x0, y0, x1 - x0, y1 - y0), repeatX || repeatY);
}

void drawBackground(Drawing& d, const PageBackground& bg, const PagePainter::Pictures& pictures) {
    const Rect reach = d.reach(1);
    const bool rounded = outline::isRounded(bg.radii);
    if (rounded) {
        clampedPath(d, outline::boxOutline(bg.clip, bg.radii, 0), reach);
        cairo_clip(d.cr);
    }
    const Rect area = bg.clip.intersection(reach);
    if (area.isEmpty()) return;
    if (bg.color.alpha > 0) d.fill(area, colorOf(bg.color), !rounded && d.unclipped);
    auto image = bg.picture.empty() || !pictures ? nullptr : pictures(bg.picture);
    // The tiles fill only what of area they cover.
    if (image && bg.tile.width >= kSmallest && bg.tile.height >= kSmallest) paintTiles(d, image, bg, area);
}

// A run: laid out at kLayoutSize in its font's bucket and scaled to its size.
void drawRun(Drawing& d, uint32_t index, const PageTextRun& run) {
    d.work.runs += 1;
    bool temporary = false;
    PangoLayout* layout = d.layouts.layoutOf(index, run, d.draw, d.work, temporary);
    const double scale = double(run.size) / kLayoutSize;
    const double top = run.baseline - pango::toPoints(pango_layout_get_baseline(layout)) * scale;
    const Color c = colorOf(run.color);
    if (std::abs(run.box.x() - d.visible.midX()) < kFarthestText && std::abs(top - d.visible.midY()) < kFarthestText) {
        cairo_save(d.cr);
        setSource(d.cr, c);
        cairo_translate(d.cr, run.box.x(), top);
        cairo_scale(d.cr, scale, scale);
        cairo_move_to(d.cr, 0, 0);
        pango_cairo_show_layout(d.cr, layout);
        cairo_restore(d.cr);
    }
    if (temporary) g_object_unref(layout);
    const Rect reach = d.reach(1);
    for (const uint8_t line : {PageTextRun::kUnderline, PageTextRun::kLineThrough, PageTextRun::kOverline})
        if (run.decoration & line) d.fill(pagedraw::decorationRect(run, line).intersection(reach), c, false);
}

void drawBorder(Drawing& d, const PageBorder& border) {
    const Rect& box = border.box;
    const bool rounded = outline::isRounded(border.radii);
    const auto& s = border.sides;
    const bool uniform = pagedraw::uniformSides(border);
    for (int i = 0; i < 4; ++i) {
        const PageBorder::Side& side = s[i];
        const double w = side.width;
        if (w < kSmallest || side.style == PageBorder::Style::kNone) continue;
        const Color color = colorOf(side.color);
        if (!rounded && !pagedraw::isBroken(side.style)) {
            d.fill(pagedraw::sideBand(box, i, w).intersection(d.reach(1)), color, d.unclipped);
            continue;
        }
        // Along the middle of the border's width: all the way round when the four sides are
        // alike (the dashes run on round the corners), else from the middle of the corner before
        // the side to the middle of the one after it.
        strokeOutline(d,
                      uniform ? outline::boxOutline(box, border.radii, w / 2)
                              : outline::sideOutline(box, border.radii, w / 2, i),
                      w, side.style, color);
        if (uniform) break;
    }
}

void drawMarker(Drawing& d, const PageListMarker& marker, const PagePainter::Pictures& pictures) {
    const Rect& box = marker.box;
    if (box.width() < kSmallest || box.height() < kSmallest) return;
    const Color color = colorOf(marker.color);
    const Rect area = box.intersection(d.reach(1));
    if (auto image = marker.picture.empty() || !pictures ? nullptr : pictures(marker.picture)) {
        paintPicture(d, image, box, area, false);
    } else if (marker.kind == PageListMarker::Kind::kCircle) {
        strokeOutline(d, outline::ellipseOutline(box), 1, PageBorder::Style::kSolid, color);
    } else if (marker.kind == PageListMarker::Kind::kSquare) {
        d.fill(area, color, d.unclipped);
    } else if (marker.kind == PageListMarker::Kind::kDisc && !area.isEmpty()) {
        clampedPath(d, outline::ellipseOutline(box), d.reach(1));
        setSource(d.cr, color);
        cairo_fill(d.cr);
        d.work.fillArea += areaOf(area);
    }
}

}  // namespace

PagePainter::PagePainter(std::shared_ptr<const PageDisplayList> page)
    : page_(std::move(page)), index_(std::make_unique<Index>(*page_)), cache_(std::make_unique<Cache>()) {}

PagePainter::~PagePainter() = default;

const PageDrawWork& PagePainter::lastDraw() const {
    return cache_->work;
}

size_t PagePainter::keptLayoutBytes() const {
    return cache_->layouts.keptBytes();
}

void PagePainter::draw(Canvas& canvas, const Rect& rect, const Pictures& pictures) const {
    Cache& cache = *cache_;
    cache.work = {};
    // Only what the canvas shows (a scroll view clips the page to its window) is drawn.
    auto* cr = static_cast<cairo_t*>(canvas.native());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const PageDisplayList& page = *page_;
    const Rect shown = rect.intersection(Rect::make(x1, y1, x2 - x1, y2 - y1)).intersection(pagedraw::drawnArea(page));
    if (shown.isEmpty()) return;
    ++cache.draws;
    PageDrawWork& work = cache.work;
    index_->forEachMeeting(shown.minY(), shown.maxY(), [&](uint32_t index) {
        work.examined += 1;
        const PageItem& item = page.items[index];
        if (!pagedraw::shownBounds(page, item).intersects(shown)) return;
        work.items += 1;
        canvas.save();
        Rect visible = shown;
        if (item.clip >= 0) {
            const Rect& clip = page.clips[size_t(item.clip)];
            visible = shown.intersection(clip);
            canvas.clipToRect(clip.intersection(shown.insetBy(-1, -1)));
        }
        Drawing d{canvas, cr, visible, item.clip < 0, work, cache.levels, cache.layouts, cache.draws};
        switch (item.kind) {
            case PageItem::Kind::kText:
                drawRun(d, item.index, page.runs[item.index]);
                break;
            case PageItem::Kind::kBackground:
                drawBackground(d, page.backgrounds[item.index], pictures);
                break;
            case PageItem::Kind::kBorder:
                drawBorder(d, page.borders[item.index]);
                break;
            case PageItem::Kind::kMarker:
                drawMarker(d, page.markers[item.index], pictures);
                break;
        }
        canvas.restore();
    });
}

std::string PagePainter::linkAt(Point point) const {
    const auto& links = page_->links;
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if (link->box.contains(point)) return link->address;
    return {};
}

}  // namespace ui
