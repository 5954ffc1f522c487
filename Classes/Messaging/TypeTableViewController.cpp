/*
 * Shows a plain table of industry classes and passes the tapped name on. Loading the view first
 * puts one placeholder row into types_ and then asks for the list; an accepted answer replaces the
 * rows and reloads the table. The row count, the cells and the tap all read types_, so it has to
 * change together with a reload.
 */
#include "Classes/Messaging/TypeTableViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

TypeTableViewController::TypeTableViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

const KQPagePolicy& TypeTableViewController::industryClassesPolicy() {
    // Built on the first call and kept for the life of the program, so callers may hold on to the
    // reference.
    static const KQPagePolicy policy = ContactsRequests::wholeList("GetIndustryClass");
    return policy;
}

void TypeTableViewController::viewDidLoad() {
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    // Set before the request goes out, so the table has a row to show while the answer is pending.
    types_ = {nlohmann::json{{"Name", kNoChoice}}};
    KQPagedList::requestFirstPage(
        industryClassesPolicy(), {},
        base::whileAlive(*this,
                         [](TypeTableViewController& chooser, const nlohmann::json& envelope) {
                             // Anything but an accepted answer leaves "未选择" to choose.
                             if (!KQBackendRequest::accepted(envelope)) return;
                             // The placeholder goes too: an accepted answer without rows leaves
                             // the table empty.
                             chooser.types_.clear();
                             for (const auto* row : ContactsRequests::rowsOf(envelope))
                                 chooser.types_.push_back(*row);
                             chooser.tableView()->reloadData();
                         }),
        nullptr);
}

int TypeTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(types_.size());
}

std::shared_ptr<ui::TableViewCell> TypeTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kReuseIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The text is set on either path because a dequeued cell may still carry another row's name.
    cell->textLabel()->setText(row < types_.size() ? KQBackendRequest::text(types_[row], "Name") : "");
    return cell;
}

void TypeTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                               const ui::IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= types_.size()) return;
    const std::string name = KQBackendRequest::text(types_[row], "Name");
    // The delegate is held weakly: when it is gone the name is dropped, yet the chooser still
    // pops. The placeholder counts as a choice, so tapping it reports "未选择".
    if (auto receiver = delegate.lock()) receiver->returnTypeName(name);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
