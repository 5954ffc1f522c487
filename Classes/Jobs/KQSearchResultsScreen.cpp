/*
 * Runs one paged search after another for a results screen. takeCriteria() prepares the criteria
 * and filters, and resetList() empties the rows and restarts pages_, which calls back into the
 * screen for the request fields, for storing the rows and for the first page's count. That count
 * goes into the criteria, then the history and the search field. takeCriteria() has to come before
 * the keyword callback can fire, and addTable() before resetList() can start a search.
 */
#include "Classes/Jobs/KQSearchResultsScreen.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQFilterBar.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/TableView.h"

namespace {

// The two refusals differ because firstPageAnswered() shows its own notice for a first page but
// does not run for later ones, so those get the paging notice instead.
KQPagePolicy searchResultsPagePolicy(const char* action) {
    return KQPagePolicy{
        .action = action,
        .style = KQPagePolicy::Style::AnchorTime,
        .pageSize = KQSearchResultsScreen::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        // An answered list has no pull-to-refresh until the next search.
        .firstPage = KQPagePolicy::FirstPage::PullHeaderUntilAnswered,
        // A refused first page says why by its Count: the screen's own step.
        .refusedFirst = {.notice = KQRefusalNotice::Nothing},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData},
    };
}

}  // namespace

// pages_ is declared before search_ and so is built first, which is why the policy reads the
// parameter and not the member. The callbacks reach pure virtuals such as takeRows(), so none may
// run until the derived screen is constructed.
KQSearchResultsScreen::KQSearchResultsScreen(const Search& search)
    : pages_(searchResultsPagePolicy(search.action),
             {.fields = [this] { return searchFields(); },
              .take = [this](const nlohmann::json& userInfo,
                             KQPagedList::Placement placement) { return takeRows(userInfo, placement); },
              .rowCount = [this] { return rowCount(); },
              .answered =
                  [this](const nlohmann::json& envelope, bool firstPage, bool carried) {
                      if (firstPage) firstPageAnswered(envelope, carried);
                  }}),
      search_(search) {}

KQSearchResultsScreen::~KQSearchResultsScreen() = default;

// Criteria are made when the opener gave none, because later steps read searchModel_ without a
// check. The filters are replaced by a new object, so a pointer taken from model() earlier no
// longer belongs to this screen.
void KQSearchResultsScreen::takeCriteria() {
    if (!searchModel_) searchModel_ = std::make_shared<KQSearchPositonModel>();
    model_ = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    model_->workType = searchModel_->jobType;
    searchModel_->shortenArea();
}

void KQSearchResultsScreen::installSearchField() {
    searchTextView_ = KQZhaopinSearchTextView::installAsTitleView(
        *this, search_.placeholder, search_.returnKey,
        base::whileAlive(*this, [](KQSearchResultsScreen& screen, const std::string& keyword) {
            // The keyword is stored first because resetList() writes it back into the field
            // through showKeyword().
            screen.searchModel_->keyWord = keyword;
            screen.resetList();
        }));
}

std::shared_ptr<ui::TableView> KQSearchResultsScreen::addTable(const ui::Rect& frame) {
    auto table = std::make_shared<ui::TableView>(frame);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // shared_from_this() needs a screen already owned by a shared_ptr, so this cannot be called
    // from a constructor.
    auto self = std::static_pointer_cast<KQSearchResultsScreen>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);
    tableView_ = table;
    return table;
}

void KQSearchResultsScreen::viewWillAppear(bool) {
    if (isNeedRefresh_) {
        // Cleared before the search, so one request for a refresh gives one new search and not one
        // on every later appearance.
        isNeedRefresh_ = false;
        resetList();
    }
}

// The rows go first and the table reloads at once, so it never counts rows that are no longer
// there. Without a table the rows are still cleared, but no search starts.
void KQSearchResultsScreen::resetList() {
    clearRows();
    auto table = tableView();
    if (!table) return;
    table->reloadData();
    showKeyword();
    pages_.reset();
}

void KQSearchResultsScreen::showKeyword() {
    if (auto field = searchTextView()) field->showSearchText(searchModel_->keyWord.value_or(""));
}

// A refused first page with a count of 37 says there is nothing new for now, while a count of 0
// shows the search's own none-found text. Accepted or refused, the search is saved.
void KQSearchResultsScreen::firstPageAnswered(const nlohmann::json& envelope, bool accepted) {
    const int count = KQBackendRequest::count(envelope);
    if (!accepted)
        KQProgressHUD::showMessageWithoutImage(count != 0 ? "暂时没有新数据哦，请稍后再试"
                                                          : search_.noneFoundText);
    // Must precede showCount(), which reads the positionNum written here.
    saveSearch(count);
    if (auto field = searchTextView()) field->showCount(searchModel_->positionNum);
}

void KQSearchResultsScreen::saveSearch(int count) {
    if (!searchModel_) return;
    // Set before the add, so the history entry is made from criteria that already hold the count.
    searchModel_->positionNum = count;
    KQSearchHistory::add(*searchModel_, search_.historyPath());
}

void KQSearchResultsScreen::setSwipeBack(bool enabled) {
    KQFilterBar::setSwipeBack(*this, enabled);
}

void KQSearchResultsScreen::startLocating() {
    locating_.start(std::static_pointer_cast<device::LocationManagerDelegate>(
        std::static_pointer_cast<KQSearchResultsScreen>(shared_from_this())));
}

void KQSearchResultsScreen::stopLocating() {
    locating_.stop();
}

void KQSearchResultsScreen::didChangeAuthorizationStatus(device::LocationManager&,
                                                         device::AuthorizationStatus status) {
    locating_.didChangeAuthorizationStatus(status);
}

void KQSearchResultsScreen::didFailWithError(device::LocationManager& manager,
                                             const device::LocationError& error) {
    locating_.didFailWithError(manager, error);
}
