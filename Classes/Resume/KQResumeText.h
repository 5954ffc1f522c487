#pragma once

#include <optional>
#include <string>

// A record's text as screens show it: an absent one shows as empty.
inline const std::string& resumeText(const std::string& text) {
    return text;
}
inline std::string resumeText(const std::optional<std::string>& text) {
    return text.value_or("");
}
