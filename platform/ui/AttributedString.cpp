/*
 * Keeps a string together with a list of attribute runs that cover it end to end. Appending adds
 * runs at the tail and advances length_, the UTF-16 total in which run ranges are counted, while
 * text_ itself is measured in bytes. The setters go through modify(), which cuts runs at the
 * borders of the requested range and then changes the runs inside it. Runs stay in text order, and
 * prefix() and attributesAt() rely on that.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/ui/Utf16.h"

namespace ui {

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    append(text, attributes);
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    const size_t len = utf16Count(text);
    if (len == 0) return;
    // The run starts at the old length_, so it has to be pushed before length_ grows. Empty text
    // has already returned, which keeps zero-length runs out of the list.
    runs_.push_back({{length_, len}, attributes});
    text_ += text;
    length_ += len;
}

void AttributedString::append(const AttributedString& other) {
    for (auto run : other.runs_) {
        run.range.location += length_;
        runs_.push_back(std::move(run));
    }
    text_ += other.text_;
    length_ += other.length_;
}

AttributedString AttributedString::prefix(size_t bytes) const {
    if (bytes >= text_.size()) return *this;
    AttributedString cut;
    cut.text_ = text_.substr(0, bytes);
    cut.length_ = utf16Count(cut.text_);
    for (const auto& run : runs_) {
        // Runs are in order, so the first one past the cut ends the loop. With runs 0-5 and 5-9
        // and a cut length of 7, the second is kept as location 5, length min(9, 7) - 5 = 2.
        if (run.range.location >= cut.length_) break;
        cut.runs_.push_back(
            {{run.range.location, std::min(run.range.end(), cut.length_) - run.range.location},
             run.attributes});
    }
    return cut;
}

// Splits runs at the range's ends, then applies fn to the attributes of every run inside.
template <typename Fn>
void AttributedString::modify(TextRange range, Fn&& fn) {
    if (range.location >= length_) return;
    // The check above keeps this subtraction from wrapping below zero. Clamping the length this
    // way also lets a caller pass a huge length to mean "to the end".
    range.length = std::min(range.length, length_ - range.location);
    auto splitAt = [&](size_t at) {
        for (size_t i = 0; i < runs_.size(); ++i) {
            auto& r = runs_[i];
            if (at > r.range.location && at < r.range.end()) {
                Run tail{{at, r.range.end() - at}, r.attributes};
                r.range.length = at - r.range.location;
                // The insert may move the runs and leave r dangling, so the tail is built and r
                // shortened beforehand, and the lambda returns at once.
                runs_.insert(runs_.begin() + long(i) + 1, std::move(tail));
                return;
            }
        }
    };
    // For one run 0-10 and the range 3-7, the first split gives 0-3 and 3-10, the second 3-7 and
    // 7-10, and fn then sees just 3-7.
    splitAt(range.location);
    splitAt(range.end());
    for (auto& r : runs_)
        if (r.range.location >= range.location && r.range.end() <= range.end()) fn(r.attributes);
}

void AttributedString::setFont(const Font& font, TextRange range) {
    modify(range, [&](TextAttributes& a) { a.font = font; });
}

void AttributedString::setForegroundColor(const Color& color, TextRange range) {
    modify(range, [&](TextAttributes& a) { a.foregroundColor = color; });
}

void AttributedString::setUnderline(UnderlineStyle style, std::optional<Color> color, TextRange range) {
    modify(range, [&](TextAttributes& a) {
        a.underlineStyle = style;
        a.underlineColor = color;
    });
}

void AttributedString::setParagraphStyle(const ParagraphStyle& style, TextRange range) {
    modify(range, [&](TextAttributes& a) { a.paragraphStyle = style; });
}

void AttributedString::setCustom(const std::string& name, std::any value, TextRange range) {
    // The value is copied, not moved, because the lambda may run for several runs.
    modify(range, [&](TextAttributes& a) { a.custom[name] = value; });
}

void AttributedString::setKeepsTogether(TextRange range) {
    modify(range, [](TextAttributes& a) { a.keepsTogether = true; });
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range) {
    modify(range, [&](TextAttributes& a) { a = attributes; });
}

// The pointer leads into runs_, so a later append or setter call can invalidate it. An index past
// the end also gets the last run's attributes, and null comes back when there are no runs.
const TextAttributes* AttributedString::attributesAt(size_t index) const {
    for (auto& r : runs_)
        if (index >= r.range.location && index < r.range.end()) return &r.attributes;
    return runs_.empty() ? nullptr : &runs_.back().attributes;
}

std::optional<ParagraphStyle> AttributedString::paragraphStyle() const {
    for (auto& r : runs_)
        if (r.attributes.paragraphStyle) return r.attributes.paragraphStyle;
    return std::nullopt;
}

}  // namespace ui
