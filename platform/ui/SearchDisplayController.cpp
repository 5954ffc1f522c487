/*
 * Runs a search session for a bar: it switches between active and inactive, and covers the
 * contents screen with a results table in between. The bar calls in when editing begins, when the
 * key changes and when cancel is pressed; setActive() does the switching and tells the delegate
 * before and after. The table is created once and kept for the display's whole life, so its data
 * source and delegate can be set before any search starts.
 */
#include "platform/ui/SearchDisplayController.h"

#include <algorithm>

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

std::shared_ptr<SearchDisplayController> SearchDisplayController::make(
    std::shared_ptr<SearchBar> searchBar, std::weak_ptr<ViewController> contents) {
    // The constructor is private, so make_shared cannot reach it. The bar's weak link needs an
    // existing shared owner, so it is set only after construction; a second display made for the
    // same bar takes the link over from the first.
    std::shared_ptr<SearchDisplayController> display(
        new SearchDisplayController(std::move(searchBar), std::move(contents)));
    if (display->searchBar_) display->searchBar_->display_ = display;
    return display;
}

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 std::weak_ptr<ViewController> contents)
    : searchBar_(std::move(searchBar)),
      contents_(std::move(contents)),
      resultsTable_(std::make_shared<TableView>(Rect{}, TableViewStyle::Plain)) {
    resultsTable_->setAccessibilityLabel("searchResultsTableView");
    // It hides the screen under it while searching.
    resultsTable_->setBackgroundColor(Color::white());
    resultsTable_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

SearchDisplayController::~SearchDisplayController() {
    // The superview shares ownership of the table, which would otherwise stay on screen after a
    // display destroyed in mid-search.
    resultsTable_->removeFromSuperview();
}

std::shared_ptr<ViewController> SearchDisplayController::searchContentsController() const {
    return contents_.lock();
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    resultsTable_->setDataSource(std::move(dataSource));
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    resultsTable_->setDelegate(std::move(delegate));
}

void SearchDisplayController::setActive(bool active, bool) {
    if (active == active_) return;
    auto keep = shared_from_this();
    // Locked once, so the same delegate hears both the "will" and the "did" call even if it is
    // replaced in between.
    auto delegate = this->delegate();
    if (active) {
        if (delegate) delegate->searchDisplayControllerWillBeginSearch(*this);
        // Set after the "will" call, so isActive() still answers false inside it; the ending
        // likewise answers true until its own "will" call is over.
        active_ = true;
        if (searchBar_) searchBar_->setShowsCancelButton(true);
        layResultsTable();
        resultsTable_->reloadData();
        if (delegate) delegate->searchDisplayControllerDidBeginSearch(*this);
        return;
    }
    if (delegate) delegate->searchDisplayControllerWillEndSearch(*this);
    // Cleared before the bar is touched: giving up the keyboard can call back into the bar's
    // delegate, and a setActive(false) made from there then returns at once.
    active_ = false;
    if (searchBar_) {
        searchBar_->resignFirstResponder();
        searchBar_->setShowsCancelButton(false);
        searchBar_->setText("");
    }
    resultsTable_->removeFromSuperview();
    if (delegate) delegate->searchDisplayControllerDidEndSearch(*this);
}

// Editing can begin again during an active search, after the keyboard was put away; the table and
// its rows then stay as they are.
void SearchDisplayController::searchBarDidBeginEditing() {
    if (!active_) setActive(true);
}

void SearchDisplayController::searchBarTextDidChange(const std::string& text) {
    auto delegate = this->delegate();
    if (!active_) return;
    // Without a delegate the table reloads on every change. A delegate that answers false keeps
    // the old rows, for instance until results that arrive later are ready.
    if (!delegate || delegate->searchDisplayControllerShouldReloadTableForSearchString(*this, text))
        resultsTable_->reloadData();
}

void SearchDisplayController::layResultsTable() {
    auto contents = contents_.lock();
    if (!contents) return;
    auto screen = contents->view();
    auto holder = screen->superview();
    // Over the screen's area below the bar; on the screen itself when nothing holds it.
    View* space = holder ? holder.get() : screen.get();
    // The area must be in the coordinates of the view that will hold the table: the screen's frame
    // within its holder, or its bounds when the table goes on the screen itself.
    Rect area = holder ? screen->frame() : screen->bounds();
    if (searchBar_ && searchBar_->superview()) {
        const double barBottom = searchBar_->convertRectToView(searchBar_->bounds(), space).maxY();
        // With a screen from y 64 to 480 in its holder and a bar 44 high at its top, the bar ends
        // at 108 and the table gets the remaining 372. A bar scrolled off above gives the whole
        // area, one below it a height of zero.
        const double top = std::clamp(barBottom, area.minY(), area.maxY());
        area = Rect::make(area.minX(), top, area.width(), area.maxY() - top);
    }
    resultsTable_->setFrame(area);
    if (holder)
        holder->insertSubviewAbove(resultsTable_, screen.get());
    else
        screen->addSubview(resultsTable_);
}

}  // namespace ui
