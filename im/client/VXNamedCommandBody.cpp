/*
 * Moves the optional name and data between a command's fields and its JSON body; writing omits an
 * absent one, while reading assigns both, replacing earlier values.
 */
#include "im/client/VXNamedCommandBody.h"

#include <nlohmann/json.hpp>

#include "im/client/VXDictionary.h"

namespace VXNamedCommandBody {

void write(nlohmann::json& body, const std::optional<std::string>& name,
           const std::optional<std::string>& data) {
    if (name) body["name"] = *name;
    if (data) body["data"] = *data;
}

void read(const VXDictionary& body, std::optional<std::string>& name, std::optional<std::string>& data) {
    name = body.stringObjectForKey("name");
    data = body.stringObjectForKey("data");
}

}  // namespace VXNamedCommandBody
