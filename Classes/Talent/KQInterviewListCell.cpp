/*
 * Sets up the resume cell for the interview list: make constructs the cell and then builds it, the
 * table creates its cells through make, and the time shown is the record's time of day.
 */
#include "Classes/Talent/KQInterviewListCell.h"

#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "platform/ui/TableView.h"

KQInterviewListCell::KQInterviewListCell(std::string reuseIdentifier)
    : KQCommonResumeManageCell(std::move(reuseIdentifier), false) {}

std::shared_ptr<KQInterviewListCell> KQInterviewListCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQInterviewListCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQInterviewListCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& reuse) { return make(reuse); }, kReuseIdentifier);
}

std::string KQInterviewListCell::timeTextOf(const KQCommonResumeManageCellModel& record) const {
    return record.timeOfDayText();
}
