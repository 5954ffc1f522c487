#pragma once

#include <optional>
#include <string>

// A place as the area picker gives and takes it: province, city and district. A part the
// picker had no column for stays absent.
struct KKAdrress {
    std::optional<std::string> provice;
    std::optional<std::string> city;
    std::optional<std::string> area;

    bool operator==(const KKAdrress&) const = default;
};
