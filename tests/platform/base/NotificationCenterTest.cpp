#include "platform/base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"

namespace {

struct Record {
    std::string text;
};

// An observer that hops to the main queue with its copy of the notification still has the
// object after the poster let go of it.
TEST(NotificationCenterTest, ACopyOfANotificationKeepsTheObjectItOwns) {
    auto& center = base::NotificationCenter::defaultCenter();
    int owner = 0;
    std::optional<std::string> seenLater;
    center.addObserver(&owner, "recordChanged", [&](const base::Notification& n) {
        base::mainQueue().async([&seenLater, n] {
            auto record = n.objectAs<Record>();
            seenLater = record ? record->text : "gone";
            EXPECT_EQ(n.value<int>("left"), 3);
        });
    });
    std::weak_ptr<Record> watched;
    {
        auto record = std::make_shared<Record>(Record{"kept"});
        watched = record;
        center.post("recordChanged", record, {{"left", 3}});
    }
    EXPECT_FALSE(watched.expired());  // the queued copy holds it
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(seenLater, "kept");
    EXPECT_TRUE(watched.expired());
    center.removeObserver(&owner);
}

TEST(NotificationCenterTest, AnOwnedObjectIsTheSenderObserversFilterOn) {
    auto& center = base::NotificationCenter::defaultCenter();
    auto status = std::make_shared<int>(11);
    int owner = 0;
    std::vector<std::string> heard;
    center.addObserver(&owner, "status", [&](const base::Notification& n) { heard.push_back("this one"); },
                       status.get());
    center.addObserver(&owner, "status", [&](const base::Notification& n) {
        // Only a shared_ptr of exactly that type is handed out.
        heard.push_back(n.objectAs<int>() ? std::to_string(*n.objectAs<int>()) : "none");
        EXPECT_EQ(n.objectAs<long>(), nullptr);
    });
    center.post("status", status);
    center.post("status", std::make_shared<int>(0));
    center.post("status", nullptr);  // a plain post owns nothing
    EXPECT_EQ(heard, (std::vector<std::string>{"this one", "11", "0", "none"}));
    center.removeObserver(&owner);
}

}  // namespace
