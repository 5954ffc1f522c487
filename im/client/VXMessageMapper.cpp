/*
 * Keeps the table that turns an object name into a content class and creates decoded contents from
 * it. Registration fills a list and an index together under an exclusive lock, and lookups share
 * the lock and hand out copies. Decoding works on such a copy after the lock is released, so a
 * class's own decode code never runs under it. Two process-wide counters record how much was
 * decoded.
 */
#include "im/client/VXMessageMapper.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/Reset.h"

namespace {

std::atomic<uint64_t> gContentsDecoded{0};
std::atomic<uint64_t> gBytesDecoded{0};

}  // namespace

struct VXMessageMapper::State {
    mutable std::shared_mutex mutex;
    // Kept in registration order so that a class registered under two names answers the
    // first one.
    std::vector<std::pair<std::string, VXMessageContentClass>> entries;
    // Each value is a position in entries. Positions stay valid because entries are only appended,
    // or cleared together with this index.
    std::unordered_map<std::string, size_t> indexByName;
};

VXMessageMapper& VXMessageMapper::sharedMapper() {
    // Never destroyed: the engine's threads may still decode during exit.
    static VXMessageMapper* instance = [] {
        auto* mapper = new VXMessageMapper;
        base::registerReset([mapper] { mapper->reset(); });
        return mapper;
    }();
    return *instance;
}

VXMessageMapper::VXMessageMapper() : state_(std::make_unique<State>()) {}
VXMessageMapper::~VXMessageMapper() = default;

void VXMessageMapper::reset() {
    std::unique_lock lock(state_->mutex);
    state_->entries.clear();
    state_->indexByName.clear();
}

bool VXMessageMapper::registerMessageType(const VXMessageContentClass& cls, const std::string& identifier) {
    // Without a factory no content could be created, so such a class is refused and the name stays
    // free.
    if (!cls.create) return false;
    std::unique_lock lock(state_->mutex);
    if (state_->indexByName.count(identifier)) return false;
    // The size is taken before the append, so it is the position the new entry is about to get: 0
    // for the first, 1 for the second.
    state_->indexByName.emplace(identifier, state_->entries.size());
    state_->entries.emplace_back(identifier, cls);
    return true;
}

std::optional<std::string> VXMessageMapper::messageTypeIdentifierForClass(
    const VXMessageContentClass& cls) const {
    std::shared_lock lock(state_->mutex);
    for (const auto& [name, registered] : state_->entries) {
        if (registered.className == cls.className) return name;
    }
    return std::nullopt;
}

std::optional<VXMessageContentClass> VXMessageMapper::messageClassWithTypeIdenfifier(
    const std::string& identifier) const {
    std::shared_lock lock(state_->mutex);
    auto it = state_->indexByName.find(identifier);
    if (it == state_->indexByName.end()) return std::nullopt;
    return state_->entries[it->second].second;
}

std::shared_ptr<VXMessageContent> VXMessageMapper::messageContentWithTypeIdentifier(
    const std::string& identifier, const std::optional<std::string>& data) const {
    auto cls = messageClassWithTypeIdenfifier(identifier);
    if (!cls) return nullptr;
    return messageContentWithClass(cls, data);
}

std::shared_ptr<VXMessageContent> VXMessageMapper::messageContentWithClass(
    const std::optional<VXMessageContentClass>& cls, const std::optional<std::string>& data) {
    if (!cls || !cls->create) return nullptr;
    std::shared_ptr<VXMessageContent> content = cls->create();
    // Only contents given a body are counted, while absent data still reaches decodeWithData
    // below.
    if (data) {
        gContentsDecoded.fetch_add(1, std::memory_order_relaxed);
        gBytesDecoded.fetch_add(data->size(), std::memory_order_relaxed);
    }
    content->decodeWithData(data);
    return content;
}

VXMessageMapper::Decodes VXMessageMapper::decodesMade() {
    // The two counters are loaded separately, so while other threads decode, the pair may mix
    // moments, such as a content counted before its bytes.
    return {gContentsDecoded.load(std::memory_order_relaxed), gBytesDecoded.load(std::memory_order_relaxed)};
}

std::vector<std::pair<std::string, VXMessageContentClass>> VXMessageMapper::messageTypeIdentifierMapping()
    const {
    std::shared_lock lock(state_->mutex);
    return state_->entries;
}
