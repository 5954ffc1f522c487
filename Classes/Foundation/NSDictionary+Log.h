#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

// Readable multi-line text of a dictionary or an array, for logs and debugging output:
//   {
//   	key = value,
//   	other = [
//   	1,
//   	2
//   ]
//   }
// Texts appear as they are, without quotes or escapes; a null reads "<null>"; nested
// containers are written the same way. The last "," of the whole text is dropped. Only for
// the app's own data: never for request headers or bodies, which may hold secrets.
namespace Log {

[[nodiscard]] std::string descriptionWithLocale(const nlohmann::json& value);
// Keeps the keys in their stored order.
[[nodiscard]] std::string descriptionWithLocale(const nlohmann::ordered_json& value);

}  // namespace Log
