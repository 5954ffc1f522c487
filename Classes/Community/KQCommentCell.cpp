/*
 * Builds a cell around one text view in an 11-point font and passes it the styled text.
 */
#include "Classes/Community/KQCommentCell.h"

#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Font.h"

KQCommentCell::KQCommentCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    auto text = std::make_shared<KQStatusTextView>();
    text->font = ui::Font::systemFont(11);
    contentView()->addSubview(text);
    textView_ = text;
    selectionStyle = ui::TableViewCellSelectionStyle::None;
}

void KQCommentCell::setAStr(std::optional<ui::AttributedString> aStr) {
    aStr_ = std::move(aStr);
    // An empty optional is passed on too, so a reused cell does not keep the previous row's text.
    if (auto text = textView_.lock()) text->setAttributedText(aStr_);
}

void KQCommentCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto text = textView_.lock()) text->setFrame(contentView()->bounds());
}
