// Placeholder until the receive path lands: the engine's messages go nowhere yet.
// The receive path's own file replaces this one (delete it when defining the real listener).

#include "im/client/VXIMClientState.h"
#include "im/engine/MessageListener.h"

namespace {
class PendingReceiveListener : public Vexaro::MessageListener {
  public:
    void OnReceived(const Vexaro::MessageRecord&, int) override {}
};
}  // namespace

Vexaro::MessageListener* VXMakeReceiveMessageListener() { return new PendingReceiveListener; }
