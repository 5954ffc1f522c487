#pragma once

namespace kqx::app {

// Runs the app in a 375 by 667 desktop window until it is closed: mouse presses are
// touches, and they, the wheel, typed text and the editing keys go to the application's one
// input path (ui::Application::sendTouch and the rest), and the window shows what the renderer
// draws of the app's windows. Returns the process's
// exit code; 1 when this build or machine has no window system (the tour still works).
int runDesktop();

// Whether a window could be opened here: a display is named in the environment.
bool hasDisplay();

}  // namespace kqx::app
