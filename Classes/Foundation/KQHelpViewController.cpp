/*
 * Shows the backend's help entries as a grouped table and opens the tapped one in a web page.
 * loadView builds the table and makes the page its data source and delegate; viewDidLoad sets the
 * look and starts getData. The answer fills data_, from which the row count, the captions and the
 * taps are served. Until then data_ is empty and the table has no rows.
 */
#include "Classes/Foundation/KQHelpViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace {

constexpr const char* kHelpPageName = "使用帮助列表页";
// The system's background of grouped tables.
const ui::Color kGroupedBackground = ui::Color::rgb(0.937, 0.937, 0.957);

}  // namespace

std::optional<std::string> KQHelpViewController::pageName() const {
    return kHelpPageName;
}

// The page must already be owned by a shared_ptr when its view loads, because shared_from_this
// needs that. The view tree owns the table and tableView_ only refers to it weakly, so tableView()
// can return null.
void KQHelpViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    auto table = std::make_shared<ui::TableView>(root->bounds(), ui::TableViewStyle::Grouped);
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<KQHelpViewController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root->addSubview(table);
    tableView_ = table;
    setView(root);
}

void KQHelpViewController::viewDidLoad() {
    setTitle("使用说明");
    auto table = tableView();
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setBackgroundColor(kGroupedBackground);
    view()->setBackgroundColor(kGroupedBackground);
    getData();
}

void KQHelpViewController::getData() {
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Center, "MemberContacts", "GetInstructions",
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = "正在加载";
    KQBackendRequest::sendAccepted<KQHelpViewController>(
        *this, std::move(request), [](KQHelpViewController& self, const nlohmann::json& answer) {
            // An answer without userInfo empties the list instead of keeping earlier entries.
            // data_ is replaced before reloadData, since the table then asks this page for its
            // rows.
            auto entries = answer.find("userInfo");
            self.data_ = entries == answer.end() ? std::vector<KQHelpEntry>{}
                                                 : base::recordsFromJson<KQHelpEntry>(*entries);
            if (auto table = self.tableView()) table->reloadData();
        });
}

int KQHelpViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(data_.size());
}

std::shared_ptr<ui::TableViewCell> KQHelpViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // A negative row turns into a huge size_t and fails the same bounds check as a row past the
    // end. The text is set even when empty, because a reused cell may still carry another row's
    // caption.
    const auto row = size_t(indexPath.row);
    cell->textLabel()->setText(row < data_.size() ? data_[row].KeyName.value_or("") : std::string());
    return cell;
}

void KQHelpViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    auto navigation = navigationController();
    // A tap does nothing when the page sits in no navigation controller.
    if (row >= data_.size() || !navigation) return;
    auto web = std::make_shared<WebViewController>();
    web->setUrl(data_[row].KeyUrl);
    navigation->pushViewController(web, true);
}
