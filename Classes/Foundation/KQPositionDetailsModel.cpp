/*
 * Answers a position's phone and mail from Tel and Email, falling back to PostPhone and PostEmail
 * when those are unset.
 */
#include "Classes/Foundation/KQPositionDetailsModel.h"

#include "Classes/Foundation/KQSearResultModel.h"

std::optional<std::string> KQPositionDetailsModel::getTel() const {
    return Tel ? Tel : PostPhone;
}

std::optional<std::string> KQPositionDetailsModel::getEmail() const {
    return Email ? Email : PostEmail;
}

std::optional<std::string> KQPositionDetailsModel::FormatPayroll() const {
    return KQSearResultModel::formatPayroll(Payroll);
}
