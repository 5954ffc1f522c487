#pragma once

#include <optional>
#include <string>
#include <string_view>

// A place as the area picker gives and takes it: province, city and district. A part the
// picker had no column for stays absent.
struct KKAdrress {
    std::optional<std::string> provice;
    std::optional<std::string> city;
    std::optional<std::string> area;

    // Where the forms open the picker for an empty place: Luohu in Shenzhen, spelt as the area
    // lists spell them (a name the lists do not hold would open the wheels at their first rows).
    static constexpr const char* kDefaultProvince = "广东省";
    static constexpr const char* kDefaultCity = "深圳市";
    static constexpr const char* kDefaultDistrict = "罗湖区";

    bool operator==(const KKAdrress&) const = default;

    // The region text the forms show and send: "province-city-district", or "province-city"
    // without a district.
    [[nodiscard]] std::string regionText() const;
    // The place a region text names, to start the picker's wheels on: its "-"-separated parts in
    // order; a text of more than three parts names no place.
    [[nodiscard]] static KKAdrress fromRegionText(std::string_view text);
};
