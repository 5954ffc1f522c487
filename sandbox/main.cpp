// kqx-sandbox: the demo backend services on 127.0.0.1, in the foreground until SIGINT/SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/AccountService.h"
#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/FileService.h"
#include "sandbox/FileStorageServer.h"
#include "sandbox/CustomerService.h"
#include "sandbox/GroupService.h"
#include "sandbox/ImPacketCodec.h"
#include "sandbox/MessageService.h"
#include "sandbox/MessagingServer.h"
#include "sandbox/NavigationServer.h"
#include "sandbox/SandboxOptions.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        sandbox::SandboxOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "kqx-sandbox: %s\n%s", error.c_str(), sandbox::SandboxOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(sandbox::SandboxOptions::usage().c_str(), stdout);
        return 0;
    }

    sandbox::DemoBackend demo(options->dataFolder);
    if (!demo.load(&error)) {
        std::fprintf(stderr, "kqx-sandbox: %s\n", error.c_str());
        return 1;
    }
    // The demo group and chatroom, and the discussions users create. Messages to groups,
    // discussions and chatrooms, the demo messages among them, reach the members it keeps.
    sandbox::GroupService groups;
    groups.seedDemo();
    sandbox::MessageService messages;
    messages.setMembersLookup(
        [&groups](int type, const std::string& targetId) { return groups.membersOf(type, targetId); });
    if (!messages.loadDemo(options->dataFolder + "/messages.json", &error)) {
        std::fprintf(stderr, "kqx-sandbox: %s\n", error.c_str());
        return 1;
    }

    // Blocked before any thread starts, so that every thread inherits the mask and the
    // signals wait for sigwait below instead of interrupting a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    sandbox::BackendServer server({options->cipherKey, "127.0.0.1", options->port});
    demo.install(server);
    const int port = server.start();
    if (port < 0) {
        std::fprintf(stderr, "kqx-sandbox: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("kqx-sandbox: %zu demo accounts, listening on 127.0.0.1:%d\n", demo.accountCount(), port);
    for (auto service : {sandbox::Service::Center, sandbox::Service::Community, sandbox::Service::Home,
                         sandbox::Service::Contacts}) {
        std::printf("  %-10s %s\n", sandbox::serviceName(service), server.root(service).c_str());
    }

    // The messaging service beside the backend: navigation on the next port, the protocol
    // server on the one after (any free ports with --port 0). Its tokens are the demo
    // accounts' messaging tokens, so a demo login hands the app a token it accepts.
    const auto accountRecords = sandbox::readAccountRecords(options->dataFolder + "/accounts.json", &error);
    const auto tokens = sandbox::imTokensOf(accountRecords);
    // Media files: the file-storage server on the port after the protocol server (or any
    // free one), its upload tokens and download URLs answered through the protocol.
    auto files = std::make_unique<sandbox::FileStorageServer>(
        sandbox::FileStorageServer::Options{"127.0.0.1", options->port == 0 ? 0 : options->port + 3});
    if (files->start() < 0) {
        files = std::make_unique<sandbox::FileStorageServer>(sandbox::FileStorageServer::Options{});
        files->start();
    }
    sandbox::FileService fileService(*files);
    // Blacklists, notification settings, public services and user data of the demo accounts;
    // declared before the server so that it outlives the server's connections.
    sandbox::AccountService accounts;
    accounts.addDemoData("http://127.0.0.1:" + std::to_string(port));
    accounts.addUsers(accountRecords);
    sandbox::MessagingServer messaging({"127.0.0.1", options->port == 0 ? 0 : options->port + 2,
                                        sandbox::imMaskFromSettings(sandbox::SandboxOptions::settingsPath()),
                                        tokens});
    messages.install(messaging);
    fileService.install(messaging);
    accounts.install(messaging);
    groups.install(messaging);
    // The demo customer service answers in front of the message route.
    sandbox::CustomerService customerService;
    customerService.install(messaging);
    const int messagingPort = messaging.start();
    sandbox::NavigationServer navigation({"127.0.0.1", options->port == 0 ? 0 : options->port + 1,
                                          messaging.address(), files->address()});
    if (messagingPort < 0 || navigation.start() < 0 || files->port() <= 0) {
        std::fprintf(stderr, "kqx-sandbox: cannot start the messaging service\n");
        server.stop();
        return 1;
    }
    std::printf("  %-10s %s (%zu messaging tokens)\n", "navigation", navigation.url().c_str(), tokens.size());
    std::printf("  %-10s %s\n", "messaging", messaging.address().c_str());
    std::printf("  %-10s http://%s/\n", "files", files->address().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    navigation.stop();
    messaging.stop();
    server.stop();
    std::printf("kqx-sandbox: stopped\n");
    return 0;
}
