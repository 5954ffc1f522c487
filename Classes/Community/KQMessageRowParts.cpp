/*
 * Supplies the pieces the comment and mention cells are built from: the cell's base look, a
 * header, a text view, a status view, and reuse of cells. The add functions put the new view into
 * the given content view and also return it, so the cell can keep its own reference.
 */
#include "Classes/Community/KQMessageRowParts.h"

#include "Classes/Community/KQCommentContentView.h"
#include "Classes/Community/KQCommentHeaderView.h"
#include "Classes/Community/KQSkipCommentCell.h"
#include "Classes/Community/KQSkipMentionsCell.h"
#include "Classes/Community/KQStatusTextView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TableView.h"

namespace KQMessageRowParts {

void setUpCell(ui::TableViewCell& cell) {
    cell.setBackgroundColor(ui::Color::white());
    cell.selectionStyle = ui::TableViewCellSelectionStyle::None;
}

// The nib is registered before it is loaded by name. The result is null, and nothing is added, if
// the nib does not yield a header view, so callers must allow for that.
std::shared_ptr<KQCommentHeaderView> addHeader(ui::View& content) {
    KQCommentHeaderView::registerNib();
    auto header = std::dynamic_pointer_cast<KQCommentHeaderView>(ui::Nib::loadNibNamed(KQCommentHeaderView::kNibName));
    if (header) content.addSubview(header);
    return header;
}

std::shared_ptr<KQStatusTextView> addText(ui::View& content, const char* outlet) {
    auto text = std::make_shared<KQStatusTextView>();
    text->setAccessibilityLabel(outlet);
    content.addSubview(text);
    return text;
}

std::shared_ptr<KQCommentContentView> addStatusView(ui::View& content) {
    KQCommentContentView::registerNib();
    auto status =
        std::dynamic_pointer_cast<KQCommentContentView>(ui::Nib::loadNibNamed(KQCommentContentView::kNibName));
    if (status) content.addSubview(status);
    return status;
}

template <class Cell>
std::shared_ptr<Cell> dequeue(ui::TableView& table) {
    // A cell of another type under the same identifier fails the cast and is replaced by a new
    // one, as when the table has none to reuse.
    if (auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(Cell::kReuseIdentifier)))
        return cell;
    return std::make_shared<Cell>();
}

// dequeue is defined in this source file, so another cell type needs its own instantiation here.
template std::shared_ptr<KQSkipCommentCell> dequeue<KQSkipCommentCell>(ui::TableView& table);
template std::shared_ptr<KQSkipMentionsCell> dequeue<KQSkipMentionsCell>(ui::TableView& table);

}  // namespace KQMessageRowParts
