#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace ui {

// Observers of named properties ("title", "image", "text", ...): called on every set, also
// when the value does not change, on the setting thread, with the old and new values.
// Observers are keyed by owner so that an owner removes its own.
class PropertyObservers {
  public:
    using Callback =
        std::function<void(const std::string& key, const std::any& oldValue, const std::any& newValue)>;
    void add(const void* owner, const std::string& key, Callback callback);
    void remove(const void* owner);
    void notify(const std::string& key, const std::any& oldValue, const std::any& newValue) const;
    // How many observations are registered (one per owner and key).
    [[nodiscard]] size_t count() const { return entries_.size(); }

  private:
    struct Entry {
        const void* owner;
        std::string key;
        Callback callback;
    };
    std::vector<Entry> entries_;
};

// A view whose "text" can be observed: labels, text fields and text views. Setting the text
// in code notifies (also with the same text); typing does not, as on the phone, where a
// form follows typing through the text-did-change notifications instead. A form finds the
// observable controls among its views with dynamic_cast.
class ObservableText {
  public:
    static constexpr const char* kTextKey = "text";

    virtual ~ObservableText() = default;
    virtual const std::string& text() const = 0;

    // changed gets the new text. The owner removes its observations with removeTextObservers
    // before it goes.
    void observeText(const void* owner, std::function<void(const std::string& text)> changed);
    void removeTextObservers(const void* owner) { observers_.remove(owner); }
    // The observations themselves: old and new values are std::string.
    PropertyObservers& textObservers() { return observers_; }

  protected:
    void textWasSet(const std::string& oldText) const;

  private:
    PropertyObservers observers_;
};

}  // namespace ui
