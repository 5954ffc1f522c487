/*
 * Chooses between a contact value and its twin, and leaves the salary text to the rule of the
 * position list record.
 */
#include "Classes/Kit/models/KQPositionDetailsModel.h"

#include "Classes/Kit/models/KQSearResultModel.h"

std::optional<std::string> KQPositionDetailsModel::getTel() const {
    return Tel ? Tel : PostPhone;
}

std::optional<std::string> KQPositionDetailsModel::getEmail() const {
    return Email ? Email : PostEmail;
}

std::optional<std::string> KQPositionDetailsModel::FormatPayroll() const {
    return KQSearResultModel::formatPayroll(Payroll);
}
