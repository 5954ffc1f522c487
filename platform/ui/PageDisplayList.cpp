#include "platform/ui/PageDisplayList.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/ui/PageDrawCost.h"

namespace ui {
namespace {

constexpr char kMagic[4] = {'K', 'Q', 'X', 'P'};
constexpr char kJobFrame = 'J';
constexpr char kAnswerFrame = 'A';
constexpr char kReadyFrame = 'R';
// A job carries a page of HtmlDocument's limits and the style sheets the app fetched for it.
constexpr size_t kMaxJobBytes = 64 * 1024 * 1024;

using Limits = PageAnswerLimits;

class Writer {
  public:
    explicit Writer(char frame) : frame_(frame) {}
    void u8(uint8_t v) { out_.push_back(char(v)); }
    void u32(uint32_t v) {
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
    void radii(const PageRadii& r) {
        for (int i = 0; i < 4; ++i) {
            f64(r.x[i]);
            f64(r.y[i]);
        }
    }
    std::string frame() const {
        std::string framed(kMagic, sizeof kMagic);
        framed.push_back(frame_);
        const auto length = uint32_t(out_.size());
        for (int i = 0; i < 4; ++i) framed.push_back(char((length >> (8 * i)) & 0xff));
        return framed + out_;
    }

  private:
    char frame_;
    std::string out_;
};

// Reads fields in order; the first that is missing or out of bounds fails the whole read, and
// every later field then reads as zero.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] bool atEnd() const { return ok_ && at_ == in_.size(); }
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
        if (!std::isfinite(v) || v < low || v > high) fail();
        return ok_ ? v : 0;
    }
    double coordinate() { return f64(-Limits::kMaxCoordinate, Limits::kMaxCoordinate); }
    double length() { return f64(0, Limits::kMaxCoordinate); }
    bool flag() {
        const uint8_t v = u8();
        if (v > 1) fail();
        return v == 1;
    }
    // A value of an enumeration of count members.
    template <typename Enum>
    Enum member(uint8_t count) {
        const uint8_t v = u8();
        if (v >= count) fail();
        return ok_ ? Enum(v) : Enum(0);
    }
    std::string text(size_t maxBytes) {
        const uint32_t size = u32();
        if (size > maxBytes || !need(size)) {
            fail();
            return {};
        }
        std::string v(in_.substr(at_, size));
        at_ += size;
        return v;
    }
    // A count of items that each take at least minBytes: never more than the bytes left could
    // hold, so nothing is reserved for items that are not there.
    size_t count(size_t maxCount, size_t minBytes) {
        const uint32_t n = u32();
        if (n > maxCount || (ok_ && n > (in_.size() - at_) / minBytes)) fail();
        return ok_ ? n : 0;
    }
    Rect rect() {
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
    PageRadii radii() {
        PageRadii r;
        for (int i = 0; i < 4; ++i) {
            r.x[i] = length();
            r.y[i] = length();
        }
        return r;
    }

  private:
    bool need(size_t bytes) {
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
    if (!length || frame[sizeof kMagic] != kind || *length > maxBytes ||
        frame.size() != kPageFrameHeaderBytes + *length)
        return std::nullopt;
    return frame.substr(kPageFrameHeaderBytes);
}

// The smallest encodings, which bound what a count may claim.
constexpr size_t kMinRunBytes = 4 + 6 + 4 + 4 * 8 + 2 * 8;
constexpr size_t kMinBackgroundBytes = 4 * 8 + 8 * 8 + 4 + 4 + 2 * 8 + 2 * 8 + 1;
constexpr size_t kMinBorderBytes = 4 * 8 + 8 * 8 + 4 * (8 + 1 + 4);
constexpr size_t kMinMarkerBytes = 4 * 8 + 1 + 4 + 4;
constexpr size_t kMinItemBytes = 1 + 4 + 4;

void writeDisplayList(Writer& w, const PageDisplayList& page) {
    w.f64(page.width);
    w.f64(page.height);
    w.u32(uint32_t(page.pictures.size()));
    for (const auto& picture : page.pictures) {
        w.text(picture.address);
        w.u8(picture.sized ? 1 : 0);
    }
    w.u32(uint32_t(page.runs.size()));
    for (const auto& run : page.runs) {
        w.text(run.text);
        w.u8(uint8_t(run.family));
        w.u32(uint32_t(run.size));
        w.u32(uint32_t(run.weight));
        w.u8(run.italic ? 1 : 0);
        w.u8(run.decoration);
        w.color(run.color);
        w.rect(run.box);
        w.f64(run.baseline);
        w.f64(run.ascent);
    }
    w.u32(uint32_t(page.backgrounds.size()));
    for (const auto& bg : page.backgrounds) {
        w.rect(bg.clip);
        w.radii(bg.radii);
        w.color(bg.color);
        w.text(bg.picture);
        w.f64(bg.tile.width);
        w.f64(bg.tile.height);
        w.f64(bg.origin.x);
        w.f64(bg.origin.y);
        w.u8(uint8_t(bg.repeat));
    }
    w.u32(uint32_t(page.borders.size()));
    for (const auto& border : page.borders) {
        w.rect(border.box);
        w.radii(border.radii);
        for (const auto& side : border.sides) {
            w.f64(side.width);
            w.u8(uint8_t(side.style));
            w.color(side.color);
        }
    }
    w.u32(uint32_t(page.markers.size()));
    for (const auto& marker : page.markers) {
        w.rect(marker.box);
        w.u8(uint8_t(marker.kind));
        w.color(marker.color);
        w.text(marker.picture);
    }
    w.u32(uint32_t(page.clips.size()));
    for (const auto& clip : page.clips) w.rect(clip);
    w.u32(uint32_t(page.items.size()));
    for (const auto& item : page.items) {
        w.u8(uint8_t(item.kind));
        w.u32(item.index);
        w.u32(uint32_t(item.clip));
    }
    w.u32(uint32_t(page.links.size()));
    for (const auto& link : page.links) {
        w.rect(link.box);
        w.text(link.address);
    }
    w.text(page.text);
}

bool readPictures(Reader& r, PageDisplayList& page) {
    page.pictures.resize(r.count(Limits::kMaxPictures, 5));
    for (auto& picture : page.pictures) {
        picture.address = r.text(Limits::kMaxAddressBytes);
        picture.sized = r.flag();
    }
    return r.ok();
}

bool readRuns(Reader& r, PageDisplayList& page) {
    page.runs.resize(r.count(Limits::kMaxItems, kMinRunBytes));
    for (auto& run : page.runs) {
        run.text = r.text(Limits::kMaxRunBytes);
        run.family = r.member<PageFontFamily>(kPageFontFamilies);
        run.size = int(r.u32());
        run.weight = int(r.u32());
        if (run.size < Limits::kMinFontSize || run.size > Limits::kMaxFontSize ||
            run.weight < Limits::kMinFontWeight || run.weight > Limits::kMaxFontWeight)
            r.fail();
        run.italic = r.flag();
        run.decoration = r.u8();
        if (run.decoration > (PageTextRun::kUnderline | PageTextRun::kLineThrough | PageTextRun::kOverline))
            r.fail();
        run.color = r.color();
        run.box = r.rect();
        run.baseline = r.coordinate();
        run.ascent = r.f64(0, Limits::kMaxFontSize * 4);
        if (!r.ok()) return false;
    }
    return r.ok();
}

bool readBackgrounds(Reader& r, PageDisplayList& page) {
    page.backgrounds.resize(r.count(Limits::kMaxItems, kMinBackgroundBytes));
    for (auto& bg : page.backgrounds) {
        bg.clip = r.rect();
        bg.radii = r.radii();
        bg.color = r.color();
        bg.picture = r.text(Limits::kMaxAddressBytes);
        bg.tile = {r.length(), r.length()};
        bg.origin.x = r.coordinate();
        bg.origin.y = r.coordinate();
        bg.repeat = r.member<PageBackground::Repeat>(4);
        if (!r.ok()) return false;
    }
    return r.ok();
}

bool readBorders(Reader& r, PageDisplayList& page) {
    page.borders.resize(r.count(Limits::kMaxItems, kMinBorderBytes));
    for (auto& border : page.borders) {
        border.box = r.rect();
        border.radii = r.radii();
        for (auto& side : border.sides) {
            side.width = r.f64(0, Limits::kMaxBorderWidth);
            side.style = r.member<PageBorder::Style>(4);
            side.color = r.color();
        }
        if (!r.ok()) return false;
    }
    return r.ok();
}

bool readMarkers(Reader& r, PageDisplayList& page) {
    page.markers.resize(r.count(Limits::kMaxItems, kMinMarkerBytes));
    for (auto& marker : page.markers) {
        marker.box = r.rect();
        marker.kind = r.member<PageListMarker::Kind>(4);
        marker.color = r.color();
        marker.picture = r.text(Limits::kMaxAddressBytes);
        if (!r.ok()) return false;
    }
    return r.ok();
}

bool readItems(Reader& r, PageDisplayList& page) {
    page.clips.resize(r.count(Limits::kMaxItems, 4 * 8));
    for (auto& clip : page.clips) clip = r.rect();
    page.items.resize(r.count(Limits::kMaxItems, kMinItemBytes));
    for (auto& item : page.items) {
        item.kind = r.member<PageItem::Kind>(4);
        item.index = r.u32();
        item.clip = int32_t(r.u32());
        const size_t kinds[4] = {page.runs.size(), page.backgrounds.size(), page.borders.size(),
                                 page.markers.size()};
        if (!r.ok() || item.index >= kinds[size_t(item.kind)] || item.clip < -1 ||
            (item.clip >= 0 && size_t(item.clip) >= page.clips.size()))
            return r.fail();
    }
    return r.ok();
}

bool readLinks(Reader& r, PageDisplayList& page) {
    page.links.resize(r.count(Limits::kMaxLinks, 4 * 8 + 4));
    for (auto& link : page.links) {
        link.box = r.rect();
        link.address = r.text(Limits::kMaxAddressBytes);
    }
    return r.ok();
}

std::optional<PageDisplayList> readDisplayList(Reader& r) {
    PageDisplayList page;
    page.width = r.length();
    page.height = r.length();
    if (!readPictures(r, page) || !readRuns(r, page) || !readBackgrounds(r, page) || !readBorders(r, page) ||
        !readMarkers(r, page) || !readItems(r, page) || !readLinks(r, page))
        return std::nullopt;
    page.text = r.text(Limits::kMaxTextBytes);
    if (!r.ok()) return std::nullopt;
    return page;
}

}  // namespace

std::optional<size_t> pageFrameLength(std::string_view header) {
    if (header.size() < kPageFrameHeaderBytes || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(header[sizeof kMagic + 1 + size_t(i)])) << (8 * i);
    return length;
}

std::string encodePageReady() {
    return Writer(kReadyFrame).frame();
}

bool isPageReady(std::string_view frame) {
    return payloadOf(frame, kReadyFrame, 0).has_value();
}

std::string encodePageJob(const PageJob& job) {
    Writer w(kJobFrame);
    w.u64(job.load);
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
    w.u32(uint32_t(job.pictureSizes.size()));
    for (const auto& [address, size] : job.pictureSizes) {
        w.text(address);
        w.f64(size.width);
        w.f64(size.height);
    }
    w.f64(job.width);
    w.f64(job.height);
    return w.frame();
}

std::optional<PageJob> readPageJob(std::string_view frame) {
    auto payload = payloadOf(frame, kJobFrame, kMaxJobBytes);
    if (!payload) return std::nullopt;
    Reader r(*payload);
    PageJob job;
    job.load = r.u64();
    job.hasContent = r.flag();
    if (job.hasContent) {
        job.body = r.text(kMaxJobBytes);
        job.baseURL = r.text(Limits::kMaxAddressBytes);
        const size_t sheets = r.count(Limits::kMaxStyleSheets, 8);
        for (size_t i = 0; i < sheets && r.ok(); ++i) {
            std::string address = r.text(Limits::kMaxAddressBytes);
            job.styleSheets[std::move(address)] = r.text(kMaxJobBytes);
        }
        job.mayAskForStyleSheets = r.flag();
    }
    const size_t pictures = r.count(Limits::kMaxPictures, 4 + 16);
    for (size_t i = 0; i < pictures && r.ok(); ++i) {
        std::string address = r.text(Limits::kMaxAddressBytes);
        const double width = r.length(), height = r.length();
        job.pictureSizes[std::move(address)] = {width, height};
    }
    job.width = r.length();
    job.height = r.length();
    if (!r.atEnd()) return std::nullopt;
    return job;
}

std::string encodePageAnswer(const PageAnswer& answer) {
    Writer w(kAnswerFrame);
    w.u8(uint8_t(answer.kind));
    w.u64(answer.load);
    if (answer.kind == PageAnswer::Kind::kStyleSheets) {
        w.u32(uint32_t(answer.styleSheets.size()));
        for (const auto& address : answer.styleSheets) w.text(address);
    } else if (answer.kind == PageAnswer::Kind::kPage) {
        writeDisplayList(w, answer.page ? *answer.page : PageDisplayList{});
    }
    return w.frame();
}

std::optional<PageAnswer> readPageAnswer(std::string_view frame) {
    auto payload = payloadOf(frame, kAnswerFrame, Limits::kMaxAnswerBytes);
    if (!payload) return std::nullopt;
    Reader r(*payload);
    PageAnswer answer;
    const uint8_t kind = r.u8();
    if (kind < uint8_t(PageAnswer::Kind::kStyleSheets) || kind > uint8_t(PageAnswer::Kind::kNoPage))
        return std::nullopt;
    answer.kind = PageAnswer::Kind(kind);
    answer.load = r.u64();
    if (answer.kind == PageAnswer::Kind::kStyleSheets) {
        answer.styleSheets.resize(r.count(Limits::kMaxStyleSheets, 4));
        for (auto& address : answer.styleSheets) address = r.text(Limits::kMaxAddressBytes);
    } else if (answer.kind == PageAnswer::Kind::kPage) {
        auto page = readDisplayList(r);
        // A page that one screen's draw could take past its budget is refused like any other.
        if (!page || !pagedraw::withinBudget(*page)) return std::nullopt;
        answer.page = std::make_shared<const PageDisplayList>(std::move(*page));
    }
    if (!r.atEnd()) return std::nullopt;
    return answer;
}

}  // namespace ui
