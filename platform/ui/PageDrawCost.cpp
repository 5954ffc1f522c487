#include "platform/ui/PageDrawCost.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/PageOutline.h"

namespace ui {

namespace pagedraw {
namespace {

namespace outline = pageoutline;

// A glyph's key: its kind (1) in the top two bits, whether it may be an emoji, its font's
// bucket, its size and its glyph's id.
constexpr uint64_t kPictureGlyph = uint64_t(1) << 61;
constexpr int kGlyphBucketShift = 54;
constexpr int kGlyphSizeShift = 45;
constexpr uint64_t kGlyphIdMask = (uint64_t(1) << kGlyphSizeShift) - 1;
static_assert(kPageFontFamilies * 20 <= 1 << (61 - kGlyphBucketShift));
static_assert(PageAnswerLimits::kMaxFontSize < 1 << (kGlyphBucketShift - kGlyphSizeShift));

Rect boxOf(const PageDisplayList& page, const PageItem& item) {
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

// How many bands of the lowest level one band of a level spans.
constexpr double bandsOfLevel(size_t level) {
    double bands = 1;
    for (size_t i = 0; i < level; ++i) bands *= double(kLevelFactor);
    return bands;
}

constexpr std::array<double, kLevels> kBandHeights = [] {
    std::array<double, kLevels> heights{};
    for (size_t level = 0; level < kLevels; ++level) heights[level] = kBandHeight * bandsOfLevel(level);
    return heights;
}();

double bandHeightOf(size_t level) {
    return kBandHeights[std::min(level, kLevels - 1)];
}

constexpr double kScreenSlabHeight = double(kScreenBands) * kBandHeight;

// What the screens of a page cost: work is charged over the screens that meet a stretch of the
// page, in one array of differences. Screen s looks at bands s to s + kScreenBands - 1 of the
// lowest level, which hold every screen whose top lies in band s.
class ScreenCosts {
  public:
    ScreenCosts(size_t screens, double width) : width_(width), cost_(screens + 1, 0), screens_(screens) {}
    [[nodiscard]] size_t screens() const { return screens_; }
    // The width drawn: nothing right of it shows.
    [[nodiscard]] double width() const { return width_; }
    // The screens that look at any of the bands first to last; false for none.
    bool screensOver(size_t first, size_t last, size_t& from, size_t& to) const {
        from = first + 1 > kScreenBands ? first + 1 - kScreenBands : 0;
        to = std::min(last, screens_ - 1);
        return from <= to;
    }
    void chargeBands(double cost, size_t first, size_t last) {
        size_t from = 0, to = 0;
        if (!screensOver(first, last, from, to)) return;
        cost_[from] += cost;
        cost_[to + 1] -= cost;
    }
    // Work drawn where the page's stretch from top to bottom shows.
    void charge(const PageDrawWork& work, double top, double bottom) {
        size_t first = 0, last = 0;
        bandsMeeting(0, std::max(0.0, top), std::max(0.0, bottom), first, last);
        chargeBands(work.cost(), first, last);
    }
    // The area of rect widened by a point within the width drawn and a screen's height.
    [[nodiscard]] double areaWithin(const Rect& rect) const {
        const double across = std::max(0.0, std::min(rect.maxX() + 1, width_ + 1) - std::max(rect.minX() - 1, -1.0));
        return across * std::min(rect.height() + 2, kScreenSlabHeight + 2);
    }
    // Each screen's cost.
    [[nodiscard]] std::vector<double> totals() const {
        std::vector<double> totals(screens_, 0);
        double running = 0;
        for (size_t s = 0; s < screens_; ++s) totals[s] = running += cost_[s];
        return totals;
    }

  private:
    double width_;
    std::vector<double> cost_;
    size_t screens_;
};

// Each piece of an outline costs the screens where its stretch within the item's bounds (widened
// by margin, as the painter widens what it hands cairo) lies what a screen can show of it.
template <typename F>
void forEachShownPiece(const outline::Outline& o, const Rect& bounds, double margin, F&& f) {
    const Rect region = bounds.insetBy(-margin, -margin);
    const double reach = region.width() + std::min(region.height(), kScreenSlabHeight + 2 * margin);
    for (size_t i = 0; i < o.count; ++i) {
        double a = 0, b = 0;
        if (!outline::within(o.pieces[i], region, a, b)) continue;
        const outline::Piece stretch = outline::part(o.pieces[i], a, b);
        const double top = std::min(stretch.start.y, stretch.end.y) - margin;
        const double bottom = std::max(stretch.start.y, stretch.end.y) + margin;
        f(stretch, std::min(stretch.extent(), reach), top, bottom);
    }
}

void chargeStroke(ScreenCosts& screens, const outline::Outline& o, const Rect& bounds, double width,
                  PageBorder::Style style) {
    const bool broken = isBroken(style);
    const double period = style == PageBorder::Style::kDotted ? 2 * width : 6 * width;
    forEachShownPiece(o, bounds, width + 1, [&](const outline::Piece& piece, double length, double top, double bottom) {
        PageDrawWork work;
        (piece.curve ? work.curveLength : work.lineLength) = length;
        work.curves = piece.curve ? 1 : 0;
        work.strokes = 1;
        // Cairo fills and composites only what shows.
        work.fillArea = std::min(length * width, screens.width() * kScreenSlabHeight);
        if (broken) {
            work.dashes = length / period + 1;
            work.dashWidth = work.dashes * std::min(width, kScreenSlabHeight);
        }
        screens.charge(work, top, bottom);
    });
}

void chargeFill(ScreenCosts& screens, const outline::Outline& o, const Rect& bounds) {
    forEachShownPiece(o, bounds, 1, [&](const outline::Piece& piece, double length, double top, double bottom) {
        if (!piece.curve) return;
        PageDrawWork work;
        work.curves = 1;
        work.curveLength = length;
        screens.charge(work, top, bottom);
    });
}

void addArea(PageDrawWork& work, double area, bool solid) {
    (solid ? work.solidArea : work.fillArea) += area;
}

// Charges the screens what drawing item may do on them, its characters apart (which the sweep
// over the screens counts, with the fonts they are in): its work over the screens its bounds
// meet, and each piece of an outline it strokes or fills over the screens that piece meets.
void chargeItem(ScreenCosts& screens, const PageDisplayList& page, const PageItem& item, const Rect& bounds) {
    PageDrawWork work;
    work.items = 1;
    const double area = screens.areaWithin(bounds);
    const bool unclipped = item.clip < 0;
    switch (item.kind) {
        case PageItem::Kind::kText: {
            const PageTextRun& run = page.runs[item.index];
            work.runs = 1;
            work.runsLaidOut = 1;
            work.bytesLaidOut = double(run.text.size());
            double characters = 0;
            forEachCharacter(run.text, [&](uint32_t) { ++characters; });
            work.characters = characters;
            work.glyphArea = characters * double(run.size) * double(run.size);
            for (const uint8_t line : {PageTextRun::kUnderline, PageTextRun::kLineThrough, PageTextRun::kOverline})
                if (run.decoration & line) work.fillArea += screens.areaWithin(decorationRect(run, line));
            break;
        }
        case PageItem::Kind::kBackground: {
            const PageBackground& bg = page.backgrounds[item.index];
            const bool rounded = outline::isRounded(bg.radii);
            if (rounded) chargeFill(screens, outline::boxOutline(bg.clip, bg.radii, 0), bounds);
            if (bg.color.alpha > 0) addArea(work, area, bg.color.alpha == 255 && !rounded && unclipped);
            if (!bg.picture.empty()) {
                work.pictures = 1;
                work.pictureArea = area;
            }
            break;
        }
        case PageItem::Kind::kBorder: {
            const PageBorder& border = page.borders[item.index];
            const bool rounded = outline::isRounded(border.radii);
            const auto& s = border.sides;
            const bool uniform = uniformSides(border);
            const Rect& box = border.box;
            for (int i = 0; i < 4; ++i) {
                const double w = s[i].width;
                if (w < outline::kSmallest || s[i].style == PageBorder::Style::kNone) continue;
                if (!rounded && !isBroken(s[i].style)) {
                    addArea(work, screens.areaWithin(sideBand(box, i, w)), s[i].color.alpha == 255 && unclipped);
                    continue;
                }
                chargeStroke(screens,
                             uniform ? outline::boxOutline(box, border.radii, w / 2)
                                     : outline::sideOutline(box, border.radii, w / 2, i),
                             bounds, w, s[i].style);
                if (uniform) break;
            }
            break;
        }
        case PageItem::Kind::kMarker: {
            const PageListMarker& marker = page.markers[item.index];
            // The picture, or the shape while it has not come.
            if (!marker.picture.empty()) {
                work.pictures = 1;
                work.pictureArea = area;
            }
            if (marker.box.width() < outline::kSmallest || marker.box.height() < outline::kSmallest) break;
            const auto ellipse = outline::ellipseOutline(marker.box);
            if (marker.kind == PageListMarker::Kind::kCircle)
                chargeStroke(screens, ellipse, bounds, 1, PageBorder::Style::kSolid);
            if (marker.kind == PageListMarker::Kind::kSquare) addArea(work, area, marker.color.alpha == 255 && unclipped);
            if (marker.kind == PageListMarker::Kind::kDisc) {
                chargeFill(screens, ellipse, bounds);
                work.fillArea += area;
            }
            break;
        }
    }
    screens.charge(work, bounds.minY(), bounds.maxY());
}

bool usesPicture(const PageDisplayList& page, const PageItem& item) {
    if (item.kind == PageItem::Kind::kBackground) return !page.backgrounds[item.index].picture.empty();
    if (item.kind == PageItem::Kind::kMarker) return !page.markers[item.index].picture.empty();
    return false;
}

// The cost of a key met for the first time on a screen.
double newKeyCost(uint64_t key) {
    PageDrawWork work;
    switch (key >> 62) {
        case 1: {
            const double size = double((key >> kGlyphSizeShift) & 0x1ff);
            (key & kPictureGlyph ? work.pictureGlyphs : work.glyphs) = 1;
            (key & kPictureGlyph ? work.newPictureGlyphArea : work.newGlyphArea) = size * size;
            break;
        }
        case 2:
            work.fonts = 1;
            break;
        default:
            work.families = 1;
            break;
    }
    return work.cost();
}

// Calls f with every key a run is counted under.
template <typename F>
void forEachKey(const PageTextRun& run, F&& f) {
    const uint32_t bucket = fontBucket(run);
    f(familyKey(bucket));
    f(fontKey(bucket, run.size));
    forEachGlyph(run.text, [&](const Glyph& glyph) { f(glyphKey(bucket, run.size, glyph)); });
}

}  // namespace

Rect drawnArea(const PageDisplayList& page) {
    return Rect::make(0, 0, std::clamp(page.width, 0.0, kScreenWidth), std::max(0.0, page.height));
}

Rect shownBounds(const PageDisplayList& page, const PageItem& item) {
    Rect bounds = boxOf(page, item);
    if (item.clip >= 0) bounds = bounds.intersection(page.clips[size_t(item.clip)]);
    return bounds.intersection(drawnArea(page));
}

void bandsMeeting(size_t level, double top, double bottom, size_t& first, size_t& last) {
    const double height = bandHeightOf(level);
    first = size_t(std::max(0.0, std::floor(top / height)));
    last = std::max(first, size_t(std::max(0.0, std::ceil(bottom / height) - 1)));
}

bool uniformSides(const PageBorder& border) {
    const auto& s = border.sides;
    const auto same = [](const PageBorder::Side& a, const PageBorder::Side& b) {
        return a.width == b.width && a.style == b.style && a.color == b.color;
    };
    return same(s[0], s[1]) && same(s[0], s[2]) && same(s[0], s[3]);
}

bool isBroken(PageBorder::Style style) {
    return style == PageBorder::Style::kDotted || style == PageBorder::Style::kDashed;
}

Rect sideBand(const Rect& box, int side, double width) {
    switch (side) {
        case 0:
            return Rect::make(box.x(), box.y(), box.width(), width);
        case 1:
            return Rect::make(box.maxX() - width, box.y(), width, box.height());
        case 2:
            return Rect::make(box.x(), box.maxY() - width, box.width(), width);
        default:
            return Rect::make(box.x(), box.y(), width, box.height());
    }
}

double decorationThickness(const PageTextRun& run) {
    return std::max(1.0, run.ascent / 14.0);
}

Rect decorationRect(const PageTextRun& run, uint8_t line) {
    const double thickness = decorationThickness(run);
    const double y = line == PageTextRun::kUnderline     ? run.baseline + thickness
                     : line == PageTextRun::kLineThrough ? run.baseline - run.ascent * 0.3
                                                         : run.box.y();
    return Rect::make(run.box.x(), y, run.box.width(), thickness);
}

Place placeOf(const Rect& bounds) {
    Place place;
    for (size_t level = 0; level < kLevels; ++level) {
        place.level = level;
        bandsMeeting(level, bounds.minY(), bounds.maxY(), place.first, place.last);
        if (place.last - place.first <= 1) break;
    }
    return place;
}

uint32_t fontBucket(const PageTextRun& run) {
    const int weight = std::clamp((run.weight + 50) / 100, 1, 10) - 1;
    return (uint32_t(run.family) * 10 + uint32_t(weight)) * 2 + (run.italic ? 1 : 0);
}

uint64_t glyphKey(uint32_t bucket, int size, const Glyph& glyph) {
    return (uint64_t(1) << 62) | (glyph.picture ? kPictureGlyph : 0) | (uint64_t(bucket) << kGlyphBucketShift) |
           (uint64_t(size) << kGlyphSizeShift) | (glyph.id & kGlyphIdMask);
}

namespace {

// Characters that may be drawn as emoji on their own: arrows, technical and other symbols,
// dingbats (not box drawing nor blocks), and the planes of emoji and pictographs.
bool mayBePicture(uint32_t c) {
    return (c >= 0x2190 && c <= 0x24FF) || (c >= 0x25A0 && c <= 0x2BFF) || (c >= 0x1F000 && c <= 0x1FAFF) ||
           c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 || c == 0x3030 || c == 0x303D || c == 0x3297 ||
           c == 0x3299;
}

bool isFlagLetter(uint32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

}  // namespace

Glyph GlyphReader::next(uint32_t c) {
    constexpr uint32_t kJoiner = 0x200D;
    const bool flagEnd = flagOpen_ && isFlagLetter(c);
    const bool joins = last_ == kJoiner || c == kJoiner || (c >= 0xFE00 && c <= 0xFE0F) ||
                       (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || c == 0x20E3 || flagEnd;
    flagOpen_ = isFlagLetter(c) && !flagEnd;
    last_ = c;
    if (!joins) {
        sequence_ = c;
        return {c, mayBePicture(c)};
    }
    // Any sequence a joiner ends may be drawn as an emoji (a keycap is a digit's).
    uint64_t h = (sequence_ ^ (uint64_t(c) << 21)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    sequence_ = h;
    // Above every character, within the bits a key keeps for its glyph.
    return {(h & (kGlyphIdMask >> 1)) | ((kGlyphIdMask >> 1) + 1), true};
}

uint64_t fontKey(uint32_t bucket, int size) {
    return (uint64_t(2) << 62) | (uint64_t(bucket) << 40) | uint64_t(size);
}

uint64_t familyKey(uint32_t bucket) {
    return (uint64_t(3) << 62) | bucket;
}

uint32_t nextCharacter(std::string_view text, size_t& at) {
    // As GLib validates UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF; NUL and
    // each byte of a malformed sequence are one "?" (pango::sanitize).
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(text[i])); };
    const uint32_t lead = byte(at);
    size_t length = 0;
    uint32_t c = 0, least = 0;
    if (lead < 0x80) {
        ++at;
        return lead == 0 ? '?' : lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    }
    if (length == 0 || text.size() - at < length) {
        ++at;
        return '?';
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return '?';
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return '?';
    }
    at += length;
    return c;
}

size_t KeyTally::slotOf(uint64_t key) const {
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    return size_t(h) & (keys_.size() - 1);
}

void KeyTally::grow() {
    std::vector<uint64_t> keys(std::max<size_t>(64, keys_.size() * 2), 0);
    std::vector<uint32_t> counts(keys.size(), 0);
    keys.swap(keys_);
    counts.swap(counts_);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i]) continue;
        size_t slot = slotOf(keys[i]);
        while (keys_[slot]) slot = (slot + 1) & (keys_.size() - 1);
        keys_[slot] = keys[i];
        counts_[slot] = counts[i];
    }
}

bool KeyTally::add(uint64_t key) {
    if ((size_ + 1) * 2 > keys_.size()) grow();
    size_t slot = slotOf(key);
    while (keys_[slot] && keys_[slot] != key) slot = (slot + 1) & (keys_.size() - 1);
    if (keys_[slot]) {
        ++counts_[slot];
        return false;
    }
    keys_[slot] = key;
    counts_[slot] = 1;
    ++size_;
    return true;
}

bool KeyTally::remove(uint64_t key) {
    if (keys_.empty()) return false;
    const size_t mask = keys_.size() - 1;
    size_t slot = slotOf(key);
    while (keys_[slot] && keys_[slot] != key) slot = (slot + 1) & mask;
    if (!keys_[slot]) return false;
    if (--counts_[slot] > 0) return false;
    // Shift back the keys after it that would no longer be found past the hole.
    size_t hole = slot;
    for (size_t next = (hole + 1) & mask; keys_[next]; next = (next + 1) & mask) {
        const size_t home = slotOf(keys_[next]);
        const bool between = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (between) continue;
        keys_[hole] = keys_[next];
        counts_[hole] = counts_[next];
        hole = next;
    }
    keys_[hole] = 0;
    counts_[hole] = 0;
    --size_;
    return true;
}

void KeyTally::clear() {
    if (size_ == 0) return;
    std::fill(keys_.begin(), keys_.end(), 0);
    std::fill(counts_.begin(), counts_.end(), 0);
    size_ = 0;
}

WorstScreen worstScreen(const PageDisplayList& page) {
    const Rect drawn = drawnArea(page);
    const size_t screenCount = std::max<size_t>(1, size_t(std::ceil(drawn.height() / kBandHeight)));
    ScreenCosts screens(screenCount, drawn.width());
    // The items with a picture that each screen draws, as differences from the screen before.
    std::vector<int64_t> pictures(screenCount + 1, 0);
    // The runs drawn on each screen, by the screen they come on and the one they leave at.
    std::vector<uint32_t> arriving(screenCount + 2, 0), leaving(screenCount + 2, 0);
    struct Shown {
        uint32_t run;
        size_t first, last;
    };
    std::vector<Shown> shownRuns;
    PageDrawWork examined;
    examined.examined = 1;
    for (const PageItem& item : page.items) {
        const Rect bounds = shownBounds(page, item);
        if (bounds.isEmpty()) continue;
        // The screens whose bands of the item's level hold it look at it.
        const Place place = placeOf(bounds);
        const double scale = bandsOfLevel(place.level);
        screens.chargeBands(examined.cost(), size_t(double(place.first) * scale),
                            size_t(double(place.last + 1) * scale) - 1);
        chargeItem(screens, page, item, bounds);
        size_t top = 0, bottom = 0, first = 0, last = 0;
        bandsMeeting(0, bounds.minY(), bounds.maxY(), top, bottom);
        if (!screens.screensOver(top, bottom, first, last)) continue;
        if (usesPicture(page, item)) {
            ++pictures[first];
            --pictures[last + 1];
        }
        if (item.kind == PageItem::Kind::kText) {
            shownRuns.push_back({item.index, first, last});
            ++arriving[first];
            ++leaving[last + 1];
        }
    }
    // A screen with a picture may make the pictures' reduced copies.
    PageDrawWork levels;
    levels.pictureLevels = kMostPictureLevelPixels;
    std::vector<double> total = screens.totals();
    int64_t withPictures = 0;
    for (size_t s = 0; s < screenCount; ++s)
        if ((withPictures += pictures[s]) > 0) total[s] += levels.cost();
    const auto worst = [&] {
        const auto at = std::max_element(total.begin(), total.end());
        return WorstScreen{*at, double(at - total.begin()) * kBandHeight};
    };
    if (worst().cost > kBudget || shownRuns.empty()) return worst();

    // The characters, fonts and families new to a screen: a sweep down the screens, each run's
    // keys counted from the first screen that draws it to the last.
    std::vector<uint32_t> arrivingAt(screenCount + 2, 0), leavingAt(screenCount + 2, 0);
    for (size_t s = 1; s < screenCount + 2; ++s) {
        arrivingAt[s] = arrivingAt[s - 1] + arriving[s - 1];
        leavingAt[s] = leavingAt[s - 1] + leaving[s - 1];
    }
    std::vector<uint32_t> byArrival(shownRuns.size()), byLeaving(shownRuns.size());
    {
        std::vector<uint32_t> a(arrivingAt), l(leavingAt);
        for (uint32_t i = 0; i < shownRuns.size(); ++i) {
            byArrival[a[shownRuns[i].first]++] = i;
            byLeaving[l[shownRuns[i].last + 1]++] = i;
        }
    }
    KeyTally tally;
    double distinct = 0;
    for (size_t s = 0; s < screenCount; ++s) {
        for (uint32_t i = leavingAt[s]; i < leavingAt[s + 1]; ++i)
            forEachKey(page.runs[shownRuns[byLeaving[i]].run], [&](uint64_t key) {
                if (tally.remove(key)) distinct -= newKeyCost(key);
            });
        for (uint32_t i = arrivingAt[s]; i < arrivingAt[s + 1]; ++i)
            forEachKey(page.runs[shownRuns[byArrival[i]].run], [&](uint64_t key) {
                if (tally.add(key)) distinct += newKeyCost(key);
            });
        total[s] += std::max(0.0, distinct);
    }
    return worst();
}

bool withinBudget(const PageDisplayList& page) {
    return worstScreen(page).cost <= kBudget;
}

}  // namespace pagedraw
}  // namespace ui
