/*
 * Turns the messaging server's two media queries into calls on the file-storage server: each
 * handler builds a protobuf answer and returns it serialized, or returns a status other than 0
 * with no payload.
 */
#include "sandbox/FileService.h"

#include "sandbox/Clock.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/payloads.pb.h"

namespace sandbox {
namespace {

constexpr uint16_t kUnknownKey = 1;
constexpr int64_t kTokenLifetimeMillis = 3600 * 1000;

}  // namespace

void FileService::install(MessagingServer& server) {
    server.routeQuery("qnTkn", [this](const MessagingServer::Session&, const ImRequest&) {
        MessagingServer::QueryReply reply;
        reply.status = tokenStatus_.load();
        // Refused before issueToken runs, so a refused query uses up no token number.
        if (reply.status != 0) return reply;
        vexaro::GetQNupTokenOutput output;
        output.set_token(files_.issueToken());
        output.set_deadline(nowMillis() + kTokenLifetimeMillis);
        reply.payload = output.SerializeAsString();
        return reply;
    });
    server.routeQuery("qnUrl", [this](const MessagingServer::Session&, const ImRequest& request) {
        MessagingServer::QueryReply reply;
        vexaro::GetQNdownloadUrlInput input;
        // An unreadable payload and an unknown key get the same status; parsing comes first
        // because the key is read from the parsed message.
        if (!input.ParseFromString(request.payload) || !files_.file(input.key())) {
            reply.status = kUnknownKey;
            return reply;
        }
        vexaro::AddUnpushPeriodInput output;
        output.set_starttime(files_.url(input.key()));
        reply.payload = output.SerializeAsString();
        return reply;
    });
}

}  // namespace sandbox
