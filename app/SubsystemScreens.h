#pragma once

namespace kqx::app {

// Registers the storyboards of every subsystem built into the app, so that the tab bar (which
// makes its roots by storyboard name, without depending on the subsystems) finds them. A
// subsystem not built yet leaves its tab an empty screen.
void registerSubsystemScreens();

}  // namespace kqx::app
