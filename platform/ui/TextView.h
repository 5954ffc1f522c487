#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/PropertyObservers.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextLayout;
class TextView;

inline constexpr const char* kTextViewTextDidBeginEditingNotification =
    "TextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "TextViewTextDidEndEditingNotification";

class TextViewDelegate {
  public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
    virtual void textViewDidBeginEditing(TextView& view) {}
    virtual bool textViewShouldEndEditing(TextView& view) { return true; }
    virtual void textViewDidEndEditing(TextView& view) {}
    // range in UTF-16 units; "\n" is the return key.
    virtual bool shouldChangeTextInRange(TextView& view, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual void textViewDidChange(TextView& view) {}
    virtual void textViewDidChangeSelection(TextView& view) {}
};

// A multi-line text. The caret sits at the end of the selected range; typing replaces the
// selection, asks the delegate about what was typed, and then tells the delegate and posts the
// text-did-change notification. Setting the text in code does neither, but tells the text's
// observers. A tap while editing moves the caret.
//
// It is a scroll view of its text, as on the phone: the content is the laid-out text with its
// container insets, and the view's coordinates (caret and selection rectangles, touches) are
// those of the content. A drag and the wheel scroll a text taller than the view. While it is
// edited it keeps the caret's line in sight: as it becomes first responder (a tap aside, which
// leaves the text where it was), as text is typed, pasted or deleted, as a key moves the caret,
// and as the view changes size.
//
// An editable view is an input and holds no more text than it can show: at most
// KeyInput::kMaxTextLines lines as written and kMaxTextBytes bytes. A text set in code (a
// restored draft) keeps what fits of its start, and typing or a paste brings in what fits. A
// view that only shows keeps its whole text (copying from it copies all of it); its layout
// shows what TextLayout takes of it. The layout is kept from draw to draw until the text,
// font, alignment or width changes.
class TextView : public ScrollView, public KeyInput, public ObservableText {
  public:
    explicit TextView(Rect frame = {});
    ~TextView() override;
    std::string className() const override { return "TextView"; }

    const std::string& text() const override { return text_; }
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);
    Font font = Font::systemFont(12);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    // Whether it is an input. Made editable, it keeps what an input holds of its text.
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool selectable = true;
    EdgeInsets textContainerInset{8, 0, 8, 0};
    double lineFragmentPadding = 5;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    bool enablesReturnKeyAutomatically = false;

    TextRange selectedRange() const override { return selectedRange_; }
    void setSelectedRange(TextRange range) override;
    // The laid-out text's size plus the container insets, as wide as the view.
    Size contentSize() const override;
    // Scrolls as little as brings the line of the range's end into sight, with the container's
    // insets above and below it, within the content.
    void scrollRangeToVisible(TextRange range);
    // Where the caret is drawn for UTF-16 positions, in the view's coordinates (the content's).
    std::vector<Rect> caretRectsForPositions(const std::vector<size_t>& positions) const override;
    // What selecting range would highlight, in the view's coordinates: one rectangle per line
    // fragment the range reaches (container insets and line fragment padding applied); line
    // breaks alone give none.
    std::vector<Rect> selectionRectsForRange(TextRange range) const override;
    bool isMultiLine() const override { return true; }
    size_t positionOnAdjacentLine(size_t position, int direction) const override;
    TextRange lineRangeAt(size_t position) const override;

    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Editing ends however the view stopped being first responder.
    void didResignFirstResponder() override;
    bool isTextInput() const override { return true; }
    void touchesEnded(const Touches& touches) override;

    void insertText(const std::string& text) override;
    bool hasText() const override { return !text_.empty(); }
    void replaceCharacters(TextRange range, const std::string& text) override;
    // The return key is enabled unless it waits for text.
    bool isReturnKeyEnabled() const { return !enablesReturnKeyAutomatically || !text_.empty(); }
    std::string accessibilityText() const override { return text_; }

    Size sizeThatFits(Size size) const override;
    void setFrame(const Rect& frame) override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  protected:
    size_t positionAtPoint(Point point) const override;
    void caretMovedByKey(size_t position) override;

  private:
    AttributedString displayText() const;
    // The width the text wraps at in a view as wide as viewWidth.
    double textWidth(double viewWidth) const;
    // The text laid out as it is drawn, in text-container coordinates.
    const TextLayout& layout() const;
    // The line of layout that holds position (the last for the end).
    static size_t lineIndexOf(const TextLayout& layout, size_t position);

    // What an input keeps of text: all of it while the view only shows.
    std::string_view heldPart(std::string_view text) const;
    // The offset brought back within the content, which may have shrunk.
    void keepOffsetWithinContent();

    std::string text_;
    std::optional<AttributedString> attributedText_;
    TextRange selectedRange_;
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
    bool editing_ = false;
    // A tap is beginning the editing: the text stays where the person saw it.
    bool focusingByTap_ = false;
    // The kept layout and what it was made for; a change of the text drops it. Shared with the
    // recordings of the window that drew it, which know a kept layout again by its address.
    mutable std::shared_ptr<const TextLayout> laid_;
    mutable double laidWidth_ = 0;
    mutable Font laidFont_ = font;
    mutable TextAlignment laidAlignment_ = TextAlignment::Left;
};

}  // namespace ui
