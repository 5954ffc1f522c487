#include "platform/ui/Pasteboard.h"

#include "platform/base/Reset.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard* pasteboard = [] {
        auto* made = new Pasteboard;
        base::registerReset([made] { made->clear(); });
        return made;
    }();
    return *pasteboard;
}

std::optional<std::string> Pasteboard::string() const {
    std::lock_guard<std::mutex> guard(lock_);
    return string_;
}

void Pasteboard::setString(std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    string_ = std::move(text);
}

void Pasteboard::clear() {
    std::lock_guard<std::mutex> guard(lock_);
    string_.reset();
}

}  // namespace ui
