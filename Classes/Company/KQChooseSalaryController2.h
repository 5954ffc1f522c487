#pragma once

#include "Classes/Company/KQPositionOptionChooser.h"
#include "Classes/Kit/forms/KQArrayConst.h"

// A salary band, written unchanged into the record's Payroll ("面议" included). The form does not open it:
// its open-ended bands would not split into two amounts.
class KQChooseSalaryController2 : public KQPositionOptionChooser {
  public:
    static constexpr const char* kScene = "KQChooseSalaryController2";

    KQChooseSalaryController2()
        : KQPositionOptionChooser("选择薪资待遇", KQArrayConst::salaryRangeArray(),
                                  &KQPositionInfoModel::Payroll, true) {}
    std::string className() const override { return kScene; }
};
