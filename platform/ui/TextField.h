#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/PropertyObservers.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextField;
class TextLayout;

inline constexpr const char* kTextFieldTextDidBeginEditingNotification =
    "TextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification =
    "TextFieldTextDidEndEditingNotification";

// Optional answers of a field's delegate; the defaults allow everything.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
    virtual void textFieldDidBeginEditing(TextField& field) {}
    virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
    virtual void textFieldDidEndEditing(TextField& field) {}
    // range in UTF-16 units of the current text.
    virtual bool shouldChangeCharactersInRange(TextField& field, TextRange range,
                                               const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& field) { return true; }
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// A one-line editable text. Typing (insertText/deleteBackward, as the keyboard sends it)
// replaces the selection, asks the delegate, sends EditingChanged and posts the
// text-did-change notification; setting the text in code does neither, as on the phone, but
// tells the text's observers. Editing begins with the caret after the text; a tap while
// editing moves it. While editing, a text wider than the field slides so that the caret shows.
// It holds at most kMaxTextLines lines and kMaxTextBytes bytes: a text set in code keeps what
// fits of its start.
class TextField : public Control, public KeyInput, public ObservableText {
  public:
    using Control::Control;
    std::string className() const override { return "TextField"; }

    const std::string& text() const override { return text_; }
    void setText(const std::string& text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    void setPlaceholder(std::optional<std::string> placeholder) { placeholder_ = std::move(placeholder); }
    Color placeholderColor = Color::white(0.7);
    Font font = Font::systemFont(17);
    Color textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Left;
    TextBorderStyle borderStyle = TextBorderStyle::None;
    TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
    bool secureTextEntry = false;
    bool clearsOnBeginEditing = false;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;

    std::shared_ptr<View> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    std::shared_ptr<View> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);

    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    // Responder: a tap focuses the field; the delegate may refuse.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Editing ends however the field stopped being first responder.
    void didResignFirstResponder() override;
    bool isTextInput() const override { return true; }
    void touchesEnded(const Touches& touches) override;

    // Typing.
    void insertText(const std::string& text) override;
    bool hasText() const override { return !text_.empty(); }
    TextRange selectedRange() const override { return selectedRange_; }
    void setSelectedRange(TextRange range) override;
    void replaceCharacters(TextRange range, const std::string& text) override;
    bool allowsCopy() const override { return !secureTextEntry; }
    std::vector<Rect> caretRectsForPositions(const std::vector<size_t>& positions) const override;
    std::vector<Rect> selectionRectsForRange(TextRange range) const override;
    // The clear button.
    void clear();

    // The text as drawn (bullets for secure entry).
    std::string displayedText() const;
    std::string accessibilityText() const override {
        return text_.empty() ? placeholder_.value_or("") : text_;
    }
    std::optional<std::string> placeholderText() const override { return placeholder_; }
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;
    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& rect) const override;
    Size sizeThatFits(Size size) const override;

  protected:
    size_t positionAtPoint(Point point) const override;

  private:
    bool shows(TextFieldViewMode mode) const;
    // Where the text's first character starts while it is drawn in rect, and the line's
    // height; the editing caret's slide included.
    double textOriginX(const TextLayout& layout, const Rect& rect) const;
    double lineHeight(const TextLayout& layout) const;
    // The text as drawn, laid out on one line; kept until what is drawn or the font changes, so
    // that the caret's phases and the keys that only move it lay out nothing, and a recording of
    // the window knows it again.
    const std::shared_ptr<const TextLayout>& layout() const;

    std::string text_;
    TextRange selectedRange_;
    std::optional<std::string> placeholder_;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
    mutable std::shared_ptr<const TextLayout> laid_;
    mutable std::string laidText_;
    mutable Font laidFont_ = font;
};

// Shared by the field and the text view: text with the UTF-16 range replaced.
std::string replacingRange(const std::string& text, TextRange range, const std::string& replacement);

}  // namespace ui
