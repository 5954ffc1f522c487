/*
 * Turns page jobs, page answers and the ready signal into byte frames and back. A frame is the
 * magic, a kind byte, a four-byte payload length and the payload. Writer appends the fields and
 * fills in the length last; payloadOf checks the frame before Reader takes the fields out in the
 * same order, holding each to a limit. Each write function therefore has to change together with
 * its reader. The functions on character references find where an address stands in a source text,
 * whether written plainly or encoded.
 */
#include "platform/ui/PageDisplayList.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/base/Text.h"

namespace ui {
namespace {

constexpr char kMagic[4] = {'K', 'Q', 'X', 'P'};
constexpr char kJobFrame = 'J';
constexpr char kAnswerFrame = 'A';
constexpr char kReadyFrame = 'R';

using Limits = PageAnswerLimits;

// Writes a frame into out, whose room is kept: its header first, its length filled in by finish.
class Writer {
  public:
    // assign drops what the string held before. The four zero bytes keep the length's place until
    // finish knows the payload's size, so a frame is not valid before finish has run.
    Writer(char frame, std::string& out) : out_(out) {
        out_.assign(kMagic, sizeof kMagic);
        out_.push_back(frame);
        out_.append(4, '\0');
    }
    void u8(uint8_t v) { out_.push_back(char(v)); }
    void u32(uint32_t v) {
        // Lowest byte first, whatever the machine's own order: 300 goes out as 2c 01 00 00.
        for (int i = 0; i < 4; ++i) out_.push_back(char((v >> (8 * i)) & 0xff));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) out_.push_back(char((v >> (8 * i)) & 0xff));
    }
    void f64(double v) { u64(std::bit_cast<uint64_t>(v)); }
    void text(std::string_view v) {
        u32(uint32_t(v.size()));
        out_.append(v);
    }
    void raw(const void* bytes, size_t size) { out_.append(static_cast<const char*>(bytes), size); }
    void rect(const Rect& r) {
        f64(r.x());
        f64(r.y());
        f64(r.width());
        f64(r.height());
    }
    void color(const PageColor& c) {
        u8(c.red);
        u8(c.green);
        u8(c.blue);
        u8(c.alpha);
    }
    void finish() {
        // The length counts the payload alone, without the header, and is written over the zeros
        // that follow the magic and the kind byte.
        const auto length = uint32_t(out_.size() - kPageFrameHeaderBytes);
        for (int i = 0; i < 4; ++i) out_[sizeof kMagic + 1 + size_t(i)] = char((length >> (8 * i)) & 0xff);
    }

  private:
    std::string& out_;
};

// Reads fields in order; the first that is missing or out of bounds fails the whole read, and
// every later field then reads as zero.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] bool atEnd() const { return ok_ && at_ == in_.size(); }
    // Returns false so that a check can fail the reader and report it in one statement.
    bool fail() { return ok_ = false; }

