#include "platform/ui/DisplayRecording.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace ui {

namespace {

void appendRaw(std::string& key, const void* bytes, size_t size) {
    key.append(static_cast<const char*>(bytes), size);
}

template <typename T>
void appendValue(std::string& key, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    appendRaw(key, &value, sizeof value);
}

void appendTransform(std::string& key, const AffineTransform& t) {
    for (double v : {t.a, t.b, t.c, t.d, t.tx, t.ty}) appendValue(key, v);
}

// The smallest rectangle of whole pixels around r, with a pixel to spare for what rounding and
// antialiasing reach.
Rect wholePixelsAround(const Rect& r) {
    if (r.isEmpty()) return {};
    const double x0 = std::floor(r.minX()) - 1, y0 = std::floor(r.minY()) - 1;
    const double x1 = std::ceil(r.maxX()) + 1, y1 = std::ceil(r.maxY()) + 1;
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

Rect transformedBounds(const AffineTransform& t, const Rect& r) {
    const Point corners[] = {t.apply({r.minX(), r.minY()}), t.apply({r.maxX(), r.minY()}),
                             t.apply({r.minX(), r.maxY()}), t.apply({r.maxX(), r.maxY()})};
    double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

bool touches(const Rect& a, const Rect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

double area(const Rect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

// A few rectangles covering rects: those that touch become one, and past kMostRects the two whose
// union adds least are joined. Many (a list scrolled: each of its ops) are covered by one.
std::vector<Rect> merged(std::vector<Rect> rects) {
    constexpr size_t kMostRects = 8, kMostToPair = 64;
    std::erase_if(rects, [](const Rect& r) { return r.isEmpty(); });
    if (rects.size() > kMostToPair) {
        Rect all = rects.front();
        for (const Rect& r : rects) all = all.united(r);
        return {all};
    }
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size() && !joined; ++i)
            for (size_t j = i + 1; j < rects.size() && !joined; ++j)
                if (touches(rects[i], rects[j])) {
                    rects[i] = rects[i].united(rects[j]);
                    rects.erase(rects.begin() + long(j));
                    joined = true;
                }
    }
    while (rects.size() > kMostRects) {
        size_t bi = 0, bj = 1;
        double least = INFINITY;
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const double added = area(rects[i].united(rects[j])) - area(rects[i]) - area(rects[j]);
                if (added < least) least = added, bi = i, bj = j;
            }
        rects[bi] = rects[bi].united(rects[bj]);
        rects.erase(rects.begin() + long(bj));
    }
    return rects;
}

// Of pairs (index in after, index in before) in after's order, the positions of those outside
// one longest subsequence ascending in before's order (patience sorting, n log n).
std::vector<uint32_t> outOfOrder(const std::vector<std::pair<uint32_t, uint32_t>>& matched) {
    std::vector<uint32_t> tails;                            // position of the smallest tail per length
    std::vector<int64_t> previous(matched.size(), -1);  // the position before, in its subsequence
    for (uint32_t i = 0; i < matched.size(); ++i) {
        const uint32_t value = matched[i].second;
        const auto at = std::lower_bound(tails.begin(), tails.end(), value,
                                         [&](uint32_t pos, uint32_t v) { return matched[pos].second < v; });
        if (at != tails.begin()) previous[i] = *std::prev(at);
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    std::vector<bool> kept(matched.size(), false);
    for (int64_t pos = tails.empty() ? -1 : int64_t(tails.back()); pos >= 0; pos = previous[size_t(pos)])
        kept[size_t(pos)] = true;
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < matched.size(); ++i)
        if (!kept[i]) out.push_back(i);
    return out;
}

}  // namespace

// A clip or a group, with all those around it, as drawn: ops of two recordings compare these by
// content.
struct DisplayRecording::Chain {
    std::string bytes;
    size_t hash = 0;
};

struct DisplayRecording::State {
    AffineTransform transform;
    Rect clip;             // on the device
    uint32_t clips = 0;    // every clip applied (Impl::clips)
    uint32_t groups = 0;   // the groups the ops are in (Impl::groups)
};

struct DisplayRecording::Impl {
    Rect device;
    std::vector<State> states;
    std::vector<Chain> clips{Chain{}};
    std::vector<Chain> groups{Chain{}};
    uint64_t unknownObjects = 0;
    // Every op's content, one after the other: a frame's recording allocates little.
    std::string content;
    struct Recorded {
        size_t offset = 0, length = 0;
        uint32_t clips = 0, groups = 0;
        size_t hash = 0;
        Rect bounds;
    };
    std::vector<Recorded> ops;
    std::vector<std::shared_ptr<const void>> held;

