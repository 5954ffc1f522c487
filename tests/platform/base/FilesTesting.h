#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"

namespace kqx::testing {

// The permission bits of the file or folder at path; 0 when there is none.
inline unsigned modeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

// Where an archive test writes the archive called name: the sandbox's documents folder.
inline std::string archivePath(const char* name) {
    return base::files::join(base::paths::documents(), name);
}

}  // namespace kqx::testing
