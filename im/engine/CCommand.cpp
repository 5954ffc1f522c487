/*
 * Carries one request to the connection and hands its answer back to the subclass. Attach has to
 * run before anything is posted, since the Post methods send through the connection it stored and
 * NewPayload takes the schema from its client. The answer bytes must be stored before OnResponse
 * runs, because its Decode step reads them through ParseAnswer.
 */
#include "im/engine/CCommand.h"

#include <cstring>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineText.h"
#include "im/engine/EngineTime.h"
#include "im/engine/Payload.h"

namespace Vexaro {

int CCommand::SetResponseData(const uint8_t* bytes, int length) {
    if (bytes == nullptr || length <= 0) return 0;
    response_.assign(bytes, bytes + length);
    response_.push_back(0);
    // The length leaves out the added 0: 5 answer bytes give a vector of 6 and a length of 5.
    responseLength_ = length;
    return 1;
}

void CCommand::OnResponse(int status, const char* timeText) {
    status_ = status;
    if (status == 0) {
        if (timeText != nullptr && *timeText != '\0') {
            const int64_t value = ParseDecimal(timeText);
            // Ten characters such as "1700000000" become 1700000000000; thirteen are kept as they
            // are.
            serverTime_ = std::strlen(timeText) < 11 ? value * 1000 : value;
            // The offset is local time minus server time: 5000 here against 3000 there gives 2000.
            // A text that parses to 0 leaves the offset alone.
            if (serverTime_ != 0 && client_ != nullptr) client_->SetClockOffset(NowMillis() - serverTime_);
        }
        Decode();
    }
    // Complete destroys the command, so no member may be touched after it.
    Complete();
}

void CCommand::SetMessageUId(const char* text) {
    messageUId_ = text == nullptr ? "" : text;
}

EngineTimings CCommand::Timings() const {
    return client_ != nullptr ? client_->Timings() : EngineTimings{};
}

void CCommand::Attach(CClient* client) {
    if (client == nullptr) return;
    client_ = client;
    if (auto connection = client->Connection()) connection_ = std::move(connection);
    userId_ = client->CurrentUserId();
}

void CCommand::PostPublish(const std::string& topic, const std::string& targetId, int qos,
                           const uint8_t* payload, int length) {
    ConnectionManager::Publish(connection_, topic, targetId, qos, payload, length, this);
}

void CCommand::PostQuery(const std::string& topic, const std::string& targetId, const uint8_t* payload,
                         int length) {
    ConnectionManager::Query(connection_, topic, targetId, 1, payload, length, this);
}

void CCommand::PostPublish(const std::string& topic, const std::string& targetId, int qos,
                           const Payload& payload) {
    const std::string bytes = payload.Serialize();
    // An immediate refusal can end the command inside this call, so nothing after it may use a
    // member.
    PostPublish(topic, targetId, qos, reinterpret_cast<const uint8_t*>(bytes.data()),
                static_cast<int>(bytes.size()));
}

void CCommand::PostQuery(const std::string& topic, const std::string& targetId, const Payload& payload) {
    const std::string bytes = payload.Serialize();
    PostQuery(topic, targetId, reinterpret_cast<const uint8_t*>(bytes.data()),
              static_cast<int>(bytes.size()));
}

Payload CCommand::NewPayload(std::string_view type) const {
    return Payload(client_ != nullptr ? client_->Protocol() : nullptr, type);
}

bool CCommand::ParseAnswer(Payload& answer) const {
    return answer.Parse(response_.data(), static_cast<size_t>(responseLength_));
}

}  // namespace Vexaro
