#pragma once

#include <memory>
#include <string>

class AppDelegate;

namespace kqx::app {

// Starts the app as the system would: the application object gets a new AppDelegate and
// its launch. With a home folder given, the app's sandbox moves there first (KQX_HOME) and
// every process-wide object returns to its first state, so that the launch is a fresh one.
std::shared_ptr<AppDelegate> launchApp(const std::string& freshHome = {});

}  // namespace kqx::app
