#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/kit/services/VXSearchItemView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableViewController.h"

class VXPublicServiceProfile;
class VXPublicServiceListViewCell;

// The kit's screen for finding public-service accounts to follow by a key. Typing shows a row
// "搜索: " with the key; that row or the keyboard's search key asks the library, and the answer
// is listed with the key in green; a result opens its profile. The results table lies over the
// screen while the search display is active; the screen's own table carries only the bar.
//
// Threads: the library's answers hold the screen weakly and change it on the main queue;
// everything else is main-thread only.
class VXPublicServiceSearchViewController : public ui::TableViewController,
                                            public ui::SearchBarDelegate,
                                            public ui::SearchDisplayDelegate,
                                            public VXSearchItemDelegate {
  public:
    using ProfileList = std::vector<std::shared_ptr<VXPublicServiceProfile>>;
    static constexpr const char* kResultCellIdentifier = "public account list view cell";
    static constexpr double kSearchRowHeight = 50;
    // Added to a result row's fitting height.
    static constexpr double kResultRowPadding = 19;

    VXPublicServiceSearchViewController();
    std::string className() const override { return "VXPublicServiceSearchViewController"; }

    [[nodiscard]] const std::shared_ptr<ui::SearchBar>& mySearchBar() const { return mySearchBar_; }
    [[nodiscard]] const std::shared_ptr<ui::SearchDisplayController>& mySearchDisplayController() const {
        return mySearchDisplayController_;
    }
    // The search row, made on first use.
    [[nodiscard]] const std::shared_ptr<VXSearchItemView>& searchItem() const { return searchItem_; }
    // The last answer; none before any search and once editing begins again.
    [[nodiscard]] const std::optional<ProfileList>& searchResults() const { return searchResults_; }
    // Reloads the results table.
    void setSearchResults(std::optional<ProfileList> results);
    // The bar's text as last changed; none before any typing.
    [[nodiscard]] const std::optional<std::string>& searchKey() const { return searchKey_; }

    void startSearch();

    void viewDidLoad() override;

    // The bar, the display and the search row.
    void searchBarTextDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController& controller) override;
    void onSearchItemTapped() override;

    // Both tables; the screen's own has nothing.
    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    [[nodiscard]] bool isResultsTable(const ui::TableView& tableView) const;
    [[nodiscard]] bool hasResults() const { return searchResults_ && !searchResults_->empty(); }
    // The result of a row; null outside the answer.
    [[nodiscard]] std::shared_ptr<VXPublicServiceProfile> resultAt(const ui::IndexPath& indexPath) const;
    // The search row, made once.
    const std::shared_ptr<VXSearchItemView>& ensureSearchItem();
    void showResult(VXPublicServiceListViewCell& cell, const VXPublicServiceProfile& profile) const;
    void hideProgress();

    std::shared_ptr<ui::SearchBar> mySearchBar_;
    std::shared_ptr<ui::SearchDisplayController> mySearchDisplayController_;
    std::shared_ptr<VXSearchItemView> searchItem_;
    std::optional<ProfileList> searchResults_;
    std::optional<std::string> searchKey_;
    // Where the search's HUD was put.
    std::weak_ptr<ui::View> hudHost_;
    // Template rows measuring the results' heights, by reuse identifier.
    std::map<std::string, std::shared_ptr<VXPublicServiceListViewCell>> offscreenCells_;
};
