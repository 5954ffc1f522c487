// The app installs its messaging service at start-up, before anything signs in; the screens
// these tests drive expect it there the same way.
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"

namespace {

const bool kInstalled = [] {
    KQChatService::install(ChatDataSource::sharedPointer());
    return true;
}();

}  // namespace
