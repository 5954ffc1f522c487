/*
 * Opens conversation screens of several types and checks which messages become rows, how high the
 * rows are, which cells show them, and how taps, scrolling and leaving the screen work. Messages
 * come from the client's store, or are built with record and put on the screen with show. They
 * become models in conversationDataRepository, from which the collection view takes its sizes and
 * cells. The repository is handed out by reference and some tests edit it directly; they then have
 * to call the recalculation or reloadData themselves. A measured size stays on its model, so tests
 * that need a fresh measurement make a new model.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXAttributedLabel.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/conversation/VXConversationCollectionViewHeader.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXImagePreviewController.h"
#include "im/kit/conversation/VXLocationMessageCell.h"
#include "im/kit/conversation/VXLocationViewController.h"
#include "im/kit/conversation/VXMessageCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXTipLabel.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/im/kit/conversation/ConversationScreenFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

using conversationtest::ConversationScreenTest;
using conversationtest::kGroup;
using conversationtest::kPeer;
using conversationtest::kUser;
using conversationtest::picture;
using conversationtest::record;
using Messages = VXIMClient::VXMessageList;

TEST_F(ConversationScreenTest, TheNewestStoredPageShowsOldestFirstWithTheFirstRowStamped) {
    // Two more than the ten the screen loads, so the oldest two must stay out.
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(client().insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0,
                                         VXTextMessage::messageWithContent("第" + std::to_string(i) + "条")),
                  nullptr);
    }
    const auto latest = client().getLatestMessages(VXConversationTypePrivate, kPeer, 10).value_or(Messages{});
    ASSERT_EQ(latest.size(), 10u);
    auto screen = open(VXConversationTypePrivate, kPeer);
    const auto& rows = screen->conversationDataRepository();
    ASSERT_EQ(rows.size(), 10u);
    // The client lists the newest first and the screen the oldest first, so row 0 is compared with
    // latest[9] and row 9 with latest[0].
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->messageId, latest[latest.size() - 1 - i]->messageId);
    EXPECT_TRUE(rows.front()->isDisplayMessageTime);
    EXPECT_EQ(screen->conversationMessageCollectionView()->numberOfItemsInSection(0), 10);
    // The list opens with its newest message whole at the bottom.
    auto list = screen->conversationMessageCollectionView();
    // With less content than the list is high there would be nothing to scroll and the check of
    // the bottom edge would prove little.
    ASSERT_GT(list->contentSize().height, list->bounds().height());
    const auto newest = list->layoutAttributesForItemAtIndexPath(ui::IndexPath::forItem(9, 0));
    ASSERT_TRUE(newest);
    // The visible part ends at offset plus height; the last row has to end there too, within half
    // a point.
    EXPECT_NEAR(newest->frame.maxY(), list->contentOffset().y + list->bounds().height(), 0.5);
}

TEST_F(ConversationScreenTest, OnlyStoredContentsOnceEachAndUnknownKindsWhenShownBecomeRows) {
    struct Case {
        const char* name;
        std::shared_ptr<VXMessageContent> content;
        int64_t messageId;
        bool showUnknown;
        bool listed;
    };
    // The cases build on each other in one list: the second repeats id 40 from the first and is
    // dropped for that alone, since its content is of a kind that is listed. The last two differ
    // only in the id, and -1 keeps an unknown kind out even when such kinds are shown.
    const std::vector<Case> cases{
        {"stored text", VXTextMessage::messageWithContent("好"), 40, false, true},
        {"the same message again", VXTextMessage::messageWithContent("好"), 40, false, false},
        {"stored notice", VXInformationNotificationMessage::notificationWithMessage("已加为好友", ""), 45, false, true},
        {"status signal", std::make_shared<VXStatusMessage>(), 41, false, false},
        {"never stored", std::make_shared<VXOldMessageNotificationMessage>(), 42, false, false},
        {"unknown kind, hidden", nullptr, 43, false, false},
        {"unknown kind, shown", nullptr, 44, true, true},
        {"unknown kind without id", nullptr, -1, true, false},
    };
    auto screen = open(VXConversationTypePrivate, kPeer);
    // Whatever the screen loaded on opening is removed, so the count starts at 0.
    screen->conversationDataRepository().clear();
    size_t rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is a setting of the shared VXIM, so it is set again for every case.
        VXIM::sharedVXIM().setShowUnkownMessage(c.showUnknown);
        auto model = VXMessageModel::modelWithMessage(*record(VXMessageDirectionReceive, c.content, 1, c.messageId));
        screen->pushOldMessageModel(model);
        if (c.listed) ++rows;
        ASSERT_EQ(screen->conversationDataRepository().size(), rows);
        // Older messages go in at the front, so a listed model must be the first row and a dropped
        // one must not. The first case is listed, so there is a front row from then on.
        EXPECT_EQ(screen->conversationDataRepository().front() == model, c.listed);
        // Received rows show the sender's name as the screen says.
        if (c.listed) EXPECT_TRUE(model->isDisplayNickname);
    }
}

TEST_F(ConversationScreenTest, EachContentKindIsDequeuedInItsCellBoundToTheScreen) {
    struct Case {
        std::shared_ptr<VXMessageContent> content;
        bool own;
        const char* cell;
    };
    auto location = std::make_shared<VXLocationMessage>();
    location->location = {22.54, 114.06};
    location->locationName = "深圳水贝珠宝城";
    const std::vector<Case> cases{
        {VXTextMessage::messageWithContent("您好"), false, "VXTextMessageCell"},
        {VXTextMessage::messageWithContent("收到"), true, "VXTextMessageCell"},
        {VXImageMessage::messageWithImage(picture(240, 180)), false, "VXImageMessageCell"},
        {VXVoiceMessage::messageWithAudio(std::string("#!AMR\n"), 3), false, "VXVoiceMessageCell"},
        {location, true, "VXLocationMessageCell"},
        {VXRichContentMessage::messageWithTitle("招聘", "金饰设计师", "", "https://jobs.example.com", ""), false,
         "VXRichContentMessageCell"},
        // A content of a class without a cell of the screen's: the notice of unknown messages.
        {std::make_shared<VXMessageContent>(), false, "VXUnknownMessageCell"},
    };
    // The setting is changed before the screen is opened, and the cells are then expected to carry
    // it.
    for (bool readReceipts : {false, true}) {
        SCOPED_TRACE(readReceipts);
        VXIM::sharedVXIM().setEnableReadReceipt(readReceipts);
        std::vector<std::shared_ptr<VXMessage>> records;
        for (size_t i = 0; i < cases.size(); ++i) {
            // The times lie one millisecond apart, far below the gap that brings a stamp, so only
            // the first row has one.
            records.push_back(record(cases[i].own ? VXMessageDirectionSend : VXMessageDirectionReceive,
                                     cases[i].content, 1'000'000 + static_cast<int64_t>(i), 100 + i));
        }
        auto screen = open(VXConversationTypePrivate, kPeer);
        show(*screen, records);
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].cell);
            auto cell = cellAt(*screen, static_cast<int>(i));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->className(), cases[i].cell);
            EXPECT_EQ(cell->model(), screen->conversationDataRepository()[i]);
            // The screen has several base classes, so the cast gives the address of its delegate
            // part, which is what the cell's pointer holds.
            EXPECT_EQ(cell->delegate().get(), static_cast<VXMessageCellDelegate*>(screen.get()));
            EXPECT_EQ(cell->isDisplayReadStatus(), readReceipts);
            EXPECT_EQ(screen->conversationDataRepository()[i]->isDisplayNickname, !cases[i].own);
            // Filled at its row's size: the content spans the row below the first row's stamp.
            const double top = i == 0 ? 30 : 0;
            // The content starts below the stamp's 30 points in the first row and at the top in
            // the others, and fills the rest of the cell at the full width of 375.
            EXPECT_EQ(cell->baseContentView()->frame(),
                      ui::Rect::make(0, top, 375, cell->bounds().height() - top));
            EXPECT_GT(cell->bounds().height(), top);
        }
    }
}

TEST_F(ConversationScreenTest, NeighboursMoreThan60999MsApartEachShowTheirTime) {
    struct Case {
        int64_t gap;  // ms after the row above
        unsigned direction;
        bool stamped;
    };
    // Each direction is tried on both sides of the limit. The negative gaps show that the distance
    // counts and not the order: a row 61,000 ms older than the one above is stamped as well.
    for (const Case& c : {Case{60'999, VXMessageDirectionSend, false}, Case{61'000, VXMessageDirectionSend, true},
                          Case{60'999, VXMessageDirectionReceive, false},
                          Case{61'000, VXMessageDirectionReceive, true}, Case{-61'000, VXMessageDirectionSend, true},
                          Case{-60'999, VXMessageDirectionReceive, false}}) {
        SCOPED_TRACE(std::to_string(c.gap) + "/" + std::to_string(c.direction));
        // A new screen for each case, so no stamp or size is left over from the previous one.
        auto screen = open(VXConversationTypePrivate, kPeer);
        const int64_t start = 1'700'000'000'000;
        auto card = [] { return VXRichContentMessage::messageWithTitle("金饰设计师", "", "", "", ""); };
        auto above = record(c.direction, card(), start, 1);
        auto below = record(c.direction, card(), start + c.gap, 2);
        // Only the time of the message's own direction counts.
        (c.direction == VXMessageDirectionSend ? below->receivedTime : below->sentTime) = start;
        show(*screen, {above, below});
        const auto& rows = screen->conversationDataRepository();
        EXPECT_TRUE(rows[0]->isDisplayMessageTime);
        EXPECT_EQ(rows[1]->isDisplayMessageTime, c.stamped);
        // The row below shows its stamp above the bubble, or none.
        auto cell = cellAt(*screen, 1);
        ASSERT_NE(cell, nullptr);
        // hasMessageTimeLabel is asked first, so the label is fetched only where there is one.
        EXPECT_EQ(cell->hasMessageTimeLabel() && ui::testing::Driver::isVisible(*cell->messageTimeLabel()), c.stamped);
        // The stamp's 30 points: the first row always has them.
        EXPECT_DOUBLE_EQ(rows[1]->cellSize.height, rows[0]->cellSize.height - (c.stamped ? 0 : 30));
    }
}

TEST_F(ConversationScreenTest, AStampThatGoesTakesItsHeightAlongAndADividerNeverShowsOne) {
    auto screen = open(VXConversationTypePrivate, kPeer);
    const int64_t start = 1'700'000'000'000;
    // The rows are 90,000 ms apart, so the second is stamped and 96 points high: 66 for a short
    // text of one's own and 30 for the stamp.
    show(*screen, {record(VXMessageDirectionSend, VXTextMessage::messageWithContent("一"), start, 1),
                   record(VXMessageDirectionSend, VXTextMessage::messageWithContent("二"), start + 90'000, 2)});
    auto& rows = screen->conversationDataRepository();
    ASSERT_TRUE(rows[1]->isDisplayMessageTime);
    ASSERT_DOUBLE_EQ(rows[1]->cellSize.height, 96);
    // The first row is moved close to the second: the second loses its stamp and 30 points.
    rows[0]->sentTime = start + 80'000;
    // Changing a model's time does not recalculate anything, so the stamps are worked out again by
    // this call. It must correct the size already kept as well: 96 - 30 = 66.
    screen->figureOutAllConversationDataRepository();
    EXPECT_FALSE(rows[1]->isDisplayMessageTime);
    EXPECT_DOUBLE_EQ(rows[1]->cellSize.height, 66);

    auto divider = VXMessageModel::modelWithMessage(
        *record(VXMessageDirectionSend, std::make_shared<VXOldMessageNotificationMessage>(), start, -1));
    // Put in directly, because pushOldMessageModel drops contents that are never stored, and this
    // is one. As the first row it would be stamped if it were an ordinary message.
    rows.insert(rows.begin(), divider);
    screen->figureOutAllConversationDataRepository();
    EXPECT_FALSE(rows[0]->isDisplayMessageTime);
    // The collection view has not heard of the inserted row; without a reload the cell asked for
    // next could belong to the old rows.
    screen->conversationMessageCollectionView()->reloadData();
    auto cell = cellAt(*screen, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->className(), "VXOldMessageNotificationMessageCell");
    // The divider is no message the user acts on.
    EXPECT_EQ(cell->delegate(), nullptr);
    // Its height is fixed at 40, with no room for a stamp.
    EXPECT_DOUBLE_EQ(rows[0]->cellSize.height, 40);
}

TEST_F(ConversationScreenTest, RowHeightsFollowTheContentAtBothWidths) {
    const std::string longText =
        "您好，我们是深圳金辉珠宝有限公司，正在招聘黄金首饰设计师，要求三年以上经验，熟悉3D建模，"
        "有意请把作品集发到hr@example.com，或者拨打138-0013-8000联系王经理。";
    struct Case {
        const char* name;
        // A factory rather than a finished content, so each width gets a fresh object with nothing
        // measured or kept in it.
        std::function<std::shared_ptr<VXMessageContent>()> content;
        unsigned direction;
        bool stamped;
        // Takes the list's width because longer texts wrap differently at 320 and at 375.
        std::function<double(double width)> height;
    };
    auto textRow = [&](const std::string& text, double extra) {
        // Copies the text and the extra height, since the returned function is called long after
        // the parameters are gone.
        return [text, extra](double width) {
            // Takes 46 + 20 points off on both sides and 40 more, which leaves 148 points for the
            // text at a width of 320 and 203 at 375.
            const double bound = width - 2 * (46 + 20) - 40;
            double h = text.empty() ? 0
                                    : ui::boundingSize(text, ui::Font::systemFont(16), {bound, 8000},
                                                       ui::StringDrawingUsesLineFragmentOrigin |
                                                           ui::StringDrawingUsesFontLeading |
                                                           ui::StringDrawingTruncatesLastVisibleLine)
                                          .height;
            // The text gets 15 points of padding and at least 35 in all, the sender's name adds
            // its extra, and the whole is never below 46. One line of one's own gives max(46, 35)
            // + 20 = 66; a received one with a name gives max(46, 35 + 20) + 20 = 75, the fixed
            // values in the table.
            return std::max(46.0, std::max(35.0, std::ceil(h) + 15) + extra) + 20;
        };
    };
    auto fixed = [](double h) { return [h](double) { return h; }; };
    auto location = [] {
        auto content = std::make_shared<VXLocationMessage>();
        content->locationName = "水贝";
        return content;
    };
    // Only the thumbnail is set, as the row's height follows from it. 240 by 180 is shown at half
    // size, 90 + 20 = 110; 120 by 180 keeps its height, so with a stamp it is 180 + 20 + 30 = 230.
    auto image = [](double w, double h) {
        return [w, h] {
            auto content = std::make_shared<VXImageMessage>();
            content->setThumbnailImage(picture(w, h));
            return content;
        };
    };
    // Stamped cases are 30 points higher than the same content without a stamp: 96 against 66 for
    // an empty text, 95 against 65 for an unknown kind.
    const std::vector<Case> cases{
        {"empty text", [] { return VXTextMessage::messageWithContent(""); }, VXMessageDirectionSend, false, fixed(66)},
        {"empty text, stamped", [] { return VXTextMessage::messageWithContent(""); }, VXMessageDirectionSend, true,
         fixed(96)},
        {"received text with name", [] { return VXTextMessage::messageWithContent("好"); }, VXMessageDirectionReceive,
         false, fixed(75)},
        {"long text", [&] { return VXTextMessage::messageWithContent(longText); }, VXMessageDirectionSend, false,
         textRow(longText, 0)},
        {"long text with name", [&] { return VXTextMessage::messageWithContent(longText); },
         VXMessageDirectionReceive, false, textRow(longText, 20)},
        {"voice", [] { return VXVoiceMessage::messageWithAudio(std::nullopt, 2); }, VXMessageDirectionSend, false,
         fixed(66)},
        {"location", location, VXMessageDirectionSend, false, fixed(123.5)},
        {"wide image halved", image(240, 180), VXMessageDirectionSend, false, fixed(110)},
        {"narrow image", image(120, 180), VXMessageDirectionSend, true, fixed(230)},
        {"no thumbnail", [] { return std::make_shared<VXImageMessage>(); }, VXMessageDirectionSend, false, fixed(66)},
        {"article",
         [] { return VXRichContentMessage::messageWithTitle("金饰设计师招聘", "", "", "", ""); },
         VXMessageDirectionSend, false,
         [](double) {
             // An article's title is always measured 200 points wide, so this height ignores the
             // list's width.
             return ui::boundingSize("金饰设计师招聘", ui::Font::systemFont(16), {200, 1e9},
                                     ui::StringDrawingUsesLineFragmentOrigin | ui::StringDrawingUsesFontLeading |
                                         ui::StringDrawingTruncatesLastVisibleLine)
                        .height +
                    90 + 20;
         }},
        {"unknown kind", [] { return std::make_shared<VXMessageContent>(); }, VXMessageDirectionReceive, false,
         fixed(65)},
        {"unknown kind, stamped", [] { return std::make_shared<VXMessageContent>(); }, VXMessageDirectionReceive, true,
         fixed(95)},
    };
    auto screen = open(VXConversationTypePrivate, kPeer);
    auto list = screen->conversationMessageCollectionView();
    for (double width : {320.0, 375.0}) {
        // Only the list is resized; the screen stays the same for both widths.
        list->setFrame(ui::Rect::make(0, 0, width, list->frame().height()));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            // A size is measured once and then kept by its model, so a model reused from the first
            // width would bring the old height along.
            auto model = VXMessageModel::modelWithMessage(*record(c.direction, c.content(), 1, 1));
            // The model goes into the repository past the code that normally works out these
            // flags, so they are set by hand to what the case asks for.
            model->isDisplayMessageTime = c.stamped;
            model->isDisplayNickname = c.direction == VXMessageDirectionReceive;
            screen->conversationDataRepository() = {model};
            const ui::Size size = screen->sizeForItem(*list, ui::IndexPath::forItem(0, 0));
            EXPECT_DOUBLE_EQ(size.width, width);
            EXPECT_NEAR(size.height, c.height(width), 1e-9);
        }
    }
}

TEST_F(ConversationScreenTest, EveryChatTextFitsTheRowTheScreenGivesIt) {
    // Links, mail addresses, phone numbers, joined emoji, long runs of digits and one text with a
    // line break. The row's height is worked out apart from the label that shows the text, and
    // these are the kinds where the two could disagree.
    const std::vector<std::string> texts{
        "简历请看 https://jobs.example.com/p/1024?from=app 谢谢",
        "官网www.example.com欢迎了解",
        "面试地址见example.org/map。",
        "作品集发到hr@example.com就行",
        "📞138-0013-8000（王经理）",
        "座机(020)87654321转8021",
        "热线400-860-1234，工作日9:00-18:00",
        "先打+86 138 0013 8000不通看www.example.com",
        "👩‍👩‍👧‍👦全家福 HTTP://Pic.Example.com/a.jpg💍",
        "月薪8000到12000，订单号2024051813800138000",
        "ftp://files.example.com/a.zip",
        "您好，我们是深圳金辉珠宝有限公司，正在招聘黄金首饰设计师，要求三年以上经验，熟悉三维建模，"
        "有意请把作品集发到hr@example.com，或者拨打138-0013-8000联系王经理。\n周五下午两点面试，地址"
        "罗湖区水贝珠宝产业园B座八楼设计中心。",
    };
    auto screen = open(VXConversationTypePrivate, kPeer);
    auto list = screen->conversationMessageCollectionView();
    for (double width : {320.0, 375.0}) {
        list->setFrame(ui::Rect::make(0, 0, width, list->frame().height()));
        std::vector<std::shared_ptr<VXMessage>> records;
        for (size_t i = 0; i < texts.size(); ++i) {
            // Received comes before sent for each text, so even rows are received and odd ones are
            // own. Row 5 is therefore texts[2], own, which is how the trace below finds its text.
            for (unsigned direction : {VXMessageDirectionReceive, VXMessageDirectionSend}) {
                // The rows are 100,000 ms apart, so each of them is stamped and the check includes
                // the stamp's room. The ids start at 1 because the size is read before the record
                // is added.
                records.push_back(record(direction, VXTextMessage::messageWithContent(texts[i]),
                                         1'000'000 + static_cast<int64_t>(records.size()) * 100'000,
                                         static_cast<int64_t>(records.size()) + 1));
            }
        }
        // Shown again after every change of width, with new records, so the rows are measured for
        // the width now set.
        show(*screen, records);
        for (size_t row = 0; row < records.size(); ++row) {
            SCOPED_TRACE(texts[row / 2] + " at " + std::to_string(width) + (row % 2 ? ", own" : ", received"));
            auto cell = std::dynamic_pointer_cast<VXTextMessageCell>(cellAt(*screen, static_cast<int>(row)));
            ASSERT_NE(cell, nullptr);
            const double rowHeight = screen->conversationDataRepository()[row]->cellSize.height;
            EXPECT_DOUBLE_EQ(cell->bounds().height(), rowHeight);
            // The bubble ends inside the row, and the text inside its label.
            const ui::Rect bubble = cell->bubbleBackgroundView()->convertRectToView(
                cell->bubbleBackgroundView()->bounds(), cell.get());
            EXPECT_LE(bubble.maxY(), rowHeight);
            const ui::Rect label = cell->textLabel()->frame();
            // Asks the label how high it would be at the width it was given; more than its frame's
            // height would mean that text is cut off.
            EXPECT_LE(cell->textLabel()->sizeThatFits({label.width(), 0}).height, label.height());
        }
    }
}

TEST_F(ConversationScreenTest, SizesAreKeptExceptForCustomerServiceTextsWhichFollowTheirRatingButtons) {
    auto screen = open(VXConversationTypePrivate, kPeer);
    auto list = screen->conversationMessageCollectionView();
    auto text = VXTextMessage::messageWithContent("一");
    auto model = VXMessageModel::modelWithMessage(*record(VXMessageDirectionSend, text, 1, 1));
    screen->conversationDataRepository() = {model};
    const auto path = ui::IndexPath::forItem(0, 0);
    EXPECT_DOUBLE_EQ(screen->sizeForItem(*list, path).height, 66);
    // Measured once: a longer text later keeps the kept size.
    text->content = std::string(200, 'x');
    EXPECT_DOUBLE_EQ(screen->sizeForItem(*list, path).height, 66);

    // A robot's answer that can be rated, in a customer-service conversation.
    // Two lines, so that the buttons' room shows above the portrait's minimum.
    auto answer = VXTextMessage::messageWithContent("您好，金饰设计师岗位还在招聘，请问还有什么可以帮您的吗？");
    answer->extra = R"({"robotEva":true,"sid":"s1"})";
    // The customer service type of the conversation makes modelWithMessage return this kind of
    // model, which carries the rating state.
    auto service = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(VXMessageModel::modelWithMessage(
        *record(VXMessageDirectionReceive, answer, 1, 2, VXConversationTypeCustomerService)));
    ASSERT_NE(service, nullptr);
    // Leaves out the 20 points for the name, so the heights compared below differ only by the
    // buttons.
    service->isDisplayNickname = false;
    screen->conversationDataRepository() = {service};
    ASSERT_TRUE(service->isNeedEvaluate());
    const double rated = screen->sizeForItem(*list, path).height;
    EXPECT_GT(rated, 86);
    // The same model is asked again and must answer 10 points less, so its size is not simply kept
    // as that of the plain text above.
    service->disableEvaluate();
    EXPECT_DOUBLE_EQ(screen->sizeForItem(*list, path).height, rated - 10);
}

TEST_F(ConversationScreenTest, TheHeaderSpinsOnlyWhileTheListIsPulledMoreThan5PointsPastItsTop) {
    auto screen = open(VXConversationTypePrivate, kPeer);
    auto list = screen->conversationMessageCollectionView();
    auto header = screen->collectionViewHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->superviewPtr(), list.get());
    EXPECT_EQ(header->tag(), VXConversationViewController::kCollectionViewHeaderTag);
    // Lies in the 40 points above the content, so it comes into view only when the list is pulled
    // past its top.
    EXPECT_EQ(header->frame(), ui::Rect::make(0, -40, list->bounds().width(), 40));
    struct Case {
        double y;
        bool spinning;
    };
    // Each case flips the state left by the one before, so both starting and stopping are seen.
    // Exactly -5 does not spin yet, while -5.5 does.
    for (const Case& c : {Case{-16, true}, Case{-5, false}, Case{-5.5, true}, Case{0, false}, Case{-40, true},
                          Case{30, false}}) {
        SCOPED_TRACE(c.y);
        list->setContentOffset({0, c.y});
        EXPECT_EQ(header->indicatorView()->isAnimating(), c.spinning);
    }
}

TEST_F(ConversationScreenTest, TappedVoiceRowIsMarkedListenedAndATappedPlaceOpensOnTheMap) {
    auto location = std::make_shared<VXLocationMessage>();
    location->location = {22.5431, 114.0579};
    location->locationName = "深圳水贝珠宝城";
    auto voice = VXVoiceMessage::messageWithAudio(std::nullopt, 4);
    // The voice message is stored before the place, so they are the last two rows in that order
    // and the place is found at voiceRow + 1.
    auto heard = client().insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0, voice);
    auto place = client().insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0, location);
    ASSERT_NE(heard, nullptr);
    ASSERT_NE(place, nullptr);
    auto screen = open(VXConversationTypePrivate, kPeer);
    // Gives the bar an image that can be recognised on the bar of the presented screen at the end.
    nav_->navigationBar()->setBackgroundImage(picture(2, 2));
    const auto& rows = screen->conversationDataRepository();
    ASSERT_GE(rows.size(), 2u);
    const int voiceRow = static_cast<int>(rows.size()) - 2;
    ASSERT_EQ(rows[voiceRow]->messageId, heard->messageId);
    // Makes sure the row is not marked yet, or the check after the tap would show nothing.
    ASSERT_NE(rows[voiceRow]->receivedStatus, VXReceivedStatusListened);

    auto voiceCell = std::dynamic_pointer_cast<VXVoiceMessageCell>(cellAt(*screen, voiceRow));
    ASSERT_NE(voiceCell, nullptr);
    ASSERT_TRUE(driver_.tap(voiceCell->bubbleBackgroundView()));
    driver_.settle();
    EXPECT_EQ(rows[voiceRow]->receivedStatus, VXReceivedStatusListened);

    auto placeCell = std::dynamic_pointer_cast<VXLocationMessageCell>(cellAt(*screen, voiceRow + 1));
    ASSERT_NE(placeCell, nullptr);
    ASSERT_TRUE(driver_.tap(placeCell->bubbleBackgroundView()));
    // Allows a second for the presentation to finish before the presented controller is looked at.
    driver_.settle(1);
    // The map comes inside a navigation controller of its own, so the viewer is that one's top
    // controller.
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto viewer = std::dynamic_pointer_cast<VXLocationViewController>(presented->topViewController());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->locationName, "深圳水贝珠宝城");
    EXPECT_DOUBLE_EQ(viewer->location.latitude, 22.5431);
    EXPECT_DOUBLE_EQ(viewer->location.longitude, 114.0579);
    // The presented bar takes over the background image of the bar it was opened from.
    EXPECT_EQ(presented->navigationBar()->backgroundImage(), nav_->navigationBar()->backgroundImage());
}

TEST_F(ConversationScreenTest, ARefreshedSenderIsShownAgainInTheVisibleCellsOnceTheMainLoopRuns) {
    struct Case {
        const char* name;
        bool member;             // a group member's refresh rather than the user's
        const char* groupId;     // of the member's refresh
        bool shown;
    };
    for (const Case& c : {Case{"user", false, "", true}, Case{"member of this group", true, kGroup, true},
                          Case{"member of another group", true, "800999", false}}) {
        SCOPED_TRACE(c.name);
        auto message = record(VXMessageDirectionReceive,
                              VXRichContentMessage::messageWithTitle("展会", "下个月珠宝展", "", "", ""), 1, 7,
                              VXConversationTypeGroup);
        // The row must belong to the group the screen shows, as the member cases differ only in
        // whether the refresh names this group.
        message->targetId = kGroup;
        auto screen = open(VXConversationTypeGroup, kGroup);
        show(*screen, {message});
        auto cell = std::dynamic_pointer_cast<VXMessageCell>(cellAt(*screen, 0));
        ASSERT_NE(cell, nullptr);
        const std::string before = cell->nicknameLabel()->text();
        // The name contains the case's own, so a name cached by an earlier case can't be mistaken
        // for this one.
        const std::string name = std::string("新名字-") + c.name;
        // The refresh comes from another thread and is joined at once, so it is complete when the
        // old name is checked. What is still missing then is only the main loop's turn.
        std::thread refresher([&] {
            auto info = std::make_shared<VXUserInfo>(std::string(kPeer), name, std::nullopt);
            if (c.member) {
                VXIM::sharedVXIM().refreshGroupUserInfoCache(info, kPeer, c.groupId);
            } else {
                VXIM::sharedVXIM().refreshUserInfoCache(info, kPeer);
            }
        });
        refresher.join();
        // Nothing changes on the refresher's thread.
        EXPECT_EQ(cell->nicknameLabel()->text(), before);
        driver_.settle();
        // Compares two truth values, so the refresh for another group must leave the new name out
        // just as surely as the others must show it.
        EXPECT_EQ(cell->nicknameLabel()->text() == name, c.shown);
    }
}

TEST_F(ConversationScreenTest, LeavingTheScreenStopsVoicePlayback) {
    int stops = 0;
    // The address of the counter serves as the observer's identity for the removal below.
    base::NotificationCenter::defaultCenter().addObserver(&stops, "kNotificationStopVoicePlayer",
                                                          [&](const base::Notification&) { ++stops; });
    open(VXConversationTypePrivate, kPeer);
    // Opening the screen must not stop any playback, so the one stop counted later belongs to
    // leaving it.
    EXPECT_EQ(stops, 0);
    nav_->popViewControllerAnimated(false);
    driver_.settle();
    EXPECT_EQ(stops, 1);
    // The block refers to the local counter, so it has to be unregistered before the counter goes
    // out of scope.
    base::NotificationCenter::defaultCenter().removeObserver(&stops);
}

}  // namespace

// Stands after the unnamed namespace but still uses its using declarations, since the names in it
// are visible in the rest of the file.
TEST_F(ConversationScreenTest, TheBarSitsUnderTheListAndTheBoardsWaitHiddenBelowTheScreen) {
    struct Case {
        unsigned type;
        std::vector<std::string> plugins;
    };
    // The two lists differ only in the voice call at the end, which the table gives to private and
    // system conversations alone. The order matters, as the tags are checked against it.
    const std::vector<std::string> all{"照片", "拍摄", "位置", "语音通话"};
    const std::vector<std::string> noCall{"照片", "拍摄", "位置"};
    const std::vector<Case> cases{
        {VXConversationTypePrivate, all},
        {VXConversationTypeDiscussion, noCall},
        {VXConversationTypeGroup, noCall},
        {VXConversationTypeChatroom, noCall},
        {VXConversationTypeCustomerService, noCall},
        {VXConversationTypeSystem, all},
        {VXConversationTypeAppPublicService, noCall},
        {VXConversationTypePublicService, noCall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto screen = open(c.type, kPeer);
        auto root = screen->view();
        const double width = root->bounds().width();
        const double height = root->bounds().height();
        ASSERT_GT(height, 100);

        // The bar: one line at the bottom, the screen its delegate, the view its client; the
        // list ends where the bar begins.
        auto bar = screen->chatSessionInputBarControl();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->superview(), root);
        // One line of input is 50 points high.
        EXPECT_EQ(bar->frame(), ui::Rect::make(0, height - 50, width, 50));
        EXPECT_EQ(bar->originalPositionY(), height - 50);
        EXPECT_EQ(bar->delegate().get(), static_cast<VXChatSessionInputBarControlDelegate*>(screen.get()));
        EXPECT_EQ(bar->clientView(), root);
        EXPECT_EQ(bar->contextView(), root);
        EXPECT_EQ(screen->conversationMessageCollectionView()->frame().maxY(), bar->frame().minY());
        // The plain bar in the first style: voice switch, text, emoji and plus, left to right. A
        // customer service starts with text and emoji only, until its mode is known.
        const bool textAndEmojiOnly = c.type == VXConversationTypeCustomerService;
        // The controls have different classes, so they are cast to plain views to be checked in
        // one loop from left to right.
        std::vector<std::shared_ptr<ui::View>> order{
            std::static_pointer_cast<ui::View>(bar->switchButton()),
            std::static_pointer_cast<ui::View>(bar->inputTextView()),
            std::static_pointer_cast<ui::View>(bar->emojiButton()),
            std::static_pointer_cast<ui::View>(bar->additionalButton())};
        // Controls that are not offered are shrunk to no width rather than removed, so they are
        // checked for that here and then taken out of the order.
        if (textAndEmojiOnly) {
            EXPECT_EQ(bar->switchButton()->frame().width(), 0);
            EXPECT_EQ(bar->additionalButton()->frame().width(), 0);
            order = {order[1], order[2]};
        }
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_FALSE(order[i]->isHidden());
            EXPECT_GT(order[i]->frame().width(), 0);
            // Strictly less, so neighbours may neither overlap nor touch.
            if (i > 0) EXPECT_LT(order[i - 1]->frame().maxX(), order[i]->frame().minX());
        }
        EXPECT_TRUE(bar->recordButton()->isHidden());
        EXPECT_TRUE(bar->inputTextView()->isEditable());
        EXPECT_EQ(screen->chatSessionInputBarControl(), bar);
        // Typed text wrapping onto a second line grows the bar upward from the keyboard's top.
        if (c.type == VXConversationTypePrivate) {
            ASSERT_TRUE(driver_.tap(bar->inputTextView()));
            ASSERT_TRUE(driver_.typeText("您好，我对贵公司的珠宝设计师职位很感兴趣"));
            driver_.settle();
            // The second line adds 19 points to the 50. The bottom edge rests on the keyboard's
            // top, so the additional height moves the upper edge up.
            EXPECT_EQ(bar->frame(), ui::Rect::make(0, height - ui::Window::kKeyboardHeight - 69, width, 69));
            // Gives up the keyboard before the boards are checked, as they are expected at the
            // bottom of the full view.
            bar->inputTextView()->resignFirstResponder();
        }

        // The boards: made once, as wide as the view, hidden just below its bottom edge.
        EXPECT_EQ(screen->getBoardViewBottonOriginY(), height);
        auto emoji = screen->emojiBoardView();
        auto plugins = screen->pluginBoardView();
        ASSERT_NE(emoji, nullptr);
        ASSERT_NE(plugins, nullptr);
        // Asking a second time must return the same board and not build another over the first.
        EXPECT_EQ(screen->emojiBoardView(), emoji);
        EXPECT_EQ(screen->pluginBoardView(), plugins);
        for (const std::shared_ptr<ui::View>& board : {std::static_pointer_cast<ui::View>(emoji),
                                                       std::static_pointer_cast<ui::View>(plugins)}) {
            EXPECT_EQ(board->superview(), root);
            EXPECT_TRUE(board->isHidden());
            EXPECT_EQ(board->frame(), ui::Rect::make(0, height, width, 220));
        }
        // The boards hold their delegates weakly, hence the lock before the comparison.
        EXPECT_EQ(emoji->delegate.lock().get(), static_cast<VXEmojiViewDelegate*>(screen.get()));
        EXPECT_EQ(plugins->pluginBoardDelegate.lock().get(), static_cast<VXPluginBoardViewDelegate*>(screen.get()));
        std::vector<std::string> titles;
        for (const auto& item : plugins->allItems()) titles.push_back(item->title());
        EXPECT_EQ(titles, c.plugins);
        for (size_t i = 0; i < plugins->allItems().size(); ++i) {
            // The tags count up from kPluginAlbumTag in the order of the list, so with all four
            // items the voice call has that tag plus 3.
            EXPECT_EQ(plugins->allItems()[i]->tag(), VXConversationViewController::kPluginAlbumTag + static_cast<int>(i));
        }
    }
}

TEST_F(ConversationScreenTest, ATappedImageOpensItsPreviewOverTheScreen) {
    auto image = VXImageMessage::messageWithImage(picture(240, 180));
    // The address of the full picture points at this machine, so opening the preview reaches no
    // outside host.
    image->setImageUrl("http://127.0.0.1:9/full.jpg");
    auto stored = client().insertMessage(VXConversationTypePrivate, kPeer, std::string(kPeer), 0, image);
    ASSERT_NE(stored, nullptr);
    auto screen = open(VXConversationTypePrivate, kPeer);
    nav_->navigationBar()->setBackgroundImage(picture(2, 2));
    const auto& rows = screen->conversationDataRepository();
    ASSERT_FALSE(rows.empty());
    const int row = static_cast<int>(rows.size()) - 1;
    // Confirms that the last row is the picture just stored before it is tapped.
    ASSERT_EQ(rows[row]->messageId, stored->messageId);

    auto cell = std::dynamic_pointer_cast<VXImageMessageCell>(cellAt(*screen, row));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(driver_.tap(cell->pictureView()));
    driver_.settle(1);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto preview = std::dynamic_pointer_cast<VXImagePreviewController>(presented->topViewController());
    ASSERT_NE(preview, nullptr);
    // The preview gets the row's own model object, not another one made from the same message.
    EXPECT_EQ(preview->messageModel, rows[row]);
    EXPECT_EQ(presented->navigationBar()->backgroundImage(), nav_->navigationBar()->backgroundImage());
}
