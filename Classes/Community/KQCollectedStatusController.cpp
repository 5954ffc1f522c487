/*
 * Shows the signed-in user's collected statuses as a paged table by joining two helpers: pages_
 * asks for pages under the policy built here, and list_ turns each answer into rows. An answer
 * travels from pages_ through the take callback into list_, and the rowCount callback tells pages_
 * how many statuses are held. Every table and scroll callback is then answered from list_, so the
 * controller keeps no row data of its own.
 */
#include "Classes/Community/KQCollectedStatusController.h"

#include <nlohmann/json.hpp>

#include "platform/ui/TableView.h"

namespace {

KQPagePolicy collectedStatusesPolicy() {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = "CommunityContacts",
        .action = KQCollectedStatusController::kAction,
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pageSize = KQCollectedStatusController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .busyText = KQCollectedStatusController::kBusyText,
        .refusedFirst = {.notice = KQRefusalNotice::Text,
                         .endsList = true,
                         .text = KQCollectedStatusController::kRefusedFirstText},
        .refusedNext = {.notice = KQRefusalNotice::Text,
                        .endsList = true,
                        .text = KQCollectedStatusController::kRefusedNextText},
        // A later page that does not come only stops the footer.
        .failedNextShowsNotice = false,
    };
}

}  // namespace

// Both callbacks reach list_ through this, so list_ has to be declared before pages_ in the class:
// members are built in declaration order and destroyed in reverse, which keeps list_ alive for as
// long as pages_ can call it.
KQCollectedStatusController::KQCollectedStatusController()
    : list_({.isCollectedStatus = true}),
      pages_(collectedStatusesPolicy(),
             {.take = [this](const nlohmann::json& userInfo,
                             KQPagedList::Placement placement) { return list_.take(userInfo, placement); },
              .rowCount = [this] { return list_.statusFrames().size(); }}) {}

void KQCollectedStatusController::viewDidLoad() {
    setTitle(kTitle);
    auto root = view();
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    // shared_from_this needs a shared_ptr that already owns the controller, so this cannot move
    // into the constructor. The table gets weak pointers because the controller holds its view and
    // the view holds the table; strong ones would close a cycle.
    auto self = std::static_pointer_cast<KQCollectedStatusController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root->addSubview(table);
    tableView_ = table;
    // Attaching comes before start, so that the first page is asked for with the screen and table
    // already known to pages_.
    pages_.attach(*this, table);
    pages_.start();
    list_.attach(*this, table);
}

int KQCollectedStatusController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return list_.numberOfRows();
}

std::shared_ptr<ui::TableViewCell> KQCollectedStatusController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return list_.cellForRow(tableView, indexPath);
}

std::optional<double> KQCollectedStatusController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return list_.heightForRow(indexPath);
}

void KQCollectedStatusController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                   const ui::IndexPath& indexPath) {
    list_.didSelectRow(tableView, indexPath);
}

void KQCollectedStatusController::scrollViewWillBeginDragging(ui::ScrollView&) {
    list_.willBeginDragging();
}
