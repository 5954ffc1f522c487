#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessageContent.h"

// The process-wide registry from object name to content class. Lookups come from the
// engine's threads while the location-sharing service may register again, so every
// operation is guarded. The first registration of an object name wins.
class VXMessageMapper {
  public:
    static VXMessageMapper& sharedMapper();

    // Stores cls under identifier unless the name already has a class (then false).
    bool registerMessageType(const VXMessageContentClass& cls, const std::string& identifier);
    template <class T>
    bool registerMessageType() {
        return registerMessageType(VXMessageContentClass::of<T>(), T::getObjectName());
    }

    // The object name registered for a class with cls's class name, the earliest registration
    // first; nullopt when none.
    [[nodiscard]] std::optional<std::string> messageTypeIdentifierForClass(
        const VXMessageContentClass& cls) const;
    [[nodiscard]] std::optional<VXMessageContentClass> messageClassWithTypeIdenfifier(
        const std::string& identifier) const;

    // A new content of the class registered under identifier decoded from data; nullptr when
    // the name is not registered.
    [[nodiscard]] std::shared_ptr<VXMessageContent> messageContentWithTypeIdentifier(
        const std::string& identifier, const std::optional<std::string>& data) const;
    // A new content of cls decoded from data (nullopt data is passed on); nullptr without a class.
    [[nodiscard]] static std::shared_ptr<VXMessageContent> messageContentWithClass(
        const std::optional<VXMessageContentClass>& cls, const std::optional<std::string>& data);

    // The contents decoded from a body so far in this process, from any thread, and the bytes of
    // those bodies: every content read from the store or the network is decoded here, so a test
    // counts what receiving or showing a message costs.
    struct Decodes {
        uint64_t contents = 0;
        uint64_t bytes = 0;
    };
    [[nodiscard]] static Decodes decodesMade();

    // The registrations in the order they were made.
    [[nodiscard]] std::vector<std::pair<std::string, VXMessageContentClass>> messageTypeIdentifierMapping()
        const;

    VXMessageMapper(const VXMessageMapper&) = delete;
    VXMessageMapper& operator=(const VXMessageMapper&) = delete;

  private:
    VXMessageMapper();
    ~VXMessageMapper();
    void reset();
    struct State;
    std::unique_ptr<State> state_;
};
