#pragma once

// Internal to platform/ui: what drawing a laid-out page (PageDisplayList.h) costs the thread
// that draws it, in counts of work, and the bound on it. The painter (PagePainter.h) counts what
// each draw does; the reader of the renderer's answers (readPageAnswer), and the renderer before
// it answers, work out from the list alone the most a draw of any one screen of the page may do,
// and refuse a page past kBudget. The two share the geometry below: the part of the page that is
// ever drawn, how the painter's index finds an item, and what of an item a screen can show.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/PageDisplayList.h"

namespace ui {

// The work of one draw, as the painter hands it to cairo and Pango. Areas are in square points
// and lengths in points, within the rectangle drawn.
struct PageDrawWork {
    double examined = 0;      // items the index gave, each tested against the rectangle
    double items = 0;         // items drawn: a save, a clip and a restore each
    double runs = 0;          // runs drawn
    double runsLaidOut = 0;   // runs given a Pango layout at this draw, and their bytes
    double bytesLaidOut = 0;
    double characters = 0;    // characters of the runs drawn, and their squares (font size squared)
    double glyphArea = 0;
    double glyphs = 0;        // distinct characters of one font at one size, which may have to be
    double newGlyphArea = 0;  // drawn from their outlines, and their squares
    // Those of them that may be emoji (characters, and the sequences that make one), and their
    // squares: each is read from the font's compressed picture and scaled to its size.
    double pictureGlyphs = 0;
    double newPictureGlyphArea = 0;
    double fonts = 0;         // distinct fonts at one size (cairo may have to build each)
    double families = 0;      // distinct families, weights and styles (Pango may have to match each)
    double solidArea = 0;     // opaque colour filled in rectangles
    double fillArea = 0;      // any other colour filled or stroked
    double pictures = 0;      // pictures painted, and their area
    double pictureArea = 0;
    double pictureLevels = 0;  // pixels of pictures read to make reduced copies
    double lineLength = 0;     // straight lines stroked
    double curves = 0;         // curves handed to cairo (stroked, filled or clipped to), and their length
    double curveLength = 0;
    double strokes = 0;        // strokes begun
    double dashes = 0;         // dashes and dots, and the sum of their widths
    double dashWidth = 0;
    // Pictures left for a later draw (their reduced copies would read past what one draw may):
    // they show as not come yet, and cost nothing here, so not in cost().
    double picturesLeft = 0;

