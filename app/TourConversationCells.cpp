// The tour's conversation steps: the demo seeker's chat with the demo company, opened as a
// position page's chat opens it, a voice message playing, a location on its map, and the demo
// group's conversation.
#include <memory>
#include <string>

#include "app/Tour.h"
#include "im/client/VXMessagingTypes.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXLocationViewController.h"
#include "im/kit/conversation/VXLocationMessageCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

// The cell of the conversation's first row shown in a Cell, scrolled into view; nullptr when
// there is none.
template <class Cell>
std::shared_ptr<Cell> firstCell(VXConversationViewController& screen) {
    auto list = screen.conversationMessageCollectionView();
    if (!list) return nullptr;
    const auto& rows = screen.conversationDataRepository();
    for (size_t row = 0; row < rows.size(); ++row) {
        const auto path = ui::IndexPath::forItem(static_cast<int>(row), 0);
        list->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        list->layoutIfNeeded();
        if (auto cell = std::dynamic_pointer_cast<Cell>(list->cellForItemAtIndexPath(path))) return cell;
    }
    return nullptr;
}

}  // namespace

void Tour::conversationCellsSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    std::weak_ptr<VXConversationViewController> conversation;
    step("seeker-conversation", [&] {
        auto screen = pushCompanyConversation(chat);
        conversation = screen;
        // The link card's thumbnail and the portraits on their way as the rows show.
        return screen && !screen->conversationDataRepository().empty() &&
               (picturesArrived() || why("the conversation's pictures did not come"));
    });
    step("seeker-voice-playing", [&] {
        auto screen = conversation.lock();
        auto cell = screen ? firstCell<VXVoiceMessageCell>(*screen) : nullptr;
        if (!cell || !driver_.tap(cell->bubbleBackgroundView())) return false;
        return waitFor([] { return VXVoicePlayer::defaultPlayer().isPlaying(); });
    });
    step("seeker-location-viewer", [&] {
        auto screen = conversation.lock();
        auto cell = screen ? firstCell<VXLocationMessageCell>(*screen) : nullptr;
        if (!cell || !driver_.tap(cell->bubbleBackgroundView())) return false;
        driver_.settle(1);
        auto shown = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        return shown && std::dynamic_pointer_cast<VXLocationViewController>(shown->topViewController()) != nullptr;
    });
    step("seeker-group-conversation", [&] {
        auto screen = conversation.lock();
        if (!screen || !chat) return false;
        // Back from the map by its own button, then from the company's chat to the group's.
        if (screen->presentedViewController() && !driver_.tapText("返回")) return false;
        driver_.settle(1);
        if (screen->presentedViewController()) return false;
        chat->popViewControllerAnimated(false);
        auto group = std::make_shared<VXConversationViewController>();
        group->setConversationType(VXConversationTypeGroup);
        group->setTargetId(kDemoGroupId);
        group->setTitle(kDemoGroupName);
        chat->pushViewController(group, true);
        driver_.settle(1);
        return chat->topViewController() == group && !group->conversationDataRepository().empty() &&
               (picturesArrived() || why("the group's pictures did not come"));
    });
    // The chat tab back at its root for the steps that follow, whatever happened above.
    if (auto screen = conversation.lock(); screen && screen->presentedViewController()) {
        screen->dismissViewControllerAnimated(false);
    }
    if (chat) chat->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
