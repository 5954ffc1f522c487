/*
 * Searches public-service accounts by a typed key and opens the profile of the one tapped. The
 * bar's text is kept in searchKey_, startSearch sends it to the library, and the answer returns
 * over the main queue to setSearchResults, which reloads the results table. While hasResults is
 * false, that table shows the tappable search item as its section header, above a hint row of zero
 * height; afterwards it shows one row per account. The screen is data source for its own table and
 * the results table alike, so the table methods ask isResultsTable first.
 */
#include "im/kit/services/VXPublicServiceSearchViewController.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceListViewCell.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "im/kit/services/VXPublicServiceSearchHintCell.h"
#include "platform/base/Queue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

using SearchScreen = VXPublicServiceSearchViewController;

namespace {
// Fuzzy: the key anywhere in an account's id or name.
constexpr int kFuzzySearch = 1;
}  // namespace

VXPublicServiceSearchViewController::VXPublicServiceSearchViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain) {}

void VXPublicServiceSearchViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto self = std::static_pointer_cast<SearchScreen>(shared_from_this());
    auto table = tableView();

    mySearchBar_ = std::make_shared<ui::SearchBar>(ui::Rect::make(0, 0, table->bounds().width(), 0));
    mySearchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
    mySearchBar_->autocapitalizationType = ui::TextAutocapitalizationType::None;
    // The frame above gives the bar a height of 0, so it must get its own height before it becomes
    // the table's header.
    mySearchBar_->sizeToFit();
    table->setTableHeaderView(mySearchBar_);

    mySearchDisplayController_ = ui::SearchDisplayController::make(mySearchBar_, self);
    mySearchDisplayController_->setDelegate(std::static_pointer_cast<ui::SearchDisplayDelegate>(self));
    mySearchDisplayController_->setSearchResultsDataSource(
        std::static_pointer_cast<ui::TableViewDataSource>(self));
    mySearchDisplayController_->setSearchResultsDelegate(
        std::static_pointer_cast<ui::TableViewDelegate>(self));

    if (auto navigation = navigationController()) {
        if (const auto tint = navigation->navigationBar()->tintColor())
            navigation->view()->setBackgroundColor(*tint);
    }
    table->setTableFooterView(std::make_shared<ui::View>());
    auto results = mySearchDisplayController_->searchResultsTableView();
    results->setTableFooterView(std::make_shared<ui::View>());
    results->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    setTitle(VXKitLocalizedString("SearchPublicService"));
}

// No value puts the table back to its state before a search. Before viewDidLoad there is no
// results table yet, and the value is only stored.
void VXPublicServiceSearchViewController::setSearchResults(std::optional<ProfileList> results) {
    searchResults_ = std::move(results);
    if (mySearchDisplayController_) mySearchDisplayController_->searchResultsTableView()->reloadData();
}

// --- The bar and the search row

void VXPublicServiceSearchViewController::searchBarTextDidChange(ui::SearchBar&,
                                                                 const std::string& searchText) {
    // An emptied bar keeps an empty key: the search row stays, with nothing after its title.
    searchKey_ = searchText;
    if (searchItem_) searchItem_->setKeyContent(searchText);
    // On the first change this takes the table from no section to one, since
    // numberOfSectionsInTableView depends on the key. Results of an earlier search stay listed
    // while the text changes; their cells are merely given the new key.
    mySearchDisplayController_->searchResultsTableView()->reloadData();
}

// Dropping the results brings the search item back as the header. startSearch hides that item and
// only this method shows it again, so after a failed search it returns when the bar is next
// edited.
void VXPublicServiceSearchViewController::searchBarTextDidBeginEditing(ui::SearchBar&) {
    setSearchResults(std::nullopt);
    if (searchItem_) searchItem_->setHidden(false);
}

void VXPublicServiceSearchViewController::searchBarSearchButtonClicked(ui::SearchBar&) {
    startSearch();
}

void VXPublicServiceSearchViewController::onSearchItemTapped() {
    startSearch();
}

void VXPublicServiceSearchViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) {
    // The bar goes back above the screen's own rows.
    auto table = tableView();
    if (mySearchBar_->superview() == table)
        table->bringSubviewToFront(mySearchBar_.get());
    else
        table->addSubview(mySearchBar_);
}

// The keyboard's search button and a tap on the search item both end here.
void VXPublicServiceSearchViewController::startSearch() {
    if (auto window = ui::Application::shared().keyWindow()) window->endEditing(true);
    // Over the results while they lie over the screen, where it can be seen; else the screen's.
    auto results =
        mySearchDisplayController_ ? mySearchDisplayController_->searchResultsTableView() : nullptr;
    std::shared_ptr<ui::View> host = results && results->superview() ? results : tableView();
    // Remembered so that hideProgress takes the HUD off the view that got it, even if the results
    // table has left the screen meanwhile and the choice above would now differ.
    hudHost_ = host;
    auto hud = ui::ProgressHUD::showHUDAddedTo(host.get(), true);
    hud->setLabelText(VXKitLocalizedString("Searching"));
    if (searchItem_) searchItem_->setHidden(true);
    std::weak_ptr<SearchScreen> weakSelf = std::static_pointer_cast<SearchScreen>(shared_from_this());
    auto failed = [weakSelf] {
        // What the results area showed stays; only the HUD goes.
        base::mainQueue().async([weakSelf] {
            if (auto self = weakSelf.lock()) self->hideProgress();
        });
    };
    // Nothing typed yet is no key, which the library refuses at once.
    if (!searchKey_) {
        // The HUD is already up at this point, so this path has to take it down as well; that
        // happens in a later turn of the main queue, after this method has returned.
        failed();
        return;
    }
    VXIMClient::sharedVXIMClient().searchPublicService(
        kFuzzySearch, *searchKey_,
        [weakSelf](const VXIMClient::PublicServiceList& found) {
            // The list arrives by reference, so the block takes its own copy, which lasts until
            // the main queue runs it.
            base::mainQueue().async([weakSelf, found] {
                auto self = weakSelf.lock();
                if (!self) return;
                self->setSearchResults(found);
                self->hideProgress();
            });
        },
        [failed](int) { failed(); });
}

void VXPublicServiceSearchViewController::hideProgress() {
    if (auto host = hudHost_.lock()) ui::ProgressHUD::hideHUDForView(host.get(), true);
}

// Made when the header is first asked for and then kept, so that later key changes and the hidden
// state reach the view the table shows.
const std::shared_ptr<VXSearchItemView>& VXPublicServiceSearchViewController::ensureSearchItem() {
    if (!searchItem_) {
        searchItem_ = std::make_shared<VXSearchItemView>(ui::Rect::make(0, 0, 320, kSearchRowHeight));
        searchItem_->setDelegate(std::static_pointer_cast<VXSearchItemDelegate>(
            std::static_pointer_cast<SearchScreen>(shared_from_this())));
    }
    return searchItem_;
}

// --- The tables

bool VXPublicServiceSearchViewController::isResultsTable(const ui::TableView& tableView) const {
    return mySearchDisplayController_ &&
           mySearchDisplayController_->searchResultsTableView().get() == &tableView;
}

// Null stands for no result at this place, and each caller relies on it: the cell method makes a
// hint row, the height method answers 0 and a tap does nothing. hasResults is asked first because
// the list is read without another check.
std::shared_ptr<VXPublicServiceProfile> VXPublicServiceSearchViewController::resultAt(
    const ui::IndexPath& indexPath) const {
    if (!hasResults() || indexPath.section != 0 || indexPath.row < 0 ||
        indexPath.row >= static_cast<int>(searchResults_->size()))
        return nullptr;
    return (*searchResults_)[static_cast<size_t>(indexPath.row)];
}

// A key that was never typed gives no section, while an emptied bar leaves an empty key and still
// gives one, which keeps the search item in view. The screen's own table has no sections.
int VXPublicServiceSearchViewController::numberOfSectionsInTableView(ui::TableView& tableView) {
    if (!isResultsTable(tableView) || !searchKey_) return 0;
    return 1;
}

