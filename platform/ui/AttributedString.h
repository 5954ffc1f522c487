#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncatingHead, TruncatingTail, TruncatingMiddle };
enum class UnderlineStyle { None = 0, Single = 1, Thick = 2, Double = 9 };

// A range of UTF-16 code units, as the phone counts text.
struct TextRange {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    double lineSpacing = 0;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The attributes of one run. Absent values fall back to what the drawing view gives
// (its font, its colour).
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    UnderlineStyle underlineStyle = UnderlineStyle::None;
    std::optional<Color> underlineColor;
    std::optional<ParagraphStyle> paragraphStyle;
    // Wrapping moves the run to the next line as a whole instead of breaking it (a topic, a
    // name); a run longer than a line still breaks where it must.
    bool keepsTogether = false;
    // Attributes of the app's own, by name.
    std::map<std::string, std::any> custom;
};

// Text with attributes over ranges.
class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    size_t length() const { return length_; }  // UTF-16 units
    bool empty() const { return text_.empty(); }

    void append(const AttributedString& other);
    // The first `bytes` bytes of the text (a cut at a character's start) with the runs over them.
    AttributedString prefix(size_t bytes) const;
    void append(const std::string& text, const TextAttributes& attributes = {});
    // Sets (replaces) the given attribute kinds over range; others stay.
    void setFont(const Font& font, TextRange range);
    void setFont(const Font& font) { setFont(font, {0, length_}); }
    void setForegroundColor(const Color& color, TextRange range);
    void setUnderline(UnderlineStyle style, std::optional<Color> color, TextRange range);
    void setParagraphStyle(const ParagraphStyle& style, TextRange range);
    void setCustom(const std::string& name, std::any value, TextRange range);
    void setKeepsTogether(TextRange range);
    // Replaces every attribute over range with the given ones.
    void setAttributes(const TextAttributes& attributes, TextRange range);

    const std::vector<Run>& runs() const { return runs_; }
    // The attributes at a UTF-16 index (the last run's for the end).
    const TextAttributes* attributesAt(size_t index) const;
    // The first paragraph style set anywhere, if any.
    std::optional<ParagraphStyle> paragraphStyle() const;

private:
    template <typename Fn>
    void modify(TextRange range, Fn&& fn);
    std::string text_;
    size_t length_ = 0;
    std::vector<Run> runs_;
};

}  // namespace ui
