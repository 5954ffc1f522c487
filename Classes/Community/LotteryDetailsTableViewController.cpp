/*
 * Shows the user's lottery wins as a paged table with a column header. The paging object asks for
 * pages by the policy below and calls back into the controller: records go into rows_, the total
 * goes into count_, and mayAskMore() compares the two before a further page. Rows and header use
 * the same cell class, bound by a closure for the wins and by fixed titles for the header.
 */
#include "Classes/Community/LotteryDetailsTableViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"

namespace {

// Pages are asked for by index and end once the count is reached, so the key named in countKey
// matters as much as the records.
KQPagePolicy winsPolicy() {
    return KQPagePolicy{
        .service = KQService::Home,
        .controller = "LotteryContacts",
        .action = "GetMyWinningDetails",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = LotteryDetailsTableViewController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        .onlyAcceptedCarryPage = false,
        .firstPage = KQPagePolicy::FirstPage::Quietly,
        // A page that does not come, the first one too, only stops the footer.
        .failedFirst = KQPagePolicy::FailedFirst::Nothing,
        .failedNextShowsNotice = false,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

void setText(const std::weak_ptr<ui::Label>& outlet, const std::string& text) {
    if (auto label = outlet.lock()) label->setText(text);
}

}  // namespace

LotteryDetailsTableViewController::LotteryDetailsTableViewController()
    : KQRecordTableController(
          {.reuseIdentifier = LotteryDetailsTableViewCell::kReuseIdentifier,
           .make = [] { return std::make_shared<LotteryDetailsTableViewCell>(); },
           .bind =
               [](LotteryDetailsTableViewCell& cell, const std::shared_ptr<KQLotteryWin>& win,
                  const ui::IndexPath& indexPath) {
                   setText(cell.timeLab, win->WinningDateTime);
                   setText(cell.nameLab, win->PrizeName);
                   setText(cell.numLab, win->WinningCode);
                   // Joined without a space: a Num of "2" and a Unit of "个" show as "2个".
                   setText(cell.countLab, win->Num + win->Unit);
                   // Compares the exact text, so "true", "1" or an empty value all show as not
                   // handed out.
                   setText(cell.handOutLab, win->IsHandOut == "True" ? kHandedOut : kNotHandedOut);
                   // Rows count from 0, so the first is white and the second tinted.
                   cell.setBackgroundColor(indexPath.row % 2 == 1 ? ui::Color::rgb255(247, 248, 249)
                                                                  : ui::Color::white());
               },
           .rowHeight = kRowHeight}),
      pages_(winsPolicy(), {.take =
                                [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                                    return KQTakeRecords(rows_.records, userInfo, placement);
                                },
                            .rowCount = [this] { return rows_.records.size(); },
                            .answered =
                                [this](const nlohmann::json& envelope, bool, bool) {
                                    // atoll yields 0 for text that is not a number; with a count
                                    // of 0, mayAskMore() refuses each page after the first.
                                    count_ = std::atoll(KQBackendRequest::text(envelope, "count").c_str());
                                },
                            .mayAsk = [this](bool firstPage) { return firstPage || mayAskMore(); }}) {}

void LotteryDetailsTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(kTitle);
    setUpTable(kRowHeight);
    auto table = tableView();
    table->setBackgroundColor(ui::Color::white());
    table->registerClass([](const std::string&) { return std::make_shared<LotteryDetailsTableViewCell>(); },
                         LotteryDetailsTableViewCell::kReuseIdentifier);
    // Has to come before loadData(), so that the paging object knows its screen and table when the
    // first page is asked for.
    pages_.attach(*this, table);
    loadData();
}

void LotteryDetailsTableViewController::loadData() {
    pages_.loadNext();
}

bool LotteryDetailsTableViewController::mayAskMore() {
    // Before the first page count_ says nothing yet, so page index 0 always passes. Later, 20
    // records of 25 allow another page, while 25 of 25 do not.
    if (pages_.pageIndex() == 0 || static_cast<int64_t>(rows_.records.size()) < count_) return true;
    if (auto table = tableView(); table && table->refreshFooter())
        table->refreshFooter()->endRefreshingWithNoMoreData();
    // The refusal means no request follows, so the footer had to be stopped above; nothing else
    // here would end its refreshing.
    return false;
}

std::shared_ptr<ui::View> LotteryDetailsTableViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, int) {
    // The header draws from the same reuse pool as the rows, so the cell may still hold a win.
    // Setting all five texts and the background replaces it, and the row binding does the same the
    // other way round.
    auto cell = std::dynamic_pointer_cast<LotteryDetailsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(LotteryDetailsTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<LotteryDetailsTableViewCell>();
    setText(cell->timeLab, "中奖时间");
    setText(cell->nameLab, "奖品名称");
    setText(cell->numLab, "中奖编号");
    setText(cell->countLab, "中奖数量");
    setText(cell->handOutLab, "是否发放");
    cell->setBackgroundColor(ui::Color::rgb255(237, 238, 239));
    return cell;
}
