#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/core/VXIM.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "tests/im/client/SignedInClient.h"

// The conversation screen on a key window, pushed over a plain screen in a navigation
// controller, with the client signed in to the sandbox as the demo seeker.
namespace conversationtest {

using clienttest::kGroup;
using clienttest::kPeer;
using clienttest::kUser;
// A private conversation the demo data leaves empty, for lists a test fills itself.
inline constexpr const char* kStranger = "700123";

inline std::shared_ptr<const ui::Image> picture(double width, double height) {
    return ui::Image::withColor(ui::Color::rgb255(40, 120, 200), ui::Size{width, height});
}

// A message record as the store hands it out, for rows built without the store.
inline std::shared_ptr<VXMessage> record(unsigned direction, std::shared_ptr<VXMessageContent> content,
                                         int64_t time, int64_t messageId,
                                         unsigned type = VXConversationTypePrivate) {
    auto message =
        VXMessage::initWithType(static_cast<VXConversationType>(type), std::string(kPeer),
                                static_cast<VXMessageDirection>(direction), messageId, std::move(content));
    message->senderUserId = direction == VXMessageDirectionSend ? kUser : kPeer;
    message->sentTime = time;
    message->receivedTime = time;
    message->sentStatus = VXSentStatusSent;
    return message;
}

class ConversationScreenTest : public clienttest::SignedInClientTest {
  protected:
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        signIn();
    }
    void TearDown() override {
        VXIM::sharedVXIM().setEnableReadReceipt(false);
        VXIM::sharedVXIM().setShowUnkownMessage(false);
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        nav_.reset();
        driver_.settle();
        SignedInClientTest::TearDown();
    }

    // Pushes the screen (a plain one of the type and target unless given) and lets it settle.
    std::shared_ptr<VXConversationViewController> open(
        unsigned type, const std::string& targetId,
        std::shared_ptr<VXConversationViewController> screen = nullptr) {
        if (!screen) screen = std::make_shared<VXConversationViewController>();
        screen->setConversationType(type);
        screen->setTargetId(targetId);
        window_ = std::make_shared<ui::Window>();
        auto root = std::make_shared<ui::ViewController>();
        nav_ = ui::NavigationController::withRootViewController(root);
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        nav_->pushViewController(screen, false);
        driver_.settle();
        return screen;
    }
    // Replaces the rows with models of the records (oldest first), entered as history is, decides
    // their time stamps and shows them.
    static void show(VXConversationViewController& screen,
                     const std::vector<std::shared_ptr<VXMessage>>& records) {
        screen.conversationDataRepository().clear();
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            screen.pushOldMessageModel(VXMessageModel::modelWithMessage(**it));
        }
        screen.figureOutAllConversationDataRepository();
        screen.conversationMessageCollectionView()->reloadData();
        screen.conversationMessageCollectionView()->layoutIfNeeded();
    }
    static std::shared_ptr<VXMessageBaseCell> cellAt(VXConversationViewController& screen, int row) {
        auto list = screen.conversationMessageCollectionView();
        const auto path = ui::IndexPath::forItem(row, 0);
        list->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
        list->layoutIfNeeded();
        return std::dynamic_pointer_cast<VXMessageBaseCell>(list->cellForItemAtIndexPath(path));
    }
    // Stores count texts from the other side of a private conversation, oldest first; their ids.
    static std::vector<int64_t> storeTexts(int count, const std::string& targetId = kStranger,
                                           const std::string& prefix = "消息") {
        std::vector<int64_t> ids;
        for (int i = 0; i < count; ++i) {
            auto stored =
                client().insertMessage(VXConversationTypePrivate, targetId, targetId, 0,
                                       VXTextMessage::messageWithContent(prefix + std::to_string(i)));
            EXPECT_NE(stored, nullptr);
            if (stored) ids.push_back(stored->messageId);
        }
        return ids;
    }

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> nav_;
    ui::testing::Driver driver_;
};

}  // namespace conversationtest
