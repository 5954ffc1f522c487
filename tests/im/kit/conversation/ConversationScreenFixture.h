#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/FileService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/TestEnvironment.h"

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
inline std::shared_ptr<VXMessage> record(unsigned direction, std::shared_ptr<VXMessageContent> content, int64_t time,
                                         int64_t messageId, unsigned type = VXConversationTypePrivate) {
    auto message = VXMessage::initWithType(static_cast<VXConversationType>(type), std::string(kPeer),
                                           static_cast<VXMessageDirection>(direction), messageId, std::move(content));
    message->senderUserId = direction == VXMessageDirectionSend ? kUser : kPeer;
    message->sentTime = time;
    message->receivedTime = time;
    message->sentStatus = VXSentStatusSent;
    return message;
}

// The row's cell, scrolled into view.
inline std::shared_ptr<VXMessageBaseCell> cellOfRow(VXConversationViewController& screen, int row) {
    auto list = screen.conversationMessageCollectionView();
    const auto path = ui::IndexPath::forItem(row, 0);
    list->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionCenteredVertically, false);
    list->layoutIfNeeded();
    return std::dynamic_pointer_cast<VXMessageBaseCell>(list->cellForItemAtIndexPath(path));
}

// A screen noting every message its hook was asked to list, and listing it (main thread).
class HookNotingScreen : public VXConversationViewController {
  public:
    std::shared_ptr<VXMessage> willAppendAndDisplayMessage(
        const std::shared_ptr<VXMessage>& message) override {
        hooked.push_back(message);
        return message;
    }
    std::vector<std::shared_ptr<VXMessage>> hooked;
};

// The cell notifications the screen posted, with the clock's uptime of each.
class CellNotices {
  public:
    struct Notice {
        int64_t messageId;
        std::string action;
        int64_t progress;
        double uptime;
    };
    CellNotices() {
        base::NotificationCenter::defaultCenter().addObserver(
            this, KNotificationMessageBaseCellUpdateSendingStatus, [this](const base::Notification& note) {
                auto model = note.objectAs<VXMessageCellNotificationModel>();
                if (!model) return;
                std::lock_guard lock(mutex_);
                notices_.push_back(
                    {model->messageId, model->actionName, model->progress, base::Clock::uptime()});
            });
    }
    ~CellNotices() { base::NotificationCenter::defaultCenter().removeObserver(this); }
    CellNotices(const CellNotices&) = delete;
    CellNotices& operator=(const CellNotices&) = delete;

    // The notices of one message and action, in order.
    std::vector<Notice> of(int64_t messageId, const std::string& action) const {
        std::lock_guard lock(mutex_);
        std::vector<Notice> found;
        for (const auto& notice : notices_) {
            if (notice.messageId == messageId && notice.action == action) found.push_back(notice);
        }
        return found;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Notice> notices_;
};

// The conversation screen of the signed-in demo seeker, pushed in a window over a root screen.
class ConversationScreenFixture : public clienttest::SignedInClientTest {
  protected:
    // Pictures go to the file server with the messaging service's upload token.
    void InstallServices() override { fileService_.install(server_); }
    void SetUp() override {
        SignedInClientTest::SetUp();
        if (HasFatalFailure()) return;
        signIn();
    }
    void TearDown() override {
        VXIM::sharedVXIM().setEnableReadReceipt(false);
        VXIM::sharedVXIM().setEnableTypingStatus(false);
        VXIM::sharedVXIM().setShowUnkownMessage(false);
        messages_.setPublishRefusal(std::nullopt);
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
        nav_.reset();
        driver_.settle();
        SignedInClientTest::TearDown();
    }

    template <class Screen = VXConversationViewController>
    std::shared_ptr<Screen> open(unsigned type, const std::string& targetId,
                                 std::shared_ptr<Screen> screen = std::make_shared<Screen>()) {
        screen->setConversationType(type);
        screen->setTargetId(targetId);
        screen->setTitle("金辉珠宝");
        window_ = std::make_shared<ui::Window>();
        nav_ = ui::NavigationController::withRootViewController(std::make_shared<ui::ViewController>());
        window_->setRootViewController(nav_);
        window_->makeKeyAndVisible();
        nav_->pushViewController(screen, false);
        driver_.settle();
        return screen;
    }
    static bool waitFor(const std::function<bool()>& predicate) { return kqx::testing::waitFor(predicate); }
    // The row of a message id, or null.
    static std::shared_ptr<VXMessageModel> rowOf(const VXConversationViewController& screen,
                                                 int64_t messageId) {
        for (const auto& row : screen.conversationDataRepository()) {
            if (row->messageId == messageId) return row;
        }
        return nullptr;
    }

    // Replaces the rows with models of the records (oldest first), entered as history is, decides
    // their time stamps and shows them.
    static void show(VXConversationViewController& screen, const std::vector<std::shared_ptr<VXMessage>>& records) {
        screen.conversationDataRepository().clear();
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            screen.pushOldMessageModel(VXMessageModel::modelWithMessage(**it));
        }
        screen.figureOutAllConversationDataRepository();
        screen.conversationMessageCollectionView()->reloadData();
        screen.conversationMessageCollectionView()->layoutIfNeeded();
    }
    static std::shared_ptr<VXMessageBaseCell> cellAt(VXConversationViewController& screen, int row) {
        return cellOfRow(screen, row);
    }
    // Stores count texts from the other side of a private conversation, oldest first; their ids.
    static std::vector<int64_t> storeTexts(int count, const std::string& targetId = kStranger,
                                           const std::string& prefix = "消息") {
        std::vector<int64_t> ids;
        for (int i = 0; i < count; ++i) {
            auto stored = client().insertMessage(VXConversationTypePrivate, targetId, targetId, 0,
                                                 VXTextMessage::messageWithContent(prefix + std::to_string(i)));
            EXPECT_NE(stored, nullptr);
            if (stored) ids.push_back(stored->messageId);
        }
        return ids;
    }

    sandbox::FileService fileService_{files_};
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> nav_;
    ui::testing::Driver driver_;
};

using ConversationScreenTest = ConversationScreenFixture;

}  // namespace conversationtest
