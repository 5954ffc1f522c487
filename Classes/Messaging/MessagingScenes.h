#pragma once

#include <memory>
#include <string>

namespace ui {
class ViewController;
}  // namespace ui

// The storyboard of the app's messaging screens: each scene by its class name.
inline constexpr const char* kChatStoryboardName = "KQChat";

// Makes the app's messaging screens known by name: the chat tab's root and the scenes of
// "KQChat". Repeating it is harmless (a second launch in the same process, test fixtures).
void registerMessagingScenes();

// A new screen of the scene identifier of "KQChat"; null when the storyboard has none.
std::shared_ptr<ui::ViewController> chatScene(const std::string& identifier);
// The same, as the screen class the scene makes; null when it makes another.
template <class Screen>
std::shared_ptr<Screen> chatSceneAs(const std::string& identifier) {
    return std::dynamic_pointer_cast<Screen>(chatScene(identifier));
}