int VXPublicServiceSearchViewController::tableViewNumberOfRowsInSection(ui::TableView& tableView, int) {
    if (!isResultsTable(tableView)) return 0;
    // The single row without results is the hint row, to which tableViewHeightForRowAtIndexPath
    // gives no height.
    return hasResults() ? static_cast<int>(searchResults_->size()) : 1;
}

// Fills both the cell that is shown and the one that is measured, so the height is worked out from
// the same texts.
void VXPublicServiceSearchViewController::showResult(VXPublicServiceListViewCell& cell,
                                                     const VXPublicServiceProfile& profile) const {
    cell.searchKey = searchKey_;
    cell.setName(profile.name);
    cell.setDescription(profile.introduction);
}

std::shared_ptr<ui::TableViewCell> VXPublicServiceSearchViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!isResultsTable(tableView)) return nullptr;
    const auto profile = resultAt(indexPath);
    if (!profile) {
        auto hint = std::make_shared<VXPublicServiceSearchHintCell>(
            ui::Rect::make(0, 0, tableView.bounds().width(), kSearchRowHeight));
        hint->setSearchKey(searchKey_.value_or(""));
        return hint;
    }
    // With nothing to reuse, or a cell of another type, the cast gives null and a new cell is
    // made. A reused one has its key, name, introduction and portrait all set again below, so
    // nothing of its former account remains.
    auto cell = std::dynamic_pointer_cast<VXPublicServiceListViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kResultCellIdentifier));
    if (!cell)
        cell = std::make_shared<VXPublicServiceListViewCell>(ui::TableViewCellStyle::Default,
                                                             kResultCellIdentifier);
    showResult(*cell, *profile);
    cell->setPortraitUrl(profile->portraitUrl);
    cell->setNeedsLayout();
    return cell;
}

std::optional<double> VXPublicServiceSearchViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (!isResultsTable(tableView)) return 0.0;
    const auto profile = resultAt(indexPath);
    if (!profile) return 0.0;
    // One cell per identifier is kept just for measuring and is never handed to the table. It gets
    // a named image, and the portrait's address goes only to the shown cell.
    auto& templateCell = offscreenCells_[kResultCellIdentifier];
    if (!templateCell) templateCell = std::make_shared<VXPublicServiceListViewCell>();
    templateCell->headerImageView()->setImage(ui::Image::named("searchItem"));
    showResult(*templateCell, *profile);
    const double width = tableView.bounds().width();
    // The width has to be set before the layout, since the height of the texts depends on how they
    // fit into it.
    templateCell->setBounds(ui::Rect::make(0, 0, width, templateCell->bounds().height()));
    templateCell->layoutIfNeeded();
    return templateCell->fittingContentHeight(width) + kResultRowPadding;
}

std::optional<double> VXPublicServiceSearchViewController::tableViewHeightForHeaderInSection(
    ui::TableView& tableView, int) {
    // The same condition as in tableViewViewForHeaderInSection, so the space and the search item
    // come and go together.
    if (!isResultsTable(tableView) || hasResults()) return 0.0;
    return kSearchRowHeight;
}

std::shared_ptr<ui::View> VXPublicServiceSearchViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, int) {
    if (!isResultsTable(tableView) || hasResults()) return nullptr;
    const auto& item = ensureSearchItem();
    // An item made just now has missed the text changes so far, so it is given the current key
    // here.
    item->setKeyContent(searchKey_.value_or(""));
    return item;
}

void VXPublicServiceSearchViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                           const ui::IndexPath& indexPath) {
    if (!isResultsTable(tableView)) return;
    const auto profile = resultAt(indexPath);
    auto navigation = navigationController();
    if (!profile || !navigation) return;
    auto screen = std::make_shared<VXPublicServiceProfileViewController>();
    // The profile screen gets the same profile object as the results list. fromConversation keeps
    // its default of false, so entering the account from there pushes a new conversation screen.
    screen->setServiceProfile(profile);
    navigation->pushViewController(screen, true);
}
