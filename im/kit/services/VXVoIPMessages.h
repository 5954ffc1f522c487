#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "im/client/VXMessageContent.h"

// The three contents with which two devices negotiate a voice call. They travel as private
// messages and are never stored or counted; none carries the sender's info. Decoding takes
// strings as they are and the numbers through integer conversion (a JSON number or a numeric
// string); body text that is not a JSON object sets nothing.

// "VX:VoipCallMsg": the caller's invitation with the media relay's address.
class VXVoIPCallMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXVoIPCallMessage)
  public:
    static std::string getObjectName() { return "VX:VoipCallMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }
    // A content from a dictionary with the keys of the body.
    static std::shared_ptr<VXVoIPCallMessage> messageWithProperties(const nlohmann::json& properties);

    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;
    // The "VexaroKit" text of "VoIP_Incoming_Notification".
    [[nodiscard]] std::optional<std::string> conversationDigest() const override;

    std::optional<std::string> sessionId;
    std::optional<std::string> ip;
    int32_t port = 0;         // "remoteTransferPort"
    int32_t controlPort = 0;  // "remoteControlPort"
    std::optional<std::string> toId;
    std::optional<std::string> toUserName;
    std::optional<std::string> fromId;
    std::optional<std::string> fromUserName;
};

// "VX:VoipAcceptMsg": the callee accepted; toId is the caller.
class VXVoIPAcceptMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXVoIPAcceptMessage)
  public:
    static std::string getObjectName() { return "VX:VoipAcceptMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }
    static std::shared_ptr<VXVoIPAcceptMessage> messageWithProperties(const nlohmann::json& properties);

    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;
    // The "VexaroKit" text of "VoIP_Accepted_Notification".
    [[nodiscard]] std::optional<std::string> conversationDigest() const override;

    std::optional<std::string> toId;
};

// "VX:VoipFinishMsg": a party ended or refused the call (finishState 1: rejected unanswered).
class VXVoIPFinishMessage : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(VXVoIPFinishMessage)
  public:
    static std::string getObjectName() { return "VX:VoipFinishMsg"; }
    static VXMessagePersistent persistentFlag() { return VXMessagePersistentNone; }
    static std::shared_ptr<VXVoIPFinishMessage> messageWithProperties(const nlohmann::json& properties);

    // "toId" then "finish_state", stopping at the first missing value.
    [[nodiscard]] std::optional<std::string> encode() const override;
    void decodeWithData(const std::optional<std::string>& data) override;

    std::optional<std::string> toId;
    uint64_t finishState = 0;
};
