#include "Classes/Jobs/KQPositionChat.h"

#include <cstdio>
#include <memory>

#include "Classes/Foundation/UIView+ViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#if __has_include("im/kit/conversation/VXConversationViewController.h")
#include "im/kit/conversation/VXConversationViewController.h"
#define KQX_HAS_CONVERSATION_SCREEN 1
#endif

namespace KQPositionChat {

void open(const ui::View& from, const std::string& userId, const std::string& title) {
    auto screen = ViewController::ViewController(from);
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation) return;
#ifdef KQX_HAS_CONVERSATION_SCREEN
    auto conversation = std::make_shared<VXConversationViewController>();
    conversation->setConversationType(VXConversationTypePrivate);
    conversation->setTargetId(userId);
    conversation->setTitle(title);
    navigation->pushViewController(conversation, true);
#else
    std::fprintf(stderr, "position comments: the conversation screen comes with the messaging kit\n");
#endif
}

}  // namespace KQPositionChat