    uint8_t u8() {
        if (!need(1)) return 0;
        return uint8_t(in_[at_++]);
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in_[at_++])) << (8 * i);
        return v;
    }
    uint64_t u64() {
        if (!need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(in_[at_++])) << (8 * i);
        return v;
    }
    // A finite number within [low, high].
    double f64(double low, double high) {
        const double v = std::bit_cast<double>(u64());
        // NaN compares false with both bounds, so isfinite has to catch it. A failed read gives 0
        // even where 0 lies outside the range, so callers must look at ok() before relying on the
        // value.
        if (!std::isfinite(v) || v < low || v > high) fail();
        return ok_ ? v : 0;
    }
    double coordinate() { return f64(-Limits::kMaxCoordinate, Limits::kMaxCoordinate); }
    double length() { return f64(0, Limits::kMaxCoordinate); }
    bool flag() {
        const uint8_t v = u8();
        // Only 0 and 1 are accepted; a 2 fails the read instead of counting as true.
        if (v > 1) fail();
        return v == 1;
    }
    std::string text(size_t maxBytes) {
        const uint32_t size = u32();
        // The limit is checked before the bytes left, and no string is made until both hold. need
        // marks its own failure, while fail below also covers a text over the limit.
        if (size > maxBytes || !need(size)) {
            fail();
            return {};
        }
        std::string v(in_.substr(at_, size));
        at_ += size;
        return v;
    }
    // size bytes as they stand, or nullopt past the end.
    std::optional<std::string_view> raw(size_t size) {
        if (!need(size)) return std::nullopt;
        const std::string_view v = in_.substr(at_, size);
        at_ += size;
        return v;
    }
    // A count of items that each take at least minBytes: never more than the bytes left could
    // hold, so nothing is reserved for items that are not there.
    size_t count(size_t maxCount, size_t minBytes) {
        const uint32_t n = u32();
        // Dividing the bytes left avoids a product that could overflow: with 100 bytes left and
        // items of at least 12, a count of 9 fails because 100 / 12 is 8. minBytes must not be
        // zero.
        if (n > maxCount || (ok_ && n > (in_.size() - at_) / minBytes)) fail();
        return ok_ ? n : 0;
    }
    Rect rect() {
        // Read into variables first, because the order in which function arguments are evaluated
        // is not fixed and the fields must come out as x, y, width, height.
        const double x = coordinate(), y = coordinate();
        const double w = length(), h = length();
        return Rect::make(x, y, w, h);
    }
    PageColor color() {
        PageColor c;
        c.red = u8();
        c.green = u8();
        c.blue = u8();
        c.alpha = u8();
        return c;
    }

  private:
    bool need(size_t bytes) {
        // at_ does not pass the end of in_, so the subtraction cannot wrap; adding bytes to at_
        // could.
        if (!ok_ || in_.size() - at_ < bytes) return fail();
        return true;
    }
    std::string_view in_;
    size_t at_ = 0;
    bool ok_ = true;
};

// The payload of a frame of the given kind, or nullopt.
std::optional<std::string_view> payloadOf(std::string_view frame, char kind, size_t maxBytes) {
    auto length = pageFrameLength(frame);
    // The length must match the frame exactly, so both a cut-off frame and one with bytes after
    // its payload are refused. pageFrameLength comes first: it makes sure the header is there
    // before the kind byte is read.
    if (!length || frame[sizeof kMagic] != kind || *length > maxBytes ||
        frame.size() != kPageFrameHeaderBytes + *length)
        return std::nullopt;
    return frame.substr(kPageFrameHeaderBytes);
}

// Written by writeTile and required by readTile; another pixel layout needs another number here.
constexpr uint8_t kPixelFormatArgb32 = 1;

void writeReference(Writer& w, const PageReference& reference) {
    w.text(reference.written);
    w.text(reference.in);
    w.u32(reference.at);
}

// Two texts and the offset.
constexpr size_t kReferenceBytes = 4 + 4 + 4;

PageReference readReference(Reader& r) {
    PageReference reference;
    reference.written = r.text(Limits::kMaxAddressBytes);
    reference.in = r.text(Limits::kMaxAddressBytes);
    reference.at = r.u32();
    return reference;
}

// The order of the fields is the format: readSummary takes them back one by one, with nothing in
// between to name them.
void writeSummary(Writer& w, const PageSummary& page) {
    w.f64(page.width);
    w.f64(page.height);
    w.color(page.background);
    w.u32(uint32_t(page.pictures.size()));
    for (const auto& picture : page.pictures) {
        w.text(picture.address);
        w.u8(picture.sized ? 1 : 0);
        writeReference(w, picture.reference);
    }
    writeReference(w, page.base);
    w.u32(uint32_t(page.links.size()));
    for (const auto& link : page.links) {
        w.rect(link.box);
        w.text(link.address);
    }
    w.text(page.text);
}

