/*
 * Runs the paging of one list screen: it decides which page to ask for, sends the request and
 * applies the outcome to the rows, header, footer and HUD. The screen's entry points lead to
 * refresh or loadMore, which build an Ask and pass it to send; the callbacks bring that Ask back
 * to answered or failed. The generation counter ties a request to the list state it was sent for,
 * and the in-flight flags hold back overlapping load-mores. attach has to come first, since the
 * table and the owner's lifetime check come from it.
 */
#include "Classes/Kit/lists/KQPagedList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>

#include "Classes/Kit/lists/KQFooterRefresh.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* kPagedListNoMoreText = "没有更多数据了";

}  // namespace

KQPagedList::KQPagedList(KQPagePolicy policy, Hooks hooks)
    : policy_(std::move(policy)), hooks_(std::move(hooks)) {}

void KQPagedList::attach(ui::ViewController& owner, const std::shared_ptr<ui::TableView>& table) {
    owner_ = owner.weak_from_this();
    table_ = table;
    if (!table) return;
    if (policy_.loadsMore) {
        // The action captures a raw pointer to the list, which is a member of the owner; checking
        // the owner first keeps the pointer from being used after both are gone.
        std::weak_ptr<ui::ViewController> alive = owner_;
        table->setRefreshFooter(KQFooterRefresh::make([alive, list = this] {
            if (alive.lock()) list->loadMore();
        }));
    }
    // These two policies never show a pull header, so start goes straight to refresh for them.
    if (policy_.firstPage != KQPagePolicy::FirstPage::BusyHud &&
        policy_.firstPage != KQPagePolicy::FirstPage::Quietly)
        installHeader();
}

void KQPagedList::installHeader() {
    auto table = table_.lock();
    if (!table) return;
    std::weak_ptr<ui::ViewController> alive = owner_;
    table->setRefreshHeader(KQHeaderRefresh::make([alive, list = this] {
        if (alive.lock()) list->refresh();
    }));
}

std::shared_ptr<ui::RefreshFooter> KQPagedList::footer() const {
    auto table = table_.lock();
    return table ? table->refreshFooter() : nullptr;
}

std::shared_ptr<ui::RefreshHeader> KQPagedList::header() const {
    auto table = table_.lock();
    return table ? table->refreshHeader() : nullptr;
}

ui::View* KQPagedList::ownerView() const {
    auto owner = owner_.lock();
    return owner ? owner->view().get() : nullptr;
}

// --- Asking

void KQPagedList::start() {
    const bool underHud = policy_.firstPage == KQPagePolicy::FirstPage::BusyHud ||
                          policy_.firstPage == KQPagePolicy::FirstPage::BusyHudOrPull;
    const bool quiet = policy_.firstPage == KQPagePolicy::FirstPage::Quietly;
    // Under the HUD the header is passed over even if the table has one, because a spinning header
    // would make refresh treat the request as a pull and leave the HUD out.
    auto pull = underHud || quiet ? nullptr : header();
    if (pull && !pull->isRefreshing())
        pull->beginRefreshing();  // its action asks
    else
        refresh();
}

void KQPagedList::reset() {
    // refresh raises this again, but it returns early when mayAsk says no; raising it here drops
    // the old answers in that case too.
    ++generation_;
    anchor_.clear();
    newRowsAnchor_.clear();
    pageIndex_ = 0;
    newPage_ = 1;
    firstInFlight_ = false;
    moreInFlight_ = false;
    busyFirstInFlight_ = false;
    if (auto more = footer()) {
        if (more->isRefreshing()) more->endRefreshing();
        more->resetNoMoreData();
    }
    // Has to come before start, which looks the header up to begin the pull.
    if (policy_.firstPage == KQPagePolicy::FirstPage::PullHeaderUntilAnswered && !header()) installHeader();
    start();
}

void KQPagedList::moveTo(Position position) {
    ++generation_;
    pageIndex_ = position.pageIndex;
    newPage_ = position.newPage;
    anchor_ = std::move(position.anchor);
    firstInFlight_ = false;
    moreInFlight_ = false;
    // Cleared so that the dropped first page of the list being left takes its own HUD down when it
    // ends.
    busyFirstInFlight_ = false;
    if (auto pull = header(); pull && pull->isRefreshing()) pull->endRefreshing();
    if (auto more = footer(); more && more->isRefreshing()) more->endRefreshing();
}

