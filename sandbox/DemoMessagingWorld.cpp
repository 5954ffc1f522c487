#include "sandbox/DemoMessagingWorld.h"

#include <nlohmann/json.hpp>

#include "sandbox/AccountService.h"
#include "sandbox/CustomerService.h"
#include "sandbox/FileService.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/GroupService.h"
#include "sandbox/ImPacketCodec.h"
#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "sandbox/RecordFields.h"
#include "sandbox/SandboxOptions.h"

namespace sandbox {

namespace {

int portAt(int firstPort, int offset) {
    return firstPort == 0 ? 0 : firstPort + offset;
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
    messages_ = std::make_unique<MessageService>();
    GroupService* groups = groups_.get();
    messages_->setMembersLookup(
        [groups](int type, const std::string& targetId) { return groups->membersOf(type, targetId); });
    if (!messages_->loadDemo(options_.dataFolder + "/messages.json", &reason)) return fail(reason);

    // Its tokens are the demo accounts' messaging tokens, so a demo login hands the app a token
    // it accepts.
    const auto accountRecords = readAccountRecords(options_.dataFolder + "/accounts.json", &reason);
    if (accountRecords.empty() && !reason.empty()) return fail(reason);
    const auto tokens = imTokensOf(accountRecords);
    tokenCount_ = tokens.size();

    // Media files: upload tokens and download URLs answered through the protocol.
    files_ = std::make_unique<FileStorageServer>(FileStorageServer::Options{"127.0.0.1", portAt(options_.firstPort, 2)});
    if (files_->start() < 0) {
        files_ = std::make_unique<FileStorageServer>(FileStorageServer::Options{});
        if (files_->start() < 0) return fail("cannot start the file-storage server");
    }
    fileService_ = std::make_unique<FileService>(*files_);
    // Blacklists, notification settings, public services and user data of the demo accounts.
    accounts_ = std::make_unique<AccountService>();
    accounts_->addDemoData(options_.backendAddress);
    accounts_->addUsers(accountRecords);
    messaging_ = std::make_unique<MessagingServer>(MessagingServer::Options{
        "127.0.0.1", portAt(options_.firstPort, 1), imMaskFromSettings(SandboxOptions::settingsPath()), tokens});
    messages_->install(*messaging_);
    fileService_->install(*messaging_);
    accounts_->install(*messaging_);
    groups_->install(*messaging_);
    // The demo customer service answers in front of the message route.
    customerService_ = std::make_unique<CustomerService>();
    customerService_->install(*messaging_);
    if (messaging_->start() < 0) return fail("cannot start the messaging service");
    navigation_ = std::make_unique<NavigationServer>(NavigationServer::Options{
        "127.0.0.1", options_.firstPort, messaging_->address(), files_->address()});
    if (navigation_->start() < 0) return fail("cannot start the navigation server");
    return true;
}

void DemoMessagingWorld::addAccount(const nlohmann::json& record) {
    if (!messaging_ || !accounts_) return;
    const AccountRecord account{fields::text(record, "UserId"), fields::text(record, "Token"),
                                fields::text(record, "LoginName"), fields::text(record, "HeadPortraitPath")};
    messaging_->acceptToken(account.imToken, account.userId);
    if (!account.userId.empty()) accounts_->addUsers({account});
}

void DemoMessagingWorld::stop() {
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
