/*
 * Answers a table from a two-level list of sections and rows, and keeps the table's bottom inset
 * in step with the keyboard. Row and title lookups go through staticSection and staticRow, which
 * check the range, so a path outside the list ends as 0, nullptr or std::nullopt. A keyboard
 * notification adjusts the inset and then scrolls to the row being edited; a begin-editing
 * notification only scrolls. The inset the keyboard added is remembered in keyboardInset_, which
 * both steps depend on.
 */
#include "platform/ui/TableViewController.h"

#include <algorithm>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace ui {

TableViewController::TableViewController(TableViewStyle style) : style_(style) {
    auto& center = base::NotificationCenter::defaultCenter();
    // Registered before any view exists, so the handlers have to cope with a screen that is not
    // loaded yet.
    center.addObserver(this, kKeyboardWillChangeFrameNotification,
                       [this](const base::Notification& notification) {
                           keyboardWillChangeFrame(notification.value<Rect>("endFrame"));
                       });
    // Another input of the form taking over while the keyboard stays up.
    for (const char* began :
         {kTextFieldTextDidBeginEditingNotification, kTextViewTextDidBeginEditingNotification})
        center.addObserver(this, began,
                           [this](const base::Notification&) { scrollFirstResponderAboveKeyboard(); });
}

TableViewController::~TableViewController() {
    // The handlers capture a raw this and must not outlive the controller.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void TableViewController::keyboardWillChangeFrame(const Rect& endFrame) {
    // isViewLoaded is asked first because tableView() would load the view, and a keyboard
    // notification must not do that for a screen not yet shown.
    auto table = isViewLoaded() ? tableView() : nullptr;
    if (!table) return;
    const Window* window = table->window();
    double covered = 0;
    // No window, an empty frame, or a keyboard top at or below the window's bottom edge leaves
    // covered at 0, which takes the inset back further down.
    if (window && !endFrame.isEmpty() && endFrame.minY() < window->bounds().height()) {
        const Rect shown = table->convertRectToView(table->bounds(), nullptr);
        // For a table ending at y 568 and a keyboard starting at 352, covered is 216. The clamp
        // gives 0 for a table that ends above the keyboard and at most the table's own height.
        covered = std::clamp(shown.maxY() - endFrame.minY(), 0.0, shown.height());
    }
    // Only the change since the last notification is applied, so a bottom inset set by the screen
    // survives. With 10 of its own, a 216 keyboard makes 226, growing to 252 makes 226 + 252 - 216
    // = 262, and hiding gives 10 again.
    if (covered != keyboardInset_) {
        EdgeInsets inset = table->contentInset();
        inset.bottom = std::max(0.0, inset.bottom + covered - keyboardInset_);
        table->scrollIndicatorInsets.bottom =
            std::max(0.0, table->scrollIndicatorInsets.bottom + covered - keyboardInset_);
        // Updated only after both insets have been computed from the old value.
        keyboardInset_ = covered;
        table->setContentInset(inset);
        // Scrolled further than the table now goes: back to its end.
        const Point offset = table->contentOffset();
        const double end = table->maxContentOffset().y;
        if (offset.y > end) table->setContentOffset({offset.x, end});
    }
    // Also runs when the covered height is unchanged; with no keyboard inset the call returns at
    // once.
    scrollFirstResponderAboveKeyboard();
}

void TableViewController::scrollFirstResponderAboveKeyboard() {
    auto table = isViewLoaded() ? tableView() : nullptr;
    if (!table || keyboardInset_ <= 0) return;
    const Window* window = table->window();
    // The cast gives nullptr for a first responder that is not a View, and the loop below then
    // does nothing.
    const auto* responder = window ? dynamic_cast<const View*>(window->firstResponder()) : nullptr;
    for (const View* v = responder; v && v != table.get(); v = v->superviewPtr()) {
        const auto* cell = dynamic_cast<const TableViewCell*>(v);
        // The climb goes on past a cell that is not directly in this table, such as one of a table
        // nested in a row, until it reaches this table's own cell. A responder outside the table
        // runs out of superviews and nothing scrolls.
        if (!cell || cell->superviewPtr() != table.get()) continue;
        if (auto path = table->indexPathForCell(cell))
            table->scrollToRowAtIndexPath(*path, TableViewScrollPosition::None, false);
        return;
    }
}

