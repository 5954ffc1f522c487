/*
 * Reads, writes, measures and removes files, with POSIX calls where descriptors, modes and syncs
 * matter and std::filesystem for the rest. Both atomic writers go through writeAndRename(), which
 * touches the target only after the temporary file is complete. The folder totals share one walk,
 * forEachRegularFile(). Error codes are used in place of exceptions, so that failures turn into
 * return values.
 */
#include "platform/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/base/Queue.h"

namespace base::files {
namespace fs = std::filesystem;
namespace {

// write() may take only part of the data, so the loop goes on with the rest, and a call
// interrupted by a signal is repeated. On false, some bytes may already be written.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A rename is recorded in the folder, so the folder needs its own sync to survive a crash. Failure
// is not reported, as the new content is already in place. A bare file name has no parent part and
// means the current folder.
void syncFolderOf(const std::string& path) {
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file in the same folder renamed over path; synced (with the folder) when sync.
bool writeAndRename(const std::string& path, std::string_view data, bool ownerOnly, bool sync) {
    if (path.empty() || path.back() == '/') return false;
    // The same folder means the same file system, which rename() needs to replace the target in
    // one step. mkostemp() writes the real name over the X's in this string.
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The steps stop at the first failure. The file starts out as 0600 and gets its final mode
    // before any data, regardless of the umask; the sync must precede the rename, or a crash could
    // leave the new name on missing content.
    bool ok = ::fchmod(fd, ownerOnly ? 0600 : 0644) == 0 && writeAll(fd, data) && (!sync || ::fsync(fd) == 0);
    // close() comes first in the expression so that the descriptor is released even after a
    // failure; it can also report a late write error.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (sync) syncFolderOf(path);
    return true;
}

}  // namespace

std::optional<std::string> read(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    // Opening a folder for reading succeeds, so the type is checked here, on the descriptor
    // itself, which stays the same file even if the path is replaced.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string content;
    char buffer[64 * 1024];
    // Reads until end of file, not up to the size fstat() gave, so a file that grows meanwhile is
    // still followed to its end.
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

bool writeAtomically(const std::string& path, std::string_view data, bool ownerOnly) {
    return writeAndRename(path, data, ownerOnly, true);
}

bool writeAtomicallyUnsynced(const std::string& path, std::string_view data) {
    return writeAndRename(path, data, false, false);
}

bool append(const std::string& path, std::string_view data) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data);
    return ::close(fd) == 0 && ok;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool remove(const std::string& path) {
    std::error_code ec;
    // symlink_status() does not follow links, so a link whose target is gone still counts as
    // present and can be removed.
    if (!fs::exists(fs::symlink_status(path, ec))) return false;
    fs::remove_all(path, ec);
    return !ec;
}

bool createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories() returns false for a folder that already existed, so the answer comes
    // from looking afterwards.
    return fs::is_directory(path, ec);
}

namespace {

// Links are neither counted nor followed into folders. If the walk fails midway it ends there, and
// the totals cover what was visited.
template <class Visit>
void forEachRegularFile(const std::string& path, Visit visit) {
    std::error_code ec;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        std::error_code entryError;
        if (it->is_regular_file(entryError) && !it->is_symlink(entryError)) visit(*it);
    }
}

}  // namespace

uint64_t folderSize(const std::string& path) {
    uint64_t total = 0;
    forEachRegularFile(path, [&](const fs::directory_entry& entry) {
        std::error_code ec;
        uintmax_t size = entry.file_size(ec);
        // On failure file_size() returns the largest possible number, which must not reach the
        // total.
        if (!ec) total += size;
    });
    return total;
}

size_t folderFileCount(const std::string& path) {
    size_t count = 0;
    forEachRegularFile(path, [&](const fs::directory_entry&) { ++count; });
    return count;
}

void removeInBackground(const std::string& path, std::function<void()> done) {
    // The path is copied because the caller's string may be gone when the task runs. done follows
    // whether or not the removal succeeded.
    globalQueue().async([path, done = std::move(done)]() mutable {
        remove(path);
        if (done) mainQueue().async(std::move(done));
    });
}

bool excludeFromBackup(const std::string& path) {
    if (!exists(path)) return false;
    static constexpr char kMark[] = "1";
    // Stores the single character without its terminating zero. Flags of 0 create or replace, so
    // marking twice also succeeds.
    if (::setxattr(path.c_str(), kExcludedFromBackupAttribute, kMark, sizeof kMark - 1, 0) == 0) return true;
    return errno == ENOTSUP;
}

bool isExcludedFromBackup(const std::string& path) {
    char value[8];
    return ::getxattr(path.c_str(), kExcludedFromBackupAttribute, value, sizeof value) > 0;
}

std::string join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
}

std::vector<std::string> list(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        names.push_back(it->path().filename().string());
    }
    // Directory entries arrive in no particular order; sorting compares bytes, so "B" comes before
    // "a".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace base::files
