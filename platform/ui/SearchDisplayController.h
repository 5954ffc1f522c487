#pragma once

#include <memory>
#include <string>

namespace ui {

class SearchBar;
class SearchDisplayController;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

// What a search display tells; every call is optional.
class SearchDisplayDelegate {
  public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& controller) {}
    // Whether the results table reloads after the key changed.
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController& controller,
                                                                         const std::string& searchString) {
        return true;
    }
};

// Searching over a screen: once its search bar begins editing, the display becomes active and
// lays its results table over the contents screen's view, from the bar's bottom down (the
// screen's own rows stay under it), and shows the bar's cancel button. The results table asks
// its own data source and delegate, reloads when the key changes, and goes away when the
// search ends: by the cancel button (the key is cleared) or setActive(false). Ending the
// keyboard's editing leaves the display active, so results stay readable.
//
// The display holds its bar strongly and the contents screen, data source, results delegate and
// delegate weakly; make it with make() so that the bar can find it. Main thread only.
class SearchDisplayController : public std::enable_shared_from_this<SearchDisplayController> {
  public:
    static std::shared_ptr<SearchDisplayController> make(std::shared_ptr<SearchBar> searchBar,
                                                         std::weak_ptr<ViewController> contentsController);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    [[nodiscard]] const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    [[nodiscard]] std::shared_ptr<ViewController> searchContentsController() const;
    [[nodiscard]] const std::shared_ptr<TableView>& searchResultsTableView() const { return resultsTable_; }

    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);
    void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }
    [[nodiscard]] std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }

    [[nodiscard]] bool isActive() const { return active_; }
    void setActive(bool active, bool animated = false);

  private:
    friend class SearchBar;
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar, std::weak_ptr<ViewController> contents);

    void searchBarDidBeginEditing();
    void searchBarTextDidChange(const std::string& text);
    // Puts the results table over the contents screen, below the bar.
    void layResultsTable();

    std::shared_ptr<SearchBar> searchBar_;
    std::weak_ptr<ViewController> contents_;
    std::shared_ptr<TableView> resultsTable_;
    std::weak_ptr<SearchDisplayDelegate> delegate_;
    bool active_ = false;
};

}  // namespace ui