std::optional<PageSummary> readSummary(Reader& r) {
    PageSummary page;
    page.width = r.length();
    page.height = r.length();
    page.background = r.color();
    // The least a picture takes is 17 bytes: 4 for the address length, 1 for the flag and 12 for
    // an empty reference.
    page.pictures.resize(r.count(Limits::kMaxPictures, 5 + kReferenceBytes));
    // Only the pictures the app may fetch carry a reference: what the app checks and resolves of
    // an answer on its main thread stays within kMaxFetchedPictures of them.
    size_t fetchable = 0;
    for (auto& picture : page.pictures) {
        picture.address = r.text(Limits::kMaxAddressBytes);
        picture.sized = r.flag();
        picture.reference = readReference(r);
        // Places are given out in list order, and only to web addresses: a picture with another
        // scheme uses none. Past the limit, a web picture must come with an empty written text as
        // well, or the whole summary fails.
        const bool mayBeFetched = fetchable < Limits::kMaxFetchedPictures && hasWebScheme(picture.address);
        fetchable += mayBeFetched ? 1 : 0;
        if (!mayBeFetched && !picture.reference.written.empty()) r.fail();
    }
    page.base = readReference(r);
    // A link takes at least 36 bytes: four 8-byte numbers for its box and 4 for its address
    // length.
    page.links.resize(r.count(Limits::kMaxLinks, 4 * 8 + 4));
    for (auto& link : page.links) {
        link.box = r.rect();
        link.address = r.text(Limits::kMaxAddressBytes);
    }
    page.text = r.text(Limits::kMaxTextBytes);
    // One check at the end is enough, since a failure stays set and the fields after it read as
    // zero or empty.
    if (!r.ok()) return std::nullopt;
    return page;
}

void writeTile(Writer& w, const PageTile& tile) {
    w.rect(tile.rect);
    w.f64(tile.scale);
    w.u32(uint32_t(tile.width));
    w.u32(uint32_t(tile.height));
    // Rows follow each other without padding, so the stride is exactly the width times four bytes;
    // readTile refuses anything else.
    w.u32(uint32_t(tile.width) * 4);  // stride
    w.u8(kPixelFormatArgb32);
    w.raw(tile.pixels.data(), tile.pixels.size() * sizeof(uint32_t));
}

// A tile whose stated size, stride and format agree with its pixels and the limits. Its pixels
// are made opaque: whatever the renderer sent, they are valid premultiplied colours.
std::shared_ptr<PageTile> readTile(Reader& r) {
    auto tile = std::make_shared<PageTile>();
    tile->rect = r.rect();
    tile->scale = r.f64(Limits::kMinScale, Limits::kMaxScale);
    const uint32_t width = r.u32(), height = r.u32(), stride = r.u32();
    const uint8_t format = r.u8();
    // The sides are checked before any pixel memory is reserved, and the area is computed in 64
    // bits so that it cannot wrap.
    if (!r.ok() || format != kPixelFormatArgb32 || width < 1 || height < 1 ||
        width > uint32_t(Limits::kMaxTileSide) || height > uint32_t(Limits::kMaxTileSide) ||
        uint64_t(width) * height > Limits::kMaxTilePixels || stride != width * 4)
        return nullptr;
    // Taken before the pixels are resized, so a frame that promises more pixels than it holds
    // costs no allocation for them.
    const auto bytes = r.raw(size_t(stride) * height);
    if (!bytes) return nullptr;
    tile->width = int(width);
    tile->height = int(height);
    tile->pixels.resize(size_t(width) * height);
    const char* from = bytes->data();
    for (uint32_t& pixel : tile->pixels) {
        // memcpy because the pixels start at whatever offset the fields before them leave, which
        // need not suit a uint32_t.
        std::memcpy(&pixel, from, sizeof pixel);
        // Sets the top byte, the alpha, to 255: 0x00123456 becomes 0xff123456. With full alpha no
        // colour channel can exceed it, as premultiplied colours require.
        pixel |= 0xff000000u;
        from += sizeof pixel;
    }
    return tile;
}

}  // namespace

