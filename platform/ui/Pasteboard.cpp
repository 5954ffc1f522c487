/*
 * Answers reads and writes from one text of its own or, while both clipboard functions are set,
 * through those; reads and writes then leave its own text as it was.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/base/Reset.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard* pasteboard = [] {
        auto* made = new Pasteboard;
        base::registerReset([made] {
            made->connectSystemClipboard(nullptr, nullptr);
            made->clear();
        });
        return made;
    }();
    return *pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard<std::mutex> guard(lock_);
    // The functions run with lock_ held, so they must not call the pasteboard again: std::mutex is
    // not recursive.
    if (read_ && write_) return read_();
    return string_;
}

void Pasteboard::setString(std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    if (read_ && write_) return write_(text);
    string_ = std::move(text);
}

void Pasteboard::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    string_.reset();
}

void Pasteboard::connectSystemClipboard(ReadClipboard read, WriteClipboard write) {
    std::lock_guard<std::mutex> guard(lock_);
    read_ = std::move(read);
    write_ = std::move(write);
}

}  // namespace ui
