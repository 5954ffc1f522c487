/*
 * Builds resume form rows in one of two shapes and lays them out by hand. The factories set the
 * shared caption and icon first, then add either a field or a text view to the content view and
 * keep it in the matching member; layoutSubviews picks the shape by whether textView_ is set. The
 * frames are set there, after the base layout, so they follow the cell's size.
 */
#include "Classes/Kit/forms/KQResumeFormCell.h"

#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kFormCellMargin = 15;
constexpr double kIconSide = 8;
constexpr double kTextViewTop = 34;

const ui::Color kCaptionColor = ui::Color::rgb255(51, 51, 51);
const ui::Color kValueColor = ui::Color::rgb255(102, 102, 102);
const ui::Color kEmptyIconColor = ui::Color::rgb255(204, 204, 204);

}  // namespace

KQResumeFormCell::KQResumeFormCell() {
    // A tap still selects the row, which chooser rows depend on; it just leaves no highlight.
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void KQResumeFormCell::setCaption(const std::string& caption) {
    // Both images are squares of the same size, so switching the highlight changes the colour and
    // moves nothing.
    imageView()->setImage(ui::Image::withColor(kEmptyIconColor, {kIconSide, kIconSide}));
    imageView()->setHighlightedImage(ui::Image::withColor(KQThemeColor(), {kIconSide, kIconSide}));
    textLabel()->setText(caption);
    textLabel()->setFont(ui::Font::systemFont(15));
    textLabel()->setTextColor(kCaptionColor);
}

std::shared_ptr<KQResumeFormCell> KQResumeFormCell::makeField(const std::string& caption,
                                                              const std::string& outlet,
                                                              const std::string& placeholder, bool editable) {
    auto cell = std::make_shared<KQResumeFormCell>();
    cell->setCaption(caption);
    auto field = std::make_shared<ui::TextField>();
    field->setAccessibilityLabel(outlet);
    field->setPlaceholder(placeholder);
    field->font = ui::Font::systemFont(15);
    field->textColor = kValueColor;
    field->setUserInteractionEnabled(editable);
    cell->contentView()->addSubview(field);
    cell->field_ = field;
    // The arrow goes with the switched-off field: such a row is tapped, not typed into.
    if (!editable) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::shared_ptr<KQResumeFormCell> KQResumeFormCell::makeTextView(const std::string& caption,
                                                                 const std::string& outlet,
                                                                 const std::string& placeholder) {
    auto cell = std::make_shared<KQResumeFormCell>();
    cell->setCaption(caption);
    auto view = std::make_shared<PlaceholderTextView>();
    view->setAccessibilityLabel(outlet);
    view->setPlaceholder(placeholder);
    view->setFont(ui::Font::systemFont(14));
    view->textColor = kValueColor;
    cell->contentView()->addSubview(view);
    cell->textView_ = view;
    return cell;
}

void KQResumeFormCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    // 15 + 8 + 7.5 puts the caption at x = 30.5, in both shapes.
    const double captionX = kFormCellMargin + kIconSide + kFormCellMargin / 2;
    if (textView_) {
        imageView()->setFrame(
            ui::Rect::make(kFormCellMargin, (kRowHeight - kIconSide) / 2, kIconSide, kIconSide));
        textLabel()->setFrame(
            ui::Rect::make(captionX, 0, content.width() - captionX - kFormCellMargin, kRowHeight));
        // The text view starts at 34, inside the caption's 44-point band, and leaves 7.5 below it:
        // a content height of 120 gives it 78.5.
        textView_->setFrame(ui::Rect::make(captionX, kTextViewTop,
                                           content.width() - captionX - kFormCellMargin,
                                           content.height() - kTextViewTop - kFormCellMargin / 2));
        return;
    }
    const double h = content.height();
    imageView()->setFrame(ui::Rect::make(kFormCellMargin, (h - kIconSide) / 2, kIconSide, kIconSide));
    textLabel()->setFrame(ui::Rect::make(captionX, 0, kCaptionWidth, h));
    // The field starts at 30.5 + 80 = 110.5; a content width of 320 with fieldRightInset 0 leaves
    // it 202 points, and an inset of 60 leaves 142.
    const double fieldX = captionX + kCaptionWidth;
    if (field_)
        field_->setFrame(
            ui::Rect::make(fieldX, 0, content.width() - fieldX - kFormCellMargin / 2 - fieldRightInset, h));
}
