/*
 * Turns one received resume into the texts of a shared resume row. A table makes the cells through
 * the factory given in registerWithTable, and setModel then passes the record's raw and derived
 * texts to the base row in a single show call.
 */
#include "Classes/Talent/KQCommonResumeManageCell.h"

#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "platform/ui/TableView.h"

KQCommonResumeManageCell::KQCommonResumeManageCell(std::string reuseIdentifier, bool withMarks)
    : KQResumeRowCell(std::move(reuseIdentifier), withMarks) {}

std::shared_ptr<KQCommonResumeManageCell> KQCommonResumeManageCell::make(std::string reuseIdentifier) {
    // The constructor only hands its arguments to the base; build() runs as a second step, once
    // the shared pointer owns the cell.
    auto cell = std::make_shared<KQCommonResumeManageCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQCommonResumeManageCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& reuse) { return make(reuse); }, kReuseIdentifier);
}

std::string KQCommonResumeManageCell::timeTextOf(const KQCommonResumeManageCellModel& record) const {
    return record.timeText();
}

void KQCommonResumeManageCell::setModel(std::shared_ptr<KQCommonResumeManageCellModel> model) {
    model_ = std::move(model);
    // A null record is kept, but nothing is redrawn: the outlets go on showing the previous
    // record.
    if (!model_) return;
    const KQCommonResumeManageCellModel& record = *model_;
    // Absent fields become empty strings, so a reused cell does not keep the last record's value.
    // An Age of "28" reads "28岁". The time goes through the virtual timeTextOf, so a subclass can
    // change that text alone.
    show({.positonName = record.PostName.value_or(""),
          .name = record.RealName.value_or(""),
          .gender = record.genderText(),
          .age = record.Age.value_or("") + "岁",
          .city = record.cityText(),
          .workYears = record.WorkYears.value_or(""),
          .education = record.EducationalBackground.value_or(""),
          .salary = "期望薪资：" + record.Salary.value_or(""),
          .time = timeTextOf(record),
          .photo = record.Path.value_or(""),
          .unread = record.EnterpriseUnreadStatus,
          .status = record.statusText()});
}
