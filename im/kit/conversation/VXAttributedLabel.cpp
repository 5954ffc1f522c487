/*
 * Finds the items a data detector recognizes in the label's text, styles them and reports taps on
 * them to the delegate. Text set with detection on is kept in originalString_; its matches go into
 * attributedStrings_, and the styled text is built from the two. A change of style only sets
 * needGenerateAttributed_, and the next layout, draw or read does the work. To find what lies
 * under a point, the styled text is laid out again, the point becomes a character index, and the
 * index is looked up among the matches. Indexes and ranges count UTF-16 units, not bytes.
 */
#include "im/kit/conversation/VXAttributedLabel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/base/Text.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf16.h"

std::optional<VXDataDetector> VXDataDetector::dataDetectorWithTypes(uint64_t types, std::string* error) {
    auto detector = ui::DataDetector::create(types, error);
    if (!detector) return std::nullopt;
    return VXDataDetector(std::move(*detector));
}

VXAttributedLabel::VXAttributedLabel(ui::Rect frame) : ui::Label(frame) {
    // Nothing in this class turns interaction on again, not even setText when it adds the tap
    // recognizer; that is left to the label's owner.
    setUserInteractionEnabled(false);
}

VXAttributedLabel::~VXAttributedLabel() = default;

void VXAttributedLabel::setAttributeDictionary(std::optional<VXTextAttributesByType> dictionary) {
    attributeDictionary_ = std::move(dictionary);
    // Only marked as stale, so several style changes in a row cost one rebuild.
    needGenerateAttributed_ = true;
    setNeedsLayout();
}

void VXAttributedLabel::setHighlightedAttributeDictionary(std::optional<VXTextAttributesByType> dictionary) {
    highlightedAttributeDictionary_ = std::move(dictionary);
    needGenerateAttributed_ = true;
    setNeedsLayout();
}

void VXAttributedLabel::setAttributeDataSource(std::shared_ptr<VXAttributedDataSource> dataSource) {
    attributeDataSource_ = std::move(dataSource);
    needGenerateAttributed_ = true;
    setNeedsLayout();
}

void VXAttributedLabel::setText(const std::string& text, bool dataDetectorEnabled) {
    dataDetectorEnabled_ = dataDetectorEnabled;
    if (!dataDetectorEnabled) {
        ui::Label::setText(text);
        return;
    }
    originalString_ = text;
    ui::Label::setText(text);
    // Without the flag generateAttributed would return at once and leave the matches of the
    // previous text in place.
    needGenerateAttributed_ = true;
    generateAttributed();
    if (!tap_) {
        tap_ = std::make_shared<ui::TapGestureRecognizer>();
        // The label owns the recognizer, so a strong capture in its action would be a cycle.
        std::weak_ptr<ui::View> weak = weak_from_this();
        tap_->addTarget([weak](ui::GestureRecognizer& recognizer) {
            if (auto self = std::static_pointer_cast<VXAttributedLabel>(weak.lock())) self->handleTap(recognizer);
        });
    }
    // The recognizer is made once but may have been removed from the view since; it is added again
    // only if it is not there.
    const auto& attached = gestureRecognizers();
    if (std::find(attached.begin(), attached.end(), tap_) == attached.end()) addGestureRecognizer(tap_);
}

// Reading the text or drawing it first brings a stale attributed text up to date; the label is
// made with make_shared, never const, so the cast only reaches a mutable object.
void VXAttributedLabel::generateIfNeeded() const {
    if (dataDetectorEnabled_ && needGenerateAttributed_) const_cast<VXAttributedLabel*>(this)->generateAttributed();
}

const std::string& VXAttributedLabel::text() const {
    generateIfNeeded();
    return ui::Label::text();
}

const std::optional<ui::AttributedString>& VXAttributedLabel::attributedText() const {
    generateIfNeeded();
    return ui::Label::attributedText();
}

void VXAttributedLabel::layoutSubviews() {
    // Comes before the base layout, so that the base works with the styled text.
    generateAttributed();
    ui::Label::layoutSubviews();
}

