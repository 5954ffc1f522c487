/*
 * Paints a laid-out page with cairo and Pango, touching only the items near the rectangle asked
 * for. The constructor files items under horizontal bands by their clipped bounds. A draw cuts its
 * rectangle to the canvas's clip, gathers candidates from the bands in item order, tests each
 * one's bounds again and paints it between its own save and restore. Text goes through layouts
 * kept by run index, which holds only because the page is const. Drawing fills that cache without
 * a lock although it is a const method, so draws of one painter must not overlap.
 */
#include "platform/ui/PagePainter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageFonts.h"
#include "platform/ui/PangoSupport.h"

namespace ui {
namespace {

constexpr double kBandHeight = 512;
// An item meeting more bands than this goes in tall_ instead of being listed in each. With bands
// of 512, bounds from 100 to 4000 meet bands 0 to 7 and are listed eight times; a bottom at 4096
// reaches band 8 and makes the item tall.
constexpr size_t kMostBands = 8;

Color colorOf(const PageColor& c) {
    return Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0);
}

// A corner is curved only if both its radii are above zero, the same test cornerCurve makes before
// the inset is taken off.
bool isRounded(const PageRadii& r) {
    for (int i = 0; i < 4; ++i)
        if (r.x[i] > 0 && r.y[i] > 0) return true;
    return false;
}

// Where the corners of a box are, going round from the top left: the corner's point, the way to
// its curve's centre, and the angle its curve starts at.
struct BoxCorner {
    // Angles grow clockwise, as y points down. The top left corner has its centre towards (+1, +1)
    // and starts at pi, on the left side, so a quarter turn ends on the top side.
    double x, y;
    double towardsX, towardsY;
    double startAngle;
};

// A corner's curve from angle from to angle to, its radii less inset (each at most half the
// side); false for a square corner.
bool cornerCurve(cairo_t* cr, const BoxCorner& corner, double rx, double ry, double inset, double width,
                 double height, double from, double to) {
    // A radius of 8 inset by 5 leaves 3, which keeps the inner curve parallel to the outer one.
    // The width and height must not be negative, since clamp needs its upper bound at or above 0;
    // outlineOf sees to that.
    rx = std::clamp(rx - inset, 0.0, width / 2);
    ry = std::clamp(ry - inset, 0.0, height / 2);
    // Scaling by zero would put the cairo context in an error state. The path is still untouched
    // here, so the caller can add the square corner itself.
    if (rx <= 0 || ry <= 0) return false;
    cairo_save(cr);
    cairo_translate(cr, corner.x + corner.towardsX * rx, corner.y + corner.towardsY * ry);
    // The ellipse is a unit circle under a scaled matrix. The restore brings back the matrix but
    // keeps the path, so a later stroke has an even width instead of a stretched one. The arc also
    // adds a straight line from the current point to its start, which is what draws the sides.
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
    return true;
}

struct BoxOutline {
    BoxCorner corners[4];
    // Refers to the caller's radii, so an outline must not outlive them.
    const PageRadii& radii;
    double width, height;
};

// Corners go clockwise from the top left, the order of the radii. A box from 0 to 100 inset by 5
// has corners at 5 and 95 and a width of 90. An inset past the middle gives a size of 0, which
// makes cornerCurve report square corners.
BoxOutline outlineOf(const Rect& box, const PageRadii& radii, double inset) {
    const double x0 = box.minX() + inset, y0 = box.minY() + inset;
    const double x1 = box.maxX() - inset, y1 = box.maxY() - inset;
    return BoxOutline{
        {{x0, y0, 1, 1, M_PI}, {x1, y0, -1, 1, 1.5 * M_PI}, {x1, y1, -1, -1, 0}, {x0, y1, 1, -1, M_PI / 2}},
        radii,
        std::max(0.0, x1 - x0),
        std::max(0.0, y1 - y0)};
}

// The outline of box with its corners' radii, inset by inset on every side (the radii by as
// much), as the current path.
void boxPath(cairo_t* cr, const Rect& box, const PageRadii& radii, double inset) {
    const BoxOutline o = outlineOf(box, radii, inset);
    cairo_new_path(cr);
    for (int c = 0; c < 4; ++c) {
        const BoxCorner& corner = o.corners[c];
        // Each curve is a quarter turn from the corner's start angle. If the first corner is
        // square, its line_to acts as a move_to, because the new path has no current point.
        if (!cornerCurve(cr, corner, o.radii.x[c], o.radii.y[c], inset, o.width, o.height, corner.startAngle,
                         corner.startAngle + M_PI / 2))
            cairo_line_to(cr, corner.x, corner.y);
    }
    cairo_close_path(cr);
}

// One side of that outline (0 top, 1 right, 2 bottom, 3 left), from the middle of the corner
// before it to the middle of the one after; a square corner is covered to the box's edge.
void sidePath(cairo_t* cr, const Rect& box, const PageRadii& radii, double inset, int side) {
    const BoxOutline o = outlineOf(box, radii, inset);
    const double alongX[4] = {1, 0, -1, 0}, alongY[4] = {0, 1, 0, -1};
    const int before = side, after = (side + 1) % 4;
    const BoxCorner& first = o.corners[before];
    const BoxCorner& second = o.corners[after];
    cairo_new_path(cr);
    // Takes the second half of this corner's quarter turn; the side before it takes the first
    // half, so the two meet at 45 degrees. A square corner starts further back by the inset: for a
    // top side with the box at x = 0 and an inset of 5, from 5 back to 0.
    if (!cornerCurve(cr, first, o.radii.x[before], o.radii.y[before], inset, o.width, o.height,
                     first.startAngle + M_PI / 4, first.startAngle + M_PI / 2))
        cairo_move_to(cr, first.x - alongX[side] * inset, first.y - alongY[side] * inset);
    if (!cornerCurve(cr, second, o.radii.x[after], o.radii.y[after], inset, o.width, o.height,
                     second.startAngle, second.startAngle + M_PI / 4))
        cairo_line_to(cr, second.x + alongX[side] * inset, second.y + alongY[side] * inset);
}

// The tile's width and height must be above zero, as drawBackground checks: they are divisors here
// and the steps of both loops.
void drawTiles(Canvas& canvas, const Image& image, const PageBackground& bg) {
    const double w = bg.tile.width, h = bg.tile.height;
    const Rect& clip = bg.clip;
    const bool repeatX =
        bg.repeat == PageBackground::Repeat::kRepeat || bg.repeat == PageBackground::Repeat::kRepeatX;
    const bool repeatY =
        bg.repeat == PageBackground::Repeat::kRepeat || bg.repeat == PageBackground::Repeat::kRepeatY;
    double x0 = bg.origin.x, y0 = bg.origin.y;
    // Moves the start by whole tiles to the clip's edge or less than one tile before it, from
    // either side. With an edge at 0 and tiles 10 wide, an origin of 25 and one of -25 both give
    // -5, which keeps the pattern in phase with the origin.
    if (repeatX) x0 -= std::ceil((x0 - clip.minX()) / w) * w;
    if (repeatY) y0 -= std::ceil((y0 - clip.minY()) / h) * h;
    const double x1 = repeatX ? clip.maxX() : x0 + 1;
    const double y1 = repeatY ? clip.maxY() : y0 + 1;
    int tiles = 0;
    for (double y = y0; y < y1; y += h)
        for (double x = x0; x < x1; x += w) {
            // Bounds the work for tiny tiles over a large clip. Rows are laid from the top, so
            // whatever is left unpainted is at the end.
            if (++tiles > PagePainter::kMaxBackgroundTiles) return;
            canvas.drawImage(image, Rect::make(x, y, w, h));
        }
}

// The clips set here stay in force on return; the restore in draw ends them. The rounded clip
// comes first so that it shapes both the colour and the picture over it.
void drawBackground(Canvas& canvas, const PageBackground& bg, const PagePainter::Pictures& pictures) {
    auto* cr = static_cast<cairo_t*>(canvas.native());
    if (isRounded(bg.radii)) {
        boxPath(cr, bg.clip, bg.radii, 0);
        cairo_clip(cr);
    }
    if (bg.color.alpha > 0) canvas.fillRect(bg.clip, colorOf(bg.color));
    auto image = bg.picture.empty() || !pictures ? nullptr : pictures(bg.picture);
    if (image && bg.tile.width > 0 && bg.tile.height > 0) {
        // Tiles start before the clip's edge and run past its far one, so they are cut to it.
        canvas.clipToRect(bg.clip);
        drawTiles(canvas, *image, bg);
    }
}

bool sameSide(const PageBorder::Side& a, const PageBorder::Side& b) {
    return a.width == b.width && a.style == b.style && a.color == b.color;
}

void drawBorder(Canvas& canvas, const PageBorder& border) {
    auto* cr = static_cast<cairo_t*>(canvas.native());
    const Rect& box = border.box;
    const bool rounded = isRounded(border.radii);
    const auto& s = border.sides;
    const bool uniform = sameSide(s[0], s[1]) && sameSide(s[0], s[2]) && sameSide(s[0], s[3]);
    for (int i = 0; i < 4; ++i) {
        const PageBorder::Side& side = s[i];
        // Sides are skipped one by one, so a border may have only some of them.
        if (side.width <= 0 || side.style == PageBorder::Style::kNone) continue;
        const Color color = colorOf(side.color);
        const bool broken =
            side.style == PageBorder::Style::kDotted || side.style == PageBorder::Style::kDashed;
        // Straight unbroken sides need no path: each is a filled band inside the box, as thick as
        // the side is wide.
        if (!rounded && !broken) {
            const double w = side.width;
            const Rect bands[4] = {Rect::make(box.x(), box.y(), box.width(), w),
                                   Rect::make(box.maxX() - w, box.y(), w, box.height()),
                                   Rect::make(box.x(), box.maxY() - w, box.width(), w),
                                   Rect::make(box.x(), box.y(), w, box.height())};
            canvas.fillRect(bands[i], color);
            continue;
        }
        // Along the middle of the border's width: all the way round when the four sides are
        // alike (the dashes run on round the corners), else from the middle of the corner before
        // the side to the middle of the one after it.
        if (uniform)
            boxPath(cr, box, border.radii, side.width / 2.0);
        else
            sidePath(cr, box, border.radii, side.width / 2.0, i);
        // The path survives the save and restore, while the dash pattern and line cap are undone,
        // so they do not carry over to the next side.
        cairo_save(cr);
        cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
        cairo_set_line_width(cr, side.width);
        if (side.style == PageBorder::Style::kDotted) {
            // Round dots as wide as the border, one width apart.
            const double dots[] = {0, 2.0 * side.width};
            cairo_set_dash(cr, dots, 2, 0);
            // The dashes have no length, so the round caps alone make the dots. At a width of 4,
            // dots 4 across have their centres 8 apart.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        } else if (side.style == PageBorder::Style::kDashed) {
            const double dashes[] = {3.0 * side.width, 3.0 * side.width};
            cairo_set_dash(cr, dashes, 2, 0);
            // Butt caps keep dash and gap equal: at a width of 2, 6 on and 6 off. Caps that stick
            // out would lengthen each dash and eat into the gap.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
        // The first pass has already stroked the whole outline; going on would paint it again for
        // each remaining side.
        if (uniform) break;
    }
}

void drawMarker(Canvas& canvas, const PageListMarker& marker, const PagePainter::Pictures& pictures) {
    const Color color = colorOf(marker.color);
    // A picture takes the place of the shape. When the callback gives none, the marker falls back
    // to its kind.
    if (auto image = marker.picture.empty() || !pictures ? nullptr : pictures(marker.picture)) {
        canvas.drawImage(*image, marker.box);
    } else if (marker.kind == PageListMarker::Kind::kCircle) {
        canvas.strokeEllipse(marker.box, color, 1);
    } else if (marker.kind == PageListMarker::Kind::kSquare) {
        canvas.fillRect(marker.box, color);
    } else if (marker.kind == PageListMarker::Kind::kDisc) {
        canvas.fillEllipse(marker.box, color);
    }
}

// Leaves out the item's own clip, which both callers intersect afterwards. The item's index must
// be valid in the list its kind selects; it is not checked.
Rect boundsOf(const PageDisplayList& page, const PageItem& item) {
    switch (item.kind) {
        case PageItem::Kind::kText:
            return page.runs[item.index].box;
        case PageItem::Kind::kBackground:
            return page.backgrounds[item.index].clip;
        case PageItem::Kind::kBorder:
            return page.borders[item.index].box;
        case PageItem::Kind::kMarker:
            return page.markers[item.index].box;
    }
    return {};
}

}  // namespace

// The Pango side of drawing runs: font descriptions by font, layouts by run.
class PagePainter::Cache {
  public:
    ~Cache() { clear(); }

