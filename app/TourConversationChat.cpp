// The tour's chat with the demo company opened from the chat tab: the newest page, an older
// page pulled in, a text typed and sent with return, the company's answer, and the edit menu
// of that answer.
#include <memory>
#include <optional>
#include <string>

#include "Classes/Messaging/ConversationListViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "app/Tour.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/core/VXConversationCell.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace kqx::app {
namespace {

constexpr const char* kChatTourText = "您好，请问面试地点在哪里？";

// The row of the text the tour sent; none before it is listed.
std::optional<size_t> sentTourTextRow(const VXConversationViewController& screen) {
    const auto& rows = screen.conversationDataRepository();
    for (size_t i = rows.size(); i-- > 0;) {
        auto text = std::dynamic_pointer_cast<VXTextMessage>(rows[i]->content);
        if (rows[i]->messageDirection == VXMessageDirectionSend && text &&
            text->content.value_or("") == kChatTourText) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

void Tour::seekerChatSteps() {
    std::shared_ptr<ui::NavigationController> navigation;
    std::weak_ptr<VXConversationViewController> conversation;
    auto screen = [&] { return conversation.lock(); };

    step("seeker-chat-open", [&] {
        if (!selectTab(kChatTab) || !(navigation = driver_.navigationController())) return false;
        auto tab = std::dynamic_pointer_cast<KQChatViewController>(navigation->viewControllers().front());
        auto list = tab ? tab->conversationList() : nullptr;
        if (!list || !list->conversationListTableView) return false;
        const auto& table = list->conversationListTableView;
        for (int row = 0; row < list->tableViewNumberOfRowsInSection(*table, 0); ++row) {
            auto cell = std::dynamic_pointer_cast<VXConversationCell>(
                table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
            if (!cell || cell->conversationTitle->text() != kDemoCompanyChatName) continue;
            if (!driver_.selectRow(table, 0, row)) return false;
            driver_.settle(1);
            auto opened =
                std::dynamic_pointer_cast<VXConversationViewController>(navigation->topViewController());
            conversation = opened;
            return opened && opened->conversationDataRepository().size() ==
                                 VXConversationViewController::kHistoryPageSize;
        }
        return why("no row of the demo company");
    });

    step("seeker-chat-older-page", [&] {
        auto shown = screen();
        if (!shown) return false;
        auto list = shown->conversationMessageCollectionView();
        const size_t before = shown->conversationDataRepository().size();
        // Pulled down past the top and let go: the older page comes after a moment.
        list->setContentOffset({0, -60});
        shown->scrollViewDidEndDragging(*list, false);
        driver_.settle(0.5);
        return waitFor([&] { return shown->conversationDataRepository().size() > before; });
    });

    step("seeker-chat-text-sent", [&] {
        auto shown = screen();
        if (!shown) return false;
        auto input = shown->chatSessionInputBarControl()->inputTextView();
        // The draft an earlier visit left goes first.
        if (!driver_.tap(input) || !driver_.clearText() ||
            !driver_.typeText(std::string(kChatTourText) + "\n")) {
            return false;
        }
        // The answer may already be below it.
        const bool sent = waitFor([&] {
            const auto row = sentTourTextRow(*shown);
            return row && shown->conversationDataRepository()[*row]->sentStatus == VXSentStatusSent;
        });
        // A tap beside the messages puts the keyboard away: the bar goes down and the list shows
        // its end with the new row.
        const bool closed = driver_.tapBlank(shown->conversationMessageCollectionView());
        driver_.settle(0.5);
        return sent && (closed || why("no blank spot of the list took a tap")) &&
               shown->currentBottomBarStatus() == 0;
    });

    step("seeker-chat-reply", [&] {
        auto shown = screen();
        if (!shown) return false;
        // A received text below the one sent.
        const bool answered = waitFor([&] {
            const auto& rows = shown->conversationDataRepository();
            const auto row = sentTourTextRow(*shown);
            if (!row) return false;
            for (size_t i = *row + 1; i < rows.size(); ++i) {
                if (rows[i]->messageDirection == VXMessageDirectionReceive &&
                    std::dynamic_pointer_cast<VXTextMessage>(rows[i]->content)) {
                    return true;
                }
            }
            return false;
        });
        shown->scrollToBottomAnimated(false);
        driver_.settle(0.5);
        return answered;
    });

    step("seeker-chat-menu", [&] {
        auto shown = screen();
        if (!shown) return false;
        auto list = shown->conversationMessageCollectionView();
        const int last = static_cast<int>(shown->conversationDataRepository().size()) - 1;
        list->scrollToItemAtIndexPath(ui::IndexPath::forItem(last, 0), ui::CollectionViewScrollPositionBottom,
                                      false);
        list->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<VXTextMessageCell>(
            list->cellForItemAtIndexPath(ui::IndexPath::forItem(last, 0)));
        if (!cell || !driver_.longPress(cell->bubbleBackgroundView(), 1.0))
            return why("no cell of the answer");
        driver_.settle(0.3);
        return !driver_.menuItemTitles().empty();
    });

    // The menu goes; the conversation stays open, and the media steps go on in it.
    ui::MenuController::sharedMenuController().setMenuVisible(false, false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
