#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files in the sandbox. Nothing here throws: failures come back as false, nullopt or 0.
namespace base::files {

// The whole file; nullopt when it is missing, a folder or unreadable.
std::optional<std::string> read(const std::string& path);
// Writes a temporary file in the same folder, syncs it and renames it over path, so a
// reader sees the old content or the new, never a mix. ownerOnly gives mode 0600 (else
// 0644). The folder must exist.
[[nodiscard]] bool writeAtomically(const std::string& path, std::string_view data, bool ownerOnly = false);
// The same without the syncs, for a cache: a reader still sees the old content or the new,
// but a crash may leave the file empty or lose it, which costs only fetching it again. A sync
// waits for the disk, which on a busy machine takes seconds.
[[nodiscard]] bool writeAtomicallyUnsynced(const std::string& path, std::string_view data);
// Appends to the file, creating it (0644) when missing. The folder must exist.
[[nodiscard]] bool append(const std::string& path, std::string_view data);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// Removes a file or a whole folder tree (a symbolic link itself, never its target).
// False when nothing was there or something could not be removed.
bool remove(const std::string& path);
// Creates the folder with its parents; true when it exists afterwards.
bool createDirectories(const std::string& path);
// Bytes and number of the regular files under the folder, at any depth.
uint64_t folderSize(const std::string& path);
size_t folderFileCount(const std::string& path);
// Removes path on the global queue, then calls done (may be empty) on the main queue.
void removeInBackground(const std::string& path, std::function<void()> done);
// Marks the file or folder as not to be backed up (the extended attribute
// kExcludedFromBackupAttribute, which a backup of the sandbox skips). False when path does
// not exist or the mark could not be set; on a file system without extended attributes
// there is nothing to mark and the wish is taken as granted.
bool excludeFromBackup(const std::string& path);
// Whether the mark is set.
bool isExcludedFromBackup(const std::string& path);
inline constexpr const char* kExcludedFromBackupAttribute = "user.kqx.excludedFromBackup";
// a + "/" + b with exactly one separator; an empty side gives the other.
std::string join(const std::string& a, const std::string& b);
// The names (not paths) of the folder's entries, sorted; empty when it is no folder.
std::vector<std::string> list(const std::string& folder);

}  // namespace base::files
