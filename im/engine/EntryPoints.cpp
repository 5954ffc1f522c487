/*
 * Sets up, replaces and steers the one engine client that CClient holds. InitClient decides
 * whether the current client stays or gives way to another. The later calls look the client up
 * afresh through CClient::Global, and do nothing or give false when there is none. Connect goes
 * through Post instead, so its listener hears of a refusal.
 */
#include "im/engine/EntryPoints.h"

#include <sys/stat.h>

#include "im/engine/CClient.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/EntryPointChecks.h"

namespace Vexaro {
namespace {

bool IsDirectory(const char* path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a directory passes; a path that cannot be examined
    // counts as no directory.
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

CClient* InitClient(const char* appKey, const char* packageName, const char* deviceId,
                    const char* cacheDirectory, const char* documentsDirectory) {
    // The null tests stand first because || stops at the first true operand, so stat never gets a
    // null path. A refused call returns before the current client is touched.
    if (appKey == nullptr || packageName == nullptr || deviceId == nullptr || cacheDirectory == nullptr ||
        documentsDirectory == nullptr || !IsDirectory(cacheDirectory) || !IsDirectory(documentsDirectory))
        return nullptr;
    if (CClient* existing = CClient::Global()) {
        // With the same key the other arguments are checked but not applied to the existing
        // client.
        if (existing->AppKey() == appKey) return existing;
        existing->Uninit();
    }
    CClient& client = CClient::Instance();
    client.Init(appKey, packageName, deviceId, cacheDirectory, documentsDirectory);
    return &client;
}

void SetDeviceToken(const char* deviceToken) {
    CClient* client = CClient::Global();
    if (deviceToken == nullptr || client == nullptr) return;
    client->SetDeviceId(deviceToken);
}

void Connect(const char* token, ConnectAckListener* listener, bool addressInfoMode) {
    // The token is tested before the client, so an empty token without a client reports 33003, not
    // 33001.
    EntryPointChecks::Post(listener, EntryPointChecks::IsId(token),
                           [&](CClient& client) { client.Connect(token, listener, addressInfoMode); });
}

void Disconnect(int reason) {
    if (CClient* client = CClient::Global()) client->Disconnect(reason);
}

void SetMessageListener(MessageListener* listener) {
    CClient* client = CClient::Global();
    // A null listener is ignored, so it cannot be used to remove one set earlier.
    if (listener != nullptr && client != nullptr) client->SetMessageListener(listener);
}

void SetExceptionListener(ExceptionListener* listener) {
    CClient* client = CClient::Global();
    if (listener != nullptr && client != nullptr) client->SetExceptionListener(listener);
}

void SetNaviDataListener(NaviDataListener* listener) {
    CClient* client = CClient::Global();
    if (listener != nullptr && client != nullptr) client->SetNaviDataListener(listener);
}

bool RegisterMessageType(const char* objectName, int flags) {
    CClient* client = CClient::Global();
    if (objectName == nullptr || client == nullptr) return false;
    // Only an answer of exactly 1 counts as success.
    return client->RegisterMessageType(objectName, flags) == 1;
}

void SetEnvironmentChangedListener(unsigned int code, const char* attachment, int attachmentLength) {
    if (CClient* client = CClient::Global()) client->SetEnvironmentChangedListener(code, attachmentLength);
}

void SetDeviceInfo(const char* maker, const char* model, const char* systemVersion, const char* network,
                   const char* carrier) {
    if (CClient* client = CClient::Global())
        client->SetDeviceInfo(maker, model, systemVersion, network, carrier);
}

}  // namespace Vexaro
