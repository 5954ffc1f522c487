#include "app/AppLaunch.h"

#include <cstdlib>
#include <filesystem>

#include "Classes/Foundation/AppDelegate.h"
#include "Classes/Kit/models/KQChatService.h"
#include "Classes/Messaging/ChatDataSource.h"
#include "app/SubsystemScreens.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"
#include "platform/ui/Application.h"

namespace kqx::app {

std::shared_ptr<AppDelegate> launchApp(const std::string& freshHome) {
    auto& application = ui::Application::shared();
    if (!freshHome.empty()) {
        // The old app goes first, while its sandbox is still in place.
        application.setDelegate(nullptr);
        base::resetForTests();
        std::error_code ignored;
        std::filesystem::remove_all(freshHome, ignored);
        setenv("KQX_HOME", freshHome.c_str(), 1);
        // Made as every home is: the user's alone.
        (void)base::paths::home();
        base::Settings::reload();
    }
    // The foundation reaches the messaging subsystem through this interface only.
    KQChatService::install(ChatDataSource::sharedPointer());
    registerSubsystemScreens();
    auto delegate = std::make_shared<AppDelegate>();
    application.setDelegate(delegate);
    application.launch();
    return delegate;
}

}  // namespace kqx::app
