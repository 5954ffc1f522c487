#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "Classes/Foundation/KQLoginOutController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"

#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "tests/support/AccountScreensFixture.h"

// Holds the backend's answers back until the test opens it, so that a test sees the screen
// while its request is on the way. Handlers hold it by shared pointer; it opens by itself after
// the cross-thread limit, so that a failed test never leaves a server thread waiting.
class AnswerGate {
  public:
    void wait() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::duration<double>(kqx::testing::kCrossThreadLimit),
                          [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// The settings page and its account screens over the demo backend: a stored account of the
// fixture's seeker or company (password kPassword), the settings page pushed above a plain
// root as the personal-centre pages push it.
class SettingsScreensTest : public kqx::testing::AccountScreensTest {
  protected:
    void SetUp() override {
        AccountScreensTest::SetUp();
        KQLoginOutController::registerStoryboard();
    }

    // The stored account as a login would leave it; change fields before saving.
    static KQAccount account(bool company) {
        KQAccount stored;
        stored.UserId = company ? kCompanyId : kSeekerId;
        stored.UserType = company ? "1" : "0";
        stored.passwd = Des::encryp(kPassword);
        stored.Phone = company ? "13900139000" : kSeekerPhone;
        stored.Email = company ? "hr@example.com" : "seeker@example.com";
        stored.EmailState = "1";
        stored.IsAccept = "False";
        return stored;
    }

    std::shared_ptr<KQLoginOutController> openSettings() {
        show(std::make_shared<ui::ViewController>());
        auto scene = ui::Storyboard::storyboardWithName("Settings")
                         ->instantiateViewControllerWithIdentifier("LoginOutController");
        settings = std::dynamic_pointer_cast<KQLoginOutController>(scene);
        EXPECT_NE(settings, nullptr);
        if (settings) push(settings);
        return settings;
    }

    // Taps the settings row at its visible place.
    bool pickRow(int section, int row) {
        if (!settings || !driver.selectRow(settings->tableView(), section, row)) return false;
        driver.settle();
        return true;
    }

    // The action answers with envelope once the returned gate opens.
    std::shared_ptr<AnswerGate> holdAnswer(const std::string& controller, const std::string& action,
                                           nlohmann::json envelope) {
        auto gate = std::make_shared<AnswerGate>();
        gates_.push_back(gate);
        backend->handle(controller, action, [gate, envelope](const sandbox::BackendRequest&) {
            gate->wait();
            return envelope;
        });
        return gate;
    }

    void TearDown() override {
        for (auto& gate : gates_) gate->open();
        AccountScreensTest::TearDown();
    }

    std::shared_ptr<ui::ViewController> topScreen() const {
        auto navigation = driver.navigationController();
        return navigation ? navigation->topViewController() : nullptr;
    }

    std::shared_ptr<KQLoginOutController> settings;

  private:
    std::vector<std::shared_ptr<AnswerGate>> gates_;
};
