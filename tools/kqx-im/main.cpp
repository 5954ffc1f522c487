// kqx-im: the messaging engine from the command line.
//   kqx-im [--facade [--resend] [--dump] [--share-location ID]] --token T [--app-key K] [--navi URL]
//          [--to ID --text TEXT [--type N] [--repeat N] [--once]]
// Connects, prints every status, exception and arriving message, and with --to sends the text
// once connected (--repeat: N texts back to back, numbered " #1" to " #N"; --once: stops when
// every send has reported). The token may also come from the environment variable
// KQX_IM_TOKEN, which keeps it out of the process list. It is never printed.
// --facade runs the same through the client library's facade, as the app does (FacadeMode.h).
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "im/engine/ConnectAckListener.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/ExceptionListener.h"
#include "im/engine/MessageListener.h"
#include "im/engine/MessageRecord.h"
#include "im/engine/PublishAckListener.h"
#include "platform/base/Json.h"

#include <nlohmann/json.hpp>
#include "platform/base/Paths.h"
#include "platform/base/ProcessPrivacy.h"
#include "platform/base/Settings.h"
#include "tools/kqx-im/FacadeMode.h"
#include "tools/kqx-im/Output.h"

namespace {

using kqxim::kTextFlags;
using kqxim::kTextObjectName;
using kqxim::Options;
using kqxim::Outgoing;
using kqxim::PrintLine;
using kqxim::Readable;

class PrintingMessageListener : public Vexaro::MessageListener {
  public:
    void OnReceived(const Vexaro::MessageRecord& message, int left) override {
        const std::string objectName = message.objectName.ToString();
        PrintLine("message from " + message.senderId.ToString() + " in " +
                  std::to_string(message.conversationType) + ":" + message.targetId.ToString() + " " +
                  objectName + " left " + std::to_string(left) + ": " +
                  Readable(objectName, message.content.ToString()));
    }
};

class PrintingSendListener : public Vexaro::PublishAckListener {
  public:
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override {
        if (status == 0)
            PrintLine("sent " + std::string(messageUId) + " at " + std::to_string(sentTime));
        else
            PrintLine("send-failed " + std::to_string(status));
        if (++reported_ >= expected.load()) done.store(true);
    }
    std::atomic<int> expected{1};
    std::atomic<bool> done{false};

  private:
    std::atomic<int> reported_{0};
};

class PrintingConnectListener : public Vexaro::ConnectAckListener {
  public:
    void OnConnectAck(int status, const char* text) override {
        if (status != 0) {
            PrintLine("status connect-failed " + std::to_string(status) + " " + text);
            return;
        }
        PrintLine(std::string("status connected user ") + text);
        std::lock_guard<std::mutex> guard(lock_);
        if (userId_.empty()) userId_ = text;
    }
    // The user of the first successful connect, empty before.
    std::string UserId() {
        std::lock_guard<std::mutex> guard(lock_);
        return userId_;
    }