void VXAttributedLabel::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    generateIfNeeded();
    ui::Label::draw(canvas, rect);
}

void VXAttributedLabel::generateAttributed() {
    if (!dataDetectorEnabled_ || !needGenerateAttributed_) return;
    // Cleared before the work starts: a data source that reads text() or attributedText() while
    // being asked for styles would otherwise start the generation again without end.
    needGenerateAttributed_ = false;
    generateAttributedStrings();
    generateAttributedString();
}

void VXAttributedLabel::generateAttributedStrings() {
    if (!originalString_) return;
    std::string error;
    auto detector = VXDataDetector::dataDetectorWithTypes(textCheckingTypes(), &error);
    if (!detector) {
        std::fprintf(stderr, "VXAttributedLabel: no detector for types %llu: %s\n",
                     static_cast<unsigned long long>(textCheckingTypes()), error.c_str());
        ui::Label::setText(*originalString_);
        return;
    }
    // Only what the label can show: a link past it could never be tapped.
    attributedStrings_ = detector->matches(ui::laidOutPart(*originalString_));
    // Leaves the type of the last match in currentTextCheckingType_.
    for (const auto& result : attributedStrings_) currentTextCheckingType_ = result.resultType;
}

void VXAttributedLabel::generateAttributedString() {
    if (!originalString_) return;
    // The same part the detector was given, so the match ranges fit this string.
    const std::string_view shown = ui::laidOutPart(*originalString_);
    // One byte offset for each UTF-16 unit and one more for the end. "é1" gives 0, 2, 3: three
    // offsets, length 2.
    const auto offsets = ui::utf16ByteOffsets(shown);
    const size_t length = offsets.size() - 1;
    auto piece = [&](size_t from, size_t to) {
        return std::string(shown.substr(offsets[from], offsets[to] - offsets[from]));
    };
    // Built in text order, piece by piece: the items found come in order and apart, and a text
    // full of links costs no more than its length.
    ui::AttributedString text;
    size_t plainFrom = 0;
    for (const auto& result : attributedStrings_) {
        for (size_t i = 0; i < result.numberOfRanges(); ++i) {
            const ui::TextRange range = result.rangeAtIndex(i);
            // Highlighting needs the whole range to be equal, so of several links only the touched
            // one changes.
            auto attributes = range == rangeOfTextHighlighted_ ? highlightedAttributeDictionaryForTextType(result.resultType)
                                                               : attributeDictionaryForTextType(result.resultType);
            // A range without a style, overlapping an earlier one or running past the text is
            // skipped. plainFrom stays put, so its characters go out with the next plain piece;
            // without the order check the unsigned length in piece would wrap.
            if (!attributes || range.location < plainFrom || range.end() > length) continue;
            text.append(piece(plainFrom, range.location));
            text.append(piece(range.location, range.end()), *attributes);
            plainFrom = range.end();
        }
    }
    // The rest after the last styled range. One link at 4 to 9 in 13 units gives the pieces 0 to
    // 4, 4 to 9 and 9 to 13.
    text.append(piece(plainFrom, length));
    ui::Label::setAttributedText(std::move(text));
}

// Picks a style from the first source that is set: the dictionary, then the data source, then the
// built-in colours. The sources are not merged: a type missing from a dictionary stays plain even
// if a data source could style it.
std::optional<ui::TextAttributes> VXAttributedLabel::lookup(uint64_t type,
                                                            const std::optional<VXTextAttributesByType>& dictionary,
                                                            bool highlighted) {
    if (dictionary) {
        auto it = dictionary->find(type);
        if (it == dictionary->end()) return std::nullopt;
        return it->second;
    }
    if (attributeDataSource_) {
        return highlighted ? attributeDataSource_->highlightedAttributeDictionaryForTextType(type)
                           : attributeDataSource_->attributeDictionaryForTextType(type);
    }
    ui::TextAttributes attributes;
    attributes.underlineStyle = ui::UnderlineStyle::Single;
    const ui::Color blue = ui::Color::rgb(0, 0, 1), green = ui::Color::rgb(0, 1, 0), yellow = ui::Color::rgb(1, 1, 0);
    if (type == ui::TextCheckingTypeLink) {
        attributes.foregroundColor = highlighted ? green : blue;
        attributes.underlineColor = highlighted ? green : blue;
    } else if (type == ui::TextCheckingTypePhoneNumber) {
        attributes.foregroundColor = highlighted ? yellow : blue;
        attributes.underlineColor = yellow;
    } else {
        return std::nullopt;
    }
    // Reached only with the built-in styles; a dictionary or data source leaves the recorded type
    // alone.
    currentTextCheckingType_ = type;
    return attributes;
}

