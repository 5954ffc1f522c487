/*
 * Keeps a flat list of callbacks, each tagged with an owner and a key, and calls those whose key
 * matches. ObservableText builds on it for one key, unwrapping the new text for its observers.
 */
#include "platform/ui/PropertyObservers.h"

#include <utility>

namespace ui {

void PropertyObservers::add(const void* owner, const std::string& key, Callback callback) {
    entries_.push_back({owner, key, std::move(callback)});
}

void PropertyObservers::remove(const void* owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

void PropertyObservers::notify(const std::string& key, const std::any& oldValue,
                               const std::any& newValue) const {
    // A callback may add or remove observations (a form taking its controls away).
    auto copy = entries_;
    // An observation removed by an earlier callback is still called in this round; one added waits
    // for the next.
    for (auto& e : copy)
        if (e.key == key && e.callback) e.callback(key, oldValue, newValue);
}

void ObservableText::observeText(const void* owner, std::function<void(const std::string&)> changed) {
    if (!changed) return;
    observers_.add(
        owner, kTextKey,
        [changed = std::move(changed)](const std::string&, const std::any&, const std::any& value) {
            // The pointer form of any_cast gives null for another type, so such a value is skipped
            // instead of throwing.
            if (const auto* text = std::any_cast<std::string>(&value)) changed(*text);
        });
}

void ObservableText::textWasSet(const std::string& oldText) const {
    if (observers_.count() == 0) return;
    observers_.notify(kTextKey, oldText, text());
}

}  // namespace ui