void KQPagedList::refresh() {
    if (hooks_.mayAsk && !hooks_.mayAsk(true)) {
        if (auto pull = header(); pull && pull->isRefreshing()) pull->endRefreshing();
        return;
    }
    // Whatever is on its way is for the list as it was: its answer is dropped, and a footer
    // spinning for it ends with this page's outcome. (Ending it now would let the header's
    // scrolling start the footer again before the first page has come.)
    ++generation_;
    // The dropped answer will not clear this flag, and left set it would block every later
    // load-more.
    moreInFlight_ = false;
    firstInFlight_ = true;
    auto pull = header();
    // Read before anything is sent: it tells a pull from a direct call, which decides both the HUD
    // and whether the list starts over.
    const bool pulled = pull && pull->isRefreshing();
    const bool busyHud = policy_.firstPage == KQPagePolicy::FirstPage::BusyHud ||
                         (policy_.firstPage == KQPagePolicy::FirstPage::BusyHudOrPull && !pulled);
    busyFirstInFlight_ = busyHud;
    if (busyHud) KQProgressHUD::showMessage(policy_.busyText);
    if (pulled && policy_.pullStartsOver) {
        // With both anchors empty, newRows below comes out false, so the request is a plain "more"
        // for page 1 that replaces the rows.
        anchor_.clear();
        newRowsAnchor_.clear();
        newPage_ = 1;
        pageIndex_ = 0;
        if (hooks_.take) hooks_.take(nlohmann::json::array(), Placement::Replace);
        if (auto table = table_.lock()) table->reloadData();
    }
    const bool anchored = policy_.style == KQPagePolicy::Style::AnchorTime;
    const bool newRows = anchored && !newRowsAnchor().empty();
    // Lists without an anchor ask for page 1. An anchored list asks for newPage_: 1 at first, then
    // "new" with page 2 once a first page has been accepted with a timeFlag, then 3. With
    // newRowsOwnAnchor each "new" request asks for page 1, because its anchor moves instead.
    send({true, newRows, !anchored || (newRows && policy_.newRowsOwnAnchor) ? 1 : newPage_, busyHud});
}

void KQPagedList::loadNext() {
    // pageIndex_ is also 0 after a refused first page emptied the list, so the next call starts
    // over. With a request on its way, loadMore is called and returns without sending.
    if (pageIndex_ == 0 && !firstInFlight_ && !moreInFlight_)
        start();
    else
        loadMore();
}

void KQPagedList::loadMore() {
    if (moreInFlight_) return;
    // The first page decides what the next one is: its outcome ends the footer, and the next
    // load-more asks.
    if (firstInFlight_) return;
    if (hooks_.mayAsk && !hooks_.mayAsk(false)) {
        if (auto more = footer(); more && more->isRefreshing()) more->endRefreshing();
        return;
    }
    moreInFlight_ = true;
    // pageIndex_ is not raised here but when the page is accepted: at 2 this asks for 3, and after
    // a failure it asks for 3 again.
    send({false, false, nextPage()});
}

KQBackendRequest::Headers KQPagedList::headers(const KQPagePolicy& policy, const ExtraFields& fields,
                                               const std::string& operateType,
                                               const std::string& createDateTime, int32_t page) {
    auto sent = KQBackendRequest::accountHeaders(KQAccountTool::account().get(), policy.passwordHeader);
    // Renames the first account header, so it relies on accountHeaders putting the id first; with
    // no account headers there is nothing to rename.
    if (!sent.empty()) sent.front().first = policy.userIdHeader;
    const bool lower = policy.lowerCamelPagingKeys;
    const bool indexed = policy.style != KQPagePolicy::Style::PageSizeOnly;
    Fields paging;
    // PageIndexMore and AnchorTime send all four paging fields, PageIndex the last two,
    // PageSizeOnly just the size.
    if (indexed && policy.style != KQPagePolicy::Style::PageIndex) {
        paging.emplace_back(lower ? "operateType" : "OperateType", operateType);
        paging.emplace_back(lower ? "createDateTime" : "CreateDateTime", createDateTime);
    }
    if (indexed) paging.emplace_back(lower ? "pageIndex" : "PageIndex", std::to_string(page));
    paging.emplace_back(lower ? "pageSize" : "PageSize", std::to_string(policy.pageSize));
    // The const reference gives all three pointers in the loop's braces the same type, which the
    // list needs to compile.
    const Fields& pagingFields = paging;
    for (const Fields* part : {&fields.leading, &pagingFields, &fields.trailing})
        for (const auto& [name, value] : *part) sent.emplace_back(name, value);
    return sent;
}

