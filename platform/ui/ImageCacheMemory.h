#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace ui {

class Image;

// Decoded images by key, least recently used first out once their total cost (bytes of
// pixels) passes the limit. Main thread only.
class ImageCacheMemory {
  public:
    static constexpr uint64_t kDefaultCostLimit = 64ull * 1024 * 1024;

    explicit ImageCacheMemory(uint64_t costLimit = kDefaultCostLimit) : costLimit_(costLimit) {}

    // A hit makes the image the most recently used.
    [[nodiscard]] std::shared_ptr<const ui::Image> image(const std::string& key);
    // Replaces what the key held. An image costlier than the whole limit is not kept.
    void store(const std::string& key, std::shared_ptr<const ui::Image> image);
    void remove(const std::string& key);
    // Removes every entry whose key the predicate picks.
    void removeIf(const std::function<bool(const std::string& key)>& picks);
    void clear();

    [[nodiscard]] size_t count() const { return entries_.size(); }
    [[nodiscard]] uint64_t totalCost() const { return totalCost_; }
    [[nodiscard]] uint64_t costLimit() const { return costLimit_; }
    // Evicts at once down to the new limit.
    void setCostLimit(uint64_t bytes);

    [[nodiscard]] static uint64_t costOf(const ui::Image& image);

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<const ui::Image> image;
        uint64_t cost = 0;
    };
    using Order = std::list<Entry>;  // most recently used first

    void evictToLimit();

    Order order_;
    std::unordered_map<std::string, Order::iterator> entries_;
    uint64_t totalCost_ = 0;
    uint64_t costLimit_;
};

}  // namespace ui
