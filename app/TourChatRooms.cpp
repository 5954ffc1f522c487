// The tour's chat rooms: the chat tab's category list with its popular marks, the rooms of the
// demo's largest category on their second batch, the gold market room's conversation and its
// members, and the creation form filled in.
#include <nlohmann/json.hpp>

#include <memory>

#include "Classes/Kit/widgets/KQADView.h"
#include "Classes/Messaging/ChatroomConversationViewController.h"
#include "Classes/Messaging/ChatroomListViewController.h"
#include "Classes/Messaging/ChatroomMemberCollectionViewController.h"
#include "Classes/Messaging/ChatroomTypeListViewController.h"
#include "Classes/Messaging/CreateChatroomTableViewController.h"
#include "Classes/Messaging/KQChatViewController.h"
#include "app/Tour.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace kqx::app {

std::shared_ptr<ui::ViewController> Tour::openChatSegment(int segment) {
    if (!selectTab(2)) return nullptr;
    auto navigation = driver_.navigationController();
    if (!navigation) return nullptr;
    navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    auto tab = std::dynamic_pointer_cast<KQChatViewController>(navigation->topViewController());
    if (!tab || !driver_.tap(tab->tabBtns()[segment])) return nullptr;
    return tab->childViewControllers()[segment];
}

void Tour::chatRoomsSteps() {
    std::shared_ptr<KQChatViewController> tab;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ChatroomTypeListViewController> categories;
    step("chat-rooms", [&] {
        categories = std::dynamic_pointer_cast<ChatroomTypeListViewController>(
            openChatSegment(KQChatViewController::kChatroomSegment));
        navigation = driver_.navigationController();
        tab = navigation
                  ? std::dynamic_pointer_cast<KQChatViewController>(navigation->viewControllers().front())
                  : nullptr;
        if (!categories || !tab) return false;
        const bool listed = waitFor([&] { return categories->chatroomTypes().size() == 4; });
        driver_.settle(1);
        return listed && driver_.hasText("黄金首饰") && driver_.hasText("玉石翡翠");
    });

    step("chat-room-list", [&] {
        if (!categories || !navigation || !driver_.selectRow(categories->tableView(), 0, 0)) return false;
        driver_.settle(0.5);
        auto rooms = std::dynamic_pointer_cast<ChatroomListViewController>(navigation->topViewController());
        if (!rooms || !waitFor([&] { return rooms->pageIndex() == 1; })) return false;
        if (!driver_.selectRow(rooms->tableView(), 1, 0)) return false;
        const bool second = waitFor([&] { return rooms->pageIndex() == 2; });
        driver_.settle(1);
        // The new batch shows from its first room.
        return second && rooms->chatrooms().size() == 10 &&
               driver_.hasText(rooms->chatrooms().front().value("RoomName", std::string()));
    });

    // The gold market room's conversation from the first batch, with the room's latest messages.
    // Held weakly: leaving the conversation ends it (and the room's membership).
    std::weak_ptr<ChatroomConversationViewController> opened;
    step("chat-room-conversation", [&] {
        auto rooms =
            navigation
                ? std::dynamic_pointer_cast<ChatroomListViewController>(navigation->topViewController())
                : nullptr;
        if (!rooms) return why("no room list");
        // Round to the first batch, whose first room is the gold market's.
        for (int tap = 0; tap < 3 && rooms->pageIndex() != 1; ++tap) {
            const auto before = rooms->pageIndex();
            if (!driver_.selectRow(rooms->tableView(), 1, 0)) return false;
            if (!waitFor([&] { return rooms->pageIndex() != before; })) return false;
        }
        if (!driver_.selectRow(rooms->tableView(), 0, 0)) return false;
        driver_.settle(0.5);
        auto conversation =
            std::dynamic_pointer_cast<ChatroomConversationViewController>(navigation->topViewController());
        if (!conversation) return why("no chat-room conversation");
        opened = conversation;
        // The room's placement has no ad in the demo world: the messages start at the top.
        if (!waitFor([&] { return conversation->adView() && !conversation->adView()->isLoading(); }))
            return why("the banner was not asked for");
        if (!waitFor([&] { return conversation->conversationDataRepository().size() >= 4; }))
            return why("the room's messages did not come");
        driver_.settle(1);
        return conversation->title() == "黄金行情聊天室" &&
               driver_.hasText("请问大家，金价这么高，年底的婚庆款还好卖吗？") &&
               (picturesArrived() || why("the members' portraits did not come"));
    });

    step("chat-room-members", [&] {
        auto conversation = opened.lock();
        if (!conversation || !navigation || navigation->topViewController() != conversation)
            return why("the conversation is not open");
        conversation->toMemberList();
        driver_.settle(0.5);
        auto members = std::dynamic_pointer_cast<ChatroomMemberCollectionViewController>(
            navigation->topViewController());
        const bool listed = members && waitFor([&] { return members->members().size() == 5; });
        driver_.settle(1);
        return listed && driver_.hasText("金辉珠宝") && driver_.hasText("举报") &&
               (picturesArrived() || why("the members' portraits did not come"));
    });

    step("chat-room-create", [&] {
        if (!navigation || !tab) return false;
        navigation->popToRootViewControllerAnimated(false);
        driver_.settle(0.5);
        tab->createChatroomBtnClick();
        driver_.settle(0.5);
        auto form =
            std::dynamic_pointer_cast<CreateChatroomTableViewController>(navigation->topViewController());
        if (!form || !driver_.tap(form->nameText()) || !driver_.typeText("古法金工艺交流")) return false;
        form->returnTypeName("黄金首饰");
        if (!driver_.tap(form->infoText()) ||
            !driver_.typeText("交流古法金的錾刻、花丝与珐琅工艺，欢迎同行加入。"))
            return false;
        // The form offers nothing that puts the keyboard away short of leaving it: it stays up
        // under the description, with every field above it.
        if (!driver_.tap(form->agreeBtn())) return false;
        driver_.settle(0.5);
        return form->agreeBtn()->isSelected() && form->typeLab()->text() == "黄金首饰" &&
               driver_.hasText(CreateChatroomTableViewController::infoCount(form->infoText()->text()));
    });

    // Back to the conversations for the walk's later steps.
    if (navigation) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    if (tab) driver_.tap(tab->tabBtns()[0]);
    driver_.settle(0.5);
}

}  // namespace kqx::app
