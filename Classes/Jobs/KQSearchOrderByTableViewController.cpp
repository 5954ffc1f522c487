/*
 * Lists the sort orders fetched from the backend and writes the chosen one into a criteria object
 * shared with the caller. Loading the view starts the request; an accepted answer replaces the
 * list and reloads the table, and each row is compared with the criteria to decide its colour and
 * tick. A tap changes the criteria first, then redraws the rows and runs the caller's block last,
 * so the block already finds the new order in place.
 */
#include "Classes/Jobs/KQSearchOrderByTableViewController.h"

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

void KQSearchOrderByTableViewController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchOrderByTableViewController>(); });
}

KQSearchOrderByTableViewController::KQSearchOrderByTableViewController() = default;

void KQSearchOrderByTableViewController::viewDidLoad() {
    auto table = tableView();
    // No separator lines below the orders.
    table->setTableFooterView(std::make_shared<ui::View>());
    loadData();
}

void KQSearchOrderByTableViewController::loadData() {
    auto account = KQAccountTool::account();
    // Says nothing when the orders do not come.
    KQBackendRequest::sendAccepted(
        *this,
        {KQService::Center, "MemberContacts", "GetSmartsort",
         KQBackendRequest::accountHeaders(account.get())},
        [](KQSearchOrderByTableViewController& self, const nlohmann::json& envelope) {
            auto orders = envelope.find("userInfo");
            // A list that is not a list is no list: the panel stays as it is.
            if (orders == envelope.end() || !orders->is_array()) return;
            self.data_ = *orders;
            self.tableView()->reloadData();
        },
        {.showRefusal = false});
}

void KQSearchOrderByTableViewController::setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel) {
    searchModel_ = std::move(searchModel);
    // The ticks depend on the criteria, so a loaded table is redrawn; before that, the rows read
    // the new criteria when they are first built.
    if (isViewLoaded()) tableView()->reloadData();
}

// With no criteria, or none of them holding an order yet, no row is current. The match is on
// "KeyValue", not on the shown text, so two orders with the same text are still told apart.
bool KQSearchOrderByTableViewController::isCurrentOrder(const nlohmann::json& order) const {
    return searchModel_ && searchModel_->SearchType &&
           *searchModel_->SearchType == KQBackendRequest::text(order, "KeyValue");
}

void KQSearchOrderByTableViewController::setSelectedOrderBy(std::function<void()> selectedOrderBy) {
    selectedOrderBy_ = std::move(selectedOrderBy);
}

int KQSearchOrderByTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(data_.size());
}

std::shared_ptr<ui::TableViewCell> KQSearchOrderByTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier, indexPath);
    // The checked access throws for a row outside the list instead of reading past it.
    const nlohmann::json& order = data_.at(size_t(indexPath.row));
    const bool current = isCurrentOrder(order);
    cell->textLabel()->setFont(ui::Font::systemFont(15));
    // Colour and accessory are set in both cases, because a reused cell still carries the look of
    // its former row.
    cell->textLabel()->setTextColor(current ? KQThemeColor() : ui::Color::rgb255(51, 51, 51));
    cell->textLabel()->setText(KQBackendRequest::text(order, "KeyUrl"));
    cell->setTintColor(KQThemeColor());
    cell->setAccessoryType(current ? ui::TableViewCellAccessoryType::Checkmark
                                   : ui::TableViewCellAccessoryType::None);
    return cell;
}

void KQSearchOrderByTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // A row outside the list ends here, with neither the criteria nor the block touched.
    if (indexPath.row < 0 || size_t(indexPath.row) >= data_.size()) return;
    const nlohmann::json& order = data_[size_t(indexPath.row)];
    // Without criteria there is nothing to write into, yet the block below still runs.
    if (searchModel_) {
        searchModel_->SearchType = KQBackendRequest::text(order, "KeyValue");
        searchModel_->SearchTypeName = KQBackendRequest::text(order, "KeyUrl");
    }
    tableView.reloadData();
    // Keep the block alive while it runs: it may hand the panel a new one.
    if (auto selectedOrderBy = selectedOrderBy_) selectedOrderBy();
}
