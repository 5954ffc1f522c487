/*
 * Keeps observers in a map and hands each post to those whose name and sender match. Both forms of
 * post end in deliver, which copies the matching handlers under the mutex and calls them with it
 * released, so a handler may itself post, add or remove observers. Ids only rise and the map is
 * sorted by id, so handlers run in the order they were added.
 */
#include "platform/base/NotificationCenter.h"

#include <vector>

#include "platform/base/Reset.h"

namespace base {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never deleted, so a destructor that runs late in the process can still remove its
    // observations.
    static NotificationCenter* center = [] {
        auto* c = new NotificationCenter;
        registerReset([c] { c->removeAll(); });
        return c;
    }();
    return *center;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Handler handler,
                                     const void* object) {
    std::lock_guard lock(mutex_);
    const uint64_t id = nextId_++;
    // The shared pointer keeps a handler alive while deliver calls it, even if its entry is erased
    // meanwhile.
    entries_.emplace(id, Entry{id, owner, name, object, std::make_shared<Handler>(std::move(handler))});
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& e) { return e.second.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& e) { return e.second.owner == owner && e.second.name == name; });
}

void NotificationCenter::removeAll() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
    deliver(Notification{name, object, std::move(userInfo), {}});
}

void NotificationCenter::deliver(const Notification& note) {
    const std::string& name = note.name;
    const void* object = note.object;
    std::vector<std::pair<uint64_t, std::shared_ptr<Handler>>> targets;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, e] : entries_)
            if (e.name == name && (e.object == nullptr || e.object == object)) targets.emplace_back(id, e.handler);
    }
    for (auto& [id, handler] : targets) {
        {
            // An observer removed by an earlier handler of this post is not called.
            std::lock_guard lock(mutex_);
            if (!entries_.count(id)) continue;
        }
        (*handler)(note);
    }
}

}  // namespace base
