/*
 * Finds the navigation stack behind a view and pushes a private conversation onto it. open does
 * the lookup and passes the id and title on unchanged; a caller that already holds a navigation
 * controller can use push directly.
 */
#include "Classes/Jobs/KQPositionChat.h"

#include <memory>

#include "Classes/Kit/categories/UIView+ViewController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace KQPositionChat {

void open(const ui::View& from, const std::string& userId, const std::string& title) {
    auto screen = ViewController::ViewController(from);
    auto navigation = screen ? screen->navigationController() : nullptr;
    // Outside a screen, or on one without a navigation controller, the call does nothing.
    if (navigation) push(*navigation, userId, title);
}

void push(ui::NavigationController& navigation, const std::string& userId, const std::string& title) {
    auto conversation = std::make_shared<VXConversationViewController>();
    conversation->setConversationType(VXConversationTypePrivate);
    conversation->setTargetId(userId);
    conversation->setTitle(title);
    navigation.pushViewController(conversation, true);
}

}  // namespace KQPositionChat
