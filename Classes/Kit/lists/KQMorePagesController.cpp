/*
 * Loads a list page by page and keeps the load-more footer in step with what came. viewDidLoad
 * installs the footer and asks for page 1; the footer's action asks for each further page. Both
 * requests hand their answer to pageAnswered, which lets the subclass store the records through
 * takePage, settles the footer and reloads the table. PageIndex_ is the shared state: it moves
 * when a page is asked for and is taken back when a further page fails.
 */
#include "Classes/Kit/lists/KQMorePagesController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQFooterRefresh.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"

void KQMorePagesController::viewDidLoad() {
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setRefreshFooter(
        KQFooterRefresh::make(KQFormControls::action(*this, &KQMorePagesController::getMoreData)));
    getData();
}

void KQMorePagesController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    kits::Analytics::shared().beginLogPageView(source().pageName);
}

void KQMorePagesController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(source().pageName);
}

KQBackendRequest::Headers KQMorePagesController::pageHeaders(int32_t page) const {
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("OperateType", "more");
    headers.emplace_back("CreateDateTime", "");
    headers.emplace_back("PageIndex", std::to_string(page));
    headers.emplace_back("PageSize", std::to_string(kPageSize));
    return headers;
}

void KQMorePagesController::getData() {
    PageIndex_ = 1;
    KQProgressHUD::showMessage(source().busyText);
    // The callbacks hold the screen weakly, so a pending request does not keep it alive, and they
    // do nothing to it once it is gone.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<KQMorePagesController>(weak.lock()); };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, source().action, pageHeaders(PageIndex_),
        [screen](const nlohmann::json& envelope) {
            // The HUD goes before the screen is looked up, so it also ends when the screen was
            // closed while the request ran.
            KQProgressHUD::hideHUD();
            if (auto self = screen()) self->pageAnswered(envelope, true);
        },
        [screen] {
            KQProgressHUD::hideHUD();
            if (auto self = screen()) KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
        });
}

void KQMorePagesController::getMoreData() {
    // Raised before the headers are built, since they carry the new value. From page 1 this asks
    // for 2; a failure sets it back to 1, so the next pull asks for 2 again.
    ++PageIndex_;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<KQMorePagesController>(weak.lock()); };
    KQBackendRequest::post(
        KQService::Center, kMemberContacts, source().action, pageHeaders(PageIndex_),
        [screen](const nlohmann::json& envelope) {
            if (auto self = screen()) self->pageAnswered(envelope, false);
        },
        [screen] {
            auto self = screen();
            if (!self) return;
            // The page never came: the next pull asks for it again.
            --self->PageIndex_;
            if (auto footer = self->tableView()->refreshFooter()) footer->endRefreshing();
        });
}

void KQMorePagesController::pageAnswered(const nlohmann::json& envelope, bool firstPage) {
    // Lifts the placeholder that an earlier failed first page laid over the view.
    if (firstPage) KQProgressHUD::hideCustomViewNotNetWorkForView(view().get());
    const std::size_t rows = takePage(envelope, firstPage);
    if (auto footer = tableView()->refreshFooter()) {
        // With 20 rows a page, 19 rows end the list and 20 leave the footer ready. A list of
        // exactly 40 records therefore needs a third, empty page before it ends.
        if (rows < static_cast<std::size_t>(kPageSize))
            footer->endRefreshingWithNoMoreData();
        else
            footer->endRefreshing();
    }
    tableView()->reloadData();
}
