#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// Views that left the screen, waiting per reuse key to be handed out again, and the
// factories that make new ones when none wait. Tables and collections keep one per kind of
// reusable view; what a miss falls back to stays with them.
template <typename V>
class ReusePool {
  public:
    using Factory = std::function<std::shared_ptr<V>(const std::string& reuseIdentifier)>;

    // An empty factory forgets the key's registration.
    void registerFactory(Factory factory, const std::string& key) {
        if (factory)
            factories_[key] = std::move(factory);
        else
            factories_.erase(key);
    }

    // The view that waited last, ready for reuse; nullptr when none waits.
    std::shared_ptr<V> take(const std::string& key) {
        auto& waiting = waiting_[key];
        if (waiting.empty()) return nullptr;
        auto view = waiting.back();
        waiting.pop_back();
        view->prepareForReuse();
        return view;
    }

    // A new view from the key's factory, which is told the identifier; nullptr when none is
    // registered.
    std::shared_ptr<V> make(const std::string& key, const std::string& identifier) const {
        auto it = factories_.find(key);
        return it == factories_.end() ? nullptr : it->second(identifier);
    }

    void put(const std::string& key, std::shared_ptr<V> view) { waiting_[key].push_back(std::move(view)); }

  private:
    std::map<std::string, std::vector<std::shared_ptr<V>>> waiting_;
    std::map<std::string, Factory> factories_;
};

}  // namespace ui
