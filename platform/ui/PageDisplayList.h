#pragma once

// What crosses between the app and its page renderer (PageRenderer.h): the jobs the app sends
// (a page to lay out, a rectangle to paint, a picture's bytes) and what comes back: a summary of
// the laid-out page (its size, background, links, pictures and text) or a tile's pixels. The
// display list itself (below) stays in the renderer, which paints it (PagePainter.h). An answer
// comes from a process that handles pages from anyone and may be anything, so readPageAnswer
// checks it as any outside input: sizes, counts, coordinates, and a tile's pixels against its
// stated size and format. Light on purpose: the web view includes it.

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

// Where the page wrote an address the renderer asks the app to fetch (a picture, a style sheet)
// or the <base> its addresses resolve against: the text as the engine read it, and where it
// stands, so that the app finds it there and reads the address itself (WebView.h). in: "" for
// the page's body, else the address (as the jobs name it) of the fetched sheet it is written in,
// whose own address is then its base; at: the offset of the text there, written as it is or
// with character references (as an attribute may have it: whereWritten). No written text: the
// renderer found no place (it is written another way), and the app fetches nothing for it.
struct PageReference {
    std::string written;
    std::string in;
    uint32_t at = 0;
};

// A picture of the page, in the order the layout asked for it. sized: the page gave its size
// everywhere it shows, so its arrival needs no new layout.
struct PagePicture {
    std::string address;
    bool sized = false;
    PageReference reference = {};
};

// A style sheet the page links or imports, by its address as the renderer resolved it.
struct PageSheetLink {
    std::string address;
    PageReference reference = {};
};

// One box of a link (a link wrapped over lines has one per line), in paint order: the last one
// under a point is the topmost.
struct PageLink {
    Rect box;
    std::string address;
};

// A page laid out at a width, as the renderer keeps it: everything it paints the page from, and
// what the app's summary of it is made of.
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

// What the app keeps of a laid-out page: nothing of it is drawn in the app but its pixels.
struct PageSummary {
    double width = 0;
    double height = 0;
    // The colour the page's unpainted parts show meanwhile: the page's own background.
    PageColor background{255, 255, 255, 255};
    std::vector<PagePicture> pictures;
    // The page's <base href>, which its pictures' references in its body resolve against (none
    // written: the page's own address).
    PageReference base;
    std::vector<PageLink> links;
    std::string text;
};

// The pixels of a rectangle of the page (page points) painted at a scale: premultiplied ARGB in
// native 32-bit words, rows of width words, every pixel opaque.
struct PageTile {
    Rect rect;
    double scale = 1;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The pixels a rectangle of the page takes at scale, as the renderer paints it.
    [[nodiscard]] static int pixelsFor(double points, double scale);
};

// The bounds of an answer and of a job. Beyond them the reader refuses it whole.
struct PageAnswerLimits {
    // A page's body the renderer takes: a larger one is never sent to it (the app shows its text).
    static constexpr size_t kMaxPageBytes = 1024 * 1024;
    // The width a page is laid out and painted at, at most (points): a view wider than this
    // shows the page this wide.
    static constexpr double kMaxPageWidth = 1024;
    // A tile's pixels (kMaxTilePixels, 16 MB) and a summary's text and links fit.
    static constexpr size_t kMaxAnswerBytes = 32 * 1024 * 1024;
    static constexpr size_t kMaxItems = 1'000'000;
    static constexpr size_t kMaxLinks = 100'000;
    static constexpr size_t kMaxPictures = 4096;
    // The first pictures of web addresses of a page, which the app fetches: the renderer finds
    // the references of these only, and a summary with a reference on another is refused.
    static constexpr size_t kMaxFetchedPictures = 64;
    static constexpr size_t kMaxStyleSheets = 64;
    static constexpr size_t kMaxRunBytes = 1024;
    static constexpr size_t kMaxAddressBytes = 8 * 1024;
    // The boxes a picture drawn in place is repainted in.
    static constexpr size_t kMaxPlaces = 1024;
    static constexpr size_t kMaxTextBytes = 1024 * 1024;
    // Coordinates and lengths, in points, either way from the page's origin.
    static constexpr double kMaxCoordinate = 16'777'216;
    static constexpr int kMinFontSize = 1, kMaxFontSize = 400;
    static constexpr int kMinFontWeight = 100, kMaxFontWeight = 1000;
    static constexpr double kMaxBorderWidth = 10'000;
    // A tile: each side, and its pixels in all (4 bytes each).
    static constexpr int kMaxTileSide = 4096;
    static constexpr size_t kMaxTilePixels = 4 * 1024 * 1024;
    static constexpr double kMinScale = 0.25, kMaxScale = 8;
    // A screen's side in a job (points).
    static constexpr double kMaxScreenSide = 8192;
    // A job: a page (kMaxPageBytes) with the style sheets fetched for it (4 MB at
    // most, the web view's allowance), or one picture's bytes (net::kMaxImageBodyBytes, 32 MB).
    static constexpr size_t kMaxJobBytes = 40 * 1024 * 1024;
    static constexpr size_t kMaxPictureBytes = 32 * 1024 * 1024;
};

