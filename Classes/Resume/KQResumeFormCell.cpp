/*
 * Builds the rows of the resume's entry forms and keeps each row's icon in step with its input.
 * Both factories start from the constructor, which makes the icon and the caption, and then add
 * one input. layoutSubviews tells the two kinds of row apart by which input pointer is set, and it
 * alone gives the views their frames.
 */
#include "Classes/Resume/KQResumeFormCell.h"

#include <algorithm>

#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQTheme.h"
#include "Classes/Foundation/PlaceholderTextView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kInset = 15;
constexpr double kIconSide = 10;
constexpr double kCaptionWidth = 80;
constexpr double kCaptionHeight = 30;
constexpr double kGap = 8;

}  // namespace

// The icon goes into the content view first, and markFilled takes the first image view it meets
// there. Its two states are plain coloured squares, so flipping the highlighted flag is all it
// takes to light it.
KQResumeFormCell::KQResumeFormCell() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
    icon_ = std::make_shared<ui::ImageView>(ui::Image::withColor(ui::Color::white(0.8), {kIconSide, kIconSide}));
    icon_->setHighlightedImage(ui::Image::withColor(KQThemeColor(), {kIconSide, kIconSide}));
    contentView()->addSubview(icon_);
    caption_ = KQFormControls::label(*contentView(), "", {}, 15, ui::Color::white(0.2));
}

std::shared_ptr<KQResumeFormCell> KQResumeFormCell::makeField(const std::string& caption,
                                                              const std::string& outlet,
                                                              const std::string& placeholder, bool typed) {
    auto cell = std::make_shared<KQResumeFormCell>();
    cell->caption_->setText(caption);
    cell->field_ = KQFormControls::field(*cell->contentView(), outlet, {}, placeholder);
    cell->field_->borderStyle = ui::TextBorderStyle::None;
    cell->field_->font = ui::Font::systemFont(15);
    cell->field_->setUserInteractionEnabled(typed);
    return cell;
}

std::shared_ptr<KQResumeFormCell> KQResumeFormCell::makeTextView(const std::string& caption,
                                                                 const std::string& outlet,
                                                                 const std::string& placeholder) {
    auto cell = std::make_shared<KQResumeFormCell>();
    cell->caption_->setText(caption);
    cell->textView_ = std::make_shared<PlaceholderTextView>();
    cell->textView_->setAccessibilityLabel(outlet);
    cell->textView_->setPlaceholder(placeholder);
    cell->textView_->setFont(ui::Font::systemFont(14));
    cell->contentView()->addSubview(cell->textView_);
    return cell;
}

// Works from the input alone, so a caller needs no pointer to the cell. The input has to sit
// directly beside the icon in the same parent; an input without a parent changes nothing.
void KQResumeFormCell::markFilled(const ui::View& input) {
    bool filled = false;
    if (auto* field = dynamic_cast<const ui::TextField*>(&input))
        filled = !field->text().empty();
    else if (auto* text = dynamic_cast<const ui::TextView*>(&input))
        filled = !text->text().empty();
    else
        return;
    auto parent = input.superview();
    if (!parent) return;
    for (const auto& sibling : parent->subviews()) {
        if (auto icon = std::dynamic_pointer_cast<ui::ImageView>(sibling)) {
            icon->setHighlighted(filled);
            return;
        }
    }
}

void KQResumeFormCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    const double captionLeft = kInset + kIconSide + kGap;
    // With content 50 high the caption starts at (50 - 30) / 2 = 10 and the icon at 10 + (30 - 10)
    // / 2 = 20, both centred on 25. A text row keeps the caption at 5, leaving the space below to
    // the text view.
    const double captionTop = textView_ ? 5 : (content.height() - kCaptionHeight) / 2;
    icon_->setFrame(ui::Rect::make(kInset, captionTop + (kCaptionHeight - kIconSide) / 2, kIconSide, kIconSide));
    caption_->setFrame(ui::Rect::make(captionLeft, captionTop, kCaptionWidth, kCaptionHeight));
    if (field_) {
        // The field starts at 15 + 10 + 8 + 80 = 113. Content 375 wide gives it 375 - 113 - 15 =
        // 247; content narrower than 128 gives 0 rather than a negative width.
        const double left = captionLeft + kCaptionWidth;
        field_->setFrame(ui::Rect::make(left, 0, std::max(0.0, content.width() - left - kInset), content.height()));
    }
    if (textView_) {
        // The text starts at 5 + 30 = 35, so content 130 high leaves it 130 - 35 - 5 = 90.
        const double top = captionTop + kCaptionHeight;
        textView_->setFrame(ui::Rect::make(captionLeft, top, std::max(0.0, content.width() - captionLeft - kInset),
                                           std::max(0.0, content.height() - top - 5)));
    }
}
