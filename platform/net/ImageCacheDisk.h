#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace net {

// Downloaded image bytes, one file per URL, in a folder of the sandbox's caches. A file
// is named by the MD5 hex of its key, never by the key itself, so no URL can choose a path.
// Synchronous and stateless apart from the folder: safe on any thread; the loader runs it
// on its own serial queue so that writes, reads and clearing keep their order.
class ImageCacheDisk {
  public:
    explicit ImageCacheDisk(std::string folder) : folder_(std::move(folder)) {}

    // <caches>/ImageCache, for the sandbox of the moment.
    [[nodiscard]] static std::string defaultFolder();
    [[nodiscard]] static std::string fileNameForKey(std::string_view key);

    [[nodiscard]] const std::string& folder() const { return folder_; }
    [[nodiscard]] std::string pathForKey(std::string_view key) const;

    [[nodiscard]] std::optional<std::string> read(std::string_view key) const;
    // Creates the folder when missing; the file appears whole or not at all.
    bool write(std::string_view key, std::string_view bytes) const;
    void remove(std::string_view key) const;
    // Removes the key's file only while it still holds bytes (a copy found damaged is not
    // removed once a fresh one has replaced it).
    void removeIfHolding(std::string_view key, std::string_view bytes) const;

    [[nodiscard]] uint64_t size() const;
    [[nodiscard]] size_t fileCount() const;
    // Removes every file; the folder is made again, empty.
    void clear() const;

  private:
    std::string folder_;
};

}  // namespace net
