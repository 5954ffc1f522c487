/*
 * Styles the separators after the base class has loaded its view, and writes a tapped option
 * through a pointer to member, so the same override works for whichever string field was given.
 */
#include "Classes/Company/KQPositionOptionChooser.h"

#include "Classes/Company/KQEditsPositionInfo.h"
#include "platform/ui/TableView.h"

void KQPositionOptionChooser::viewDidLoad() {
    KQOptionListController::viewDidLoad();
    if (!lined_) return;
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
}

void KQPositionOptionChooser::chooseOption(ui::ViewController& below, const std::string& option) {
    if (auto* form = dynamic_cast<KQEditsPositionInfo*>(&below)) (*form->model()).*field_ = option;
}