std::optional<ui::TextAttributes> VXAttributedLabel::attributeDictionaryForTextType(uint64_t type) {
    return lookup(type, attributeDictionary_, false);
}

std::optional<ui::TextAttributes> VXAttributedLabel::highlightedAttributeDictionaryForTextType(uint64_t type) {
    return lookup(type, highlightedAttributeDictionary_, true);
}

// The rectangle the text fills inside the label: placed across by the alignment and always centred
// in height. Text of 80 by 20 in a label of 100 by 50 sits at y 15, and at x 10 when centred or 20
// when aligned right.
ui::Rect VXAttributedLabel::textRect() const {
    ui::Rect r = textRectForBounds(bounds(), numberOfLines());
    const ui::Rect b = bounds();
    double x = r.x();
    if (textAlignment() == ui::TextAlignment::Center) x = (b.width() - r.width()) / 2;
    if (textAlignment() == ui::TextAlignment::Right) x = b.width() - r.width();
    return ui::Rect::make(x, (b.height() - r.height()) / 2, r.width(), r.height());
}

std::optional<size_t> VXAttributedLabel::characterIndexAtPoint(ui::Point p) const {
    const auto& shown = attributedText();
    // The base text is enough here, as attributedText() has just brought a stale label up to date.
    ui::AttributedString s = shown ? *shown : ui::AttributedString(ui::Label::text());
    if (s.empty()) return std::nullopt;
    // The text as measured: the label's font and line-break mode where the runs have none,
    // and tail truncation measured as word wrapping.
    bool missingFont = false;
    for (const auto& run : s.runs()) missingFont = missingFont || !run.attributes.font;
    if (missingFont) s.setFont(font());
    // A copy, because setParagraphStyle changes the runs of s during the loop.
    const auto runs = s.runs();
    for (const auto& run : runs) {
        ui::ParagraphStyle style = run.attributes.paragraphStyle.value_or(ui::ParagraphStyle{});
        if (!run.attributes.paragraphStyle) style.lineBreakMode = lineBreakMode();
        if (style.lineBreakMode == ui::LineBreakMode::TruncatingTail) style.lineBreakMode = ui::LineBreakMode::WordWrap;
        s.setParagraphStyle(style, run.range);
    }

    if (!bounds().contains(p)) return std::nullopt;
    const ui::Rect rect = textRect();
    if (!rect.contains(p)) return std::nullopt;

    const auto mode = s.paragraphStyle() ? s.paragraphStyle()->lineBreakMode : ui::LineBreakMode::WordWrap;
    ui::TextLayout layout(s, rect.width(), font(), 0, mode, textAlignment(), rect.height());
    // Only the lines that fit the text rectangle are laid out there.
    size_t fitting = 0;
    for (const auto& line : layout.lines()) {
        // The small allowance keeps rounding from dropping a last line that fits exactly.
        if (line.origin.y + line.descent > rect.height() + 0.01) break;
        ++fitting;
    }
    // A line limit below 1 means no limit. With five lines fitting, a limit of 2 gives 2 and a
    // limit of 0 gives 5.
    const size_t n = numberOfLines() >= 1 && size_t(numberOfLines()) < fitting ? size_t(numberOfLines()) : fitting;
    if (n == 0) return std::nullopt;

    // Line origins measured upwards from the rectangle's bottom, as the layout's ascent and
    // descent bound each line.
    const double x = p.x - rect.x();
    // In a rectangle at y 15 with height 20, a point at y 18 is 3 below the top and so 17 above
    // the bottom.
    const double y = rect.height() - (p.y - rect.y());
    for (size_t i = 0; i < n; ++i) {
        const auto& line = layout.lines()[i];
        const double ox = line.origin.x, oy = rect.height() - line.origin.y;
        // Lines run downwards, so a point above this line's top that no earlier line took lies in
        // a gap or beside the text, and no later line can hold it.
        if (y > std::ceil(oy + line.ascent)) return std::nullopt;
        // Rounding the top up and the bottom down widens each line to whole points. indexForX
        // takes x from the line's own start.
        if (ox <= x && x <= ox + line.width && y >= std::floor(oy - line.descent)) return layout.indexForX(i, x - ox);
    }
    return std::nullopt;
}

