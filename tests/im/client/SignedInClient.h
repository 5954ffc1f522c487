#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "sandbox/GroupService.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/client/FacadeTestSupport.h"

// The facade signed in to the sandbox's messaging service on loopback, its store synced from
// the demo messages.
namespace clienttest {

// The demo's job seeker and the recruiter who writes to her.
inline constexpr const char* kUser = "238514";
inline constexpr const char* kPeer = "561207";
// The demo group both are members of.
inline constexpr const char* kGroup = "800001";
// The time of the first message a test pushes (ms); later ones follow it by 1 ms.
inline constexpr int64_t kPushTimes = 2'000'000'000'000;

// Texts noted from any thread.
class Notes {
  public:
    void add(std::string note) {
        std::lock_guard lock(mutex_);
        notes_.push_back(std::move(note));
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return notes_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> notes_;
};

// Every message the receive delegate was handed, with its left count; safe from any thread.
class ReceivedMessages : public VXIMClientReceiveMessageDelegate {
  public:
    struct Delivery {
        std::shared_ptr<VXMessage> message;
        int left = 0;
        std::string object;  // the delegate's object, when it is a text
    };
    void onReceived(const std::shared_ptr<VXMessage>& message, int left, const std::any& object) override;
    [[nodiscard]] std::vector<Delivery> all() const;
    [[nodiscard]] size_t count() const;
    void clear();
    // The deliveries of the message with this UID.
    [[nodiscard]] std::vector<Delivery> withUId(const std::string& uid) const;

  private:
    mutable std::mutex mutex_;
    std::vector<Delivery> deliveries_;
};

// The facade fixture with the demo world: the demo group and messages on the server, the
// facade signed in as kUser with its store synced.
class SignedInClientTest : public facadetest::VXIMClientFixture {
  protected:
    void SetUp() override;

    // The receive delegate signIn installs: received_, unless a fixture receives otherwise.
    virtual std::shared_ptr<VXIMClientReceiveMessageDelegate> receiveDelegate() { return received_; }
    // Connects as kUser and waits until the sign-in's pull of the demo messages has been stored
    // and delivered.
    void signIn();
    // Delivers a message to kUser as the server does for a message sent to her ("s_msg"), and
    // waits until the engine has handled it and every message before it.
    void push(const vexaro::DownStreamMessage& message);
    // A message from `from` in a conversation of `type` (the group or discussion id for other
    // types than 1), with a fresh UID and a time after every earlier one.
    vexaro::DownStreamMessage message(const std::string& from, int type, const std::string& objectName,
                                      const std::string& content, const std::string& groupId = "");
    // Seeds messages for the next sign-in's pull, which delivers them as one batch: each
    // {"from", "type", "to", "classname", "content"}, newer than the demo's, in order.
    void seedPull(const std::vector<nlohmann::json>& messages);
    // Waits until the engine has handled everything the server sent before, for at most limit
    // seconds.
    void barrier(double limit = facadetest::kLimit);
    // The requests of one topic the server received.
    [[nodiscard]] std::vector<sandbox::ImRequest> requests(const std::string& topic) const;

    sandbox::GroupService groups_;
    std::shared_ptr<ReceivedMessages> received_ = std::make_shared<ReceivedMessages>();
    int64_t lastTime_ = 0;
    int uids_ = 0;
};

}  // namespace clienttest
