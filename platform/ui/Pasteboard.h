#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace ui {

// The general pasteboard: the last text put on it, for the app and its tests to read back.
// Thread-safe; base::resetForTests() empties it.
class Pasteboard {
  public:
    static Pasteboard& generalPasteboard();

    [[nodiscard]] std::optional<std::string> string() const;
    void setString(std::string text);
    void clear();

    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

  private:
    Pasteboard() = default;
    mutable std::mutex lock_;
    std::optional<std::string> string_;  // protected by lock_
};

}  // namespace ui
