/*
 * Supplies position list values with their fallbacks, and the short salary text. An empty value
 * falls back like an absent one in three of the getters, but not for the logo address. Being
 * static, formatPayroll() also serves KQPositionDetailsModel with that record's own Payroll.
 */
#include "Classes/Kit/models/KQSearResultModel.h"

#include <cmath>

#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "platform/base/Text.h"

namespace {

bool isAbsentOrEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// One decimal, halves away from zero (3.55 -> 3.6), written without trailing zeros.
std::string thousandsText(double yuan) {
    return Des::stringWithDoubleAway0(std::round(yuan / 1000.0 * 10.0) / 10.0);
}

}  // namespace

std::optional<std::string> KQSearResultModel::getFromCompanyId() const {
    return isAbsentOrEmpty(FromCompanyId) ? ToCompanyId : FromCompanyId;
}

std::optional<std::string> KQSearResultModel::getPostEmail() const {
    return isAbsentOrEmpty(PostEmail) ? CompanyEmail : PostEmail;
}

std::optional<std::string> KQSearResultModel::getArea() const {
    return isAbsentOrEmpty(Area) ? PostCity : Area;
}

std::optional<std::string> KQSearResultModel::getCompanyUrl() const {
    return CompanyUrl ? CompanyUrl : headPath;
}

std::optional<std::string> KQSearResultModel::FormatPayroll() const {
    return formatPayroll(Payroll);
}

std::optional<std::string> KQSearResultModel::formatPayroll(const std::optional<std::string>& payroll) {
    if (isAbsentOrEmpty(payroll)) return payroll;
    const std::string& text = *payroll;
    if (text == "面议") return payroll;
    const std::string yuan = "元";
    const size_t yuanAt = text.find(yuan);
    if (yuanAt == std::string::npos) return payroll;

    // Skips all bytes of "元", so the unit is "/月", "/年" or whatever else follows, and "元"
    // disappears from the converted text.
    const std::string unit = text.substr(yuanAt + yuan.size());
    const std::vector<std::string> pieces = base::text::split(std::string_view(text).substr(0, yuanAt), "-");
    // A single amount is both front and back: 8000元/月 gives 8-8千/月.
    const double low = pieces.empty() ? 0 : base::text::doubleValue(pieces.front());
    const double high = pieces.empty() ? 0 : base::text::doubleValue(pieces.back());

    // Yearly amounts are rounded to whole units, unlike monthly ones, which keep a decimal:
    // 126000-180000元/年 gives 13-18万/年.
    if (unit == "/年") return base::text::format("%.0lf-%.0lf万%s", low / 10000, high / 10000, unit.c_str());
    if (unit == "/月") return thousandsText(low) + "-" + thousandsText(high) + "千" + unit;
    // With nothing after "元" the unit is empty, so 5000元 gives 5000-5000.
    return base::text::format("%.0lf-%.0lf%s", low, high, unit.c_str());
}
