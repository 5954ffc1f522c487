/*
 * Holds images in a recency list, with a map from key to list node so that lookup needs no scan. A
 * hit or a store puts its entry at the front, and eviction takes from the back. Adding or removing
 * an entry changes list, map and total cost together.
 */
#include "platform/ui/ImageCacheMemory.h"

#include "platform/ui/Image.h"

namespace ui {

uint64_t ImageCacheMemory::costOf(const ui::Image& image) {
    return uint64_t(image.pixelWidth()) * uint64_t(image.pixelHeight()) * 4;
}

std::shared_ptr<const ui::Image> ImageCacheMemory::image(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // Splicing keeps the map's iterator valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->image;
}

void ImageCacheMemory::store(const std::string& key, std::shared_ptr<const ui::Image> image) {
    // Comes first, so a null or too costly image still drops the key's old entry.
    remove(key);
    if (!image) return;
    const uint64_t cost = costOf(*image);
    if (cost > costLimit_) return;
    order_.push_front(Entry{key, std::move(image), cost});
    entries_[key] = order_.begin();
    totalCost_ += cost;
    evictToLimit();
}

void ImageCacheMemory::remove(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    totalCost_ -= it->second->cost;
    order_.erase(it->second);
    entries_.erase(it);
}

void ImageCacheMemory::removeIf(const std::function<bool(const std::string& key)>& picks) {
    for (auto it = order_.begin(); it != order_.end();) {
        if (!picks(it->key)) {
            ++it;
            continue;
        }
        totalCost_ -= it->cost;
        // The map entry goes first because the key lives in the list node.
        entries_.erase(it->key);
        it = order_.erase(it);
    }
}

void ImageCacheMemory::clear() {
    entries_.clear();
    order_.clear();
    totalCost_ = 0;
}

void ImageCacheMemory::setCostLimit(uint64_t bytes) {
    costLimit_ = bytes;
    evictToLimit();
}

void ImageCacheMemory::evictToLimit() {
    // At a limit of 100, costs 60 then 50 total 110, so the 60 goes.
    while (totalCost_ > costLimit_ && !order_.empty()) {
        const Entry& oldest = order_.back();
        totalCost_ -= oldest.cost;
        entries_.erase(oldest.key);
        order_.pop_back();
    }
}

}  // namespace ui
