#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class VXDictionary;

// The {"name", "data"} body the command and the command notification share.
namespace VXNamedCommandBody {

void write(nlohmann::json& body, const std::optional<std::string>& name,
           const std::optional<std::string>& data);
void read(const VXDictionary& body, std::optional<std::string>& name, std::optional<std::string>& data);

}  // namespace VXNamedCommandBody