void KQPagedList::send(const Ask& ask) {
    // The fields are asked for anew with each request, so a changed filter or search text goes out
    // with the next page.
    const ExtraFields fields = hooks_.fields ? hooks_.fields() : ExtraFields{};
    const bool anchored = policy_.style == KQPagePolicy::Style::AnchorTime;
    const std::string operateType = ask.newRows ? "new" : "more";
    const std::string anchor = !anchored ? std::string() : ask.newRows ? newRowsAnchor() : anchor_;
    auto sent = headers(policy_, fields, operateType, anchor, ask.page);
    std::weak_ptr<ui::ViewController> alive = owner_;
    const uint64_t generation = generation_;
    // The list lives inside its owner: while the owner lives, so does the list.
    auto current = [alive, generation, list = this]() -> KQPagedList* {
        return alive.lock() && list->generation_ == generation ? list : nullptr;
    };
    // An answer that no longer counts still ends the busy HUD its request showed: the screen may
    // be gone, and nothing else would take it off the window. A newer first page that shows it
    // again ends it itself.
    auto dropped = [alive, list = this, ask] {
        // Example: two first pages are sent under the HUD, one after the other. When the first is
        // dropped, busyFirstInFlight_ is still set for the second, so the HUD stays until the
        // second ends. Had the second been a pull without the HUD, the flag would be false and the
        // HUD would go here.
        if (!ask.busyHud) return;
        if (!alive.lock() || !list->busyFirstInFlight_) KQProgressHUD::hideHUD();
    };
    KQBackendRequest::post(
        policy_.service, policy_.controller, policy_.action, sent,
        [current, dropped, ask](const nlohmann::json& envelope) {
            if (auto* list = current())
                list->answered(ask, envelope);
            else
                dropped();
        },
        [current, dropped, ask] {
            if (auto* list = current())
                list->failed(ask);
            else
                dropped();
        });
}

void KQPagedList::requestFirstPage(const KQPagePolicy& policy, const ExtraFields& fields,
                                   std::function<void(const nlohmann::json& envelope)> answered,
                                   std::function<void()> failed) {
    const bool busy =
        !policy.busyText.empty() && (policy.firstPage == KQPagePolicy::FirstPage::BusyHud ||
                                     policy.firstPage == KQPagePolicy::FirstPage::BusyHudOrPull);
    if (busy) KQProgressHUD::showMessage(policy.busyText);
    KQBackendRequest::post(
        policy.service, policy.controller, policy.action, headers(policy, fields, "more", "", 1),
        [busy, answered = std::move(answered)](const nlohmann::json& envelope) {
            // Hidden before the caller's function runs, so that a message shown there is not taken
            // away again.
            if (busy) KQProgressHUD::hideHUD();
            if (answered) answered(envelope);
        },
        [busy, failed = std::move(failed)] {
            if (busy) KQProgressHUD::hideHUD();
            if (failed) failed();
        });
}

// --- Answers

void KQPagedList::answered(const Ask& ask, const nlohmann::json& envelope) {
    if (ask.first) {
        // The flags are cleared before the hooks run, so the screen's own steps already see the
        // request as finished.
        firstInFlight_ = false;
        busyFirstInFlight_ = false;
        if (ask.busyHud) KQProgressHUD::hideHUD();
    } else {
        moreInFlight_ = false;
        KQProgressHUD::hideHUD();
    }
    const bool carried = KQBackendRequest::accepted(envelope) || !policy_.onlyAcceptedCarryPage;
    std::size_t rows = 0;
    if (carried) {
        if (policy_.style == KQPagePolicy::Style::AnchorTime) takeAnchor(ask, envelope);
        // Stands in for a missing userInfo, so the hook gets a null value instead of a
        // dereferenced end iterator.
        static const nlohmann::json kNoRecords;
        auto records = envelope.find("userInfo");
        const auto placement = !ask.first    ? Placement::Back
                               : ask.newRows ? Placement::Front
                                             : Placement::Replace;
        if (hooks_.take) rows = hooks_.take(records != envelope.end() ? *records : kNoRecords, placement);
        // A "new" page adds rows above the first page; the load-more pages go on as they were.
        if (!ask.newRows) pageIndex_ = ask.page;
        // Counts accepted first pages, "new" ones included; a refused or failed one leaves the
        // number to be asked for again.
        if (ask.first) ++newPage_;
        KQProgressHUD::hideCustomViewNotNetWorkForView(ownerView());
    } else {
        refused(ask, envelope);
    }
    if (hooks_.answered) hooks_.answered(envelope, ask.first, carried);
    if (ask.first) endHeader(true);
    // Before the rows come in: a footer that comes into view asks for the next page at once.
    if (auto more = footer()) {
        if (more->isRefreshing()) more->endRefreshing();
        // New rows on top leave the footer as it was: the older pages are what it loads.
        if (ask.first && carried && !ask.newRows) more->resetNoMoreData();
        const auto& refusal = ask.first ? policy_.refusedFirst : policy_.refusedNext;
        bool ends = !carried && refusal.endsList && !ask.newRows;
        if (policy_.end == KQPagePolicy::End::ShortPage)
            ends = ends || (carried && !ask.newRows && rows < static_cast<std::size_t>(policy_.pageSize));
        else if (hooks_.rowCount)
            ends = ends || hooks_.rowCount() >=
                               static_cast<std::size_t>(std::max(
                                   0, std::atoi(KQBackendRequest::text(envelope, policy_.countKey).c_str())));
        // Comes after endRefreshing and resetNoMoreData, so that the ended state is the one that
        // stays.
        if (ends) more->endRefreshingWithNoMoreData();
    }
    if (auto table = table_.lock()) table->reloadData();
}

