#include "tools/kqx-im/FacadeMode.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <thread>

#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXRealTimeLocationService.h"
#include "im/client/VXTextMessage.h"
#include "im/engine/ConnectionManager.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "tools/kqx-im/Output.h"

namespace kqxim {
namespace {

// Seconds of real time a leaving share waits for its quit to be handled, and then to be sent.
constexpr double kQuitSeconds = 1.0;

std::string TextOf(const VXMessage& message) {
    const std::string objectName = message.objectName.value_or("");
    const std::string body = message.content ? message.content->encode().value_or("") : "";
    return Readable(objectName, body);
}

// Sends the texts through the facade and, with resend, sends again what failed. Main thread
// only: the completion handlers come on the library's threads and hop to the main queue.
class Sender : public std::enable_shared_from_this<Sender> {
  public:
    Sender(const Outgoing& outgoing, bool resend) : outgoing_(outgoing), resend_(resend) {}

    void start() {
        if (started_ || outgoing_.to.empty()) return;
        started_ = true;
        for (int n = 1; n <= outgoing_.repeat; ++n) send(n);
    }

    // The facade reported a connection: what waited for it goes again.
    void connected() {
        std::deque<int> waiting;
        waiting.swap(waiting_);
        for (int n : waiting) resend(n);
    }

    [[nodiscard]] bool done() const {
        return started_ && (resend_ ? sent_ == outgoing_.repeat : reported_ == outgoing_.repeat);
    }

  private:
    std::string text(int n) const {
        return outgoing_.repeat == 1 ? outgoing_.text : outgoing_.text + " #" + std::to_string(n);
    }

    void send(int n) {
        // The returned message gets its UID before the success handler runs; the handler's
        // hop to the main queue runs after this call has kept it.
        auto holder = std::make_shared<std::shared_ptr<VXMessage>>();
        std::weak_ptr<Sender> weak = weak_from_this();
        *holder = VXIMClient::sharedVXIMClient().sendMessage(
            outgoing_.conversationType, outgoing_.to, VXTextMessage::messageWithContent(text(n)), text(n),
            [weak, holder, n](int64_t messageId) {
                base::mainQueue().async([weak, holder, n, messageId] {
                    if (auto self = weak.lock()) self->succeeded(n, messageId, *holder);
                });
            },
            [weak, n](int code, int64_t messageId) {
                base::mainQueue().async([weak, n, code, messageId] {
                    if (auto self = weak.lock()) self->failed(n, messageId, code);
                });
            });
        if (!*holder) PrintLine("send-refused #" + std::to_string(n));
    }

    void succeeded(int n, int64_t messageId, const std::shared_ptr<VXMessage>& message) {
        ++reported_;
        ++sent_;
        const std::string uid = message ? message->messageUId.value_or("") : "";
        PrintLine("sent #" + std::to_string(n) + " id " + std::to_string(messageId) + " uid " + uid);
    }

    void failed(int n, int64_t messageId, int code) {
        ++reported_;
        PrintLine("send-failed #" + std::to_string(n) + " id " + std::to_string(messageId) + " code " +
                  std::to_string(code));
        if (!resend_) return;
        // As the chat screen resends: the failed row goes, the text is sent as a new message.
        if (messageId > 0) VXIMClient::sharedVXIMClient().deleteMessages({messageId});
        if (VXIMClient::sharedVXIMClient().getConnectionStatus() == 0) {
            resend(n);
        } else {
            waiting_.push_back(n);
        }
    }

    void resend(int n) {
        PrintLine("resend #" + std::to_string(n));
        send(n);
    }

    const Outgoing outgoing_;
    const bool resend_;
    bool started_ = false;
    int reported_ = 0;
    int sent_ = 0;
    std::deque<int> waiting_;  // failed while not connected
};

class Printer : public VXConnectionStatusChangeDelegate, public VXIMClientReceiveMessageDelegate {
  public:
    explicit Printer(std::shared_ptr<Sender> sender) : sender_(std::move(sender)) {}

    // Main thread.
    void onConnectionStatusChanged(int status) override {
        PrintLine("status " + std::to_string(status));
        if (status == 0) sender_->connected();
    }

    // The library's receiving thread.
    void onReceived(const std::shared_ptr<VXMessage>& message, int left, const std::any&) override {
        PrintLine("message from " + message->senderUserId.value_or("") + " in " +
                  std::to_string(message->conversationType) + ":" + message->targetId.value_or("") + " " +
                  message->objectName.value_or("") + " left " + std::to_string(left) + " uid " +
                  message->messageUId.value_or("") + ": " + TextOf(*message));
    }

  private:
    std::shared_ptr<Sender> sender_;
};

// Shares the own live location with one conversation, printing every notice of the share.
// Main thread, apart from the notices, which come on the library's location queue.
class LocationSharer : public VXRealTimeLocationObserver, public std::enable_shared_from_this<LocationSharer> {
  public:
    LocationSharer(int conversationType, std::string targetId)
        : conversationType_(static_cast<VXConversationType>(conversationType)), targetId_(std::move(targetId)) {}

    // Once connected: asks for the share, watches it and starts (joins when others share).
    void start() {
        if (started_) return;
        started_ = true;
        std::weak_ptr<LocationSharer> weak = weak_from_this();
        VXRealTimeLocationManager::sharedManager().getRealTimeLocationProxy(
            conversationType_, targetId_,
            [weak](const std::shared_ptr<VXRealTimeLocationProxy>& proxy) {
                base::mainQueue().async([weak, proxy] {
                    if (auto self = weak.lock()) self->share(proxy);
                });
            },
            [](VXRealTimeLocationErrorCode code) { PrintLine("location-error " + std::to_string(code)); });
    }

