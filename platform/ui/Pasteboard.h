#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ui {

// The general pasteboard: the last text put on it, for the app and its tests to read back.
// Where the app runs in a desktop window, the system's clipboard takes its place
// (connectSystemClipboard), so that text copied in the app pastes elsewhere and back.
// Thread-safe; base::resetForTests() empties it and lets go of the system's clipboard.
class Pasteboard {
  public:
    static Pasteboard& generalPasteboard();

    [[nodiscard]] std::optional<std::string> string() const;
    void setString(std::string text);
    void clear();

    // From now on the pasteboard reads and writes through these (called on the thread that
    // uses the pasteboard: the main thread); read answers nothing when the clipboard holds no
    // text. Empty functions go back to the pasteboard's own text.
    using ReadClipboard = std::function<std::optional<std::string>()>;
    using WriteClipboard = std::function<void(const std::string&)>;
    void connectSystemClipboard(ReadClipboard read, WriteClipboard write);

    Pasteboard(const Pasteboard&) = delete;
    Pasteboard& operator=(const Pasteboard&) = delete;

  private:
    Pasteboard() = default;
    mutable std::mutex lock_;
    std::optional<std::string> string_;  // protected by lock_
    ReadClipboard read_;                 // protected by lock_
    WriteClipboard write_;               // protected by lock_
};

}  // namespace ui
