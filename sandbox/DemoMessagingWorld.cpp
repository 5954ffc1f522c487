#include "sandbox/DemoMessagingWorld.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sandbox/AccountService.h"
#include "sandbox/CustomerService.h"
#include "sandbox/DemoData.h"
#include "sandbox/DemoResponder.h"
#include "sandbox/FileService.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/GroupService.h"
#include "sandbox/ImPacketCodec.h"
#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "sandbox/RecordFields.h"
#include "sandbox/SandboxOptions.h"
#include "sandbox/VoiceCallServer.h"

namespace sandbox {

namespace {

int portAt(int firstPort, int offset) {
    return firstPort == 0 ? 0 : firstPort + offset;
}

// Every regular file below the folder, keyed by its path inside it ("demo/showroom.jpg"). A
// missing folder puts nothing; a file that cannot be read fails with `error` set.
bool putDemoFiles(FileStorageServer& server, const std::string& folder, std::string* error) {
    std::error_code failure;
    if (!std::filesystem::is_directory(folder, failure)) return true;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, failure);
         !failure && it != std::filesystem::recursive_directory_iterator(); it.increment(failure)) {
        if (!it->is_regular_file(failure)) continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (!in) {
            *error = "cannot read the demo file " + it->path().string();
            return false;
        }
        server.putFile(std::filesystem::relative(it->path(), folder).generic_string(), bytes.str());
    }
    if (failure) *error = "cannot list the demo files of " + folder + ": " + failure.message();
    return !failure;
}

// The groups of the backend's contacts world (chatgroups.json), with their members; a missing
// file adds none.
bool seedGroups(GroupService& groups, const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) return true;
    const auto file = nlohmann::json::parse(in, nullptr, false);
    auto list = file.is_object() ? file.find("groups") : file.end();
    if (file.is_discarded() || list == file.end() || !list->is_array()) {
        *error = "cannot read the groups of " + path;
        return false;
    }
    for (const auto& group : *list) {
        if (!group.is_object()) continue;
        std::vector<std::string> members;
        if (auto ids = group.find("Members"); ids != group.end() && ids->is_array())
            for (const auto& id : *ids)
                if (id.is_string()) members.push_back(id.get<std::string>());
        const std::string id = fields::text(group, "GroupId");
        if (!id.empty()) groups.setGroup(id, fields::text(group, "GroupName"), members);
    }
    return true;
}

// The chat rooms of chatrooms.json ({"rooms": [{"RoomId", "RoomName"}]}), nobody in them
// until they come in; a folder without the file has none.
bool seedChatrooms(GroupService& groups, const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) return true;
    const auto file = nlohmann::json::parse(in, nullptr, false);
    auto list = file.is_object() ? file.find("rooms") : file.end();
    if (file.is_discarded() || list == file.end() || !list->is_array()) {
        *error = "cannot read the chat rooms of " + path;
        return false;
    }
    for (const auto& room : *list) {
        const std::string id = room.is_object() ? fields::text(room, "RoomId") : std::string();
        if (!id.empty()) groups.addChatroom(id, fields::text(room, "RoomName"));
    }
    return true;
}

}  // namespace

DemoMessagingWorld::DemoMessagingWorld(Options options) : options_(std::move(options)) {}

DemoMessagingWorld::~DemoMessagingWorld() {
    stop();
}

