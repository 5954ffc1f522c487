#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DataDetector.h"
#include "platform/ui/Label.h"

namespace ui {
class GestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui

class VXAttributedLabel;

// Text attributes per text-checking type (32 link, 2048 phone number).
using VXTextAttributesByType = std::map<uint64_t, ui::TextAttributes>;

// The kit's detector: finds at Unicode word boundaries whatever the caller's options.
class VXDataDetector : public ui::DataDetector {
  public:
    static constexpr uint64_t kUseUnicodeWordBoundaries = 64;
    [[nodiscard]] static std::optional<VXDataDetector> dataDetectorWithTypes(uint64_t types,
                                                                             std::string* error = nullptr);
    [[nodiscard]] uint64_t options() const { return kUseUnicodeWordBoundaries; }

  private:
    explicit VXDataDetector(ui::DataDetector detector) : ui::DataDetector(std::move(detector)) {}
};

// The detected text under a point.
struct VXAttributedLabelClickedTextInfo {
    uint64_t textCheckingType = 0;
    std::string text;
};

// A second source of attributes for detected text, asked when the label has no dictionary.
class VXAttributedDataSource {
  public:
    virtual ~VXAttributedDataSource() = default;
    virtual std::optional<ui::TextAttributes> attributeDictionaryForTextType(uint64_t type) = 0;
    virtual std::optional<ui::TextAttributes> highlightedAttributeDictionaryForTextType(uint64_t type) = 0;
};

// What the label reports of a tap; every method is optional.
class VXAttributedLabelDelegate {
  public:
    virtual ~VXAttributedLabelDelegate() = default;
    virtual void attributedLabelDidSelectLinkWithURL(VXAttributedLabel&, const std::string& url) {}
    virtual void attributedLabelDidSelectLinkWithPhoneNumber(VXAttributedLabel&, const std::string& phoneNumber) {}
    // A tap on no detected item; content is the label's originalString.
    virtual void attributedLabelDidTapLabel(VXAttributedLabel&, const std::string& content) {}
};

// A label for message text: finds links and phone numbers in its text, draws them with their
// own attributes and reports taps on them, or elsewhere on the label, to its delegate. The
// label takes touches only once its owner turns user interaction on.
//
// The attributed text is rebuilt lazily: a detection-enabled text rebuilds it at once; a new
// attribute source waits for the next read of text() or attributedText(), layout or drawing.
// With detection on, links and numbers are found, and the attributed text made, in the part of
// the text a layout shows (ui::laidOutPart); originalString keeps the whole. Main thread only.
class VXAttributedLabel : public ui::Label {
  public:
    static constexpr uint64_t kDefaultTextCheckingTypes = ui::TextCheckingTypeLink | ui::TextCheckingTypePhoneNumber;

    // Touches off, as for any label: the owner turns them on to take taps on the text.
    explicit VXAttributedLabel(ui::Rect frame = {});
    ~VXAttributedLabel() override;
    std::string className() const override { return "VXAttributedLabel"; }

    // Sources of attributes, asked in this order (A: dictionary, B: data source, C: defaults).
    [[nodiscard]] const std::optional<VXTextAttributesByType>& attributeDictionary() const { return attributeDictionary_; }
    void setAttributeDictionary(std::optional<VXTextAttributesByType> dictionary);
    [[nodiscard]] const std::optional<VXTextAttributesByType>& highlightedAttributeDictionary() const {
        return highlightedAttributeDictionary_;
    }
    void setHighlightedAttributeDictionary(std::optional<VXTextAttributesByType> dictionary);
    [[nodiscard]] const std::shared_ptr<VXAttributedDataSource>& attributeDataSource() const { return attributeDataSource_; }
    void setAttributeDataSource(std::shared_ptr<VXAttributedDataSource> dataSource);

    std::weak_ptr<VXAttributedLabelDelegate> delegate;

