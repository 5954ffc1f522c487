#pragma once

// Counts the app's screens with the analytics kit: each screen with a page name logs "begin"
// under it as it begins to appear and "end" as it begins to disappear, on every path a screen
// shows by (pushes and pops, tab switches, presentations, the window's root). The app's
// navigation and tab bar controllers install it when they are made, and so does the start-up,
// so that no showing goes uncounted; installing it again changes nothing.
namespace KQPageViews {

void install();

}  // namespace KQPageViews
