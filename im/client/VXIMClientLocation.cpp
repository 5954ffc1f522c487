// The facade's part in live location sharing.

#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXNaviDataManager.h"
#include "im/client/VXRealTimeLocationService.h"

// Gives the shared location service its listener, or null when the current one is of another type,
// has it observe navigation data, then passes the present data at once without waiting for a
// refresh.
void VXIMClient::startRealTimeLocationService() {
    auto& service = VXRealTimeLocationService::sharedService();
    service.initWithReceiveMessageListener(dynamic_cast<VXReceiveMessageListener*>(state_->receiveListener));
    service.observeNaviData();
    service.OnNaviDataRefresh(VXNaviDataManager::sharedInstance().getNaviData());
}