bool DemoMessagingWorld::start(std::string* error) {
    std::string reason;
    auto fail = [&](const std::string& why) {
        stop();
        if (error) *error = why;
        return false;
    };
    // The demo group and chatroom, and the discussions users create. Messages to groups,
    // discussions and chatrooms, the demo messages among them, reach the members it keeps.
    groups_ = std::make_unique<GroupService>();
    groups_->seedDemo();
    if (!seedGroups(*groups_, options_.dataFolder + "/chatgroups.json", &reason)) return fail(reason);
    if (!seedChatrooms(*groups_, options_.dataFolder + "/chatrooms.json", &reason)) return fail(reason);
    messages_ = std::make_unique<MessageService>();
    GroupService* groups = groups_.get();
    messages_->setMembersLookup(
        [groups](int type, const std::string& targetId) { return groups->membersOf(type, targetId); });

    // Its tokens are the demo accounts' messaging tokens, so a demo login hands the app a token
    // it accepts.
    auto accountRecords = readAccountRecords(options_.dataFolder + "/accounts.json", &reason);
    if (accountRecords.empty() && !reason.empty()) return fail(reason);
    // A portrait of the data is a web file of the backend, as its answers name it.
    for (auto& account : accountRecords)
        if (!account.portraitUrl.empty())
            account.portraitUrl = webAddressAt(options_.backendAddress, account.portraitUrl);
    const auto tokens = imTokensOf(accountRecords);
    tokenCount_ = tokens.size();

    // Media files: upload tokens and download URLs answered through the protocol.
    files_ = std::make_unique<FileStorageServer>(FileStorageServer::Options{"127.0.0.1", portAt(options_.firstPort, 2)});
    if (files_->start() < 0) {
        files_ = std::make_unique<FileStorageServer>(FileStorageServer::Options{});
        if (files_->start() < 0) return fail("cannot start the file-storage server");
    }
    fileService_ = std::make_unique<FileService>(*files_);
    // The demo media lie on it under their paths in files/, and the demo bodies name it.
    if (!putDemoFiles(*files_, options_.dataFolder + "/files", &reason)) return fail(reason);
    // The demo texts name the interviews' days and times as they stand when each was written.
    const InterviewLookup interviewAt =
        options_.interviewAt ? options_.interviewAt
                             : seededInterviews(options_.dataFolder + "/applications.json", nowMillis() / 1000 * 1000);
    MessageService::DemoWording wording;
    wording.substitutions = {{"{files}", "http://" + files_->address()}, {"{pages}", options_.backendAddress}};
    wording.dated = [interviewAt](const std::string& content, int64_t writtenAt) {
        return withInterviewTimes(content, writtenAt, interviewAt);
    };
    if (!messages_->loadDemo({options_.dataFolder + "/messages.json", options_.dataFolder + "/conversations.json"},
                             wording, &reason))
        return fail(reason);
    // Blacklists, notification settings, public services and user data of the demo accounts.
    accounts_ = std::make_unique<AccountService>();
    accounts_->addDemoData(options_.backendAddress);
    accounts_->addFollowedDemoServices("http://" + files_->address());
    accounts_->addUnfollowedDemoServices("http://" + files_->address());
    accounts_->addUsers(accountRecords);
    // The demo seeker keeps the demo group quiet.
    accounts_->blockPush("238514", true, "800001");
    // A user's blacklist refuses the private messages of those on it (calls included).
    AccountService* accounts = accounts_.get();
    messages_->setBlacklistLookup(
        [accounts](const std::string& userId) { return accounts->blacklistOf(userId); });
    messaging_ = std::make_unique<MessagingServer>(MessagingServer::Options{
        "127.0.0.1", portAt(options_.firstPort, 1), imMaskFromSettings(SandboxOptions::settingsPath()), tokens});
    messages_->install(*messaging_);
    fileService_->install(*messaging_);
    accounts_->install(*messaging_);
    groups_->install(*messaging_);
    // The demo customer service answers in front of the message route.
    customerService_ = std::make_unique<CustomerService>();
    customerService_->install(*messaging_);
    appCustomerService_ = std::make_unique<CustomerService>(CustomerService::kAppServiceId);
    appCustomerService_->install(*messaging_);
    if (messaging_->start() < 0) return fail("cannot start the messaging service");
    navigation_ = std::make_unique<NavigationServer>(NavigationServer::Options{
        "127.0.0.1", options_.firstPort, messaging_->address(), files_->address()});
    if (navigation_->start() < 0) return fail("cannot start the navigation server");
    // Voice calls: only users with a messaging connection can be called.
    MessagingServer* messaging = messaging_.get();
    VoiceCallServer::Options voice;
    voice.controlPort = options_.voiceControlPort;
    voice.relayPort = portAt(options_.voiceControlPort, 1);
    voice.appKey = SandboxOptions::appKeyFromSettings(SandboxOptions::settingsPath()).value_or("");
    voice.isOnline = [messaging](const std::string& userId) {
        return !messaging->connectionsOf(userId).empty();
    };
    // The callee accepts from where its own messaging connection comes from.
    voice.signallingAddressesOf = [messaging](const std::string& userId) {
        return messaging->connectionAddressesOf(userId);
    };
    voice.sessionExpirySeconds = options_.voiceSessionExpirySeconds;
    voiceCalls_ = std::make_unique<VoiceCallServer>(voice);
    if (!voiceCalls_->start()) {
        // As files: taken ports fall back to free ones, which the navigation names anyway.
        voice.controlPort = voice.relayPort = 0;
        voiceCalls_ = std::make_unique<VoiceCallServer>(voice);
        if (!voiceCalls_->start()) return fail("cannot start the voice-call server");
    }
    navigation_->setVoipServer(voiceCalls_->controlAddress());
    if (replyDelaySeconds_) {
        DemoResponder::Options answers;
        answers.delaySeconds = *replyDelaySeconds_;
        answers.dated = [interviewAt](const std::string& text) {
            return withInterviewTimes(text, nowMillis(), interviewAt);
        };
        if (!DemoResponder::readAnswers(options_.dataFolder + "/replies.json", answers, &reason))
            return fail(reason);
        responder_ = std::make_unique<DemoResponder>(*messages_, std::move(answers));
    }
    return true;
}

void DemoMessagingWorld::addAccount(const nlohmann::json& record) {
    if (!messaging_ || !accounts_) return;
    const AccountRecord account{fields::text(record, "UserId"), fields::text(record, "Token"),
                                fields::text(record, "LoginName"), fields::text(record, "HeadPortraitPath")};
    messaging_->acceptToken(account.imToken, account.userId);
    if (!account.userId.empty()) accounts_->addUsers({account});
}

void DemoMessagingWorld::setGroup(const std::string& groupId, const std::string& name,
                                  const std::vector<std::string>& members) {
    if (groups_) groups_->setGroup(groupId, name, members);
}

void DemoMessagingWorld::stop() {
    if (responder_) responder_->stop();
    if (voiceCalls_) voiceCalls_->stop();
    if (navigation_) navigation_->stop();
    if (messaging_) messaging_->stop();
    if (files_) files_->stop();
}

std::string DemoMessagingWorld::navigationUrl() const {
    return navigation_ ? navigation_->url() : std::string();
}

std::string DemoMessagingWorld::messagingAddress() const {
    return messaging_ ? messaging_->address() : std::string();
}

std::string DemoMessagingWorld::filesAddress() const {
    return files_ ? files_->address() : std::string();
}

}  // namespace sandbox
