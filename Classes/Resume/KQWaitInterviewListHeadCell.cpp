/*
 * Draws the grey day head of a section: make() builds the cell with its label, titleForDay()
 * produces the text for it, and layoutSubviews() places the label.
 */
#include "Classes/Resume/KQWaitInterviewListHeadCell.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/base/Date.h"
#include "platform/ui/Label.h"

KQWaitInterviewListHeadCell::KQWaitInterviewListHeadCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

std::shared_ptr<KQWaitInterviewListHeadCell> KQWaitInterviewListHeadCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQWaitInterviewListHeadCell>(std::move(reuseIdentifier));
    cell->setBackgroundColor(ui::Color::groupTableViewBackground());
    cell->contentView()->setBackgroundColor(ui::Color::groupTableViewBackground());
    cell->titleLabel_ = KQFormControls::label(*cell->contentView(), "titleLabel", {}, 15, ui::Color::darkGray());
    return cell;
}

// "2016/9/30" becomes "9月30日", two blanks and the name for Friday. A text that does not parse
// gives an empty title instead of the raw text.
std::string KQWaitInterviewListHeadCell::titleForDay(const std::string& day) {
    const auto date = base::dates::parse(day, "yyyy/M/d");
    return date ? base::dates::format(*date, "M月d日  EEEE") : std::string();
}

void KQWaitInterviewListHeadCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto title = titleLabel()) {
        const auto bounds = contentView()->bounds();
        // Leaves 15 at each side, 20 above and 5 below: a content view of 320 by 55 gives a label
        // of 290 by 30.
        title->setFrame(ui::Rect::make(15, 20, bounds.width() - 30, bounds.height() - 25));
    }
}
