#include "Classes/Resume/KQResumeStateListController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQFooterRefresh.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQCommonResumeStateCell.h"
#include "Classes/Resume/KQInterviewDetailsController.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"

namespace {
constexpr const char* kAction = "GetEmploymentMessage";
}  // namespace

void KQResumeStateListController::viewDidLoad() {
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->rowHeight = KQCommonResumeStateCell::kRowHeight;
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    if (setsSeparators()) {
        table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
        table->separatorColor = ui::Color::groupTableViewBackground();
        table->separatorInset = {};
        table->layoutMargins = {};
    }
    KQCommonResumeStateCell::registerWithTable(*table, cellIdentifier());
    table->setRefreshHeader(
        KQHeaderRefresh::make(KQFormControls::action(*this, &KQResumeStateListController::refresh)));
    table->setRefreshFooter(
        KQFooterRefresh::make(KQFormControls::action(*this, &KQResumeStateListController::loadMore)));
    table->refreshHeader()->beginRefreshing();
}

void KQResumeStateListController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The first time, the header's first refresh is already under way.
    if (isNeedsRefreshData_)
        refresh();
    else
        isNeedsRefreshData_ = true;
    kits::Analytics::shared().beginLogPageView(pageName());
}

void KQResumeStateListController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(pageName());
}

KQBackendRequest::Headers KQResumeStateListController::pageHeaders(int32_t page) const {
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get(), "LoginPwd");
    headers.emplace_back("ResumeType", resumeType());
    headers.emplace_back("PageIndex", std::to_string(page));
    headers.emplace_back("PageSize", std::to_string(kPageSize));
    return headers;
}

void KQResumeStateListController::refresh() {
    auto footer = tableView()->refreshFooter();
    const bool footerEndedBefore = footer && footer->state() == ui::RefreshState::NoMoreData;
    const int32_t pageIndexBefore = PageIndex_;
    if (footer) footer->resetNoMoreData();
    PageIndex_ = 1;
    const uint64_t generation = ++generation_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak, generation] {
        auto self = std::static_pointer_cast<KQResumeStateListController>(weak.lock());
        return self && self->generation_ == generation ? self : nullptr;
    };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, kAction, pageHeaders(1),
        [screen](const nlohmann::json& envelope) {
            if (auto self = screen()) self->refreshAnswered(envelope);
        },
        [screen, pageIndexBefore, footerEndedBefore] {
            if (auto self = screen()) self->refreshMissed(pageIndexBefore, footerEndedBefore);
        });
}

void KQResumeStateListController::refreshAnswered(const nlohmann::json& envelope) {
    auto table = tableView();
    if (auto header = table->refreshHeader()) header->endRefreshing();
    KQProgressHUD::hideCustomViewNotNetWorkForView(view().get());
    dataArr_.clear();
    auto footer = table->refreshFooter();
    if (KQBackendRequest::accepted(envelope)) {
        const size_t rows = appendRows(envelope);
        ++PageIndex_;
        if (rows < static_cast<size_t>(kPageSize) && footer) footer->endRefreshingWithNoMoreData();
    } else if (footer) {
        footer->endRefreshingWithNoMoreData();
    }
    rowsChanged();
    table->reloadData();
}

void KQResumeStateListController::refreshMissed(int32_t pageIndexBefore, bool footerEndedBefore) {
    KQProgressHUD::showCustomViewNotNetWorkToView(view().get());
    // Nothing came: the list stays as it was before the pull, its header at rest.
    auto table = tableView();
    if (auto header = table->refreshHeader()) header->endRefreshing();
    PageIndex_ = pageIndexBefore;
    if (auto footer = table->refreshFooter(); footer && footerEndedBefore)
        footer->endRefreshingWithNoMoreData();
}

void KQResumeStateListController::loadMore() {
    const uint64_t generation = generation_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak, generation] {
        auto self = std::static_pointer_cast<KQResumeStateListController>(weak.lock());
        return self && self->generation_ == generation ? self : nullptr;
    };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, kAction, pageHeaders(PageIndex_),
        [screen](const nlohmann::json& envelope) {
            if (auto self = screen()) self->moreAnswered(envelope);
        },
        [screen] {
            KQProgressHUD::hideHUD();
            KQProgressHUD::showNotNetWork();
            if (auto self = screen())
                if (auto footer = self->tableView()->refreshFooter()) footer->endRefreshing();
        });
}

void KQResumeStateListController::moreAnswered(const nlohmann::json& envelope) {
    auto table = tableView();
    auto footer = table->refreshFooter();
    if (footer) footer->endRefreshing();
    KQProgressHUD::hideHUD();
    if (!KQBackendRequest::accepted(envelope)) {
        if (footer) footer->endRefreshingWithNoMoreData();
        return;
    }
    const size_t rows = appendRows(envelope);
    rowsChanged();
    table->reloadData();
    ++PageIndex_;
    if (rows < static_cast<size_t>(kPageSize) && footer) footer->endRefreshingWithNoMoreData();
}

size_t KQResumeStateListController::appendRows(const nlohmann::json& envelope) {
    size_t count = 0;
    if (auto list = envelope.find("userInfo"); list != envelope.end()) {
        for (auto& record : base::recordsFromJson<KQResumeStateCellModel>(*list)) {
            dataArr_.push_back(std::make_shared<KQResumeStateCellModel>(std::move(record)));
            ++count;
        }
    }
    return count;
}

// --- Rows

std::string KQResumeStateListController::cellIdentifier() const {
    return KQCommonResumeStateCell::kReuseIdentifier;
}

std::shared_ptr<KQResumeStateCellModel> KQResumeStateListController::rowAt(const ui::IndexPath& indexPath) const {
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int>(dataArr_.size()))
        return nullptr;
    return dataArr_[static_cast<size_t>(indexPath.row)];
}

int KQResumeStateListController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQResumeStateListController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<KQCommonResumeStateCell>(tableView.dequeueReusableCellWithIdentifier(cellIdentifier()));
    if (!cell) cell = KQCommonResumeStateCell::make(cellIdentifier());
    cell->setModel(rowAt(indexPath));
    return cell;
}

void KQResumeStateListController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                          const ui::IndexPath&) {
    if (!setsSeparators()) return;
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void KQResumeStateListController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, false);
    auto row = rowAt(indexPath);
    if (!row) return;
    auto details = std::make_shared<KQInterviewDetailsController>();
    // Read when its view loads, which the push may already do.
    details->setModel(row);
    if (auto navigation = navigationController()) navigation->pushViewController(details, true);
}
