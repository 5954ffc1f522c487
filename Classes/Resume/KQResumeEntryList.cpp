/*
 * Shows the resume entries of one kind in a table and lets the user add, open and delete them.
 * Each appearance asks the backend for the entries again, and the answer replaces the rows. A
 * delete takes the row out at once and sends the request afterwards, putting the row back if it is
 * not accepted. The two can overlap, so replacements_ counts the reloads and tells a late delete
 * answer whether its rows are still the ones on screen.
 */
#include "Classes/Resume/KQResumeEntryList.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kAddButtonHeight = 44;
constexpr double kFooterHeight = 70;

}  // namespace

KQResumeEntryList::KQResumeEntryList(Setup setup)
    : ui::TableViewController(ui::TableViewStyle::Grouped), setup_(std::move(setup)) {
    // The scenes of the resume's storyboard; made by it, the screen carries its name anyway.
    storyboardName = kStoryboard;
}

std::optional<std::string> KQResumeEntryList::pageName() const {
    return setup_.pageName;
}

void KQResumeEntryList::viewDidLoad() {
    setTitle(setup_.title);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kEditTitle, [run = KQFormControls::action(*this, &KQResumeEntryList::edit)](ui::BarButtonItem&) { run(); }));
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    auto footer = std::make_shared<ui::View>(ui::Rect::make(0, 0, table->bounds().width(), kFooterHeight));
    // The button is centred in the footer: (70 - 44) / 2 leaves 13 points above and below it.
    auto button = KQFormControls::button(*footer, "add",
                                         ui::Rect::make(KQFormRows::kMargin, (kFooterHeight - kAddButtonHeight) / 2,
                                                        table->bounds().width() - 2 * KQFormRows::kMargin,
                                                        kAddButtonHeight),
                                         setup_.addTitle, KQFormControls::action(*this, &KQResumeEntryList::add));
    button->setBackgroundColor(KQThemeColor());
    button->setTitleColor(ui::Color::white(1));
    table->setTableFooterView(footer);
}

void KQResumeEntryList::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // Loading here and not in viewDidLoad lets an entry added or changed on a pushed screen show
    // up on return.
    getData();
}

void KQResumeEntryList::getData() {
    KQRequest request{KQService::Center, kMemberContacts, setup_.loadAction,
                      KQBackendRequest::accountHeaders(KQAccountTool::account().get())};
    request.busyText = "正在获取";
    KQBackendRequest::send(*this, std::move(request), [](KQResumeEntryList& self, const KQAnswer& answer) {
        // Without a network the rows stay as they were under the notice. Any other outcome goes to
        // loaded, a refusal included.
        if (answer.outcome == KQRequestOutcome::NoNetwork)
            return KQProgressHUD::showCustomViewNotNetWorkToView(self.view().get());
        self.loaded(answer.envelope);
    });
}

void KQResumeEntryList::loaded(const nlohmann::json& envelope) {
    // The rows are what userInfo holds, whatever the status says.
    KQProgressHUD::hideCustomViewNotNetWorkForView(view().get());
    // A missing userInfo, or one that is not an array, is passed on as an empty array, so
    // takeEntries is always given an array.
    auto records = envelope.find("userInfo");
    takeEntries(records != envelope.end() && records->is_array() ? *records : nlohmann::json::array());
    // Has to go up whenever takeEntries replaces the rows; a delete still on its way compares it
    // with the number it captured.
    ++replacements_;
    tableView()->reloadData();
}

void KQResumeEntryList::edit() {
    auto item = navigationItem().rightBarButtonItem();
    if (!item) return;
    // The button's title is the only record of the mode, so the toggle works only while the title
    // is one of these two constants.
    const bool start = item->title == kEditTitle;
    tableView()->setEditing(start, false);
    item->title = start ? kDoneTitle : kEditTitle;
    // The bar reads its items when the screen comes on top; a changed title is shown by asking again.
    if (auto navigation = navigationController()) navigation->navigationBar()->syncItems();
}

void KQResumeEntryList::add() {
    // Passes this as the sender, which is how prepareForSegue recognises the add button's segue.
    ui::Storyboard::performSegueWithIdentifier(shared_from_this(), setup_.addSegue, this);
}

void KQResumeEntryList::prepareForSegue(ui::StoryboardSegue& segue, const void* sender) {
    // The add segue, or one without a sender, opens a screen that needs no entry. Any other
    // sender's destination is kept, so that selecting a row can hand it the entry.
    if (!sender || sender == this) return;
    nextVc_ = segue.destinationViewController;
}

int KQResumeEntryList::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(entryCount());
}

std::optional<double> KQResumeEntryList::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return setup_.rowHeight;
}

std::optional<double> KQResumeEntryList::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return 12;
}

std::optional<double> KQResumeEntryList::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return 1;
}

bool KQResumeEntryList::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return true;
}

void KQResumeEntryList::tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView,
                                                                     ui::TableViewCellEditingStyle style,
                                                                     const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    // Guards the index before it is used: with three entries, rows 0 to 2 pass and row 3 is
    // ignored.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= entryCount()) return;
    const auto row = static_cast<size_t>(indexPath.row);
    // Read before removeEntry: afterwards the same index would name the following entry, or none.
    const std::string id = entryID(row);
    // The entry goes before the table row does, so that the row count already agrees: of three
    // entries, tableViewNumberOfRowsInSection then reports two. The returned putBack undoes the
    // removal.
    auto putBack = removeEntry(row);
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);

    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("ID", id);
    // Copied now for the answer to compare: if this is 4 and a reload raises the member to 5,
    // putBack is not called, since it belongs to the old rows.
    const uint64_t replacements = replacements_;
    KQBackendRequest::send(*this,
                           {KQService::Center, kMemberContacts, setup_.deleteAction, std::move(headers)},
                           [replacements, putBack](KQResumeEntryList& self, const KQAnswer& answer) {
                               // The row has already left both the entries and the table, so an
                               // accepted delete needs nothing more.
                               if (answer.accepted()) return;
                               KQBackendRequest::end(answer);
                               // The row comes back unless a reload replaced the rows meanwhile.
                               if (self.replacements_ == replacements) putBack();
                           });
}

void KQResumeEntryList::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Depends on prepareForSegue having stored the destination first; with none stored, or a row
    // out of range, nothing is handed over.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= entryCount() || !nextVc_) return;
    handOver(static_cast<size_t>(indexPath.row), *nextVc_);
}
