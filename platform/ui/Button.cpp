/*
 * Shows a title, an image and a background that depend on the control's state. Setters store
 * values in maps keyed by state bits, and lookup() chooses the one to show, falling back to other
 * states when there is no exact entry. refresh() copies the choice into the label and image view
 * and asks for layout, which does the copy once more and then places both subviews. Title
 * measuring reads the label, not the maps, so the label has to be up to date before sizes are
 * asked for. The background has no subview and is painted by draw().
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace ui {

Button::Button(Rect frame, ButtonType type) : Control(frame), type_(type) {}

std::shared_ptr<Button> Button::make(ButtonType type, Rect frame) {
    auto b = std::make_shared<Button>(frame, type);
    // Creates both subviews up front. A button built through the constructor alone has neither
    // until an accessor or a setter asks for them.
    b->titleLabel();
    b->imageView();
    return b;
}

template <typename T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
    // An exact match wins. Selected plus highlighted next tries selected, and then, like other
    // states, normal. With entries for normal and highlighted alone, a selected and highlighted
    // button therefore shows the normal one.
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (state == (ControlStateSelected | ControlStateHighlighted)) {
        if (auto it = values.find(ControlStateSelected); it != values.end()) return it->second;
    }
    if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

std::shared_ptr<Label> Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setFont(Font::systemFont(type_ == ButtonType::System ? 15 : 18));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setLineBreakMode(LineBreakMode::TruncatingMiddle);
        titleLabel_->setUserInteractionEnabled(false);
        addSubview(titleLabel_);
        // titleLabel_ is already set here, so showState() finds the new label and fills it with
        // values stored earlier, such as a title colour.
        refresh();
    }
    return titleLabel_;
}

// Unlike titleLabel(), this does not create the label, so it returns null until one exists.
const View* Button::textSubview() const {
    return titleLabel_.get();
}

std::shared_ptr<ImageView> Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        imageView_->setContentMode(ContentMode::Center);
        // Index 0 places the image view beneath the title label, whichever of the two was created
        // first.
        insertSubview(imageView_, 0);
        refresh();
    }
    return imageView_;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    if (title)
        titles_[state] = *title;
    else
        titles_.erase(state);
    titleLabel();
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
    // An attributed title wins even when it is found by fallback: one set for normal hides a plain
    // title set for highlighted. showState() keeps the same order, so this reports what the label
    // shows.
    if (auto attributed = lookup(attributedTitles_, state)) return attributed->string();
    return lookup(titles_, state);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    if (title)
        attributedTitles_[state] = *title;
    else
        attributedTitles_.erase(state);
    titleLabel();
    refresh();
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color)
        titleColors_[state] = *color;
    else
        titleColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
    return lookup(titleColors_, state);
}

Color Button::currentTitleColor() const {
    // A colour found through lookup() ends the search, so setting one for normal also turns off
    // the grey and faded looks below for states without their own colour.
    if (auto c = titleColorForState(state())) return *c;
    if (type_ == ButtonType::System) {
        Color tint = tintColor().value_or(Color::rgb(0, 122 / 255.0, 1));
        // Tested before the highlight, so a disabled button is grey even while highlighted.
        if (!isEnabled()) return Color::gray();
        return isHighlighted() ? tint.withAlpha(0.2) : tint;
    }
    return Color::white();
}

void Button::setImage(std::shared_ptr<const Image> image, unsigned state) {
    if (image)
        images_[state] = std::move(image);
    else
        images_.erase(state);
    imageView();
    refresh();
}

std::shared_ptr<const Image> Button::imageForState(unsigned state) const {
    // Null images are erased rather than stored, so a null result means that neither the state nor
    // its fallbacks have an image.
    return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, unsigned state) {
    if (image)
        backgroundImages_[state] = std::move(image);
    else
        backgroundImages_.erase(state);
    refresh();
}

std::shared_ptr<const Image> Button::backgroundImageForState(unsigned state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::setEnabled(bool enabled) {
    // The base class has to take the new value first, because refresh() picks the title, colour
    // and images from state(). The selected and highlighted setters need the same order.
    Control::setEnabled(enabled);
    refresh();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    refresh();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    refresh();
}

// Puts the current state's title and image into the subviews and lays them out again.
void Button::refresh() {
    showState();
    setNeedsLayout();
}

// Puts the current state's title and image into the subviews.
void Button::showState() {
    const unsigned s = state();
    if (titleLabel_) {
        if (auto attributed = lookup(attributedTitles_, s))
            titleLabel_->setAttributedText(*attributed);
        else
            titleLabel_->setText(lookup(titles_, s).value_or(""));
        titleLabel_->setTextColor(currentTitleColor());
    }
    if (imageView_) {
        imageView_->setImage(imageForState(s));
        // Dims the image to 0.7 while pressed, unless an image was set for highlighted, which
        // already shows the press. The other branch puts the alpha back to 1 on release.
        imageView_->setAlpha(
            isHighlighted() && adjustsImageWhenHighlighted && !images_.count(ControlStateHighlighted) ? 0.7
                                                                                                      : 1.0);
    }
}

Size Button::titleSize() const {
    if (!titleLabel_ || titleLabel_->text().empty()) return {0, 0};
    // A plain title is measured once per text and font: layout asks for it several times.
    const bool plain = !titleLabel_->attributedText();
    if (plain && titleMeasure_ && titleMeasure_->text == titleLabel_->text() &&
        titleMeasure_->font == titleLabel_->font())
        return titleMeasure_->size;
    // The huge box keeps the button's own width out of the measurement; titleRectForContentRect()
    // narrows the result later.
    const Size s = boundingSize(titleLabel_->displayText(), {1e7, 1e7}, 0, titleLabel_->font());
    if (plain) titleMeasure_ = TitleMeasure{titleLabel_->text(), titleLabel_->font(), s};
    return s;
}

Size Button::imageSize() const {
    auto image = imageForState(state());
    return image ? image->size() : Size{0, 0};
}

// Image and title side by side, centred as a group in the content rectangle. A Fill alignment
// stretches the image over what the title leaves of that direction (its image view's content
// mode then decides how the picture fills it).
Rect Button::imageRectForContentRect(const Rect& content) const {
    const Size img = imageSize();
    const Size title = titleSize();
    const double total = img.width + title.width;
    // In a content area 200 wide from 0, a 20 wide image and a 60 wide title make 80, so the image
    // starts at 100 - 40 = 60 and the title at 80.
    double x = content.midX() - total / 2;
    double width = img.width;
    if (contentHorizontalAlignment == ControlContentHorizontalAlignment::Left) x = content.minX();
    if (contentHorizontalAlignment == ControlContentHorizontalAlignment::Right) x = content.maxX() - total;
    // The width check leaves a button without an image alone, as there is nothing to stretch. With
    // content 200 and title 60, the image gets 140.
    if (contentHorizontalAlignment == ControlContentHorizontalAlignment::Fill && img.width > 0) {
        x = content.minX();
        width = std::max(0.0, content.width() - title.width);
    }
    double y = content.midY() - img.height / 2;
    double height = img.height;
    if (contentVerticalAlignment == ControlContentVerticalAlignment::Fill && img.height > 0) {
        y = content.minY();
        height = content.height();
    }
    // Insets come last and touch this rectangle alone, so moving the image does not shift the
    // title. The title's insets work the same way.
    return Rect::make(x, y, width, height).inset(imageEdgeInsets);
}

Rect Button::titleRectForContentRect(const Rect& content) const {
    const Size img = imageSize();
    Size title = titleSize();
    // The image keeps its width and the title gives way: with content 100, image 20 and title 150,
    // the title gets 80. The inner max stops the width from going negative when the image is wider
    // than the content.
    title.width = std::min(title.width, std::max(0.0, content.width() - img.width));
    const double total = img.width + title.width;
    double x = content.midX() - total / 2 + img.width;
    if (contentHorizontalAlignment == ControlContentHorizontalAlignment::Left) x = content.minX() + img.width;
    if (contentHorizontalAlignment == ControlContentHorizontalAlignment::Right)
        x = content.maxX() - title.width;
    return Rect::make(x, content.midY() - title.height / 2, title.width, title.height).inset(titleEdgeInsets);
}

void Button::layoutSubviews() {
    // Only shows the state: marking the layout again here would lay the button out on every pass.
    showState();
    const Rect content = contentRectForBounds(bounds());
    if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
    if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

// The offered size is ignored. An image of 20 by 20 and a title of 60.3 by 18 with side insets of
// 10 give 100.3 by 20, rounded up to 101 by 20. A background image can raise either dimension but
// not reduce it. The separate image and title insets are not counted.
Size Button::sizeThatFits(Size) const {
    const Size img = imageSize();
    const Size title = titleSize();
    const auto& e = contentEdgeInsets;
    Size s{img.width + title.width + e.left + e.right, std::max(img.height, title.height) + e.top + e.bottom};
    if (auto bg = backgroundImageForState(state())) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    return {std::ceil(s.width), std::ceil(s.height)};
}

void Button::draw(Canvas& canvas, const Rect& rect) const {
    // Draws over the full background rectangle, not just the rect passed in. With no image for the
    // state or its fallbacks, nothing is painted here.
    if (auto bg = backgroundImageForState(state())) canvas.drawImage(*bg, backgroundRectForBounds(bounds()));
}

}  // namespace ui
