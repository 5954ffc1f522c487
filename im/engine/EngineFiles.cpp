/*
 * Builds media file names and does the engine's directory work directly on POSIX calls. Failures
 * come back as false rather than as exceptions, and nothing is kept between calls, so an answer
 * about a path holds only for the moment it was asked. The store scan uses the file existence
 * check to recognise a store folder.
 */
#include "im/engine/EngineFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/base/Crypto.h"

namespace Vexaro {

namespace {

constexpr size_t kMaxPathLength = 1024;

}  // namespace

std::string MakeMediaFileName(std::string_view prefix) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    // The remainder lies between 0 and 887, so it adds at most three digits to the name.
    const unsigned random = base::crypto::randomUInt32() % 888;
    char tail[96];
    snprintf(tail, sizeof tail, "__VX-%04d-%02d-%02d_%u_%ld", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, random, static_cast<long>(now));
    return std::string(prefix) + tail;
}

bool MakeDirectories(std::string_view path, mode_t mode) {
    if (path.empty() || path.size() > kMaxPathLength) return false;
    const std::string text(path);
    // Starting at 1 keeps the leading "/" of an absolute path from giving an empty prefix. For
    // "/a/b/c" the prefixes are "/a" and "/a/b".
    for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        const std::string prefix = text.substr(0, slash);
        struct stat info {};
        if (stat(prefix.c_str(), &info) == 0) continue;
        if (errno != ENOENT && errno != ENOTDIR) return false;
        // Another thread may create the same directory at the same moment.
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) {
            fprintf(stderr, "create directory error,%s,dir:%s,per:%d\n", strerror(errno), prefix.c_str(),
                    static_cast<int>(mode));
            return false;
        }
    }
    return true;
}

bool FindUserStoreDirs(const std::string& directory, std::vector<std::string>& names) {
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = directory + "/" + name;
        struct stat info {};
        // stat follows symbolic links, so a link to a directory counts as one. An entry that
        // cannot be read is skipped and the scan goes on.
        if (stat(full.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
        if (FileExists(full + "/storage")) names.push_back(name);
    }
    closedir(dir);
    return true;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

}  // namespace Vexaro