    // About the time this work takes in a Release build on the development machine, in
    // nanoseconds: each count times about the longest its unit took alone (bench_pageLayout's
    // BM_WorstAnswerDraw, with cold font, glyph and layout caches, characters drawn as boxes of
    // hex digits, emoji new at each draw, translucent fills through clips, pictures scaled by any factor).
    [[nodiscard]] constexpr double cost() const {
        return examined * 10 + items * 2'600 + runs * 2'000 + runsLaidOut * 7'000 + bytesLaidOut * 250 +
               characters * 2'000 + glyphArea * 2 + glyphs * 65'000 + newGlyphArea * 80 + pictureGlyphs * 900'000 +
               newPictureGlyphArea * 400 + fonts * 300'000 +
               families * 4'500'000 + solidArea * 0.5 + fillArea * 5 + pictures * 5'000 + pictureArea * 10 +
               pictureLevels * 3 + lineLength * 30 + curves * 20'000 + curveLength * 180 + strokes * 15'000 +
               dashes * 1'200 + dashWidth * 400;
    }
};

namespace pagedraw {

// The screen the bound speaks of: a draw of a rectangle at most kScreenHeight points tall (the
// phone's screen). Nothing of a page outside its width (at most kScreenWidth) and height is
// drawn.
inline constexpr double kScreenHeight = 667;
inline constexpr double kScreenWidth = 1024;
// The most work one draw of such a screen may cost (PageDrawWork::cost): about 40 ms. The worst
// answers within it, one for each kind of work (bench_pageLayout's BM_WorstAnswerDraw), drew a
// 375 x 667 screen at scale 2 in 2 to 37 ms of processor time (mean of five draws), 42 ms the
// slowest draw (53 ms of wall time), on the development machine while three times as many
// threads as it has processors ran: a draw stays within about 50 ms.
inline constexpr double kBudget = 40'000'000;

// The painter's index: items by the bands of kBandHeight points they meet at the lowest level
// where they meet at most two (a level's bands are kLevelFactor times the last's), so a screen
// looks at a few bands of each level.
inline constexpr double kBandHeight = 32;
inline constexpr size_t kLevelFactor = 8;
inline constexpr size_t kLevels = 8;
// A screen meets at most this many bands of the lowest level.
inline constexpr size_t kScreenBands = size_t(kScreenHeight / kBandHeight) + 2;

// The pixels of pictures one draw reads to make their reduced copies (a picture shown at less
// than half its size is drawn from the copy reduced by the largest power of two that fits, made
// once): a picture whose copy would read past this shows at a later draw (PageDrawWork::
// picturesLeft), one larger than this is reduced from an even sample of it that this holds.
inline constexpr double kMostPictureLevelPixels = 2'000'000;

// The part of the page that is drawn.
[[nodiscard]] Rect drawnArea(const PageDisplayList& page);
// What of an item may show: its box (a run's, a background's clip, a border's or a marker's)
// within its clip and the drawn area; empty when nothing of it can.
[[nodiscard]] Rect shownBounds(const PageDisplayList& page, const PageItem& item);

// What of a border or a run's decorations is drawn where, as the painter draws it and the reader
// charges it: whether a border's four sides are alike (drawn as one outline all the way round),
// whether a side is drawn in dots or dashes, and the band of box one side of width covers (0 top,
// 1 right, 2 bottom, 3 left) when it is filled as a rectangle (neither rounded nor broken).
[[nodiscard]] bool uniformSides(const PageBorder& border);
[[nodiscard]] bool isBroken(PageBorder::Style style);
[[nodiscard]] Rect sideBand(const Rect& box, int side, double width);
// The thickness of a run's underline, line-through and overline, and the rectangle one of them
// (a PageTextRun::kUnderline... bit) covers.
[[nodiscard]] double decorationThickness(const PageTextRun& run);
[[nodiscard]] Rect decorationRect(const PageTextRun& run, uint8_t line);

// Where the index keeps an item of those bounds: its level and the first and last band there.
struct Place {
    size_t level = 0;
    size_t first = 0, last = 0;
};
[[nodiscard]] Place placeOf(const Rect& bounds);
// The bands of a level that [top, bottom) meets.
void bandsMeeting(size_t level, double top, double bottom, size_t& first, size_t& last);

// The bucket of the font a run is drawn in: its family, its weight to the nearest hundred and
// whether it is italic (the painter lays out a run at one size in its bucket and scales it).
[[nodiscard]] uint32_t fontBucket(const PageTextRun& run);
// Calls f with each character of text as the painter draws it (a malformed byte is one "?").
template <typename F>
void forEachCharacter(std::string_view text, F&& f);
// What glyph a character may be drawn as, as far as the text tells. A character that joins the
// one before it into one emoji (a skin tone, a zero-width joiner and what follows it, a
// variation selector, a keycap, a tag, the second letter of a flag) may make a glyph of its own
// for each sequence it ends: its glyph is the sequence so far. picture: the glyph may be an
// emoji, which the font keeps as a compressed picture.
struct Glyph {
    uint64_t id = 0;  // the character, or above 0x10FFFF the sequence ending in it
    bool picture = false;
};
// Calls f with the glyph of each character of text, as forEachCharacter meets them.
template <typename F>
void forEachGlyph(std::string_view text, F&& f);
// The keys a run's glyphs, font and family are counted under.
[[nodiscard]] uint64_t glyphKey(uint32_t bucket, int size, const Glyph& glyph);
[[nodiscard]] uint64_t fontKey(uint32_t bucket, int size);
[[nodiscard]] uint64_t familyKey(uint32_t bucket);

// Counts of keys (never 0): whether each add found a new key and each remove ended one.
class KeyTally {
  public:
    bool add(uint64_t key);
    bool remove(uint64_t key);
    void clear();
    [[nodiscard]] size_t size() const { return size_; }

  private:
    [[nodiscard]] size_t slotOf(uint64_t key) const;
    void grow();
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> counts_;
    size_t size_ = 0;
};

// The most a draw of one screen of page may cost (PageDrawWork::cost), and the top of the
// lowest such screen: worked out in one pass over the page and its runs' characters.
struct WorstScreen {
    double cost = 0;
    double top = 0;
};
[[nodiscard]] WorstScreen worstScreen(const PageDisplayList& page);
[[nodiscard]] bool withinBudget(const PageDisplayList& page);

// --- what forEachCharacter decodes ---
uint32_t nextCharacter(std::string_view text, size_t& at);

template <typename F>
void forEachCharacter(std::string_view text, F&& f) {
    size_t at = 0;
    while (at < text.size()) f(nextCharacter(text, at));
}

// Reads a text's characters into glyphs (forEachGlyph).
class GlyphReader {
  public:
    Glyph next(uint32_t character);

  private:
    uint64_t sequence_ = 0;  // the sequence so far: its one character, or a hash of them
    uint32_t last_ = 0;
    bool flagOpen_ = false;  // the last character began a flag
};

template <typename F>
void forEachGlyph(std::string_view text, F&& f) {
    GlyphReader reader;
    forEachCharacter(text, [&](uint32_t c) { f(reader.next(c)); });
}

}  // namespace pagedraw
}  // namespace ui
