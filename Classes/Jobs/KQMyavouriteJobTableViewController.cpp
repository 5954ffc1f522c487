#include "Classes/Jobs/KQMyavouriteJobTableViewController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Jobs/KQMyFavoriteJobCell.h"
#include "Classes/Jobs/KQSearchResultDetailController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQFooterRefresh.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/RecordMapper.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kListAction = "MyCollectionJobs";
constexpr const char* kEditTitle = "编辑";
constexpr const char* kDoneTitle = "完成";

// The answer's rows; an answer without a "userInfo" list has none.
std::vector<std::shared_ptr<KQSearResultModel>> favouriteItemsOf(const nlohmann::json& envelope) {
    std::vector<std::shared_ptr<KQSearResultModel>> items;
    auto list = envelope.find("userInfo");
    if (list == envelope.end() || !list->is_array()) return items;
    for (auto& record : base::recordsFromJson<KQSearResultModel>(*list))
        items.push_back(std::make_shared<KQSearResultModel>(std::move(record)));
    return items;
}

}  // namespace

void KQMyavouriteJobTableViewController::registerScene() {
    ui::Storyboard::registerScene(KQCustormTabBarController::kProfileStoryboard, kScene,
                                  [] { return std::make_shared<KQMyavouriteJobTableViewController>(); });
}

void KQMyavouriteJobTableViewController::viewDidLoad() {
    setTitle("我收藏的职位");
    auto edit = ui::BarButtonItem::withTitle(
        kEditTitle, [run = KQFormControls::action(*this, &KQMyavouriteJobTableViewController::edit)](
                        ui::BarButtonItem&) { run(); });
    navigationItem().setRightBarButtonItem(edit);
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    KQMyFavoriteJobCell::registerWithTable(*table);
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setRefreshFooter(KQFooterRefresh::make(
        KQFormControls::action(*this, &KQMyavouriteJobTableViewController::getMoreData)));
    getData();
}

void KQMyavouriteJobTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQMyavouriteJobTableViewController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQMyavouriteJobTableViewController::edit() {
    auto item = navigationItem().rightBarButtonItem();
    if (!item) return;
    const bool start = item->title == kEditTitle;
    tableView()->setEditing(start, true);
    item->title = start ? kDoneTitle : kEditTitle;
    // The bar reads its items when the screen comes on top; a changed title is shown by asking again.
    if (auto navigation = navigationController()) navigation->navigationBar()->syncItems();
}

// --- Pages

KQBackendRequest::Headers KQMyavouriteJobTableViewController::pageHeaders(int32_t page) const {
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("OperateType", "more");
    headers.emplace_back("CreateDateTime", "");
    headers.emplace_back("PageIndex", std::to_string(page));
    headers.emplace_back("PageSize", std::to_string(kPageSize));
    return headers;
}

void KQMyavouriteJobTableViewController::getData() {
    PageIndex_ = 1;
    KQProgressHUD::showMessage("正在获取收藏的职位");
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak] {
        return std::static_pointer_cast<KQMyavouriteJobTableViewController>(weak.lock());
    };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, kListAction, pageHeaders(PageIndex_),
        [screen](const nlohmann::json& envelope) {
            KQProgressHUD::hideHUD();
            if (auto self = screen()) self->firstPageAnswered(envelope);
        },
        [screen] {
            KQProgressHUD::hideHUD();
            if (auto self = screen()) KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
        });
}

void KQMyavouriteJobTableViewController::firstPageAnswered(const nlohmann::json& envelope) {
    if (!KQBackendRequest::accepted(envelope)) {
        KQProgressHUD::showError(KQBackendRequest::message(envelope));
        return;
    }
    KQProgressHUD::hideCustomViewNotNetWorkForView(view().get());
    dataArr_ = favouriteItemsOf(envelope);
    endFooter(dataArr_.size());
    tableView()->reloadData();
}

void KQMyavouriteJobTableViewController::getMoreData() {
    ++PageIndex_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak] {
        return std::static_pointer_cast<KQMyavouriteJobTableViewController>(weak.lock());
    };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, kListAction, pageHeaders(PageIndex_),
        [screen](const nlohmann::json& envelope) {
            auto self = screen();
            if (!self) return;
            if (!KQBackendRequest::accepted(envelope)) {
                self->nextPageMissed();
                KQProgressHUD::showError(KQBackendRequest::message(envelope));
                return;
            }
            self->nextPageAnswered(envelope);
        },
        [screen] {
            auto self = screen();
            if (!self) return;
            self->nextPageMissed();
            KQProgressHUD::showNotNetWork();
        });
}

void KQMyavouriteJobTableViewController::nextPageAnswered(const nlohmann::json& envelope) {
    auto items = favouriteItemsOf(envelope);
    const size_t rows = items.size();
    dataArr_.insert(dataArr_.end(), std::make_move_iterator(items.begin()),
                    std::make_move_iterator(items.end()));
    endFooter(rows);
    tableView()->reloadData();
}

void KQMyavouriteJobTableViewController::nextPageMissed() {
    // The page never came: the next load-more asks for it again.
    --PageIndex_;
    if (auto footer = tableView()->refreshFooter()) footer->endRefreshing();
}

void KQMyavouriteJobTableViewController::endFooter(size_t rowsOnPage) {
    auto footer = tableView()->refreshFooter();
    if (!footer) return;
    if (rowsOnPage < static_cast<size_t>(kPageSize))
        footer->endRefreshingWithNoMoreData();
    else
        footer->endRefreshing();
}

// --- Rows

int KQMyavouriteJobTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQMyavouriteJobTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQMyFavoriteJobCell>(
        tableView.dequeueReusableCellWithIdentifier(KQMyFavoriteJobCell::kReuseIdentifier));
    if (!cell) cell = KQMyFavoriteJobCell::make();
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(dataArr_.size()))
        cell->setModel(dataArr_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::optional<double> KQMyavouriteJobTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                          const ui::IndexPath&) {
    return KQShowAllPositionCell::kRowHeight;
}

void KQMyavouriteJobTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                         const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArr_.size())) return;
    auto detail = std::make_shared<KQSearchResultDetailController>();
    detail->setModel(dataArr_[static_cast<size_t>(indexPath.row)]);
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void KQMyavouriteJobTableViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArr_.size())) return;
    const auto row = static_cast<size_t>(indexPath.row);
    auto item = dataArr_[row];
    dataArr_.erase(dataArr_.begin() + indexPath.row);
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);

    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("PositionManagementId", item->ID.value_or(""));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<KQMyavouriteJobTableViewController>(weak.lock()); };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, "DelMyCollectionJobs", headers,
        [screen, item, row](const nlohmann::json& envelope) {
            if (KQBackendRequest::accepted(envelope)) return;
            KQProgressHUD::showError(KQBackendRequest::message(envelope));
            if (auto self = screen()) self->restore(item, row);
        },
        [screen, item, row] {
            KQProgressHUD::showNotNetWork();
            if (auto self = screen()) self->restore(item, row);
        });
}

void KQMyavouriteJobTableViewController::restore(std::shared_ptr<KQSearResultModel> item, size_t row) {
    // Rows removed meanwhile may have moved its place up.
    const size_t at = std::min(row, dataArr_.size());
    dataArr_.insert(dataArr_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    tableView()->insertRowsAtIndexPaths({{0, static_cast<int>(at)}}, ui::TableViewRowAnimation::Fade);
}