// By default the anchor follows each accepted page; with anchorFromFirstPageOnly load-more pages
// leave it alone. With newRowsOwnAnchor, a first page at T1 sets both anchors and a "new" page at
// T2 moves only newRowsAnchor_, so older pages are still asked for as of T1.
void KQPagedList::takeAnchor(const Ask& ask, const nlohmann::json& envelope) {
    std::string timeFlag = KQBackendRequest::text(envelope, "timeFlag");
    if (policy_.newRowsOwnAnchor) {
        if (!ask.first) return;
        // Copied here because the next line moves the text away.
        if (!ask.newRows) anchor_ = timeFlag;
        newRowsAnchor_ = std::move(timeFlag);
    } else if (ask.first || !policy_.anchorFromFirstPageOnly) {
        anchor_ = std::move(timeFlag);
    }
}

void KQPagedList::refused(const Ask& ask, const nlohmann::json& envelope) {
    const auto& refusal = ask.first ? policy_.refusedFirst : policy_.refusedNext;
    if (ask.first && refusal.emptiesList) {
        if (hooks_.take) hooks_.take(nlohmann::json::array(), Placement::Replace);
        // With the rows gone, a load-more has to begin at page 1 again.
        pageIndex_ = 0;
    }
    switch (refusal.notice) {
        case KQRefusalNotice::Nothing:
            break;
        case KQRefusalNotice::Message:
            KQProgressHUD::showError(KQBackendRequest::message(envelope));
            break;
        case KQRefusalNotice::NoMoreData:
            KQProgressHUD::showMessageWithoutImage(kPagedListNoMoreText);
            break;
        case KQRefusalNotice::Text:
            KQProgressHUD::showMessageWithoutImage(refusal.text);
            break;
    }
}

// Leaves the page numbers and anchors untouched, so the next attempt repeats the same request
// position. The in-flight flag is cleared first, since a load-more returns early while it is set.
void KQPagedList::failed(const Ask& ask) {
    if (ask.first) {
        firstInFlight_ = false;
        busyFirstInFlight_ = false;
        if (ask.busyHud) KQProgressHUD::hideHUD();
        endHeader(false);
        if (auto more = footer(); more && more->isRefreshing()) more->endRefreshing();
        // Rows asked for above the listed ones: the list is still there to read.
        if (!ask.newRows) {
            switch (policy_.failedFirst) {
                case KQPagePolicy::FailedFirst::Placeholder:
                    KQProgressHUD::showCustomViewNotNetWorkToView(ownerView());
                    break;
                case KQPagePolicy::FailedFirst::Notice:
                    KQProgressHUD::showNotNetWork();
                    break;
                case KQPagePolicy::FailedFirst::Nothing:
                    break;
            }
        }
        if (hooks_.failed) hooks_.failed(true);
        return;
    }
    moreInFlight_ = false;
    if (policy_.failedNextShowsNotice) {
        // The HUD goes before the notice is shown, so that hiding it cannot take the notice away.
        KQProgressHUD::hideHUD();
        KQProgressHUD::showNotNetWork();
    }
    // The page never came: the next load-more asks for it again.
    if (auto more = footer(); more && more->isRefreshing()) more->endRefreshing();
    if (hooks_.failed) hooks_.failed(false);
}

// A refusal counts as answered too. After a transport failure the header stays even under
// PullHeaderUntilAnswered, so the user can pull again.
void KQPagedList::endHeader(bool answered) {
    auto pull = header();
    if (!pull) return;
    pull->endRefreshing();
    if (answered && policy_.firstPage == KQPagePolicy::FirstPage::PullHeaderUntilAnswered) {
        if (auto table = table_.lock()) table->setRefreshHeader(nullptr);
    }
}