    std::string_view contentOf(const Recorded& op) const { return std::string_view(content).substr(op.offset, op.length); }

    uint32_t extended(std::vector<Chain>& chains, uint32_t from, const std::string& more) {
        Chain next{chains[from].bytes + more, 0};
        next.hash = std::hash<std::string_view>{}(next.bytes);
        chains.push_back(std::move(next));
        return uint32_t(chains.size() - 1);
    }
};

DisplayRecording::DisplayRecording(Rect device) : impl_(std::make_unique<Impl>()) {
    impl_->device = device;
    impl_->states.push_back(State{{}, device, 0, 0});
}

DisplayRecording::~DisplayRecording() = default;
DisplayRecording::DisplayRecording(DisplayRecording&&) noexcept = default;
DisplayRecording& DisplayRecording::operator=(DisplayRecording&&) noexcept = default;

void DisplayRecording::save() { impl_->states.push_back(impl_->states.back()); }

void DisplayRecording::restore() {
    if (impl_->states.size() > 1) impl_->states.pop_back();
}

void DisplayRecording::transform(const AffineTransform& t) {
    State& s = impl_->states.back();
    s.transform = t.concat(s.transform);
}

const AffineTransform& DisplayRecording::currentTransform() const { return impl_->states.back().transform; }

Rect DisplayRecording::deviceClip() const { return impl_->states.back().clip; }

void DisplayRecording::clip(const Rect& rect, double cornerRadius) {
    State& s = impl_->states.back();
    s.clip = s.clip.intersection(transformedBounds(s.transform, rect));
    std::string more;
    appendTransform(more, s.transform);
    for (double v : {rect.x(), rect.y(), rect.width(), rect.height(), cornerRadius}) appendValue(more, v);
    s.clips = impl_->extended(impl_->clips, s.clips, more);
}

void DisplayRecording::beginGroup(double alpha) {
    save();
    State& s = impl_->states.back();
    // Which group, not only how transparent: ops composited together differ from the same ops
    // composited apart.
    std::string more;
    appendValue(more, uint64_t(impl_->groups.size()));
    appendValue(more, alpha);
    s.groups = impl_->extended(impl_->groups, s.groups, more);
}

void DisplayRecording::endGroup() { restore(); }

DisplayRecording::Op DisplayRecording::begin(uint8_t kind) {
    Op op(*this);
    op.offset_ = impl_->content.size();
    appendValue(impl_->content, kind);
    appendTransform(impl_->content, impl_->states.back().transform);
    return op;
}

void DisplayRecording::add(Op& op, std::optional<Rect> userBounds) {
    Impl& x = *impl_;
    const State& s = x.states.back();
    const Rect reach = userBounds ? s.clip.intersection(transformedBounds(s.transform, *userBounds)) : s.clip;
    Impl::Recorded recorded;
    recorded.offset = op.offset_;
    recorded.length = x.content.size() - op.offset_;
    recorded.clips = s.clips;
    recorded.groups = s.groups;
    recorded.hash = std::hash<std::string_view>{}(x.contentOf(recorded)) ^ (x.clips[s.clips].hash * 31) ^
                    (x.groups[s.groups].hash * 131);
    recorded.bounds = wholePixelsAround(reach).intersection(x.device);
    x.ops.push_back(recorded);
}

size_t DisplayRecording::size() const { return impl_->ops.size(); }

Rect DisplayRecording::deviceBoundsOf(size_t index) const { return impl_->ops.at(index).bounds; }

DisplayRecording::Op& DisplayRecording::Op::number(double value) {
    appendValue(recording_.impl_->content, value);
    return *this;
}

DisplayRecording::Op& DisplayRecording::Op::point(Point p) { return number(p.x).number(p.y); }

DisplayRecording::Op& DisplayRecording::Op::rect(const Rect& r) {
    return number(r.x()).number(r.y()).number(r.width()).number(r.height());
}

DisplayRecording::Op& DisplayRecording::Op::color(const Color& c) {
    number(c.red).number(c.green).number(c.blue).number(c.alpha);
    if (c.pattern) return image(*c.pattern);
    return number(0);
}

DisplayRecording::Op& DisplayRecording::Op::font(const Font& f) {
    return text(f.familyName()).number(f.pointSize()).number(f.isBold() ? 1 : 0);
}

DisplayRecording::Op& DisplayRecording::Op::text(std::string_view bytes) {
    std::string& content = recording_.impl_->content;
    appendValue(content, bytes.size());
    content.append(bytes);
    return *this;
}
DisplayRecording::Op& DisplayRecording::Op::attributed(const AttributedString& text, size_t bytes) {
    this->text(std::string_view(text.string()).substr(0, bytes));
    const auto optionalColor = [this](const std::optional<Color>& c) {
        if (c)
            color(*c);
        else
            number(-1);
    };
    // What a layout applies of a run: the app's own attributes (links, names) draw nothing.
    for (const AttributedString::Run& run : text.runs()) {
        const TextAttributes& a = run.attributes;
        number(double(run.range.location)).number(double(run.range.length));
        if (a.font)
            font(*a.font);
        else
            number(-1);
        optionalColor(a.foregroundColor);
        optionalColor(a.backgroundColor);
        number(double(a.underlineStyle));
        optionalColor(a.underlineColor);
        if (a.paragraphStyle)
            number(double(a.paragraphStyle->alignment))
                .number(double(a.paragraphStyle->lineBreakMode))
                .number(a.paragraphStyle->lineSpacing);
        else
            number(-1);
        number(a.keepsTogether ? 1 : 0);
    }
    return *this;
}

DisplayRecording::Op& DisplayRecording::Op::image(const Image& image) {
    // The pixels are shared by the images made from one another and never change: the store
    // and how it is drawn name the picture.
    object(image.sharedPixels());
    number(image.pixelWidth()).number(image.pixelHeight()).number(image.scale());
    const EdgeInsets caps = image.capInsets();
    number(caps.top).number(caps.left).number(caps.bottom).number(caps.right);
    return number(image.isResizable() ? 1 : 0);
}

DisplayRecording::Op& DisplayRecording::Op::object(std::shared_ptr<const void> object) {
    appendValue(recording_.impl_->content, reinterpret_cast<uintptr_t>(object.get()));
    recording_.impl_->held.push_back(std::move(object));
    return *this;
}

DisplayRecording::Op& DisplayRecording::Op::unknownObject() {
    // No other recording has the same number at the same place: the op always differs.
    appendValue(recording_.impl_->content, reinterpret_cast<uintptr_t>(recording_.impl_.get()));
    appendValue(recording_.impl_->content, recording_.impl_->unknownObjects++);
    return *this;
}

std::vector<Rect> damageBetween(const DisplayRecording& before, const DisplayRecording& after) {
    const auto& b = *before.impl_;
    const auto& a = *after.impl_;
    const auto same = [&](const DisplayRecording::Impl::Recorded& x, const DisplayRecording::Impl::Recorded& y) {
        return x.hash == y.hash && b.contentOf(x) == a.contentOf(y) && b.clips[x.clips].bytes == a.clips[y.clips].bytes &&
               b.groups[x.groups].bytes == a.groups[y.groups].bytes;
    };
    // The ops of before by content, each in drawing order (the last first), to be matched once.
    std::unordered_map<size_t, std::vector<uint32_t>> unmatched;
    unmatched.reserve(b.ops.size());
    for (uint32_t i = uint32_t(b.ops.size()); i-- > 0;) unmatched[b.ops[i].hash].push_back(i);
    std::vector<bool> matchedBefore(b.ops.size(), false);
    std::vector<Rect> damage;
    // The ops of after found in before, with their place there.
    std::vector<std::pair<uint32_t, uint32_t>> matched;  // (index in after, index in before)
    for (uint32_t i = 0; i < a.ops.size(); ++i) {
        const auto& op = a.ops[i];
        auto found = unmatched.find(op.hash);
        bool inBefore = false;
        if (found != unmatched.end()) {
            auto& candidates = found->second;
            for (size_t k = candidates.size(); k-- > 0;) {
                if (!same(b.ops[candidates[k]], op)) continue;
                matched.emplace_back(i, candidates[k]);
                matchedBefore[candidates[k]] = true;
                candidates.erase(candidates.begin() + long(k));
                inBefore = true;
                break;
            }
        }
        if (!inBefore) damage.push_back(op.bounds);
    }
    for (size_t i = 0; i < b.ops.size(); ++i)
        if (!matchedBefore[i]) damage.push_back(b.ops[i].bounds);
    // Ops found in both keep their pixels while they stay in the same order among themselves: the
    // longest run of them in before's order stays, every other one (a view brought to the front)
    // is drawn again where it reaches.
    for (uint32_t moved : outOfOrder(matched)) damage.push_back(a.ops[matched[moved].first].bounds);
    return merged(std::move(damage));
}

}  // namespace ui
