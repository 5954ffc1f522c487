#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "im/client/VXCommandMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"

namespace {

using conversationtest::kStranger;
using conversationtest::record;

class ConversationMessageListTest : public conversationtest::ConversationScreenTest {
  protected:
    // Opens the stranger's conversation as the chat list does: its unread count and both icons.
    std::shared_ptr<VXConversationViewController> openWithUnread(int64_t unread) {
        auto screen = std::make_shared<VXConversationViewController>();
        screen->setUnReadMessage(unread);
        screen->setEnableUnreadMessageIcon(true);
        screen->setEnableNewComingMessageIcon(true);
        return open(VXConversationTypePrivate, kStranger, screen);
    }
    // Pulls the list down past its top by `points`, lets go, and waits out the load's delay.
    void pull(VXConversationViewController& screen, double points) {
        auto list = screen.conversationMessageCollectionView();
        list->setContentOffset({0, -points});
        screen.scrollViewDidEndDragging(*list, false);
        driver_.settle(0.5);
        list->setContentOffset({0, 0});
    }
    static std::vector<int64_t> rowIds(const VXConversationViewController& screen) {
        std::vector<int64_t> ids;
        for (const auto& row : screen.conversationDataRepository()) ids.push_back(row->messageId);
        return ids;
    }
    static int dividerRow(const VXConversationViewController& screen) {
        const auto& rows = screen.conversationDataRepository();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (isExactly<VXOldMessageNotificationMessage>(rows[i]->content)) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(ConversationMessageListTest, AppendedMessagesFollowTheRowRulesAndKeepTheListInStep) {
    struct Case {
        const char* name;
        std::shared_ptr<VXMessageContent> content;
        int64_t messageId;
        bool showUnknown;
        bool appended;
    };
    auto text = [](const char* t) { return VXTextMessage::messageWithContent(t); };
    const std::vector<Case> cases{
        {"a row of the screen's own", text("发送中"), -1, false, true},
        {"another of its own", text("发送中"), -1, false, true},
        {"counted (3)", text("您好"), 901, false, true},
        {"the same message again", text("您好"), 901, false, false},
        {"stored (1)", VXInformationNotificationMessage::notificationWithMessage("已加为好友", ""), 902,
         false, true},
        {"never stored (0)", VXCommandMessage::messageWithName("ping", ""), 903, false, false},
        {"status (16)", std::make_shared<VXStatusMessage>(), 904, false, false},
        {"unknown kind, switch off", nullptr, 905, false, false},
        {"unknown kind, switch on", nullptr, 906, true, true},
    };
    auto screen = open(VXConversationTypePrivate, kStranger);
    auto list = screen->conversationMessageCollectionView();
    ASSERT_TRUE(screen->conversationDataRepository().empty());
    size_t rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VXIM::sharedVXIM().setShowUnkownMessage(c.showUnknown);
        screen->appendAndDisplayMessage(
            record(VXMessageDirectionReceive, c.content, 1'000 + rows, c.messageId));
        if (c.appended) ++rows;
        ASSERT_EQ(screen->conversationDataRepository().size(), rows);
        EXPECT_EQ(list->numberOfItemsInSection(0), static_cast<int>(rows));
        EXPECT_EQ(screen->sendOrReciveMessageNum(), static_cast<int64_t>(rows));
        if (c.appended) EXPECT_EQ(screen->conversationDataRepository().back()->messageId, c.messageId);
    }
    // Own rows never show the name; the first row shows its time, close ones do not.
    const auto& all = screen->conversationDataRepository();
    EXPECT_TRUE(all.front()->isDisplayMessageTime);
    EXPECT_FALSE(all[1]->isDisplayMessageTime);
    EXPECT_TRUE(all[1]->isDisplayNickname);
    screen->appendAndDisplayMessage(nullptr);
    EXPECT_EQ(screen->conversationDataRepository().size(), rows);
}

TEST_F(ConversationMessageListTest, APullOfMoreThan15PointsLoadsTheOlderPageOnTopAfter04Seconds) {
    const auto ids = storeTexts(23);
    auto screen = open(VXConversationTypePrivate, kStranger);
    ASSERT_EQ(rowIds(*screen), std::vector<int64_t>(ids.end() - 10, ids.end()));
    auto list = screen->conversationMessageCollectionView();

    // 10 points: the spinner turns, nothing loads.
    pull(*screen, 10);
    EXPECT_EQ(screen->conversationDataRepository().size(), 10u);
    EXPECT_EQ(screen->scrollNum(), 0);

    // 16 points: nothing at once, the older page after 0.4 s, its newest row at the top.
    list->setContentOffset({0, -16});
    screen->scrollViewDidEndDragging(*list, false);
    EXPECT_TRUE(screen->isLoading());
    // A second release while the first load waits schedules no other.
    screen->scrollViewDidEndDragging(*list, false);
    driver_.settle(0.3);
    EXPECT_EQ(screen->conversationDataRepository().size(), 10u);
    driver_.settle(0.2);
    EXPECT_EQ(rowIds(*screen), std::vector<int64_t>(ids.end() - 20, ids.end()));
    EXPECT_EQ(screen->scrollNum(), 1);
    const auto newestOfPage = list->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(9, 0));
    ASSERT_TRUE(newestOfPage);
    EXPECT_NEAR(newestOfPage->frame.minY(), list->contentOffset().y, 0.5);

    // Back at the top the pulls work again: the last 3, then an empty page that moves nothing.
    list->setContentOffset({0, 0});
    EXPECT_FALSE(screen->isLoading());
    pull(*screen, 16);
    EXPECT_EQ(rowIds(*screen), ids);
    list->setContentOffset({0, 120});
    const double before = list->contentOffset().y;
    list->setContentOffset({0, -16});
    screen->scrollViewDidEndDragging(*list, false);
    list->setContentOffset({0, before});
    driver_.settle(0.5);
    EXPECT_EQ(rowIds(*screen), ids);
    EXPECT_EQ(list->contentOffset().y, before);
    EXPECT_EQ(screen->scrollNum(), 3);
}

TEST_F(ConversationMessageListTest, TheUnreadButtonShowsFor11To150UnreadWhenAllowed) {
    struct Case {
        int64_t unread;
        bool allowed;
        bool shown;
    };
    storeTexts(12);
    for (const Case& c : {Case{10, true, false}, Case{11, true, true}, Case{150, true, true},
                          Case{151, true, false}, Case{50, false, false}}) {
        SCOPED_TRACE(c.unread);
        auto screen = std::make_shared<VXConversationViewController>();
        screen->setUnReadMessage(c.unread);
        screen->setEnableUnreadMessageIcon(c.allowed);
        open(VXConversationTypePrivate, kStranger, screen);
        ASSERT_EQ(screen->unReadButton() != nullptr, c.shown);
        if (!c.shown) continue;
        const std::string text = std::to_string(c.unread) + "条新消息";
        EXPECT_EQ(screen->unReadMessageLabel()->text(), text);
        EXPECT_TRUE(driver_.hasText(text));
        // Fitted to its text, at the right edge above the list.
        const ui::Rect button = screen->unReadButton()->frame();
        EXPECT_NEAR(button.maxX(), screen->view()->bounds().width() + 5, 0.5);
        EXPECT_DOUBLE_EQ(button.width(), screen->unReadMessageLabel()->frame().width() + 38);
    }
}

TEST_F(ConversationMessageListTest, TappedWith25UnreadTheOlder15LoadUnderADividerAtTheTop) {
    const auto ids = storeTexts(40);
    auto screen = openWithUnread(25);
    ASSERT_NE(screen->unReadButton(), nullptr);
    ASSERT_TRUE(driver_.tap(screen->unReadButton()));
    driver_.settle();
    EXPECT_EQ(screen->unReadButton(), nullptr);
    EXPECT_EQ(screen->unReadMessage(), 0);
    const auto rows = rowIds(*screen);
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(dividerRow(*screen), 0);
    EXPECT_EQ(rows[0], ids[15]);
    EXPECT_EQ(std::vector<int64_t>(rows.begin() + 1, rows.end()),
              std::vector<int64_t>(ids.begin() + 15, ids.end()));
    // The divider shows at the top of the list.
    EXPECT_NEAR(screen->conversationMessageCollectionView()->contentOffset().y, 0, 0.5);
    EXPECT_TRUE(driver_.hasText("以下为新消息"));
}

TEST_F(ConversationMessageListTest, UntappedTheDividerComesWithThePageThatReachesTheFirstUnread) {
    struct Case {
        int64_t unread;
        int64_t pagesBeforeDivider;  // pulls that do not reach the first unread message yet
        int dividerRow;
    };
    for (const Case& c : {Case{25, 1, 5}, Case{20, 1, 10}, Case{15, 0, 5}}) {
        SCOPED_TRACE(c.unread);
        const auto ids = storeTexts(40, std::string(kStranger), "第" + std::to_string(c.unread));
        auto screen = openWithUnread(c.unread);
        ASSERT_NE(screen->unReadButton(), nullptr);
        for (int64_t i = 0; i < c.pagesBeforeDivider; ++i) pull(*screen, 16);
        EXPECT_EQ(dividerRow(*screen), -1);
        EXPECT_NE(screen->unReadButton(), nullptr);
        pull(*screen, 16);
        ASSERT_EQ(dividerRow(*screen), c.dividerRow);
        EXPECT_EQ(screen->unReadButton(), nullptr);
        EXPECT_EQ(screen->unReadMessage(), 0);
        // Between the last read and the first unread message, which it takes the id of.
        const auto& rows = screen->conversationDataRepository();
        EXPECT_EQ(rows[c.dividerRow]->messageId, rows[c.dividerRow + 1]->messageId);
        EXPECT_EQ(rows[c.dividerRow + 1]->messageId, ids[ids.size() - c.unread]);
        EXPECT_FALSE(rows[c.dividerRow]->isDisplayMessageTime);
        // No second divider from later pages.
        pull(*screen, 16);
        int dividers = 0;
        for (const auto& row : rows) dividers += isExactly<VXOldMessageNotificationMessage>(row->content);
        EXPECT_EQ(dividers, 1);
        (void)client().clearMessages(VXConversationTypePrivate, kStranger);
    }
}

TEST_F(ConversationMessageListTest, TheNewMessageCountShows99PlusFrom100AndHidesAt0) {
    auto screen = openWithUnread(0);
    auto icon = screen->unreadRightBottomIcon();
    EXPECT_TRUE(icon->isHidden());
    struct Case {
        int64_t count;
        const char* shown;  // nullptr: hidden
    };
    for (const Case& c : {Case{1, "1"}, Case{99, "99"}, Case{100, "99+"}, Case{0, nullptr}}) {
        SCOPED_TRACE(c.count);
        screen->setUnreadNewMsgCount(c.count);
        screen->updateUnreadMsgCountLabel();
        EXPECT_EQ(icon->isHidden(), c.shown == nullptr);
        if (c.shown) EXPECT_EQ(screen->unReadNewMessageLabel()->text(), c.shown);
    }
    // Sitting above the bar at the right edge.
    const ui::Rect bar = screen->chatSessionInputBarControl()->frame();
    EXPECT_LT(icon->frame().maxY(), bar.minY());
    EXPECT_NEAR(icon->frame().maxX(), screen->view()->bounds().width() - 25, 0.5);
}

TEST_F(ConversationMessageListTest, NewRowsArrivingWhileScrolledUpAreCountedUntilTheyComeIntoView) {
    storeTexts(30);
    auto screen = openWithUnread(0);
    auto list = screen->conversationMessageCollectionView();
    for (int i = 0; i < 2; ++i) pull(*screen, 16);
    list->setContentOffset({0, 0});
    screen->scrollViewDidScroll(*list);
    ASSERT_FALSE(screen->isAtTheBottomOfTableView());

    // Appended while the user reads older rows: the list stays where it is.
    const double offset = list->contentOffset().y;
    for (int i = 0; i < 3; ++i) {
        screen->appendAndDisplayMessage(record(
            VXMessageDirectionReceive, VXTextMessage::messageWithContent("新"), 5'000'000 + i, 7'000 + i));
        screen->setUnreadNewMsgCount(screen->unreadNewMsgCount() + 1);
        screen->updateUnreadMsgCountLabel();
    }
    EXPECT_EQ(list->contentOffset().y, offset);
    screen->scrollViewDidScroll(*list);
    EXPECT_EQ(screen->unreadNewMsgCount(), 3);
    EXPECT_EQ(screen->unReadNewMessageLabel()->text(), "3");
    // Above the bar at the right edge, wherever the view's size settled after the icon was made.
    const ui::Rect icon = screen->unreadRightBottomIcon()->frame();
    EXPECT_NEAR(icon.maxY(), screen->chatSessionInputBarControl()->frame().minY() - 8, 0.5);
    EXPECT_NEAR(icon.maxX(), screen->view()->bounds().width() - 25, 0.5);

    // A tap on the icon goes to the end; the count goes with it.
    ASSERT_TRUE(driver_.tap(screen->unreadRightBottomIcon()));
    driver_.settle();
    EXPECT_TRUE(screen->isAtTheBottomOfTableView());
    screen->scrollViewDidScroll(*list);
    EXPECT_EQ(screen->unreadNewMsgCount(), 0);
    EXPECT_TRUE(screen->unreadRightBottomIcon()->isHidden());

    // At the end, an appended row scrolls the list along.
    screen->appendAndDisplayMessage(
        record(VXMessageDirectionReceive, VXTextMessage::messageWithContent("再来"), 6'000'000, 7'100));
    driver_.settle();
    const auto last = list->layoutAttributesForItemAtIndexPath(
        ui::IndexPath::forItem(static_cast<int>(screen->conversationDataRepository().size()) - 1, 0));
    ASSERT_TRUE(last);
    EXPECT_NEAR(last->frame.maxY(), list->contentOffset().y + list->bounds().height(), 0.5);
}

TEST_F(ConversationMessageListTest, Over300RowsTheOldest200GoAndRowsAreFoundByIdOrNotAtAll) {
    auto screen = open(VXConversationTypePrivate, kStranger);
    for (int i = 1; i <= 301; ++i) {
        screen->appendAndDisplayMessage(
            record(VXMessageDirectionReceive,
                   VXTextMessage::messageWithContent("第" + std::to_string(i) + "条"), 1'000'000 + i, i));
    }
    const auto first = screen->conversationDataRepository().front();
    const auto& rows = screen->conversationDataRepository();
    ASSERT_EQ(rows.size(), 301u);
    ASSERT_EQ(screen->findDataIndexFromMessageList(*rows[42]), std::optional<size_t>(42));
    screen->removeOldestRowsPastLimit();
    EXPECT_EQ(rows.size(), 101u);
    EXPECT_EQ(rows.front()->messageId, 201);
    EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0), 101);
    // A cut row is found nowhere: "none" is no row of the list.
    EXPECT_EQ(screen->findDataIndexFromMessageList(*first), std::nullopt);
    screen->removeOldestRowsPastLimit();
    EXPECT_EQ(rows.size(), 101u);
}

}  // namespace