    // Bits of ui::TextCheckingType; 0 reads as links and phone numbers.
    [[nodiscard]] uint64_t textCheckingTypes() const { return textCheckingTypes_ ? textCheckingTypes_ : kDefaultTextCheckingTypes; }
    void setTextCheckingTypes(uint64_t types) { textCheckingTypes_ = types; }
    // The type of the last item recorded by a detection run or a default lookup; never reset.
    [[nodiscard]] uint64_t currentTextCheckingType() const { return currentTextCheckingType_; }
    [[nodiscard]] const std::optional<std::string>& originalString() const { return originalString_; }
    [[nodiscard]] bool dataDetectorEnabled() const { return dataDetectorEnabled_; }
    [[nodiscard]] bool needGenerateAttributed() const { return needGenerateAttributed_; }
    [[nodiscard]] const std::vector<ui::TextCheckingResult>& attributedStrings() const { return attributedStrings_; }
    [[nodiscard]] ui::TextRange rangeOfTextHighlighted() const { return rangeOfTextHighlighted_; }
    [[nodiscard]] const std::shared_ptr<ui::TapGestureRecognizer>& tapRecognizer() const { return tap_; }

    // The text with detection on.
    void setText(const std::string& text) { setText(text, true); }
    // With detection off only the plain text changes: the last results and the tap stay.
    void setText(const std::string& text, bool dataDetectorEnabled);
    const std::string& text() const override;
    const std::optional<ui::AttributedString>& attributedText() const;
    void layoutSubviews() override;
    void draw(ui::Canvas& canvas, const ui::Rect& rect) const override;

    void generateAttributed();
    void generateAttributedStrings();
    void generateAttributedString();

    // The label's own attribute answers (sources A, B, then the built-in defaults).
    std::optional<ui::TextAttributes> attributeDictionaryForTextType(uint64_t type);
    std::optional<ui::TextAttributes> highlightedAttributeDictionaryForTextType(uint64_t type);

    // The UTF-16 index of the character under a point (label coordinates), measured with a
    // tail-truncating text laid out as word-wrapped; none beside, above or below the lines.
    [[nodiscard]] std::optional<size_t> characterIndexAtPoint(ui::Point point) const;
    // Where the text is drawn: the text's size, centred vertically, placed by the alignment.
    [[nodiscard]] ui::Rect textRect() const;
    [[nodiscard]] std::optional<ui::TextCheckingResult> linkAtCharacterIndex(std::optional<size_t> index) const;
    [[nodiscard]] std::optional<ui::TextCheckingResult> linkAtPoint(ui::Point point) const;
    [[nodiscard]] std::optional<VXAttributedLabelClickedTextInfo> textInfoAtPoint(ui::Point point) const;
    // {0, 0} with detection off or nothing under the point.
    [[nodiscard]] ui::TextRange textRangeAtPoint(ui::Point point) const;
    void setTextHighlighted(bool highlighted, ui::Point point);

    // The tap recognizer's action.
    void handleTap(ui::GestureRecognizer& recognizer);

  private:
    void generateIfNeeded() const;
    // The type and range of the detected item under a point (detection on only).
    std::optional<std::pair<uint64_t, ui::TextRange>> detectedRangeAtPoint(ui::Point point) const;
    std::optional<ui::TextAttributes> lookup(uint64_t type, const std::optional<VXTextAttributesByType>& dictionary,
                                             bool highlighted);

    std::optional<VXTextAttributesByType> attributeDictionary_;
    std::optional<VXTextAttributesByType> highlightedAttributeDictionary_;
    std::shared_ptr<VXAttributedDataSource> attributeDataSource_;
    std::vector<ui::TextCheckingResult> attributedStrings_;
    uint64_t textCheckingTypes_ = 0;
    uint64_t currentTextCheckingType_ = 0;
    std::optional<std::string> originalString_;
    bool dataDetectorEnabled_ = false;
    bool needGenerateAttributed_ = false;
    ui::TextRange rangeOfTextHighlighted_;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