    // Before leaving: quits the sharing; true when there was one to quit.
    bool quit() {
        if (!proxy_) return false;
        const auto status = proxy_->getStatus();
        if (status != VXRealTimeLocationStatusOutgoing && status != VXRealTimeLocationStatusConnected) return false;
        proxy_->quitRealTimeLocation();
        return true;
    }
    [[nodiscard]] bool sharing() const {
        const auto status = proxy_ ? proxy_->getStatus() : VXRealTimeLocationStatusIdle;
        return status == VXRealTimeLocationStatusOutgoing || status == VXRealTimeLocationStatusConnected;
    }

    void onRealTimeLocationStatusChange(VXRealTimeLocationStatus status) override {
        PrintLine("location status " + std::to_string(status));
    }
    void onReceiveLocation(const device::Location& location, const std::string& userId) override {
        char coordinate[64];
        std::snprintf(coordinate, sizeof coordinate, "%.6f %.6f", location.coordinate.latitude,
                      location.coordinate.longitude);
        PrintLine("location from " + userId + " " + coordinate);
    }
    void onParticipantsJoin(const std::string& userId) override { PrintLine("location join " + userId); }
    void onParticipantsQuit(const std::string& userId) override { PrintLine("location quit " + userId); }
    void onUpdateLocationFailed(const std::string& description) override {
        PrintLine("location failed " + description);
    }
    void onStartRealTimeLocationFailed(long messageId) override {
        PrintLine("location start-failed " + std::to_string(messageId));
    }

  private:
    void share(const std::shared_ptr<VXRealTimeLocationProxy>& proxy) {
        proxy_ = proxy;
        proxy_->addRealTimeLocationObserver(shared_from_this());
        // Idle: starts; while others share: joins them.
        if (proxy_->getStatus() == VXRealTimeLocationStatusIncoming) {
            proxy_->joinRealTimeLocation();
        } else {
            proxy_->startRealTimeLocation();
        }
    }

    const VXConversationType conversationType_;
    const std::string targetId_;
    bool started_ = false;
    std::shared_ptr<VXRealTimeLocationProxy> proxy_;
};

void DumpStore(const Outgoing& outgoing) {
    auto& client = VXIMClient::sharedVXIMClient();
    const auto type = static_cast<VXConversationType>(outgoing.conversationType);
    const int count = client.getMessageCount(type, outgoing.to);
    const auto messages = client.getLatestMessages(type, outgoing.to, count > 0 ? count : 1);
    if (!messages) return;
    for (auto it = messages->rbegin(); it != messages->rend(); ++it) {
        const VXMessage& message = **it;
        const bool own = message.messageDirection == VXMessageDirectionSend;
        PrintLine("stored " + std::to_string(message.messageDirection) + " " +
                  std::to_string(own ? message.sentStatus : message.receivedStatus) + " uid " +
                  message.messageUId.value_or("") + ": " + TextOf(message));
    }
}

}  // namespace

int RunFacade(const Options& options, const sigset_t& stopSignals) {
    auto& loop = base::RunLoop::main();  // this thread is the main thread from here on
    auto& client = VXIMClient::sharedVXIMClient();
    auto sender = std::make_shared<Sender>(options.outgoing, options.resend);
    auto printer = std::make_shared<Printer>(sender);
    std::shared_ptr<LocationSharer> sharer;
    if (!options.shareLocationWith.empty()) {
        sharer = std::make_shared<LocationSharer>(options.outgoing.conversationType, options.shareLocationWith);
    }

    client.init(options.appKey);
    if (!options.navigationUrl.empty()) Vexaro::ConnectionManager::SetNavigationUrl(options.navigationUrl);
    client.setVXConnectionStatusChangeDelegate(printer);
    client.setReceiveMessageDelegate(printer);
    client.connectWithToken(
        options.token,
        [sender, sharer](const std::string& userId) {
            base::mainQueue().async([sender, sharer, userId] {
                PrintLine("connected user " + userId);
                sender->start();
                if (sharer) sharer->start();
            });
        },
        [](int code) { PrintLine("connect-error " + std::to_string(code)); },
        [] { PrintLine("token incorrect"); });

    // A signal, or with --once every text sent, ends the loop.
    std::atomic<bool> leaving{false};
    std::thread signals([&] {
        const timespec step{0, 50 * 1000 * 1000};
        while (!leaving.load()) {
            if (sigtimedwait(&stopSignals, nullptr, &step) > 0) {
                loop.post([&loop] { loop.stop(); });
                return;
            }
        }
    });
    std::unique_ptr<base::DispatchTimer> onceCheck;
    if (options.outgoing.once) {
        onceCheck = std::make_unique<base::DispatchTimer>(base::mainQueue(), 0.05, [sender, &loop] {
            if (sender->done()) loop.stop();
        });
    }
    loop.run();
    onceCheck.reset();
    leaving.store(true);
    signals.join();

    // A live location share ends with a quit the others hear of: the loop runs until the quit
    // has been handled and a moment more for it to go out.
    if (sharer && sharer->quit()) {
        loop.runUntil([&] { return !sharer->sharing(); }, kQuitSeconds);
        loop.runUntil([] { return false; }, kQuitSeconds);
    }
    if (options.dump) DumpStore(options.outgoing);
    // The delegates end with this function: nothing may call them afterwards.
    client.logout();
    UninitEngineOrExit();
    PrintLine("stopped");
    return 0;
}

}  // namespace kqxim
