/*
 * Fetches the positions a candidate may be invited for, either into a table to pick from or,
 * through getDataWithInviteUserID, straight to a callback. Both ways use the same policy and
 * fieldsFor, so they ask for the same list. On screen pages_ fills rows_.records, the table's
 * callbacks forward to rows_, and a picked record goes to selectedBlock before the screen pops.
 * Set inviteID before the view loads, because viewDidLoad starts the request; selectedBlock is
 * read only at the tap.
 */
#include "Classes/Talent/KQChooseInvitePositonController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace {

// Shared by the screen and the request without a screen, so a change here alters both. With
// loadsMore off, the single page of kPageSize is all that is asked for.
KQPagePolicy invitePositionsPolicy() {
    return KQPagePolicy{
        .action = KQChooseInvitePositonController::kAction,
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = KQChooseInvitePositonController::kPageSize,
        .firstPage = KQPagePolicy::FirstPage::BusyHud,
        .busyText = KQChooseInvitePositonController::kBusyText,
        // A refusal leaves the list as it was and says nothing.
        .refusedFirst = {},
        .loadsMore = false,
    };
}

// Sets colour, detail text and touches in both states, because cells are reused: a cell that was
// grey for an invited position must turn black, lose its mark and take touches again for an open
// one.
void bindInvitePositionCell(ui::TableViewCell& cell, const std::shared_ptr<KQInvitePositonModel>& position) {
    auto title = cell.textLabel();
    auto detail = cell.detailTextLabel();
    title->setFont(ui::Font::systemFont(14));
    detail->setFont(ui::Font::systemFont(13));
    title->setText(position->PostName.value_or(""));
    const bool open = position->canInvite();
    title->setTextColor(open ? ui::Color::black().withAlpha(0.9) : ui::Color::lightGray());
    detail->setText(open ? "" : KQChooseInvitePositonController::kInvitedText);
    cell.setUserInteractionEnabled(open);
    cell.separatorInset = ui::EdgeInsets{0, 0, 0, 0};
    cell.layoutMargins = ui::EdgeInsets{0, 0, 0, 0};
    // The new texts may differ in width from those the cell showed before, so the labels are
    // placed afresh.
    cell.setNeedsLayout();
}

}  // namespace

// rows_ is declared before pages_, so the records exist before the paging callbacks that fill and
// count them. Both sets of callbacks capture this and rely on the controller that owns them.
KQChooseInvitePositonController::KQChooseInvitePositonController()
    : rows_({.reuseIdentifier = kReuseIdentifier,
             .make =
                 [] {
                     // This style provides the detail label that bindInvitePositionCell writes the
                     // invited mark into.
                     return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1,
                                                                kReuseIdentifier);
                 },
             .bind = [](ui::TableViewCell& cell, const std::shared_ptr<KQInvitePositonModel>& position,
                        const ui::IndexPath&) { bindInvitePositionCell(cell, position); },
             .rowHeight = kRowHeight,
             .select =
                 [this](const std::shared_ptr<KQInvitePositonModel>& position, const ui::IndexPath&) {
                     // A grey row takes no touches; the table's own selection must not pick it either.
                     if (!position->canInvite()) return;
                     // The block runs while the chooser is still on the stack, and the pop
                     // follows. Without a block the tap just closes the chooser.
                     if (selectedBlock) selectedBlock(position);
                     if (auto navigation = navigationController())
                         navigation->popViewControllerAnimated(true);
                 }}),
      pages_(invitePositionsPolicy(),
             {.fields = [this] { return fieldsFor(inviteID); },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .rowCount = [this] { return rows_.records.size(); }}) {}

// A given id is sent as it is; an empty one is replaced by the account's UserId, and with no
// account the ToUserId header goes out empty.
KQPagedList::ExtraFields KQChooseInvitePositonController::fieldsFor(const std::string& inviteUserID) {
    std::string toUserId = inviteUserID;
    if (toUserId.empty()) {
        auto account = KQAccountTool::account();
        toUserId = account ? account->UserId : std::string();
    }
    return {.leading = {{"ToUserId", toUserId}}};
}

void KQChooseInvitePositonController::viewDidLoad() {
    setTitle(kTitle);
    auto& root = *view();
    auto table = std::make_shared<ui::TableView>(root.bounds());
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->rowHeight = kRowHeight;
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorColor = ui::Color::groupTableViewBackground();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorInset = ui::EdgeInsets{0, 0, 0, 0};
    table->layoutMargins = ui::EdgeInsets{0, 0, 0, 0};
    table->setTableFooterView(std::make_shared<ui::View>());
    // shared_from_this needs the controller to be owned by a shared_ptr already, or it throws. The
    // cast goes down to this class first, because the base controller is unrelated to the two
    // table interfaces and cannot be cast to them directly.
    auto self = std::static_pointer_cast<KQChooseInvitePositonController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    root.addSubview(table);
    // Held weakly, as the root view owns the table; tableView() gives null once it is gone.
    tableView_ = table;
    pages_.attach(*this, table);
    pages_.start();
}

// Needs no controller: everything the answer requires, the wanted id and the block, is moved or
// copied into the callback.
void KQChooseInvitePositonController::getDataWithInviteUserID(const std::string& inviteUserID,
                                                              const std::string& postID,
                                                              SelectedBlock selectedBlock) {
    KQPagedList::requestFirstPage(
        invitePositionsPolicy(), fieldsFor(inviteUserID),
        [postID, selectedBlock = std::move(selectedBlock)](const nlohmann::json& envelope) {
            // A refused answer, or one without userInfo, ends here silently, so a caller waiting
            // for the block gets no sign of failure.
            if (!KQBackendRequest::accepted(envelope)) return;
            auto records = envelope.find("userInfo");
            if (records == envelope.end()) return;
            for (auto& position : base::recordsFromJson<KQInvitePositonModel>(*records)) {
                if (position.ID != postID) continue;
                // The record is moved out of the decoded list into a shared pointer of its own, as
                // the list ends with this callback. The return after it keeps the block to one
                // call even if an ID occurs twice.
                if (selectedBlock) selectedBlock(std::make_shared<KQInvitePositonModel>(std::move(position)));
                return;
            }
        },
        nullptr);
}

int KQChooseInvitePositonController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return rows_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQChooseInvitePositonController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return rows_.cellForRow(tableView, indexPath);
}

std::optional<double> KQChooseInvitePositonController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return rows_.heightForRow();
}

// Ends in the select callback given to rows_ in the constructor, which checks canInvite again.
void KQChooseInvitePositonController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                       const ui::IndexPath& indexPath) {
    rows_.didSelectRow(tableView, indexPath);
}
