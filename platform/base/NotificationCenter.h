#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace base {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    const void* object = nullptr;
    UserInfo userInfo;
    // The object as a std::shared_ptr<T> when the poster handed it over (post with a
    // shared_ptr): a copy of the notification keeps it alive, so an observer that hops to
    // another queue with the copy still has it. Empty when the poster only named its object.
    std::any ownedObject;

    // The owned object when it is a std::shared_ptr<T> (exactly T), else nullptr.
    template <typename T>
    std::shared_ptr<T> objectAs() const {
        if (auto* p = std::any_cast<std::shared_ptr<T>>(&ownedObject)) return *p;
        return nullptr;
    }

    // The user-info value under key as T, or fallback when absent or of another type.
    template <typename T>
    T value(const std::string& key, T fallback = T{}) const {
        auto it = userInfo.find(key);
        if (it == userInfo.end()) return fallback;
        if (auto* v = std::any_cast<T>(&it->second)) return *v;
        return fallback;
    }
};

// Notifications by name. Delivery is synchronous, on the posting thread. Observers are
// keyed by an owner pointer so that an owner removes all of its observations at once
// (its destructor must).
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // object == nullptr observes posts from any sender.
    void addObserver(const void* owner, const std::string& name, Handler handler, const void* object = nullptr);
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const std::string& name);
    void post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});
    // Posts with an object the notification owns (see Notification::ownedObject); observers
    // registered for object.get() hear it as for a plain object.
    template <typename T>
    void post(const std::string& name, std::shared_ptr<T> object, UserInfo userInfo = {}) {
        const void* sender = object.get();
        deliver(Notification{name, sender, std::move(userInfo), std::any(std::move(object))});
    }

    void removeAll();

private:
    void deliver(const Notification& note);

    struct Entry {
        uint64_t id;
        const void* owner;
        std::string name;
        const void* object;
        std::shared_ptr<Handler> handler;
    };
    std::map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 1;
    std::mutex mutex_;
};

}  // namespace base
