/*
 * Declares a control whose look depends on its state. Each kind of per-state value has a map of
 * its own, keyed by the unsigned state mask, and currentTitle, currentImage and
 * currentBackgroundImage pass the mask that state() returns now to the matching getter. Layout
 * starts from the bounds: contentRectForBounds takes off the content insets, and the title and
 * image methods are handed a content rectangle to place their part in. A subclass can move one
 * part by overriding one of these.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

namespace ui {

// Forward declarations are enough because the header just holds shared pointers to these types;
// code that calls into a label or image view needs their full headers.
class Label;
class ImageView;

enum class ButtonType { Custom, System };

// A control with a title, an image and a background image per state. Values missing for a
// state fall back to the normal state's; the selected-and-highlighted state falls back to
// selected. The title label and the image view are real subviews, laid out in
// layoutSubviews through the overridable rectangle methods.
class Button : public Control {
  public:
    explicit Button(Rect frame = {}, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> make(ButtonType type = ButtonType::Custom, Rect frame = {});
    std::string className() const override { return "Button"; }
    ButtonType buttonType() const { return type_; }

    void setTitle(std::optional<std::string> title, unsigned state = ControlStateNormal);
    std::optional<std::string> titleForState(unsigned state) const;
    void setAttributedTitle(std::optional<AttributedString> title, unsigned state = ControlStateNormal);
    void setTitleColor(std::optional<Color> color, unsigned state = ControlStateNormal);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const Image> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const Image> backgroundImageForState(unsigned state) const;

    // Looked up at the time of the call, so the result follows a state change without anything
    // being stored.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }
    std::shared_ptr<const Image> currentBackgroundImage() const { return backgroundImageForState(state()); }
    Color currentTitleColor() const;

    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<ImageView> imageView();
    // A button with no title for its state reports an empty string rather than no value.
    std::string accessibilityText() const override { return currentTitle().value_or(""); }
    const View* textSubview() const override;

    EdgeInsets contentEdgeInsets;
    EdgeInsets titleEdgeInsets;
    EdgeInsets imageEdgeInsets;
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;

    virtual Rect backgroundRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect contentRectForBounds(const Rect& bounds) const { return bounds.inset(contentEdgeInsets); }
    virtual Rect titleRectForContentRect(const Rect& contentRect) const;
    virtual Rect imageRectForContentRect(const Rect& contentRect) const;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void draw(Canvas& canvas, const Rect& rect) const override;

  private:
    // Static and given the map as an argument, so one rule can serve maps of different value
    // types.
    template <typename T>
    static std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state);
    void refresh();
    void showState();
    Size titleSize() const;
    Size imageSize() const;

    struct TitleMeasure {
        std::string text;
        Font font;
        Size size;
    };
    // Mutable so that const methods can store a measurement. The text and font are kept beside the
    // size because the size holds just for that pair.
    mutable std::optional<TitleMeasure> titleMeasure_;
    ButtonType type_;
    // The key is a whole mask, so a combination of states is an entry of its own, separate from
    // the entries of its single bits.
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, AttributedString> attributedTitles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, std::shared_ptr<const Image>> images_;
    std::map<unsigned, std::shared_ptr<const Image>> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
};

}  // namespace ui