  private:
    std::mutex lock_;
    std::string userId_;
};

class PrintingExceptionListener : public Vexaro::ExceptionListener {
  public:
    void OnException(int code, const char* text) override {
        PrintLine("exception " + std::to_string(code) + " " + text);
    }
};

// Stored first, as the app does, then published; each acknowledgement marks one sent.
void Send(const Outgoing& outgoing, const std::string& userId, PrintingSendListener& listener) {
    listener.expected.store(outgoing.repeat);
    for (int n = 1; n <= outgoing.repeat; ++n) {
        const std::string text =
            outgoing.repeat == 1 ? outgoing.text : outgoing.text + " #" + std::to_string(n);
        const std::string content = base::toJsonText(nlohmann::json{{"content", text}});
        const int64_t localId =
            Vexaro::SaveMessage(outgoing.to.c_str(), outgoing.conversationType, kTextObjectName,
                                userId.c_str(), content.c_str(), "", "", false, 0, 10);
        Vexaro::SendMessage(outgoing.to.c_str(), outgoing.conversationType, 3, kTextObjectName,
                            content.c_str(), text.c_str(), "", localId, &listener);
    }
}

// Waits for the predicate or a stop signal; false on the signal.
template <typename Predicate>
bool WaitUnlessStopped(const sigset_t& stopSignals, Predicate done) {
    const timespec step{0, 20 * 1000 * 1000};
    while (!done()) {
        if (sigtimedwait(&stopSignals, nullptr, &step) > 0) return false;
    }
    return true;
}

const char* const kUsage =
    "usage: kqx-im [--facade [--resend] [--dump] [--share-location ID]] --token T [--app-key K] [--navi "
    "URL]\n"
    "              [--to ID --text TEXT [--type N] [--repeat N] [--once]]\n";

// A whole decimal number from min to max into out; otherwise the complaint into error.
bool ParseBounded(const std::string& value, long min, long max, int& out, const char* complaint,
                  std::string& error) {
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || number < min || number > max) {
        error = complaint;
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

bool Parse(int argc, char** argv, Options& options, std::string& error) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--once" || name == "--facade" || name == "--resend" || name == "--dump") {
            if (name == "--once") options.outgoing.once = true;
            if (name == "--facade") options.facade = true;
            if (name == "--resend") options.resend = true;
            if (name == "--dump") options.dump = true;
            continue;
        }
        if (name != "--token" && name != "--app-key" && name != "--navi" && name != "--to" &&
            name != "--text" && name != "--type" && name != "--repeat" && name != "--share-location") {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (name == "--token") options.token = value;
        if (name == "--app-key") options.appKey = value;
        if (name == "--navi") options.navigationUrl = value;
        if (name == "--to") options.outgoing.to = value;
        if (name == "--text") options.outgoing.text = value;
        if (name == "--share-location") options.shareLocationWith = value;
        if (name == "--type" && !ParseBounded(value, 1, 8, options.outgoing.conversationType,
                                              "--type takes a conversation type from 1 to 8", error))
            return false;
        if (name == "--repeat" && !ParseBounded(value, 1, 100000, options.outgoing.repeat,
                                                "--repeat takes a count from 1 to 100000", error))
            return false;
    }
    if (options.outgoing.to.empty() != options.outgoing.text.empty()) {
        error = "--to and --text go together";
        return false;
    }
    if (options.outgoing.once && options.outgoing.to.empty()) {
        error = "--once needs --to and --text";
        return false;
    }
    if ((options.resend || options.dump) && !options.facade) {
        error = "--resend and --dump go with --facade";
        return false;
    }
    if (!options.shareLocationWith.empty() && !options.facade) {
        error = "--share-location goes with --facade";
        return false;
    }
    if (options.dump && options.outgoing.to.empty()) {
        error = "--dump needs --to and --text";
        return false;
    }
    if (options.token.empty()) {
        if (const char* fromEnvironment = std::getenv("KQX_IM_TOKEN")) options.token = fromEnvironment;
    }
    if (options.token.empty()) {
        error = "a token is needed (--token or KQX_IM_TOKEN)";
        return false;
    }
    if (options.appKey.empty()) options.appKey = base::Settings::string("vexaro.appKey", "k7tq2mzr9hvy4");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Its token (in its environment too) and messages are no other process's to read.
    base::keepProcessPrivate();
    Options options;
    std::string error;
    if (!Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "kqx-im: %s\n%s", error.c_str(), kUsage);
        return 2;
    }

    kqxim::RegisterContents();
    // Blocked before the engine starts its threads, so that they inherit the mask and the
    // signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (options.facade) return kqxim::RunFacade(options, stopSignals);

    const std::string caches = base::paths::caches();
    const std::string documents = base::paths::documents();
    if (Vexaro::InitClient(options.appKey.c_str(), "com.kqx.app", "", caches.c_str(), documents.c_str()) ==
        nullptr) {
        std::fprintf(stderr, "kqx-im: cannot start the engine in %s\n", base::paths::home().c_str());
        return 1;
    }
    if (!options.navigationUrl.empty()) Vexaro::ConnectionManager::SetNavigationUrl(options.navigationUrl);

    PrintingExceptionListener exceptions;
    PrintingMessageListener messages;
    PrintingConnectListener connectAck;
    PrintingSendListener sendResult;
    Vexaro::SetExceptionListener(&exceptions);
    Vexaro::SetMessageListener(&messages);
    Vexaro::RegisterMessageType(kTextObjectName, kTextFlags);
    PrintLine("status connecting " + Vexaro::ConnectionManager::NavigationUrl());
    Vexaro::Connect(options.token.c_str(), &connectAck, true);

    bool stopped = false;
    if (!options.outgoing.to.empty()) {
        stopped = !WaitUnlessStopped(stopSignals, [&] { return !connectAck.UserId().empty(); });
        if (!stopped) Send(options.outgoing, connectAck.UserId(), sendResult);
    }
    if (!stopped && options.outgoing.once) {
        (void)WaitUnlessStopped(stopSignals, [&] { return sendResult.done.load(); });
    } else if (!stopped) {
        int received = 0;
        sigwait(&stopSignals, &received);
    }
    // The listeners above end with main: nothing may call them afterwards.
    Vexaro::Disconnect(2);
    kqxim::UninitEngineOrExit();
    PrintLine("status disconnected");
    return 0;
}
