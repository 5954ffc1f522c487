// The tour's conversation steps: the demo seeker's chat with the demo company, opened as a
// position page's chat opens it, a voice message playing, the card of interview notes opening
// its page on the company's site, a location on its map, and the demo group's conversation.
#include <memory>
#include <string>

#include "app/Tour.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/client/VXRichContentMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXLocationViewController.h"
#include "im/kit/conversation/VXLocationMessageCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXRichContentMessageCell.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace kqx::app {

namespace {

// The path of the company's interview notes on its site, which its card in the talk links.
constexpr const char* kInterviewNotesPath = "/interview";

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
    // The company's card of interview notes opens its page on the company's site.
    step("seeker-interview-notes-page", [&] {
        auto screen = conversation.lock();
        auto list = screen ? screen->conversationMessageCollectionView() : nullptr;
        if (!list || !chat) return false;
        std::shared_ptr<VXRichContentMessageCell> card;
        const auto& rows = screen->conversationDataRepository();
        for (size_t row = 0; row < rows.size() && !card; ++row) {
            const auto* content = rows[row] ? dynamic_cast<const VXRichContentMessage*>(rows[row]->content.get()) : nullptr;
            if (!content || content->url.value_or("").find(kInterviewNotesPath) == std::string::npos) continue;
            const auto path = ui::IndexPath::forItem(static_cast<int>(row), 0);
            list->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
            list->layoutIfNeeded();
            card = std::dynamic_pointer_cast<VXRichContentMessageCell>(list->cellForItemAtIndexPath(path));
        }
        if (!card || !driver_.tap(card->bubbleBackgroundView())) return why("no card of the interview notes");
        driver_.settle(1);
        auto page = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(chat->topViewController());
        if (!page) return why("the card opened no page");
        // Laid out, it names itself in the bar, as the site titles it.
        return webPageLaidOut(page->webView()) && driver_.hasText("面试须知 · 深圳金辉珠宝");
    });
    if (chat && chat->topViewController() != conversation.lock()) chat->popViewControllerAnimated(false);
    driver_.settle(1);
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