// A job for the renderer, of one of three kinds.
// - kLayout: one with content (re)builds the page from it; one without lays out the page the
//   renderer kept from an earlier job of the same load. Answered with the page's summary.
// - kPaint: paints rect of the page laid out last at scale. Answered with its tile.
// - kPicture: a picture of the page (its bytes as fetched), decoded in the renderer; the page is
//   laid out again when the picture's size changes it, and answered with the page's summary;
//   else answered with where the picture is drawn.
struct PageJob {
    enum class Kind : uint8_t { kLayout = 1, kPaint = 2, kPicture = 3 };
    Kind kind = Kind::kLayout;
    uint64_t load = 0;
    bool hasContent = false;
    std::string body;
    std::string baseURL;
    // Text of the linked style sheets fetched so far, by resolved address.
    std::map<std::string, std::string> styleSheets;
    // Whether the renderer may answer with sheets still to fetch instead of the laid-out page.
    bool mayAskForStyleSheets = false;
    double width = 0;
    double height = 0;  // of the view: it answers media queries
    // Of a layout: the app's screen (Screen::main, the phone's unless the app set another), which
    // the renderer takes for its own: the pictures it decodes are sized by it, and so is the
    // page's share of their pixels (PageBuilder::picturePixelBudget).
    Size screenSize{375, 667};
    double screenScale = 2;
    // A paint's rectangle and scale.
    Rect rect;
    double scale = 1;
    // A picture's address and bytes.
    std::string pictureAddress;
    std::string pictureBytes;
};

struct PageAnswer {
    enum class Kind : uint8_t {
        kStyleSheets = 1,     // fetch these and send the next round
        kPage = 2,            // the laid-out page's summary
        kRefused = 3,         // beyond the page limits or its work budget: show its text
        kNoPage = 4,          // a job without content found no page of its load
        kTile = 5,            // the pixels of a paint
        kPaintFailed = 6,     // the paint met an error: that tile stays unpainted
        kPictureRefused = 7,  // a picture not decoded (malformed, or past the page's share)
        kPicturePlaced = 8,   // a picture drawn where the page was laid out for it: in places
    };
    Kind kind = Kind::kRefused;
    uint64_t load = 0;
    std::vector<PageSheetLink> styleSheets;
    // Of kStyleSheets: the page's <base href>, as in PageSummary.
    PageReference base;
    // Of kPicturePlaced: the boxes that show the picture (at most kMaxPlaces; one box holding
    // them all past that).
    std::vector<Rect> places;
    std::shared_ptr<const PageSummary> page;
    // The app's own once read: the view takes its pixels.
    std::shared_ptr<PageTile> tile;
};

// Whether url is an http or https address (by its scheme, in any case).
[[nodiscard]] bool hasWebScheme(std::string_view url);
// The character reference text begins with, as HTML reads it: a number ("&#38;", "&#x26;", of
// at most kMostCharacterReferenceDigits digits) or one of the names an address may need
// ("&amp;", "&quot;", "&apos;", "&lt;", "&gt;"), closed by ";"; none for anything else (a
// reference of more digits than any character needs is not read: nothing is fetched for what
// is written so, and a check of it ends within those digits). What it stands for (UTF-8) and
// how many bytes it takes.
struct CharacterReference {
    std::string meaning;
    size_t length = 0;
};
inline constexpr size_t kMostCharacterReferenceDigits = 8;
[[nodiscard]] std::optional<CharacterReference> characterReferenceAt(std::string_view text);
// Where text is written in source, as it is or as an attribute writes it (with character
// references: "&#038;" or "&amp;" for "&", "&#x2E;" for "."): the first place, or nullopt. The
// renderer finds a reference's place so, in the renderer's time (at worst the source's length
// times the text's).
[[nodiscard]] std::optional<size_t> whereWritten(std::string_view source, std::string_view text);
// Whether text is written in source at at so; the app checks a reference so, in the time the
// text takes to read.
[[nodiscard]] bool isWrittenAt(std::string_view source, size_t at, std::string_view text);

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
// The same, written over out, whose room is kept: a renderer answers tile after tile in one
// buffer, its memory touched once.
void encodePageAnswer(const PageAnswer& answer, std::string& out);
// An answer as the app reads it: nullopt for anything malformed or beyond PageAnswerLimits.
[[nodiscard]] std::optional<PageAnswer> readPageAnswer(std::string_view frame);

}  // namespace ui