std::optional<ui::TextCheckingResult> VXAttributedLabel::linkAtCharacterIndex(std::optional<size_t> index) const {
    if (!index) return std::nullopt;
    // The length test comes first: for an empty range at 0, end() - 1 would wrap to the largest
    // value and match any index.
    for (const auto& result : attributedStrings_)
        if (result.range.length > 0 && result.range.location <= *index && *index <= result.range.end() - 1) return result;
    return std::nullopt;
}

std::optional<ui::TextCheckingResult> VXAttributedLabel::linkAtPoint(ui::Point point) const {
    return linkAtCharacterIndex(characterIndexAtPoint(point));
}

// Unlike linkAtPoint, this returns the one range that was hit, not the whole result, and finds
// nothing while detection is off.
std::optional<std::pair<uint64_t, ui::TextRange>> VXAttributedLabel::detectedRangeAtPoint(ui::Point point) const {
    if (!dataDetectorEnabled_) return std::nullopt;
    const auto index = characterIndexAtPoint(point);
    if (!index) return std::nullopt;
    for (const auto& result : attributedStrings_) {
        for (size_t i = 0; i < result.numberOfRanges(); ++i) {
            const ui::TextRange range = result.rangeAtIndex(i);
            if (range.location <= *index && *index < range.end()) return std::pair{result.resultType, range};
        }
    }
    return std::nullopt;
}

std::optional<VXAttributedLabelClickedTextInfo> VXAttributedLabel::textInfoAtPoint(ui::Point point) const {
    const auto found = detectedRangeAtPoint(point);
    if (!found) return std::nullopt;
    // The range counts UTF-16 units, so the text has to be cut in those units.
    return VXAttributedLabelClickedTextInfo{
        found->first, base::text::utf16Substring(originalString_.value_or(""), found->second.location, found->second.length)};
}

ui::TextRange VXAttributedLabel::textRangeAtPoint(ui::Point point) const {
    const auto found = detectedRangeAtPoint(point);
    return found ? found->second : ui::TextRange{};
}

void VXAttributedLabel::setTextHighlighted(bool highlighted, ui::Point point) {
    // Highlighting a point with no item under it stores an empty range, which clears an earlier
    // highlight just as false does.
    rangeOfTextHighlighted_ = highlighted ? textRangeAtPoint(point) : ui::TextRange{};
    // Only the styles change, so the text is rebuilt from the matches at hand without running the
    // detector again.
    generateAttributedString();
}

void VXAttributedLabel::handleTap(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    const auto result = linkAtPoint(recognizer.locationInView(this));
    auto target = delegate.lock();
    if (result) {
        // A tap on a detected item is never reported as a tap on the label, even when there is no
        // delegate method for its type.
        if (!target) return;
        if (result->resultType == ui::TextCheckingTypePhoneNumber)
            target->attributedLabelDidSelectLinkWithPhoneNumber(*this, result->phoneNumber);
        else if (result->resultType == ui::TextCheckingTypeLink)
            target->attributedLabelDidSelectLinkWithURL(*this, result->URL);
        return;
    }
    // Passes the whole original text, even if only part of it is laid out.
    if (target) target->attributedLabelDidTapLabel(*this, originalString_.value_or(""));
}
