/*
 * Builds the row's two views once in the constructor; the content view owns them and the cell
 * holds them weakly, so each later step locks its view and skips it when it is gone.
 */
#include "Classes/Community/KQDetailCommentCell.h"

#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

KQDetailCommentCell::KQDetailCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    auto time = std::make_shared<ui::Label>();
    time->setFont(ui::Font::systemFont(11));
    time->setTextColor(ui::Color::lightGray());
    time->setAccessibilityLabel("timeLabel");
    contentView()->addSubview(time);
    timeLabel_ = time;
    auto text = std::make_shared<KQStatusTextView>();
    text->font = ui::Font::systemFont(11);
    contentView()->addSubview(text);
    textView_ = text;
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void KQDetailCommentCell::setAStr(std::optional<ui::AttributedString> aStr) {
    aStr_ = std::move(aStr);
    if (auto text = textView_.lock()) text->setAttributedText(aStr_);
}

void KQDetailCommentCell::setTime(const std::string& time) {
    if (auto label = timeLabel_.lock()) label->setText(time);
}

void KQDetailCommentCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    if (auto label = timeLabel_.lock())
        label->setFrame(ui::Rect::make(bounds.width() - kTimeWidth, 0, kTimeWidth, 16));
    // The text fills what the time column leaves: in a content view 320 wide it runs from 3 for
    // 320 - 3 - 35 = 282 points and ends at 285, where the time starts.
    if (auto text = textView_.lock())
        text->setFrame(ui::Rect::make(3, 0, bounds.width() - 3 - kTimeWidth, bounds.height()));
}
