/*
 * Builds form rows holding a text field, a button or both, and places them in the cell's content
 * view. The factories create the controls with empty frames, and layoutSubviews later sizes them
 * from the current content bounds. Which of the two members is set decides the layout, so there is
 * no separate row type to keep in step.
 */
#include "Classes/Kit/forms/KQFormCell.h"

#include <algorithm>

#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace {

// As far in as the rows' captions.
constexpr double kInset = 15;
// Space between the field and the button when a row has both.
constexpr double kGap = 10;

}  // namespace

KQFormCell::KQFormCell() {
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

std::shared_ptr<KQFormCell> KQFormCell::makeField(const std::string& outlet, const std::string& placeholder,
                                                  bool secure) {
    auto cell = std::make_shared<KQFormCell>();
    cell->field_ = KQFormControls::field(*cell->contentView(), outlet, {}, placeholder, secure);
    // The row's own lines frame it.
    cell->field_->borderStyle = ui::TextBorderStyle::None;
    return cell;
}

std::shared_ptr<KQFormCell> KQFormCell::makeFieldWithButton(const std::string& fieldOutlet,
                                                            const std::string& placeholder,
                                                            const std::string& buttonOutlet,
                                                            const std::string& buttonTitle,
                                                            std::function<void()> action) {
    // The row starts as a plain, non-secure field; adding button_ is what switches its layout to
    // the split form.
    auto cell = makeField(fieldOutlet, placeholder);
    cell->button_ =
        KQFormControls::button(*cell->contentView(), buttonOutlet, {}, buttonTitle, std::move(action));
    return cell;
}

std::shared_ptr<KQFormCell> KQFormCell::makeButton(const std::string& outlet, const std::string& title,
                                                   std::function<void()> action) {
    auto cell = std::make_shared<KQFormCell>();
    cell->button_ = KQFormControls::button(*cell->contentView(), outlet, {}, title, std::move(action));
    return cell;
}

void KQFormCell::layoutSubviews() {
    // The base class lays out first, because the content view's bounds are read right after it.
    ui::TableViewCell::layoutSubviews();
    const ui::Rect content = contentView()->bounds();
    // A content width of 320 leaves 290; below 30 the result is held at 0 so that no frame gets a
    // negative width.
    const double width = std::max(0.0, content.width() - 2 * kInset);
    const double height = content.height();
    if (field_ && button_) {
        // In a narrow row the button takes what there is and the field shrinks to 0.
        const double buttonWidth = std::min(KQFormControls::kCodeButtonWidth, width);
        button_->setFrame(ui::Rect::make(kInset + width - buttonWidth, 0, buttonWidth, height));
        field_->setFrame(ui::Rect::make(kInset, 0, std::max(0.0, width - buttonWidth - kGap), height));
    } else if (field_) {
        field_->setFrame(ui::Rect::make(kInset, 0, width, height));
    } else if (button_) {
        button_->setFrame(ui::Rect::make(kInset, 0, width, height));
    }
}
