#include "Classes/Resume/KQPersonalInfoChooser.h"

#include "Classes/Resume/KQEditsPersonalInfo.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace {

const ui::EdgeInsets kNoInsets{0, 0, 0, 0};

}  // namespace

KQPersonalInfoChooser::KQPersonalInfoChooser(std::string title, std::vector<std::string> options, Field field)
    : title_(std::move(title)), options_(std::move(options)), field_(field) {}

void KQPersonalInfoChooser::viewDidLoad() {
    setTitle(title_);
    dataArr_ = options_;
    for (const auto& option : dataArr_) {
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->textLabel()->setText(option);
        addStaticCell(cell);
    }
    auto table = tableView();
    // No separator lines below the last option.
    table->setTableFooterView(std::make_shared<ui::View>());
    table->separatorInset = kNoInsets;
}

void KQPersonalInfoChooser::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&, ui::TableViewCell& cell,
                                                                      const ui::IndexPath&) {
    // Separators run the full width.
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQPersonalInfoChooser::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    std::shared_ptr<ui::ViewController> target = stack.size() >= 2 ? stack[stack.size() - 2] : nullptr;
    auto* editor = dynamic_cast<KQEditsPersonalInfo*>(target.get());
    if (!editor) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    if (indexPath.row >= 0 && size_t(indexPath.row) < dataArr_.size())
        editor->info().*field_ = dataArr_[size_t(indexPath.row)];
    navigation->popToViewController(target, true);
}
