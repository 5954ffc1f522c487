#pragma once

// The engine's entry points for the client library. Texts are terminated UTF-8. Listener
// operations run on engine threads, or at once on the caller's thread when a call is
// refused (33003 "parameter invalid", 33001 "client uninitialized").
namespace Vexaro {

class CClient;
class ConnectAckListener;
class ExceptionListener;
class MessageListener;
class NaviDataListener;

// The client for the app key: the existing one when the key is the same, else a fresh one
// (the old one torn down first). Null when an argument is missing or a directory does not
// exist.
CClient* InitClient(const char* appKey, const char* packageName, const char* deviceId,
                    const char* cacheDirectory, const char* documentsDirectory);
void SetDeviceToken(const char* deviceToken);
// The listener gets exactly one OnConnectAck per call.
void Connect(const char* token, ConnectAckListener* listener, bool addressInfoMode);
void Disconnect(int reason);
void SetMessageListener(MessageListener* listener);
void SetExceptionListener(ExceptionListener* listener);
void SetNaviDataListener(NaviDataListener* listener);
bool RegisterMessageType(const char* objectName, int flags);
void SetEnvironmentChangedListener(unsigned int code, const char* attachment, int attachmentLength);
void SetDeviceInfo(const char* maker, const char* model, const char* systemVersion, const char* network,
                   const char* carrier);

}  // namespace Vexaro

// The other groups of entry points, each declared and defined in files of its own.
#include "im/engine/EntryPointsAccounts.h"
#include "im/engine/EntryPointsFiles.h"
#include "im/engine/EntryPointsGroups.h"
#include "im/engine/EntryPointsMessages.h"
