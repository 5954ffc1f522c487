#pragma once

#include "im/engine/BizAckListener.h"
#include "im/engine/CClient.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/ImageListener.h"
#include "im/engine/MessageStore.h"
#include "im/engine/PublishAckListener.h"
#include "im/engine/StatusCodes.h"
#include "im/engine/TokenListener.h"

// The checks every entry point makes before it reaches the engine client or the store.
namespace Vexaro::EntryPointChecks {

[[nodiscard]] inline const char* RefusalText(int code) {
    return code == codes::kParameterInvalid ? "parameter invalid" : "client uninitialized";
}

// An id argument: present and not empty.
[[nodiscard]] inline bool IsId(const char* id) {
    return id != nullptr && *id != '\0';
}

// The failure call of each listener kind for a refused call. Only the listeners that take a
// text get one.
inline void Refuse(PublishAckListener* listener, int code) {
    listener->OnComplete(code, "", 0);
}
inline void Refuse(BizAckListener* listener, int code) {
    listener->OnComplete(code, 0);
}
inline void Refuse(TokenListener* listener, int code) {
    listener->OnComplete(code, RefusalText(code));
}
inline void Refuse(ImageListener* listener, int code) {
    listener->OnComplete(code, RefusalText(code));
}
inline void Refuse(ConnectAckListener* listener, int code) {
    listener->OnConnectAck(code, RefusalText(code));
}
template <typename Listener>
void Refuse(Listener* listener, int code) {
    listener->OnError(code);
}

// A server operation: nothing without a listener; 33003 when an argument is missing or out
// of range, 33001 without a client, both at once on the caller's thread; otherwise the
// operation runs on the client.
template <typename Listener, typename Operation>
void Post(Listener* listener, bool argumentsValid, Operation operation) {
    if (listener == nullptr) return;
    if (!argumentsValid) {
        Refuse(listener, codes::kParameterInvalid);
        return;
    }
    CClient* client = CClient::Global();
    if (client == nullptr) {
        Refuse(listener, codes::kClientUninitialized);
        return;
    }
    operation(*client);
}

// A store operation: its result when the arguments are present and the store is open, else
// the no-store value with nothing touched.
template <typename Result, typename Operation>
Result WithStore(bool argumentsPresent, Result noStore, Operation operation) {
    MessageStore& store = MessageStore::Instance();
    if (!argumentsPresent || !store.IsOpen()) return noStore;
    return operation(store);
}

}  // namespace Vexaro::EntryPointChecks