std::shared_ptr<TableView> TableViewController::tableView() {
    // nullptr when a subclass has loaded a view that is not a TableView, which is why callers test
    // the result.
    return std::dynamic_pointer_cast<TableView>(view());
}

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(Screen::main().bounds(), style_);
    // shared_from_this needs a shared pointer already owning the controller, so the view must not
    // be loaded from a constructor. The table gets weak references because the controller holds
    // the table as its view; strong ones would keep both alive forever.
    auto self = std::static_pointer_cast<TableViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    setView(table);
}

void TableViewController::viewWillAppear(bool animated) {
    if (!clearsSelectionOnViewWillAppear) return;
    auto table = tableView();
    if (!table) return;
    for (const auto& path : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPath(path, animated);
}

int TableViewController::addStaticSection(std::optional<std::string> headerTitle,
                                          std::optional<std::string> footerTitle) {
    staticSections_.push_back({std::move(headerTitle), std::move(footerTitle), {}});
    return int(staticSections_.size()) - 1;
}

void TableViewController::appendStaticCell(std::shared_ptr<TableViewCell> cell,
                                           std::optional<double> height) {
    if (staticSections_.empty()) addStaticSection();
    staticSections_.back().rows.push_back({std::move(cell), height});
}

// The pointer goes into the vector and is invalid once a section is added, so use it at once and
// do not store it. The same holds for staticRow when rows are added.
const TableViewController::StaticSection* TableViewController::staticSection(int section) const {
    if (section < 0 || size_t(section) >= staticSections_.size()) return nullptr;
    return &staticSections_[size_t(section)];
}

const TableViewController::StaticRow* TableViewController::staticRow(const IndexPath& indexPath) const {
    const StaticSection* section = staticSection(indexPath.section);
    if (!section || indexPath.row < 0 || size_t(indexPath.row) >= section->rows.size()) return nullptr;
    return &section->rows[size_t(indexPath.row)];
}

int TableViewController::numberOfStaticRowsInSection(int section) const {
    const StaticSection* found = staticSection(section);
    return found ? int(found->rows.size()) : 0;
}

std::shared_ptr<TableViewCell> TableViewController::staticCellAtIndexPath(const IndexPath& indexPath) const {
    const StaticRow* row = staticRow(indexPath);
    return row ? row->cell : nullptr;
}

std::optional<IndexPath> TableViewController::indexPathForStaticCell(const TableViewCell* cell) const {
    if (!cell) return std::nullopt;
    for (size_t s = 0; s < staticSections_.size(); ++s) {
        const auto& rows = staticSections_[s].rows;
        for (size_t r = 0; r < rows.size(); ++r) {
            // Matches by address, so an equal-looking copy is not found, and a cell declared twice
            // gives its first place. The third cell of the second section gives row 2, section 1.
            if (rows[r].cell.get() == cell) return IndexPath::forRow(int(r), int(s));
        }
    }
    return std::nullopt;
}

int TableViewController::numberOfSectionsInTableView(TableView& tableView) {
    // With no static sections the base answer of one section applies, so a screen with dynamic
    // rows in a single section need not override this.
    return staticSections_.empty() ? TableViewDataSource::numberOfSectionsInTableView(tableView)
                                   : numberOfStaticSections();
}

int TableViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
    return numberOfStaticRowsInSection(section);
}

std::shared_ptr<TableViewCell> TableViewController::tableViewCellForRowAtIndexPath(
    TableView&, const IndexPath& indexPath) {
    return staticCellAtIndexPath(indexPath);
}

std::optional<double> TableViewController::tableViewHeightForRowAtIndexPath(TableView&,
                                                                            const IndexPath& indexPath) {
    const StaticRow* row = staticRow(indexPath);
    // std::nullopt covers both a path outside the scene and a row declared without a height.
    return row ? row->height : std::nullopt;
}

std::optional<std::string> TableViewController::tableViewTitleForHeaderInSection(TableView&, int section) {
    const StaticSection* found = staticSection(section);
    return found ? found->headerTitle : std::nullopt;
}

std::optional<std::string> TableViewController::tableViewTitleForFooterInSection(TableView&, int section) {
    const StaticSection* found = staticSection(section);
    return found ? found->footerTitle : std::nullopt;
}

bool TableViewController::tableViewCanEditRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {
    // A single static section turns editing off for the whole table, whatever path is asked about.
    if (!staticSections_.empty()) return false;
    return TableViewDataSource::tableViewCanEditRowAtIndexPath(tableView, indexPath);
}

}  // namespace ui
