#pragma once

#include <optional>
#include <string>

// The filters (筛选) a results screen adds on top of the search criteria. Lives only as long as
// its results screen; never stored or sent as JSON. For the option fields an absent or empty text
// and "不限" all mean "any".
struct KQShaixuanModel {
    // Company size (规模).
    std::optional<std::string> guiMo;
    // Company nature (性质).
    std::optional<std::string> xingZhi;
    // Copied from the criteria's `jobType` when the results screen opens.
    std::optional<std::string> workType;
    std::optional<std::string> experience;
    std::optional<std::string> education;
    // Resume search only: empty = any, else a number written with "%ld".
    std::optional<std::string> gender;
    // Salary ranges: "-1" = this pay kind is switched off, "0" = on with any amount, "%i-%i" = the
    // chosen minimum and maximum in yuan (the monthly slider works in thousands, scaled by 1000).
    std::optional<std::string> MonPayroll;
    std::optional<std::string> DayPayroll;
    std::optional<std::string> HourPayroll;

    // An option field as the search requests send it: absent, empty and "不限" (any) are empty.
    [[nodiscard]] static std::string optionHeader(const std::optional<std::string>& value) {
        if (!value || *value == "不限") return {};
        return *value;
    }

    // The pay filters every results screen starts with, and what a reset leaves.
    [[nodiscard]] static KQShaixuanModel withAnyPayroll() {
        KQShaixuanModel model;
        model.MonPayroll = "0";
        model.DayPayroll = "0";
        model.HourPayroll = "0";
        return model;
    }
};
