#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/Clock.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "sandbox/FileService.h"
#include "tests/im/client/SignedInClient.h"
#include "tests/support/TestEnvironment.h"

namespace conversationtest {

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
        messages_.setPublishRefusal(std::nullopt);
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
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

    sandbox::FileService fileService_{files_};
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::NavigationController> nav_;
    ui::testing::Driver driver_;
};

}  // namespace conversationtest
