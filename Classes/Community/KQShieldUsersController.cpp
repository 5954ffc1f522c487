/*
 * Sets up the list of blocked users from a paging policy, a row binding and a refresh button, and
 * leaves the paging itself to KQPagedList. The take callback hands each page's answer to
 * KQTakeRecords, which works on the rows the base class keeps; dataArr exposes the same rows.
 */
#include "Classes/Community/KQShieldUsersController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/lists/KQTakeRecords.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// With twenty a page, a page of 13 records ends the list, while one of exactly 20 counts as full
// and leaves the footer open for another request. A refusal ends the list on the first page and on
// later ones, but with different notices.
KQPagePolicy shieldUsersPolicy() {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = "CommunityContacts",
        .action = KQShieldUsersController::kAction,
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pageSize = KQShieldUsersController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .busyText = KQShieldUsersController::kBusyText,
        .refusedFirst = {.notice = KQRefusalNotice::Text,
                         .emptiesList = true,
                         .endsList = true,
                         .text = KQShieldUsersController::kNoneText},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData, .endsList = true},
        // A later page that does not come only stops the footer.
        .failedNextShowsNotice = false,
    };
}

}  // namespace

void KQShieldUsersController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQShieldUsersController>(); });
}

KQShieldUsersController::KQShieldUsersController()
    : KQRecordTableController(
          {.reuseIdentifier = KQShieldUsersCell::kReuseIdentifier,
           .make = [] { return KQShieldUsersCell::make(); },
           .bind =
               [](KQShieldUsersCell& cell, const std::shared_ptr<KQShieldUsersModel>& record,
                  const ui::IndexPath&) {
                   // setModel doesn't touch the button's state, so the selected state a reused
                   // cell may bring along has to be cleared separately.
                   cell.setModel(record);
                   // Shown anew, a row offers the lift again.
                   if (auto button = cell.shieldBtn.lock()) button->setSelected(false);
               },
           .rowHeight = KQShieldUsersCell::kRowHeight}),
      pages_(shieldUsersPolicy(),
             {.take = [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                 // rows_ is part of the base class, so it is constructed before pages_ and
                 // destroyed after it.
                 return KQTakeRecords(rows_.records, userInfo, placement);
             }}) {}

void KQShieldUsersController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle(kTitle);
    // The controller's own navigation item holds this button, so an action that held the
    // controller strongly would keep it alive for good.
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        kRefreshTitle,
        base::whileAlive(*this, [](KQShieldUsersController& list, ui::BarButtonItem&) { list.refresh(); }),
        ui::BarButtonItemStyle::Done));
    setUpTable(KQShieldUsersCell::kRowHeight);
    // The pager needs its screen and table before start, so the two calls can't change places.
    pages_.attach(*this, tableView());
    pages_.start();
}
