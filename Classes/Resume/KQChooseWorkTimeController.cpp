/*
 * Runs the inherited chooser setup first and styles the separators afterwards, so that these
 * values are written last.
 */
#include "Classes/Resume/KQChooseWorkTimeController.h"

#include "platform/ui/TableView.h"

void KQChooseWorkTimeController::viewDidLoad() {
    KQPersonalInfoChooser::viewDidLoad();
    auto table = tableView();
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
}
