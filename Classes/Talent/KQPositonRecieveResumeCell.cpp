/*
 * Turns a received resume into the values of a shared row layout. The controller's table binds a
 * record through setModel, which converts each field to display text and hands the whole set to
 * the base class's show(). The cell holds the record, but the row is a snapshot: a later change to
 * the record appears only when it is bound again.
 */
#include "Classes/Talent/KQPositonRecieveResumeCell.h"

#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Talent/KQCommonResumeManageCellModel.h"
#include "platform/ui/TableView.h"

KQPositonRecieveResumeCell::KQPositonRecieveResumeCell(std::string reuseIdentifier)
    : KQResumeRowCell(std::move(reuseIdentifier), true) {}

// The constructor here does not call build(), so cells should come from make().
std::shared_ptr<KQPositonRecieveResumeCell> KQPositonRecieveResumeCell::make(std::string reuseIdentifier) {
    auto cell = std::make_shared<KQPositonRecieveResumeCell>(std::move(reuseIdentifier));
    cell->build();
    return cell;
}

void KQPositonRecieveResumeCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& reuse) { return make(reuse); }, kReuseIdentifier);
}

// A null record returns before show(), leaving the row's earlier contents. Otherwise absent texts
// become empty, while fixed parts remain: without a salary the row still shows "期望薪资：".
void KQPositonRecieveResumeCell::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const KQReceiveResumeModel& record = *model_;
    show({.positonName = record.PostName.value_or(""),
          .name = record.RealName.value_or(""),
          .gender = KQGender::maleOnlyForOne(record.getGender()),
          .age = std::to_string(Des::age(record.Birthday.value_or(""))) + "岁",
          .city = KQCommonResumeManageCellModel::regionPartBeforeFirstDash(record.NativeLand.value_or("")),
          .workYears = record.WorkYears.value_or(""),
          .education = record.EducationalBackground.value_or(""),
          .salary = "期望薪资：" + record.Salary.value_or(""),
          .time = record.CreateDateTime.value_or(""),
          .photo = record.getHeadPath().value_or(""),
          .unread = record.EnterpriseUnreadStatus,
          .status = KQCommonResumeManageCellModel::statusTextOf(record.DisposeStatus)});
}
