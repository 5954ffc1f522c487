#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sandbox/DemoSchedule.h"

namespace sandbox {

class AccountService;
class CustomerService;
class DemoResponder;
class FileService;
class FileStorageServer;
class GroupService;
class MessageService;
class MessagingServer;
class NavigationServer;
class VoiceCallServer;

// The demo messaging service beside the demo backend, one world with it: the demo group and
// chatroom, the demo messages of messages.json and conversations.json, the accounts' messaging
// tokens and user data from accounts.json, the file-storage server for media holding the
// files of files/ (named in the demo bodies as "{files}/<path>"), the customer service (under
// its demo id and the id the app's service rows use), and the navigation server naming the
// protocol server and the file server. kqx-sandbox runs it; tests that walk the whole app
// start it in-process.
class DemoMessagingWorld {
  public:
    struct Options {
        std::string dataFolder;
        // Navigation on this port, the protocol server on the next, files on the one after
        // (files falls back to any free port); 0: any free ports.
        int firstPort = 0;
        // The demo backend's "http://host:port", where the public services' pages live.
        std::string backendAddress = "http://127.0.0.1:18080";
        // The voice-call server's control port and its relay on the next (0: any free ports),
        // and how long a session without traffic lives.
        int voiceControlPort = 0;
        double voiceSessionExpirySeconds = 120;
        // When the demo seeker's interviews are, which the demo texts name (withInterviewTimes): the
        // demo backend's beside it (DemoBackend::interviewAt); none: as applications.json of the
        // data folder seeds them.
        InterviewLookup interviewAt{};
    };

    explicit DemoMessagingWorld(Options options);
    ~DemoMessagingWorld();
    DemoMessagingWorld(const DemoMessagingWorld&) = delete;
    DemoMessagingWorld& operator=(const DemoMessagingWorld&) = delete;

    // Reads the data folder and starts the servers; on failure `error` says why and nothing
    // keeps running.
    [[nodiscard]] bool start(std::string* error = nullptr);
    // Before start: the demo company answers each text of the demo seeker with the next line of
    // replies.json after this many seconds (none, the default: it does not answer).
    void setReplyDelay(std::optional<double> seconds) { replyDelaySeconds_ = seconds; }
    // Stops the servers (also done at destruction).
    void stop();

    // An account the demo backend added while running (a registration, its login record):
    // its messaging token is accepted and its name known from now on.
    void addAccount(const nlohmann::json& record);
    // The group now has exactly these members (the backend's contacts world changed it).
    void setGroup(const std::string& groupId, const std::string& name, const std::vector<std::string>& members);

    [[nodiscard]] std::string navigationUrl() const;
    [[nodiscard]] std::string messagingAddress() const;
    [[nodiscard]] std::string filesAddress() const;
    [[nodiscard]] size_t tokenCount() const { return tokenCount_; }
    // The voice-call server and relay (null before start()); tests script it.
    [[nodiscard]] VoiceCallServer* voiceCalls() const { return voiceCalls_.get(); }
    [[nodiscard]] MessagingServer* messagingServer() const { return messaging_.get(); }

  private:
    Options options_;
    size_t tokenCount_ = 0;
    std::optional<double> replyDelaySeconds_;
    // Declared so that the services outlive the servers' connections that use them.
    std::unique_ptr<GroupService> groups_;
    std::unique_ptr<MessageService> messages_;
    std::unique_ptr<AccountService> accounts_;
    std::unique_ptr<CustomerService> customerService_;
    std::unique_ptr<CustomerService> appCustomerService_;
    std::unique_ptr<FileStorageServer> files_;
    std::unique_ptr<FileService> fileService_;
    std::unique_ptr<MessagingServer> messaging_;
    std::unique_ptr<NavigationServer> navigation_;
    std::unique_ptr<VoiceCallServer> voiceCalls_;
    // Stopped before the servers.
    std::unique_ptr<DemoResponder> responder_;
};

}  // namespace sandbox
