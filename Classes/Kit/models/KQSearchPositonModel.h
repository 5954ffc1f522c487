#pragma once

#include <boost/describe/class.hpp>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// The criteria of one search, handed from the screen where it is typed or tapped to the results
// screen, and the element of both search-history files. A field never set is absent, which is not
// the same as an empty text: the history's de-duplication never matches an absent field.
//
// Screens share one criteria object between the search screen and the results screens it opens
// (the results shorten `area`, set `positionNum` and the sort order on it), so hold it in a
// std::shared_ptr.
struct KQSearchPositonModel {
    // "不限" = any area; the results screens keep only the part after the last "-".
    std::optional<std::string> area;
    // "不限", "近三天", "近一周", "近两周", "近一月" or "近两月".
    std::optional<std::string> publicTime;
    // "全部" = no keyword.
    std::optional<std::string> keyWord;
    // Hits of the search's first answer; set just before the record goes into a history.
    int32_t positionNum = 0;
    // "不限" = any, else the title of the chosen job-type button.
    std::optional<std::string> jobType;
    // "%lf" texts while a nearby search is on, empty texts when it is off.
    std::optional<std::string> Longitude;
    std::optional<std::string> Latitude;
    // Area filter of the resume search (spelled as the backend and the history files spell it).
    std::optional<std::string> SerachArea;
    // Absent or "1" default order, "2" nearest first, or the `KeyValue` of a chosen sort entry.
    std::optional<std::string> SearchType;
    // Display name of `SearchType`; empty shows "智能排序".
    std::optional<std::string> SearchTypeName;

    // What the results screens do when they open: a "-"-joined region path keeps only its last
    // piece ("广东-深圳-南山" -> "南山"), which is also what the history stores.
    void shortenArea() {
        if (!area) return;
        const size_t dash = area->rfind('-');
        if (dash != std::string::npos) area = area->substr(dash + 1);
    }

    // The keyword as the search requests send it: "全部" is no keyword.
    [[nodiscard]] std::optional<std::string> keywordHeader() const {
        return keyWord == "全部" ? std::optional<std::string>(std::string()) : keyWord;
    }

    // The publication-time window as the backend counts it, in days: empty for "不限", "60" for
    // "近两月" and for any other value or none.
    [[nodiscard]] std::string recentlyTimeHeader() const {
        if (publicTime == "不限") return {};
        if (publicTime == "近三天") return "3";
        if (publicTime == "近一周") return "7";
        if (publicTime == "近两周") return "15";
        if (publicTime == "近一月") return "30";
        return "60";
    }

    // A coordinate as `Longitude` and `Latitude` hold it.
    [[nodiscard]] static std::string coordinateText(double degrees) {
        char text[64];
        std::snprintf(text, sizeof text, "%lf", degrees);
        return text;
    }
};

BOOST_DESCRIBE_STRUCT(KQSearchPositonModel, (),
                      (area, publicTime, keyWord, positionNum, jobType, Longitude, Latitude, SerachArea,
                       SearchType, SearchTypeName))
