/*
 * Searches groups by name, page by page, and ends the list with a row that can fetch every match
 * at once. A search stores its text, advances searches_ and resets pages_, which then works
 * through the callbacks given in the constructor to get its fields, store the records in results_
 * and report the total. Comparing the number of results with count_ decides the last row's text
 * and whether tapping it does anything. The request for all matches goes around pages_, so its
 * answer has to bring the paging and the footer into line afterwards.
 */
#include "Classes/Messaging/GroupSeachViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "Classes/Messaging/FoundUsers.h"
#include "Classes/Messaging/GroupListViewController.h"
#include "Classes/Messaging/GroupSeachTableViewCell.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"

namespace {

// Serves both the paged search and the request for all matches; they differ only in page size, so
// their answers can be read the same way.
KQPagePolicy groupSeachPolicy(int pageSize) {
    return KQPagePolicy{
        .service = KQService::Contacts,
        .controller = ContactsRequests::kController,
        .action = "GetMyNoJoinChatGroup",
        // Further pages go on from the first page's time.
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pageSize = pageSize,
        .end = KQPagePolicy::End::ReachesCount,
        // The search reads no status: every answer is a page.
        .onlyAcceptedCarryPage = false,
        .firstPage = KQPagePolicy::FirstPage::Quietly,
        // A page that does not come, the first one too, shows nothing and only stops the
        // footer; the next load asks for it again.
        .failedFirst = KQPagePolicy::FailedFirst::Nothing,
        .failedNextShowsNotice = false,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

// The group list's search text when the screen beneath is the chat tab holding the list (or the
// list itself); else none.
std::string groupListText(const ui::ViewController& search) {
    auto navigation = search.navigationController();
    if (!navigation) return {};
    const auto& stack = navigation->viewControllers();
    // Starts at 1 because the screen beneath is at i - 1; a search at the bottom of the stack has
    // none and gets empty text.
    for (std::size_t i = 1; i < stack.size(); ++i) {
        if (stack[i].get() != &search) continue;
        std::shared_ptr<GroupListViewController> list =
            std::dynamic_pointer_cast<GroupListViewController>(stack[i - 1]);
        // For a chat tab the list is looked up among its children, and the last one that fits is
        // used.
        if (auto tab = std::dynamic_pointer_cast<KQChatViewController>(stack[i - 1]))
            for (const auto& child : tab->childViewControllers())
                if (auto found = std::dynamic_pointer_cast<GroupListViewController>(child)) list = found;
        auto field = list ? list->seachTextField() : nullptr;
        return field ? field->text() : std::string();
    }
    return {};
}

}  // namespace

// The callbacks capture this directly, so the screen must stay at its address while pages_ holds
// them. The fields are made by a function, not fixed here, so a request carries the seachText_ of
// that moment: the text last searched, not one still being typed.
GroupSeachViewController::GroupSeachViewController()
    : pages_(groupSeachPolicy(kPageSize),
             {.fields =
                  [this] {
                      return KQPagedList::ExtraFields{.leading = {{"groupName", seachText_}}};
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(results_, userInfo, placement);
                  },
              .rowCount = [this] { return results_.size(); },
              .answered = [this](const nlohmann::json& envelope, bool, bool) { countAnswered(envelope); }}) {}

void GroupSeachViewController::viewDidLoad() {
    setTitle("搜索群组");
    auto root = view();
    const double width = root->bounds().width();
    const auto searchTop = FoundUsers::layOutSearchTop(
        *this,
        std::weak_ptr<ui::TextFieldDelegate>(
            std::dynamic_pointer_cast<GroupSeachViewController>(shared_from_this())),
        "groupSeachTextField", "请输入群名称");
    auto field = searchTop.field;
    field_ = field;
    countLab_ = searchTop.countLab;

    const double top = searchTop.tableTop;
    auto table = makeTable(ui::Rect::make(0, top, width, root->bounds().height() - top));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setAccessibilityLabel("seachResultTableView");
    // An empty footer view keeps the table from drawing separators for empty rows below the last
    // one.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = {};
    table->layoutMargins = {};
    GroupSeachTableViewCell::registerWithTable(*table);
    // Attached before the search below starts, so that the paging has its table when the first
    // answer comes.
    pages_.attach(*this, table);

    const std::string text = groupListText(*this);
    show(field, text);
    // The first search runs at once, even when no text was carried over from the group list.
    seach(text);
}

void GroupSeachViewController::seach(const std::string& text) {
    seachText_ = text;
    // Makes an outstanding request for all matches stale, even if the same text is searched again.
    ++searches_;
    pages_.reset();
}

void GroupSeachViewController::countAnswered(const nlohmann::json& envelope) {
    // The total is shown as the service wrote it and parsed only for the comparison in showsAll().
    const std::string total = KQBackendRequest::text(envelope, "count");
    if (auto label = seachResultCountLab()) label->setText("搜索结果(" + total + ")");
    count_ = base::text::intValue(total);
}

void GroupSeachViewController::loadMoreData() {
    FoundUsers::loadMore(pages_, results_.size(), count_, tableView().get());
}

bool GroupSeachViewController::showsAll() const {
    // 20 results of 45 give false; 0 of 0 give true, so an empty search offers nothing more. The
    // cast keeps the comparison signed.
    return static_cast<int64_t>(results_.size()) >= count_;
}

void GroupSeachViewController::showAllResults() {
    // Past this line count_ is greater than the number of results, so at least 1, and can serve as
    // the page size below.
    if (showsAll()) return;
    // Remembers which search the request belongs to. If it leaves during search 3 and the user
    // starts search 4, its answer is dropped instead of replacing the new rows.
    const int64_t search = searches_;
    // The page is as large as the known total, so 45 matches are asked for as one page of 45. No
    // failure handler is given: the rows stay as they are and another tap asks again.
    KQPagedList::requestFirstPage(
        groupSeachPolicy(static_cast<int>(count_)), {.leading = {{"groupName", seachText_}}},
        base::whileAlive(*this,
                         [search](GroupSeachViewController& screen, const nlohmann::json& envelope) {
                             if (search == screen.searches_) screen.allResultsAnswered(envelope);
                         }),
        nullptr);
}

// Every match replaces the rows and the paging starts again from this answer, as after a
// first page.
void GroupSeachViewController::allResultsAnswered(const nlohmann::json& envelope) {
    // An answer without "userInfo" is passed on as a null value, since dereferencing the end
    // iterator is not allowed.
    const auto userInfo = envelope.find("userInfo");
    KQTakeRecords(results_, userInfo != envelope.end() ? *userInfo : nlohmann::json(),
                  KQPagedList::Placement::Replace);
    // Page 1 counts as loaded, and this answer's time becomes the anchor from which further pages
    // go on.
    pages_.moveTo({.pageIndex = 1, .newPage = 1, .anchor = KQBackendRequest::text(envelope, "timeFlag")});
    // Has to come before the footer is set, because showsAll() reads the count_ updated here.
    countAnswered(envelope);
    auto table = tableView();
    if (!table) return;
    // pages_ did not handle this answer, so the footer is set by hand. If the total has grown to
    // 47 while 45 records came, it stays open for the rest.
    if (auto footer = table->refreshFooter()) {
        if (showsAll())
            footer->endRefreshingWithNoMoreData();
        else
            footer->resetNoMoreData();
    }
    table->reloadData();
}

void GroupSeachViewController::cancelBtnClick() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

int GroupSeachViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // One more than the results for the closing row, which is there even when nothing was found.
    return static_cast<int>(results_.size()) + 1;
}

std::shared_ptr<ui::TableViewCell> GroupSeachViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= results_.size()) {
        auto foot = std::dynamic_pointer_cast<SeachResultFootCell>(
            tableView.dequeueReusableCellWithIdentifier(SeachResultFootCell::kReuseIdentifier));
        if (!foot) foot = SeachResultFootCell::make();
        // The text follows the same test that showAllResults() makes, so the row offers everything
        // only while a tap would fetch it.
        foot->TextLab()->setText(showsAll() ? kNoMoreText : kAllText);
        return foot;
    }
    auto cell = std::dynamic_pointer_cast<GroupSeachTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(GroupSeachTableViewCell::kReuseIdentifier));
    if (!cell) cell = GroupSeachTableViewCell::make();
    // Absent fields become empty text; a group named "Chess" with id 12 is titled "Chess (12)".
    const auto& group = *results_[row];
    const std::string id = group.GroupId.value_or("");
    cell->show(group.GroupName.value_or("") + " (" + id + ")", group.Info.value_or(""),
               group.GroupHeadPath.value_or(""), id);
    return cell;
}

std::optional<double> GroupSeachViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return static_cast<std::size_t>(indexPath.row) < results_.size() ? kRowHeight
                                                                     : SeachResultFootCell::kHeight;
}

void GroupSeachViewController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                         ui::TableViewCell& cell,
                                                                         const ui::IndexPath&) {
    // The cell's own insets are cleared as well as the table's, so that the separator runs the
    // full width.
    cell.separatorInset = ui::EdgeInsets{};
    cell.layoutMargins = {};
}

void GroupSeachViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A found group is joined through its button; the last row shows every match.
    if (static_cast<std::size_t>(indexPath.row) == results_.size()) showAllResults();
}

bool GroupSeachViewController::textFieldShouldReturn(ui::TextField& field) {
    // Editing ends before the text is read, so the search uses what the field holds after the
    // keyboard has gone.
    field.endEditing(true);
    seach(field.text());
    return false;
}

void GroupSeachViewController::scrollViewDidScroll(ui::ScrollView&) {
    // Any scrolling of the results puts the keyboard away without starting a search.
    view()->endEditing(true);
}
