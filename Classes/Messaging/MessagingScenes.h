#pragma once

// Makes the app's messaging screens known by name: the chat tab's root.
// Repeating it is harmless (a second launch in the same process, test fixtures).
void registerMessagingScenes();
