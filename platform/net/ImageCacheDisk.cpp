#include "platform/net/ImageCacheDisk.h"

#include "platform/base/Crypto.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"

namespace net {

std::string ImageCacheDisk::defaultFolder() {
    return base::files::join(base::paths::caches(), "ImageCache");
}

std::string ImageCacheDisk::fileNameForKey(std::string_view key) {
    return base::crypto::md5Hex(key);
}

std::string ImageCacheDisk::pathForKey(std::string_view key) const {
    return base::files::join(folder_, fileNameForKey(key));
}

std::optional<std::string> ImageCacheDisk::read(std::string_view key) const {
    return base::files::read(pathForKey(key));
}

bool ImageCacheDisk::write(std::string_view key, std::string_view bytes) const {
    if (!base::files::createDirectories(folder_)) return false;
    // Unsynced: each picture waits for the one written before it on the fetcher's queue, and a
    // sync would make that wait the disk's; a file a crash damaged is refused and fetched again.
    return base::files::writeAtomicallyUnsynced(pathForKey(key), bytes);
}

void ImageCacheDisk::remove(std::string_view key) const {
    base::files::remove(pathForKey(key));
}

void ImageCacheDisk::removeIfHolding(std::string_view key, std::string_view bytes) const {
    if (read(key) == bytes) remove(key);
}

uint64_t ImageCacheDisk::size() const {
    return base::files::folderSize(folder_);
}

size_t ImageCacheDisk::fileCount() const {
    return base::files::folderFileCount(folder_);
}

void ImageCacheDisk::clear() const {
    base::files::remove(folder_);
    base::files::createDirectories(folder_);
}

}  // namespace net
