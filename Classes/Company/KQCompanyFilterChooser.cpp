/*
 * Styles the shared option list and overrides what a tap does with the chosen option.
 */
#include "Classes/Company/KQCompanyFilterChooser.h"

#include "Classes/Kit/models/KQTakesCompanyFilters.h"
#include "platform/ui/TableView.h"

void KQCompanyFilterChooser::viewDidLoad() {
    KQOptionListController::viewDidLoad();
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
}

void KQCompanyFilterChooser::chooseOption(ui::ViewController& below, const std::string& option) {
    auto* results = dynamic_cast<KQTakesCompanyFilters*>(&below);
    // Without filters to write into, the refresh flag stays untouched too.
    if (!results || !results->model()) return;
    results->setIsNeedRefresh(true);
    (*results->model()).*field_ = option;
}
