#pragma once

// What crosses between the app and its page renderer (PageRenderer.h): the jobs the app sends
// and the laid-out pages that come back. An answer comes from a process that handles pages from
// anyone and may be anything, so readPageAnswer checks it as any outside input: sizes, counts,
// coordinates, kinds and font families from the sets below; nothing it accepts can make the
// painter (PagePainter.h) draw outside these bounds. Light on purpose: the web view includes it.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

// The families a page's text is drawn in. A page's own list of names comes down to one of them
// (its first name that is a generic family, else the app's font): the app draws every run with
// a font of this set, never with names the page chose.
enum class PageFontFamily : uint8_t { kDefault, kSansSerif, kSerif, kMonospace };
inline constexpr uint8_t kPageFontFamilies = 4;

struct PageColor {
    uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    friend bool operator==(const PageColor&, const PageColor&) = default;
};

// A box's corners, going round from the top left: horizontal and vertical radius of each.
struct PageRadii {
    double x[4] = {0, 0, 0, 0};
    double y[4] = {0, 0, 0, 0};
};

// A word (or a blank, or a list's number) of text.
struct PageTextRun {
    static constexpr uint8_t kUnderline = 1, kLineThrough = 2, kOverline = 4;
    std::string text;
    PageFontFamily family = PageFontFamily::kDefault;
    int size = 16;  // points
    int weight = 400;
    bool italic = false;
    uint8_t decoration = 0;
    PageColor color;
    // The run's box: its line's height, its text's measured width.
    Rect box;
    double baseline = 0;
    // Of its font, which places the lines of its decoration.
    double ascent = 0;
};

// A box's background: its colour and its picture, within its clip box (rounded by radii).
struct PageBackground {
    enum class Repeat : uint8_t { kRepeat, kRepeatX, kRepeatY, kNoRepeat };
    Rect clip;
    PageRadii radii;
    PageColor color;
    // The picture's address ("" for none), one tile's size and where the first tile goes. An
    // <img> is a picture of one tile as large as its box.
    std::string picture;
    Size tile;
    Point origin;
    Repeat repeat = Repeat::kNoRepeat;
};

struct PageBorder {
    enum class Style : uint8_t { kNone, kSolid, kDotted, kDashed };
    struct Side {
        double width = 0;
        Style style = Style::kNone;
        PageColor color;
    };
    Rect box;
    PageRadii radii;
    Side sides[4];  // top, right, bottom, left
};

struct PageListMarker {
    enum class Kind : uint8_t { kDisc, kCircle, kSquare, kNone };
    Rect box;
    Kind kind = Kind::kDisc;
    PageColor color;
    std::string picture;  // "" for none
};

// One thing to draw, in paint order: a run, background, border or marker by its index in the
// page's list of that kind, within a clip rectangle (its index in clips, -1 for none).
struct PageItem {
    enum class Kind : uint8_t { kText, kBackground, kBorder, kMarker };
    Kind kind = Kind::kText;
    uint32_t index = 0;
    int32_t clip = -1;
};

// A picture of the page, in the order the layout asked for it. sized: the page gave its size
// everywhere it shows, so its arrival needs no new layout.
struct PagePicture {
    std::string address;
    bool sized = false;
};

// One box of a link (a link wrapped over lines has one per line), in paint order: the last one
// under a point is the topmost.
struct PageLink {
    Rect box;
    std::string address;
};

// A page laid out at a width: everything the app needs to draw it, hit its links and read it.
struct PageDisplayList {
    double width = 0;
    double height = 0;
    std::vector<PagePicture> pictures;
    std::vector<PageTextRun> runs;
    std::vector<PageBackground> backgrounds;
    std::vector<PageBorder> borders;
    std::vector<PageListMarker> markers;
    // Overflow's clips, each the intersection of those open around an item (empty: all clipped).
    std::vector<Rect> clips;
    std::vector<PageItem> items;
    std::vector<PageLink> links;
    // What a reader sees: blocks on lines of their own.
    std::string text;
};

// The bounds of an answer. Beyond them the reader refuses it whole.
struct PageAnswerLimits {
    static constexpr size_t kMaxAnswerBytes = 32 * 1024 * 1024;
    static constexpr size_t kMaxItems = 1'000'000;
    static constexpr size_t kMaxLinks = 100'000;
    static constexpr size_t kMaxPictures = 4096;
    static constexpr size_t kMaxStyleSheets = 64;
    static constexpr size_t kMaxRunBytes = 1024;
    static constexpr size_t kMaxAddressBytes = 8 * 1024;
    static constexpr size_t kMaxTextBytes = 1024 * 1024;
    // Coordinates and lengths, in points, either way from the page's origin.
    static constexpr double kMaxCoordinate = 16'777'216;
    static constexpr int kMinFontSize = 1, kMaxFontSize = 400;
    static constexpr int kMinFontWeight = 100, kMaxFontWeight = 1000;
    static constexpr double kMaxBorderWidth = 10'000;
};

// A job for the renderer. A job with content (re)builds the page from it; one without lays out
// the page the renderer kept from an earlier job of the same load.
struct PageJob {
    uint64_t load = 0;
    bool hasContent = false;
    std::string body;
    std::string baseURL;
    // Text of the linked style sheets fetched so far, by resolved address.
    std::map<std::string, std::string> styleSheets;
    // Whether the renderer may answer with sheets still to fetch instead of the laid-out page.
    bool mayAskForStyleSheets = false;
    // Sizes in points of the pictures that arrived, by address.
    std::map<std::string, Size> pictureSizes;
    double width = 0;
    double height = 0;  // of the view: it answers media queries
};

struct PageAnswer {
    enum class Kind : uint8_t {
        kStyleSheets = 1,  // fetch these and send the next round
        kPage = 2,         // the laid-out page
        kRefused = 3,      // beyond the page limits or its work budget: show its text
        kNoPage = 4,       // a job without content found no page of its load
    };
    Kind kind = Kind::kRefused;
    uint64_t load = 0;
    std::vector<std::string> styleSheets;
    std::shared_ptr<const PageDisplayList> page;
};

// The frame both ways: a magic, a kind and the length of what follows.
inline constexpr size_t kPageFrameHeaderBytes = 9;
// The length of the frame whose header this is, or nullopt for bytes that are no header.
[[nodiscard]] std::optional<size_t> pageFrameLength(std::string_view header);

// What the renderer sends once, when it is ready for its first job: its start (the fonts)
// is not counted against the first job's deadline.
[[nodiscard]] std::string encodePageReady();
[[nodiscard]] bool isPageReady(std::string_view frame);

[[nodiscard]] std::string encodePageJob(const PageJob& job);
// A job as the renderer reads it; nullopt for a malformed one.
[[nodiscard]] std::optional<PageJob> readPageJob(std::string_view frame);
[[nodiscard]] std::string encodePageAnswer(const PageAnswer& answer);
// An answer as the app reads it: nullopt for anything malformed or beyond PageAnswerLimits.
[[nodiscard]] std::optional<PageAnswer> readPageAnswer(std::string_view frame);

}  // namespace ui
