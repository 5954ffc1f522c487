#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// File-system helpers of the engine.
namespace Vexaro {

// The engine's folders and files (stores with their history, media, caches) are the
// user's alone.
inline constexpr mode_t kPrivateDirectoryMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// prefix + "__VX-YYYY-MM-DD_<random below 888>_<seconds since 1970>", local date.
[[nodiscard]] std::string MakeMediaFileName(std::string_view prefix);

// Creates every missing directory named by the path up to its last "/" (the text after
// it is not created, so a directory path ends with "/"). False for an empty path, one
// longer than 1,024 bytes, or when a directory cannot be tested or created.
[[nodiscard]] bool MakeDirectories(std::string_view path, mode_t mode);

// Appends to names every sub-directory of directory (other than "." and "..") that
// holds a file "storage". False when the directory cannot be opened.
[[nodiscard]] bool FindUserStoreDirs(const std::string& directory, std::vector<std::string>& names);

[[nodiscard]] bool FileExists(const std::string& path);

}  // namespace Vexaro
