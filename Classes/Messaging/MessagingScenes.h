#pragma once

// The storyboard of the app's messaging screens: each scene by its class name.
inline constexpr const char* kChatStoryboardName = "KQChat";

// Makes the app's messaging screens known by name: the chat tab's root and the scenes of
// "KQChat". Repeating it is harmless (a second launch in the same process, test fixtures).
void registerMessagingScenes();
