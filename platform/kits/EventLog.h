#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kits {

// The kits' local event logs: one compact JSON object per line, appended whole. The caller
// serialises its own appends (one lock per log).
// Appends the line, creating the log's folder; false when it could not be written.
bool appendEventLine(const std::string& path, const nlohmann::json& line);
// The log's lines that read as JSON objects, oldest first (a damaged or half-written line is
// skipped); empty when the log cannot be read.
std::vector<nlohmann::json> readEventLines(const std::string& path);

}  // namespace kits
