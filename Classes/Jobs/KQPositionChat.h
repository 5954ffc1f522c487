#pragma once

#include <string>

namespace ui {
class NavigationController;
class View;
}

// Opens the one-to-one conversation with a user (a commenter of a position) on the navigation
// stack of the screen that shows `from`: the conversation screen with type private, the user's
// id as target and the name as title.
namespace KQPositionChat {

void open(const ui::View& from, const std::string& userId, const std::string& title);
// Pushes that conversation screen on navigation.
void push(ui::NavigationController& navigation, const std::string& userId, const std::string& title);

}  // namespace KQPositionChat
