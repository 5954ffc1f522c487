#pragma once

#include <memory>

class KQCommentContentView;
class KQCommentHeaderView;
class KQStatusTextView;
namespace ui {
class TableView;
class TableViewCell;
class View;
}  // namespace ui

// The parts the comment and mention message rows are made of, each added to a cell's content
// view (nibs registered on first use), and the cell set-up they share.
namespace KQMessageRowParts {

// White, without a selection highlight.
void setUpCell(ui::TableViewCell& cell);
[[nodiscard]] std::shared_ptr<KQCommentHeaderView> addHeader(ui::View& content);
[[nodiscard]] std::shared_ptr<KQStatusTextView> addText(ui::View& content, const char* outlet);
[[nodiscard]] std::shared_ptr<KQCommentContentView> addStatusView(ui::View& content);

// A free cell of the table under its identifier, or a new one.
template <class Cell>
std::shared_ptr<Cell> dequeue(ui::TableView& table);

}  // namespace KQMessageRowParts