bool hasWebScheme(std::string_view url) {
    const auto startsWith = [&](std::string_view scheme) {
        if (url.size() < scheme.size()) return false;
        // Only the address is lowered, so the schemes below must be written in lower case. The
        // cast is needed because tolower is undefined for negative char values.
        for (size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Reads the one reference at the very start of text, such as &amp; or &#x41;, and gives what it
// stands for in UTF-8 and how many bytes it took. Names must match in case and end in a semicolon;
// anything else gives nullopt, and the caller then treats the & as a plain character.
std::optional<CharacterReference> characterReferenceAt(std::string_view text) {
    // The shortest references, such as &lt; and &#9;, have four characters, which also makes
    // text[1] and text[2] below readable.
    if (text.size() < 4 || text[0] != '&') return std::nullopt;
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}};
    for (const auto& [name, meaning] : kNamed)
        if (text.starts_with(name)) return CharacterReference{std::string(meaning), name.size()};
    if (text[1] != '#') return std::nullopt;
    size_t i = 2;
    const bool hex = text[i] == 'x' || text[i] == 'X';
    if (hex) ++i;
    const size_t digits = i;
    char32_t code = 0;
    // Runs one digit beyond the limit, so that the check after the loop can tell a number that is
    // too long from one that just fits. For &#x41; it starts at 3, reaches 4 * 16 + 1 = 65 and
    // stops at the semicolon at 5, giving "A" and length 6.
    for (; i < text.size() && i - digits <= kMostCharacterReferenceDigits; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0) break;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        // Leaving as soon as the code passes the last Unicode value also keeps the next
        // multiplication within 32 bits.
        if (code > 0x10FFFF) return std::nullopt;
    }
    // Refuses a reference with no digits, too many digits or no semicolon, then zero and the
    // surrogates, which have no valid UTF-8 form.
    if (i == digits || i - digits > kMostCharacterReferenceDigits || i >= text.size() || text[i] != ';' ||
        code == 0 || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    CharacterReference reference;
    base::text::appendUtf8(reference.meaning, code);
    reference.length = i + 1;
    return reference;
}

namespace {

// Whether source begins with text as HTML reads an attribute: each character reference in it
// read as what it stands for, every other byte as itself. In the time the text takes to read.
bool beginsWithDecoded(std::string_view source, std::string_view text) {
    size_t i = 0;
    for (size_t j = 0; j < text.size();) {
        if (i >= source.size()) return false;
        if (source[i] == '&') {
            if (const auto reference = characterReferenceAt(source.substr(i))) {
                // substr stops at the end of text, so a meaning longer than what is left compares
                // unequal instead of reading past it.
                if (text.substr(j, reference->meaning.size()) != reference->meaning) return false;
                i += reference->length;
                j += reference->meaning.size();
                continue;
            }
        }
        // An & that begins no reference arrives here and is compared as itself.
        if (source[i] != text[j]) return false;
        ++i;
        ++j;
    }
    return true;
}

}  // namespace

// Finds the first plain occurrence, or failing that the first encoded one. In href="a?x=1&amp;y=2"
// the text a?x=1&y=2 is not there plainly, but decoding from the a finds it at 6. A plain match
// wins even when an encoded one stands earlier.
std::optional<size_t> whereWritten(std::string_view source, std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (const size_t at = source.find(text); at != std::string_view::npos) return at;
    // Written with character references: where it begins as its first character or as one.
    if (source.find('&') == std::string_view::npos) return std::nullopt;
    // Two characters with no terminator, hence the explicit size when the view is made.
    const char firsts[] = {text[0], '&'};
    const std::string_view starts(firsts, sizeof firsts);
    for (size_t at = source.find_first_of(starts); at != std::string_view::npos;
         at = source.find_first_of(starts, at + 1))
        if (beginsWithDecoded(source.substr(at), text)) return at;
    return std::nullopt;
}

bool isWrittenAt(std::string_view source, size_t at, std::string_view text) {
    // substr throws for an offset past the end, so that is ruled out first. An offset equal to the
    // size is allowed and matches nothing, since text is not empty here.
    if (text.empty() || at > source.size()) return false;
    const std::string_view from = source.substr(at);
    return from.starts_with(text) || beginsWithDecoded(from, text);
}

// Needs only the header, so the length can be learned before the payload has arrived. It is the
// sender's claim and is held to no limit here; payloadOf compares it with the kind's maximum.
std::optional<size_t> pageFrameLength(std::string_view header) {
    if (header.size() < kPageFrameHeaderBytes || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(header[sizeof kMagic + 1 + size_t(i)])) << (8 * i);
    return length;
}

std::string encodePageReady() {
    std::string frame;
    Writer(kReadyFrame, frame).finish();
    return frame;
}

bool isPageReady(std::string_view frame) {
    // A maximum of 0 means that only a bare header of the ready kind counts.
    return payloadOf(frame, kReadyFrame, 0).has_value();
}

std::string encodePageJob(const PageJob& job) {
    std::string frame;
    Writer w(kJobFrame, frame);
    // The kind goes first because it decides which fields follow the load.
    w.u8(uint8_t(job.kind));
    w.u64(job.load);
    switch (job.kind) {
        case PageJob::Kind::kLayout:
            w.u8(job.hasContent ? 1 : 0);
            if (job.hasContent) {
                w.text(job.body);
                w.text(job.baseURL);
                w.u32(uint32_t(job.styleSheets.size()));
                for (const auto& [address, sheet] : job.styleSheets) {
                    w.text(address);
                    w.text(sheet);
                }
                w.u8(job.mayAskForStyleSheets ? 1 : 0);
            }
            w.f64(job.width);
            w.f64(job.height);
            w.f64(job.screenSize.width);
            w.f64(job.screenSize.height);
            w.f64(job.screenScale);
            break;
        case PageJob::Kind::kPaint:
            w.rect(job.rect);
            w.f64(job.scale);
            break;
        case PageJob::Kind::kPicture:
            w.text(job.pictureAddress);
            w.text(job.pictureBytes);
            break;
    }
    w.finish();
    return frame;
}

// Gives nullopt unless the frame is a job of a known kind with its fields within their limits and
// no bytes left over. The casts from a byte may give a value that no kind has; the default case
// refuses it.
std::optional<PageJob> readPageJob(std::string_view frame) {
    auto payload = payloadOf(frame, kJobFrame, Limits::kMaxJobBytes);
    if (!payload) return std::nullopt;
    Reader r(*payload);
    PageJob job;
    job.kind = PageJob::Kind(r.u8());
    job.load = r.u64();
    switch (job.kind) {
        case PageJob::Kind::kLayout:
            job.hasContent = r.flag();
            if (job.hasContent) {
                job.body = r.text(Limits::kMaxJobBytes);
                job.baseURL = r.text(Limits::kMaxAddressBytes);
                // A sheet takes at least 8 bytes, the lengths of its two texts.
                const size_t sheets = r.count(Limits::kMaxStyleSheets, 8);
                // Stops at the first failure, since each further turn would only store an empty
                // sheet under an empty address.
                for (size_t i = 0; i < sheets && r.ok(); ++i) {
                    // Read in a statement of its own: the right side of an assignment is evaluated
                    // before the left, so reading both in one line would swap address and sheet.
                    std::string address = r.text(Limits::kMaxAddressBytes);
                    job.styleSheets[std::move(address)] = r.text(Limits::kMaxJobBytes);
                }
                job.mayAskForStyleSheets = r.flag();
            }
            job.width = r.length();
            job.height = r.length();
            job.screenSize.width = r.f64(1, Limits::kMaxScreenSide);
            job.screenSize.height = r.f64(1, Limits::kMaxScreenSide);
            job.screenScale = r.f64(Limits::kMinScale, Limits::kMaxScale);
            break;
        case PageJob::Kind::kPaint: {
            job.rect = r.rect();
            job.scale = r.f64(Limits::kMinScale, Limits::kMaxScale);
            // The tile's size is worked out before any painting, in doubles so that the product
            // cannot overflow an int. After a failed read the rectangle is empty, its sides come
            // to 0 pixels and the job is refused here.
            const double width = double(PageTile::pixelsFor(job.rect.width(), job.scale));
            const double height = double(PageTile::pixelsFor(job.rect.height(), job.scale));
            if (width < 1 || height < 1 || width > Limits::kMaxTileSide || height > Limits::kMaxTileSide ||
                width * height > double(Limits::kMaxTilePixels))
                return std::nullopt;
            break;
        }
        case PageJob::Kind::kPicture:
            job.pictureAddress = r.text(Limits::kMaxAddressBytes);
            job.pictureBytes = r.text(Limits::kMaxPictureBytes);
            break;
        default:
            return std::nullopt;
    }
    // Catches both a failed read and bytes left after the last field.
    if (!r.atEnd()) return std::nullopt;
    return job;
}

// Rounds up so that a part of a pixel gets a whole one: 10.1 points at scale 2 make 20.2, so 21.
// The small subtraction absorbs rounding noise, so 30.0000001 gives 30 and not 31. Empty, NaN and
// huge sizes give 0, which readPageJob refuses.
int PageTile::pixelsFor(double points, double scale) {
    const double pixels = std::ceil(points * scale - 1e-6);
    return pixels > 0 && pixels < 1e9 ? int(pixels) : 0;
}

std::string encodePageAnswer(const PageAnswer& answer) {
    std::string frame;
    encodePageAnswer(answer, frame);
    return frame;
}

// Replaces what out held but keeps its room, so a caller that sends many answers can use one
// string for them. A kind without a branch below consists of the kind and the load alone.
void encodePageAnswer(const PageAnswer& answer, std::string& out) {
    Writer w(kAnswerFrame, out);
    w.u8(uint8_t(answer.kind));
    w.u64(answer.load);
    if (answer.kind == PageAnswer::Kind::kStyleSheets) {
        w.u32(uint32_t(answer.styleSheets.size()));
        for (const auto& link : answer.styleSheets) {
            w.text(link.address);
            writeReference(w, link.reference);
        }
        writeReference(w, answer.base);
    } else if (answer.kind == PageAnswer::Kind::kPicturePlaced) {
        w.u32(uint32_t(answer.places.size()));
        for (const auto& place : answer.places) w.rect(place);
    } else if (answer.kind == PageAnswer::Kind::kPage) {
        // A missing page is written as an empty summary, so the frame still has the fields its
        // kind calls for.
        writeSummary(w, answer.page ? *answer.page : PageSummary{});
    } else if (answer.kind == PageAnswer::Kind::kTile) {
        writeTile(w, answer.tile ? *answer.tile : PageTile{});
    }
    w.finish();
}

std::optional<PageAnswer> readPageAnswer(std::string_view frame) {
    auto payload = payloadOf(frame, kAnswerFrame, Limits::kMaxAnswerBytes);
    if (!payload) return std::nullopt;
    Reader r(*payload);
    PageAnswer answer;
    const uint8_t kind = r.u8();
    // Checked as a number before the cast, so the branches below see only kinds in this range. A
    // new kind outside it would be refused until the bounds are moved.
    if (kind < uint8_t(PageAnswer::Kind::kStyleSheets) || kind > uint8_t(PageAnswer::Kind::kPicturePlaced))
        return std::nullopt;
    answer.kind = PageAnswer::Kind(kind);
    answer.load = r.u64();
    if (answer.kind == PageAnswer::Kind::kStyleSheets) {
        answer.styleSheets.resize(r.count(Limits::kMaxStyleSheets, 4 + kReferenceBytes));
        for (auto& link : answer.styleSheets) {
            link.address = r.text(Limits::kMaxAddressBytes);
            link.reference = readReference(r);
        }
        answer.base = readReference(r);
    } else if (answer.kind == PageAnswer::Kind::kPicturePlaced) {
        // A place is a rectangle of four 8-byte numbers, 32 bytes in all.
        answer.places.resize(r.count(Limits::kMaxPlaces, 4 * 8));
        for (auto& place : answer.places) place = r.rect();
    } else if (answer.kind == PageAnswer::Kind::kPage) {
        auto page = readSummary(r);
        if (!page) return std::nullopt;
        answer.page = std::make_shared<const PageSummary>(std::move(*page));
    } else if (answer.kind == PageAnswer::Kind::kTile) {
        answer.tile = readTile(r);
        // readTile refuses some tiles without marking the reader as failed, so its result needs a
        // check of its own.
        if (!answer.tile) return std::nullopt;
    }
    if (!r.atEnd()) return std::nullopt;
    return answer;
}

}  // namespace ui
