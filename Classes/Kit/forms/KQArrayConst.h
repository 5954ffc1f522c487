#pragma once

#include <string>
#include <vector>

// The fixed option lists of the resume, job-intention and company forms. Each call gives a
// fresh list, in the order the forms show it.
class KQArrayConst {
  public:
    KQArrayConst() = delete;

    [[nodiscard]] static std::vector<std::string> salaryRangeArray();
    [[nodiscard]] static std::vector<std::string> sexArray();
    [[nodiscard]] static std::vector<std::string> jobHuntingStatusArray();
    [[nodiscard]] static std::vector<std::string> workExperienceArray();
    [[nodiscard]] static std::vector<std::string> educationalBackgroundArray();
    [[nodiscard]] static std::vector<std::string> idCardTypeArray();
    [[nodiscard]] static std::vector<std::string> maritalStatusArray();
    [[nodiscard]] static std::vector<std::string> salaryUnitsArray();
    [[nodiscard]] static std::vector<std::string> workTypeArray();
    [[nodiscard]] static std::vector<std::string> reportDutyTimeArray();
    [[nodiscard]] static std::vector<std::string> companyTypeArray();
    [[nodiscard]] static std::vector<std::string> companySizeArray();
};