    // The cache owns the layout returned. Use it before asking for another, since the next call
    // may clear them all.
    PangoLayout* layoutOf(uint32_t index, const PageTextRun& run) {
        auto found = layouts_.find(index);
        if (found != layouts_.end()) return found->second;
        // A full cache is emptied whole, descriptions included, so this must come before this
        // run's description is fetched.
        if (layouts_.size() >= kMaxKeptLayouts) clear();
        PangoLayout* layout = pango_layout_new(pango::context());
        pango_layout_set_font_description(layout, description(run));
        const std::string clean = pango::sanitize(run.text);
        pango_layout_set_text(layout, clean.data(), int(clean.size()));
        layouts_.emplace(index, layout);
        return layout;
    }

  private:
    PangoFontDescription* description(const PageTextRun& run) {
        // Runs alike in family, size, weight and slant share one description; colour is left out
        // because it is set on the cairo context at drawing.
        const auto key = std::make_tuple(uint8_t(run.family), run.size, run.weight, run.italic);
        auto found = descriptions_.find(key);
        if (found != descriptions_.end()) return found->second;
        auto* made = pagefonts::newDescription(run.family, run.size, run.weight, run.italic);
        descriptions_.emplace(key, made);
        return made;
    }
    void clear() {
        for (auto& [index, layout] : layouts_) g_object_unref(layout);
        layouts_.clear();
        for (auto& [key, description] : descriptions_) pango_font_description_free(description);
        descriptions_.clear();
    }
    std::unordered_map<uint32_t, PangoLayout*> layouts_;
    std::map<std::tuple<uint8_t, int, int, bool>, PangoFontDescription*> descriptions_;
};

PagePainter::PagePainter(std::shared_ptr<const PageDisplayList> page)
    : page_(std::move(page)), cache_(std::make_unique<Cache>()) {
    for (uint32_t i = 0; i < page_->items.size(); ++i) {
        const PageItem& item = page_->items[i];
        Rect bounds = boundsOf(*page_, item);
        if (item.clip >= 0) bounds = bounds.intersection(page_->clips[size_t(item.clip)]);
        // An item wholly clipped away enters no list, so no draw ever looks at it.
        if (bounds.isEmpty()) continue;
        // Anything above the page's top counts as band 0, since a negative value must not be
        // converted to size_t.
        const auto first = size_t(std::max(0.0, std::floor(bounds.minY() / kBandHeight)));
        const auto last = size_t(std::max(0.0, std::floor(bounds.maxY() / kBandHeight)));
        if (last - first >= kMostBands) {
            tall_.push_back(i);
            continue;
        }
        if (bands_.size() <= last) bands_.resize(last + 1);
        for (size_t band = first; band <= last; ++band) bands_[band].push_back(i);
    }
}

PagePainter::~PagePainter() = default;

// Gives candidates, not exact matches: tall items come back for any rectangle, and band items may
// lie elsewhere in their band. A rectangle from 600 to 1267 reads bands 1 and 2, which cover 512
// to 1536.
std::vector<uint32_t> PagePainter::itemsMeeting(const Rect& rect) const {
    std::vector<uint32_t> found = tall_;
    const auto first = size_t(std::max(0.0, std::floor(rect.minY() / kBandHeight)));
    const auto last = size_t(std::max(0.0, std::floor(rect.maxY() / kBandHeight)));
    for (size_t band = first; band <= last && band < bands_.size(); ++band)
        found.insert(found.end(), bands_[band].begin(), bands_[band].end());
    // Paint order is item order.
    std::sort(found.begin(), found.end());
    // An item that crosses a band edge is found once per band and would be painted twice, which
    // shows with translucent colours. Removing repeats this way needs the sorted order.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void PagePainter::draw(Canvas& canvas, const Rect& rect, const Pictures& pictures) const {
    // Only what the canvas shows (a scroll view clips the page to its window) is drawn.
    auto* cr = static_cast<cairo_t*>(canvas.native());
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The extents are in the context's current user coordinates, the same space as the page's
    // boxes, so they can be intersected with rect directly.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const Rect shown = rect.intersection(Rect::make(x1, y1, x2 - x1, y2 - y1));
    if (shown.isEmpty()) return;
    const PageDisplayList& page = *page_;
    for (uint32_t index : itemsMeeting(shown)) {
        const PageItem& item = page.items[index];
        Rect bounds = boundsOf(page, item);
        if (item.clip >= 0) bounds = bounds.intersection(page.clips[size_t(item.clip)]);
        // Repeats the constructor's bounds, this time against the exact rectangle, to drop
        // candidates that only share a band.
        if (!bounds.intersects(shown)) continue;
        canvas.save();
        if (item.clip >= 0) canvas.clipToRect(page.clips[size_t(item.clip)]);
        switch (item.kind) {
            case PageItem::Kind::kText: {
                const PageTextRun& run = page.runs[item.index];
                PangoLayout* layout = cache_->layoutOf(item.index, run);
                const Color c = colorOf(run.color);
                cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
                // Pango places a layout by its top, so the layout's own baseline is taken off:
                // with the run's baseline at 120 and the layout's at 15, the top goes to 105 and
                // the letters stand on 120.
                cairo_move_to(cr, run.box.x(),
                              run.baseline - pango::toPoints(pango_layout_get_baseline(layout)));
                pango_cairo_show_layout(cr, layout);
                // One point up to an ascent of 14, then in proportion: an ascent of 28 gives 2.
                const double thickness = std::max(1.0, run.ascent / 14.0);
                const double width = run.box.width();
                // The decorations are separate bits, so a run may have several. They are filled
                // after the text and lie over it.
                if (run.decoration & PageTextRun::kUnderline)
                    canvas.fillRect(Rect::make(run.box.x(), run.baseline + thickness, width, thickness), c);
                if (run.decoration & PageTextRun::kLineThrough)
                    canvas.fillRect(
                        Rect::make(run.box.x(), run.baseline - run.ascent * 0.3, width, thickness), c);
                if (run.decoration & PageTextRun::kOverline)
                    canvas.fillRect(Rect::make(run.box.x(), run.box.y(), width, thickness), c);
                break;
            }
            case PageItem::Kind::kBackground:
                drawBackground(canvas, page.backgrounds[item.index], pictures);
                break;
            case PageItem::Kind::kBorder:
                drawBorder(canvas, page.borders[item.index]);
                break;
            case PageItem::Kind::kMarker:
                drawMarker(canvas, page.markers[item.index], pictures);
                break;
        }
        // Undoes the item's clip and any clip its drawing added; without it, later items would be
        // cut to this one's shape.
        canvas.restore();
    }
}

// Searches from the end, so where boxes overlap the link listed last wins. A point on no link
// gives an empty string.
std::string PagePainter::linkAt(Point point) const {
    const auto& links = page_->links;
    for (auto link = links.rbegin(); link != links.rend(); ++link)
        if (link->box.contains(point)) return link->address;
    return {};
}

}  // namespace ui
