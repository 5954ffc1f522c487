/*
 * Sends texts, pictures and read receipts through the client facade to a test messaging server and
 * file store. Each test signs in as user 1001 and then compares the traces of a send: the message
 * object, the stored row, the handlers' reports and the frames the server received. SendHandlers
 * gathers the reports, and waiting for its outcome is what usually makes it right to read the
 * store and the server afterwards. SendQueueGate holds sends back so that the state before the
 * engine gets them can be checked. Stored statuses run from 10 (sending) to 30 (sent), 20 (failed)
 * or 50 (read receipt received).
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageAdapters.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXUtilities.h"
#include "im/engine/CClient.h"
#include "im/engine/EntryPointsMessages.h"
#include "im/engine/MessageRecord.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Image.h"
#include "sandbox/payloads.pb.h"
#include "tests/im/client/FacadeServerFixture.h"

namespace {

constexpr int kPrivate = VXConversationTypePrivate;
constexpr int kGroup = VXConversationTypeGroup;

// A status content whose flag also has the store bit: sent as a status message all the same.
class MixedFlagContent : public VXMessageContent {
    VX_MESSAGE_CONTENT_CLASS(MixedFlagContent)
  public:
    static std::string getObjectName() { return "KQ:MixedFlag"; }
    // 17 is 16 + 1, two bits at once, so comparing the flag with either bit alone does not match
    // it.
    static VXMessagePersistent persistentFlag() { return 17; }
    [[nodiscard]] std::optional<std::string> encode() const override { return "{\"k\":1}"; }
};

// The code depends on the kind of report: the error code for "error", the percentage for
// "progress" and 0 for "success".
struct Completion {
    std::string what;  // "success", "error" or "progress"
    int code = 0;
    int64_t messageId = 0;
};

// The three handlers of a send, each keeping what it is told.
struct SendHandlers {
    // Shared with the handlers, which hold their own reference, so a report that comes after this
    // object is gone still has a place to go.
    std::shared_ptr<Reported<Completion>> reports = std::make_shared<Reported<Completion>>();

    VXIMClient::SendSuccess success() const {
        return [r = reports](int64_t id) { r->add({"success", 0, id}); };
    }
    VXIMClient::SendError error() const {
        return [r = reports](int code, int64_t id) { r->add({"error", code, id}); };
    }
    VXIMClient::SendProgress progress() const {
        return [r = reports](int percent, int64_t id) { r->add({"progress", percent, id}); };
    }
    // Waits for the success or error report.
    std::optional<Completion> outcome() const {
        // Progress reports are passed over. If several final reports have come, the last one wins;
        // if none comes before the wait gives up, the result is empty, so callers must check it
        // before use.
        std::optional<Completion> found;
        kqx::testing::waitFor([&] {
            for (const auto& report : reports->all())
                if (report.what != "progress") found = report;
            return found.has_value();
        });
        return found;
    }
};

// Holds the facade's send queue until released, so that what a send does before the engine
// gets it can be seen.
class SendQueueGate {
  public:
    // Puts a task on the send queue that blocks until the gate opens, so sends queued later wait
    // behind it. This relies on the queue running one task at a time. The task keeps its own
    // shared future and does not refer to the gate object.
    SendQueueGate() {
        VXIMClient::sharedVXIMClient().state().sendMessageQueue->async(
            [opened = opened_.get_future().share()] { opened.wait(); });
    }
    // Also opens when a failed assertion leaves the test early, so the queue is not held beyond
    // the gate's life.
    ~SendQueueGate() { open(); }
    void open() {
        // Setting a promise twice throws. The flag lets a test open the gate itself and the
        // destructor call this again.
        if (!isOpen_) opened_.set_value();
        isOpen_ = true;
    }

  private:
    std::promise<void> opened_;
    bool isOpen_ = false;
};

// Builds a repeatable picture whose neighbouring pixels differ strongly. The remainder stays below
// 0xFFFFFF, so it fills the low 24 bits and leaves the top byte at FF: pixel 0 is 0xFF000000 and
// pixel 1 is 0xFF377A4F, since 2654435761 % 16777215 is 3635791.
std::shared_ptr<const ui::Image> Picture(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u % 0xFFFFFF);
    return ui::Image::fromPixels(width, height, std::move(pixels));
}

// Adds the sign-in and the readers for store, server and uploads that the tests share. The readers
// that return a value report a problem with EXPECT and hand back an empty result, because ASSERT
// works only in functions returning void.
class SendingTest : public FacadeServerFixture {
  protected:
    VXIMClient& client() { return VXIMClient::sharedVXIMClient(); }

    // A failed assertion in here ends this helper only; the calling test runs on.
    void ConnectAs1001() {
        InitFacade();
        ASSERT_EQ(Connect("token-a"), "1001");
    }

    // For rows that must exist: a missing one fails the test and yields a default record.
    static Vexaro::MessageRecord Stored(int64_t messageId) {
        Vexaro::MessageRecord record;
        EXPECT_TRUE(Vexaro::GetMessage(messageId, record)) << "message " << messageId;
        return record;
    }

    // For polling inside waitFor: a missing row or another status is just false and does not fail
    // the test.
    static bool StoredStatusIs(int64_t messageId, int status) {
        Vexaro::MessageRecord record;
        return Vexaro::GetMessage(messageId, record) && record.sentStatus == status;
    }

    // The body of the n-th publish on the topic.
    vexaro::UpStreamMessage Published(const std::string& topic, size_t index = 0) {
        vexaro::UpStreamMessage sent;
        const auto publishes = Publishes(topic);
        // The index counts from 0 over everything published on the topic so far. A count taken
        // before a send is therefore the index of the first publish after it.
        EXPECT_GT(publishes.size(), index) << topic;
        if (publishes.size() > index) EXPECT_TRUE(sent.ParseFromString(publishes[index].request->payload));
        return sent;
    }

    // The key of the file the last upload stored.
    std::string UploadedKey() {
        // Goes through all requests and lets later uploads overwrite earlier ones, so the last one
        // remains. Only a POST that splits into exactly three parts counts, and the key is the
        // content of the second.
        std::string key;
        for (const auto& request : files_.requests()) {
            if (request.method != "POST") continue;
            const auto parts = sandbox::FileStorageServer::parseMultipart(
                request.body, "--HYJA7712C1F664E4851AC95F3B87BEDACF0");
            if (parts && parts->size() == 3) key = (*parts)[1].content;
        }
        EXPECT_FALSE(key.empty()) << "no upload";
        return key;
    }

    // Unparsable text, a body that is not an object and a missing "imageUri" all give "". Parsing
    // is told not to throw, so a bad body shows up as a failed comparison.
    static std::string ImageUriOf(const std::string& body) {
        const auto json = nlohmann::json::parse(body, nullptr, false);
        return json.is_object() && json.contains("imageUri") ? json["imageUri"].get<std::string>() : "";
    }
};

TEST_F(SendingTest, ATextIsStoredSendingThenSentWithTheServersUid) {
    ConnectAs1001();
    SendHandlers handlers;
    // Without the gate the send could finish before the checks below, which expect status 10 in
    // the message and in its row.
    SendQueueGate gate;
    const auto message = client().sendMessage(kPrivate, "1002", VXTextMessage::messageWithContent("hello"),
                                              std::nullopt, handlers.success(), handlers.error());
    ASSERT_NE(message, nullptr);
    EXPECT_GT(message->messageId, 0);
    EXPECT_EQ(message->messageDirection, VXMessageDirectionSend);
    EXPECT_EQ(message->senderUserId, "1001");
    EXPECT_EQ(message->sentStatus, 10u);
    EXPECT_EQ(message->objectName, "VX:TxtMsg");
    EXPECT_EQ(Stored(message->messageId).sentStatus, 10);

    gate.open();
    const auto outcome = handlers.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->what, "success");
    EXPECT_EQ(outcome->messageId, message->messageId);
    const auto stored = Stored(message->messageId);
    EXPECT_EQ(stored.sentStatus, 30);
    ASSERT_FALSE(stored.messageUId.ToString().empty());
    // The success path also updates the message object the caller already holds, so its UID and
    // time must equal those in the row.
    EXPECT_EQ(message->messageUId, stored.messageUId.ToString());
    EXPECT_EQ(message->sentTime, stored.sentTime);

    const auto sent = Published("ppMsgP");
    EXPECT_EQ(sent.classname(), "VX:TxtMsg");
    EXPECT_EQ(nlohmann::json::parse(sent.content())["content"], "hello");
}

// A caller sending faster than the engine takes the sends waits once the send queue holds
// its most, so that a burst of any length holds bounded memory; every send still goes out.
TEST_F(SendingTest, ACallerWaitsWhileTheSendQueueIsFullAndEverySendGoesOut) {
    ConnectAs1001();
    // Five more than the queue takes. With a limit of N, sends 0 to N - 1 return and send N is the
    // one that waits; the rest follow once the gate opens.
    constexpr size_t kSends = VXIMClient::kMaxQueuedSends + 5;
    // Atomic because the sending thread and the handlers change them while this thread reads them.
    std::atomic<size_t> returned{0}, succeeded{0}, failed{0};
    std::thread sender;
    // Closed until the queue is full: nothing leaves it meanwhile. Opened (also when the test
    // fails) before the sender is joined.
    auto gate = std::make_unique<SendQueueGate>();
    // The gate must go first. Joining before it opens would never end: the sender waits for room
    // in the queue, and the queue waits for the gate.
    const auto joinSender = [&] {
        gate.reset();
        if (sender.joinable()) sender.join();
    };
    sender = std::thread([&] {
        for (size_t n = 0; n < kSends; ++n) {
            client().sendMessage(
                kPrivate, "1002", VXTextMessage::messageWithContent("burst " + std::to_string(n)), std::nullopt,
                [&](int64_t) { ++succeeded; }, [&](int, int64_t) { ++failed; });
            ++returned;
        }
    });
    // A thousand stores and sends, with the sanitizers, on a loaded machine.
    constexpr double kBurstLimit = 240;
    // One held sender means that the queue is full and the next call is blocked, which is the
    // moment at which the returned count stands still.
    const bool held = kqx::testing::waitFor([&] { return client().heldSenders() == 1; }, kBurstLimit);
    EXPECT_TRUE(held);
    // Exactly the limit, so the gate's own blocking task does not use up a place.
    EXPECT_EQ(returned.load(), VXIMClient::kMaxQueuedSends);

    joinSender();
    EXPECT_EQ(returned.load(), kSends);
    // The handlers refer to this test's local counters, so the test waits here until every send
    // has reported one way or the other.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return succeeded.load() + failed.load() == kSends; }, kBurstLimit));
    EXPECT_EQ(failed.load(), 0u);
    EXPECT_EQ(client().heldSenders(), 0);
}

TEST_F(SendingTest, OfflineATextIsStoredFailedAndTheErrorHandlerHearsNoConnection) {
    ConnectAs1001();
    ASSERT_EQ(server_.dropUser("1001"), 1);
    // The server's cut reaches the engine with a delay. Until the engine has noticed it, a send
    // would not yet be an offline one.
    ASSERT_TRUE(kqx::testing::waitFor([] { return !Vexaro::CClient::Global()->IsConnected(); }));

    SendHandlers handlers;
    const auto message = client().sendMessage(kPrivate, "1002", VXTextMessage::messageWithContent("offline"),
                                              std::nullopt, handlers.success(), handlers.error());
    ASSERT_NE(message, nullptr);
    // Read before any handler is awaited: the row is already marked failed when the send returns.
    EXPECT_EQ(Stored(message->messageId).sentStatus, 20);
    const auto outcome = handlers.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->what, "error");
    EXPECT_EQ(outcome->code, 30001);
    EXPECT_EQ(outcome->messageId, message->messageId);
    EXPECT_FALSE(message->messageUId);
}

// Both contents leave without a row, but on different topics. The message id is 0 in the returned
// message and in the success report, and the conversation stays empty after both cases.
TEST_F(SendingTest, StatusAndUnstoredContentsGoTheirOwnWay) {
    ConnectAs1001();
    struct Case {
        const char* name;
        std::shared_ptr<VXMessageContent> content;
        bool asStatus;
        const char* topic;
        const char* objectName;
    };
    const Case cases[] = {
        // Flag 17: logged as illegal and sent as a status message, never stored.
        {"status bit and more", std::make_shared<MixedFlagContent>(), false, "ppMsgS", "KQ:MixedFlag"},
        // Flag 0: sent as an ordinary message, not stored.
        {"not stored", VXReadReceiptMessage::notificationWithLastMessageSendTime(5), false, "ppMsgP",
         "VX:ReadNtf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so that the check for one more publish and the index used
        // below do not depend on earlier traffic on that topic.
        const size_t before = Publishes(c.topic).size();
        SendHandlers handlers;
        const auto message = client().sendMessage(kPrivate, "1002", c.content, std::nullopt,
                                                  handlers.success(), handlers.error());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->messageId, 0);
        const auto outcome = handlers.outcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->what, "success");
        EXPECT_EQ(outcome->messageId, 0);
        // A status message is not acknowledged: its success comes once it is written.
        ASSERT_TRUE(kqx::testing::waitFor([&] { return Publishes(c.topic).size() == before + 1; }));
        EXPECT_EQ(Published(c.topic, before).classname(), c.objectName);
    }
    EXPECT_EQ(Vexaro::GetMessageCount("1002", kPrivate), 0);
}

// Covers a missing target, an empty target, a missing content, a stored content sent as a status
// message and a picture with an empty target. Each returns null, and the shared handlers must stay
// silent throughout.
TEST_F(SendingTest, RefusedSendsReturnNothingAndCallNoHandler) {
    ConnectAs1001();
    SendHandlers handlers;
    auto text = VXTextMessage::messageWithContent("x");
    EXPECT_EQ(client().sendMessage(kPrivate, std::nullopt, text, std::nullopt, handlers.success(),
                                   handlers.error()),
              nullptr);
    EXPECT_EQ(client().sendMessage(kPrivate, "", text, std::nullopt, handlers.success(), handlers.error()),
              nullptr);
    EXPECT_EQ(
        client().sendMessage(kPrivate, "1002", nullptr, std::nullopt, handlers.success(), handlers.error()),
        nullptr);
    // A stored content cannot go as a status message.
    EXPECT_EQ(client().sendStatusMessage(kPrivate, "1002", text, handlers.success(), handlers.error()),
              nullptr);
    EXPECT_EQ(
        client().sendImageMessage(kPrivate, "", VXImageMessage::messageWithImage(Picture(4, 4)), std::nullopt,
                                  handlers.progress(), handlers.success(), handlers.error()),
        nullptr);

    // A later send's answer comes after anything the refused ones could have caused.
    SendHandlers later;
    ASSERT_NE(client().sendMessage(kPrivate, "1002", text, std::nullopt, later.success(), later.error()),
              nullptr);
    ASSERT_TRUE(later.outcome());
    EXPECT_EQ(handlers.reports->count(), 0u);
    // The one row belongs to the later send, so the refused ones stored nothing.
    EXPECT_EQ(Vexaro::GetMessageCount("1002", kPrivate), 1);
}

// The size expected at the file store for a 2000 x 1000 picture. Fitting it into 960 x 960 scales
// by 960 / 2000 = 0.48, which gives 960 x 480; the full picture keeps its size.
struct ImageCase {
    const char* name;
    bool full;
    int uploadedWidth;
    int uploadedHeight;
};

TEST_F(SendingTest, AnImageIsKeptLocallyUploadedWithinTheConfiguredBoxThenPublishedWithTheRemoteUrl) {
    ConnectAs1001();
    const ImageCase cases[] = {{"fitted", false, 960, 480}, {"full", true, 2000, 1000}};
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = Picture(2000, 1000);
        auto content = VXImageMessage::messageWithImage(picture);
        content->full = c.full;
        SendHandlers handlers;
        const size_t before = Publishes("ppMsgP").size();
        const auto message =
            client().sendImageMessage(kPrivate, "1002", content, std::nullopt, handlers.progress(),
                                      handlers.success(), handlers.error());
        ASSERT_NE(message, nullptr);

        // The file is named after the message id, so its path is known only once the send has
        // returned.
        const std::string local = VXUtilities::vexaImageCacheDirectory() + "/1001/VXImageCache/Image_" +
                                  std::to_string(message->messageId);
        const auto outcome = handlers.outcome();
        ASSERT_TRUE(outcome);
        ASSERT_EQ(outcome->what, "success");

        // The local copy: the picture at 0.925, and the stored message points at it.
        EXPECT_EQ(base::files::read(local), VXUtilities::compressedImage(picture, 0.925f));
        const auto stored = Stored(message->messageId);
        EXPECT_EQ(stored.sentStatus, 30);
        EXPECT_EQ(ImageUriOf(stored.content.ToString()), local);

        // The upload: fitted into 960 x 960 at 0.3, or the full picture at 0.925.
        const std::string key = UploadedKey();
        const auto uploaded = files_.file(key);
        ASSERT_TRUE(uploaded);
        const auto expected =
            c.full ? VXUtilities::compressedImage(picture, 0.925f)
                   : VXUtilities::compressedImageAndScalingSizeTargetSizePercent(picture, {960, 960}, 0.3f);
        // Compares the bytes with a fresh compression of the same picture, so both the scaling and
        // the quality have to match, not just the dimensions checked below.
        EXPECT_EQ(uploaded, expected);
        const auto image = ui::Image::withData(*uploaded);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), c.uploadedWidth);
        EXPECT_EQ(image->pixelHeight(), c.uploadedHeight);

        // The publish carries the remote URL; the content in memory is back on the local file.
        ASSERT_EQ(Publishes("ppMsgP").size(), before + 1);
        const auto sent = Published("ppMsgP", before);
        EXPECT_EQ(sent.classname(), "VX:ImgMsg");
        EXPECT_EQ(ImageUriOf(sent.content()), files_.url(key));
        EXPECT_EQ(content->imageUrl(), local);
        EXPECT_EQ(message->messageUId, stored.messageUId.ToString());

        // The final report is the last entry, so the one before it, at size - 2, has to be the
        // progress report of 100 percent.
        const auto reports = handlers.reports->all();
        ASSERT_GE(reports.size(), 2u);
        EXPECT_EQ(reports[reports.size() - 2].what, "progress");
        EXPECT_EQ(reports[reports.size() - 2].code, 100);
        EXPECT_EQ(reports[reports.size() - 2].messageId, message->messageId);
    }
}

// Fault pinned: an upload without a success handler published nothing, so the message stayed
// "sending" for ever.
TEST_F(SendingTest, AnImageSentWithoutHandlersEndsSentWithTheRemoteUrl) {
    ConnectAs1001();
    auto content = VXImageMessage::messageWithImage(Picture(100, 80));
    const auto message =
        client().sendImageMessage(kPrivate, "1002", content, std::nullopt, nullptr, nullptr, nullptr);
    ASSERT_NE(message, nullptr);
    // With no handler to wait for, the stored status is the only sign that the send has ended, so
    // it is polled.
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredStatusIs(message->messageId, 30); }));
    EXPECT_EQ(ImageUriOf(Published("ppMsgP").content()), files_.url(UploadedKey()));
    // Without a success handler the message keeps its own UID and time (the store has them).
    EXPECT_FALSE(message->messageUId);
}

// Here the app does the upload and tells the library through a listener. The first final report
// decides the outcome: success publishes the address the app gave, and an error publishes nothing.
TEST_F(SendingTest, TheCallerUploadsAndReportsThroughTheListener) {
    ConnectAs1001();
    // The message id in the expected completion stays 0 and is not compared, because the real id
    // is known only after the send. The reports are checked against the returned message instead.
    struct Case {
        const char* name;
        std::function<void(VXUploadImageStatusListener&)> report;
        Completion expected;
    };
    const Case cases[] = {
        {"error 0 becomes -1", [](VXUploadImageStatusListener& l) { l.errorBlock(0); }, {"error", -1, 0}},
        {"an error code as it is",
         [](VXUploadImageStatusListener& l) { l.errorBlock(413); },
         {"error", 413, 0}},
        {"uploaded",
         [](VXUploadImageStatusListener& l) { l.successBlock("http://cdn.example/p1.jpg"); },
         {"success", 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = Picture(30, 20);
        auto content = VXImageMessage::messageWithImage(picture);
        SendHandlers handlers;
        std::shared_ptr<VXUploadImageStatusListener> listener;
        const auto message = client().sendImageMessage(
            kPrivate, "1002", content, std::nullopt, std::nullopt,
            [&](const std::shared_ptr<VXUploadImageStatusListener>& given) { listener = given; },
            handlers.progress(), handlers.success(), handlers.error());
        ASSERT_NE(message, nullptr);
        // Prepared before the send returned, with the message.
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener->currentMessage, message);
        // The local copy is the picture at full quality.
        EXPECT_EQ(base::files::read(VXUtilities::vexaImageCacheDirectory() + "/1001/VXImageCache/Image_" +
                                    std::to_string(message->messageId)),
                  VXUtilities::compressedImage(picture, 1.0f));

        // One progress report before the final one must get through. The error and the progress
        // sent after it must not, which leaves exactly two reports.
        listener->updateBlock(40);
        c.report(*listener);
        // Whatever the app reports afterwards reaches nobody.
        listener->errorBlock(7);
        listener->updateBlock(90);
        const auto outcome = handlers.outcome();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->what, c.expected.what);
        EXPECT_EQ(outcome->code, c.expected.code);
        EXPECT_EQ(outcome->messageId, message->messageId);
        const auto reports = handlers.reports->all();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].what, "progress");
        EXPECT_EQ(reports[0].code, 40);
    }
    // Index 0 is enough, although this is the third case: the two error cases published nothing on
    // this topic.
    EXPECT_EQ(ImageUriOf(Published("ppMsgP").content()), "http://cdn.example/p1.jpg");
}

TEST_F(SendingTest, ReadReceiptsGoOnlyToPrivateConversationsAndMarkSentMessagesUpToTheirTime) {
    ConnectAs1001();
    std::vector<std::shared_ptr<VXMessage>> sent;
    // Waits for each send before starting the next, so all three rows have their server time and
    // status 30 before the receipt goes out.
    for (int i = 0; i < 3; ++i) {
        SendHandlers handlers;
        sent.push_back(client().sendMessage(kPrivate, "1002",
                                            VXTextMessage::messageWithContent("m" + std::to_string(i)),
                                            std::nullopt, handlers.success(), handlers.error()));
        ASSERT_TRUE(handlers.outcome());
    }
    // The time of the middle message, so that one message lies before the limit, one on it and one
    // after it.
    const int64_t secondTime = Stored(sent[1]->messageId).sentTime;

    client().sendReadReceiptMessage(kGroup, "800001", secondTime);
    client().sendReadReceiptMessage(kPrivate, "1002", secondTime);
    ASSERT_TRUE(kqx::testing::waitFor([&] { return StoredStatusIs(sent[1]->messageId, 50); }));
    // The limit includes its own time: the first and second messages become 50, and the third
    // stays at 30.
    EXPECT_EQ(Stored(sent[0]->messageId).sentStatus, 50);
    EXPECT_EQ(Stored(sent[2]->messageId).sentStatus, 30);

    EXPECT_TRUE(Publishes("pgMsgP").empty());
    const auto publishes = Publishes("ppMsgP");
    // Three texts and one receipt, which comes last. The receipt for the group conversation went
    // out on neither topic.
    ASSERT_EQ(publishes.size(), 4u);
    vexaro::UpStreamMessage receipt;
    ASSERT_TRUE(receipt.ParseFromString(publishes.back().request->payload));
    EXPECT_EQ(receipt.classname(), "VX:ReadNtf");
    const auto body = nlohmann::json::parse(receipt.content());
    EXPECT_EQ(body["lastMessageSendTime"], secondTime);
    EXPECT_EQ(body["type"], 1);
}

// The first download asks for media type 2 and must call no handler. The second asks for type 1
// with the same address and must deliver the file.
TEST_F(SendingTest, OnlyImagesAreDownloaded) {
    ConnectAs1001();
    files_.putFile("pic", "jpeg bytes");
    Reported<std::string> ignored;
    client().downloadMediaFile(
        kPrivate, "1002", 2, files_.url("pic"), [&](int) { ignored.add("progress"); },
        [&](const std::string&) { ignored.add("success"); }, [&](int) { ignored.add("error"); });

    // The error handler adds to the same list as the success handler, so a failed download ends
    // the wait too, and its code then shows up where the path should be.
    auto done = std::make_shared<Reported<std::string>>();
    client().downloadMediaFile(
        kPrivate, "1002", 1, files_.url("pic"), nullptr, [done](const std::string& path) { done->add(path); },
        [done](int code) { done->add("error " + std::to_string(code)); });
    ASSERT_TRUE(done->waitForCount(1));
    const std::string path = done->all().front();
    EXPECT_EQ(base::files::read(path), "jpeg bytes");
    // Checked after the image has arrived, which gives the refused download time to have reported
    // something.
    EXPECT_EQ(ignored.count(), 0u);
}

}  // namespace

namespace {

// A failed send while the network is there restarts the reconnect schedule from its first delay;
// without a network the schedule is left as it was.
TEST_F(SendingTest, AFailedSendRestartsTheRetryScheduleOnlyWhileReachable) {
    ConnectAs1001();
    struct Case {
        const char* name;
        net::NetworkStatus network;
        int retriesAfter;
    };
    // Both cases start with the count at 4. A restart takes it back to the first attempt, which
    // makes it 1; a schedule left alone keeps 4.
    const Case cases[] = {{"reachable", net::NetworkStatus::ReachableViaWiFi, 1},
                          {"not reachable", net::NetworkStatus::NotReachable, 4}};
    VXIMClientState& state = client().state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        net::Reachability::shared().setStatusForTesting(c.network);
        // The schedule well on its way: the fourth attempt pending.
        client().stopRetry();
        // Starting a retry raises the count by one, so 3 becomes 4. The earlier stop clears the
        // schedule left by the case before.
        state.retryCount = 3;
        client().startRetry();
        ASSERT_EQ(state.retryCount, 4);

        auto message = VXMessage::initWithType(VXConversationTypePrivate, "1002", VXMessageDirectionSend, 0,
                                               VXTextMessage::messageWithContent("x"));
        (new VXSendMessageListener(message, nullptr, nullptr))->OnComplete(30003, "", 0);
        // The listener's work goes through the main queue. This task is queued behind it, so once
        // it has run the count is final.
        bool drained = false;
        base::mainQueue().async([&] { drained = true; });
        ASSERT_TRUE(kqx::testing::waitFor([&] { return drained; }));
        EXPECT_EQ(state.retryCount, c.retriesAfter);
    }
}

}  // namespace

namespace {

TEST_F(SendingTest, WithoutASignedInUserNothingIsStoredButTheEngineStillSends) {
    ConnectAs1001();
    // Only the facade forgets the user; the engine's connection stays up, which is why the send
    // still succeeds.
    client().setCurrentUserInfo(nullptr);
    SendHandlers handlers;
    const auto message = client().sendMessage(kPrivate, "1002", VXTextMessage::messageWithContent("anon"),
                                              std::nullopt, handlers.success(), handlers.error());
    ASSERT_NE(message, nullptr);
    // -1 says that the row could not be stored, unlike the 0 of a content that is not meant to be
    // stored.
    EXPECT_EQ(message->messageId, -1);
    EXPECT_FALSE(message->senderUserId);
    const auto outcome = handlers.outcome();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->what, "success");
    EXPECT_EQ(Vexaro::GetMessageCount("1002", kPrivate), 0);
    EXPECT_EQ(Published("ppMsgP").classname(), "VX:TxtMsg");
}

// Fault pinned: without a signed-in user an image was still written as "Image_-1" into a
// folder with an empty user name, and the stored row -1 was asked to point at it.
TEST_F(SendingTest, WithoutASignedInUserAnImageLeavesNoLocalFile) {
    ConnectAs1001();
    client().setCurrentUserInfo(nullptr);
    const std::string cache = VXUtilities::vexaImageCacheDirectory();
    // Covers both ways of uploading. The caller's way gets no prepare handler and so ends in an
    // error, while the library's way uploads by itself; the test asks only that each ends and
    // leaves no file behind.
    for (const bool callerUploads : {false, true}) {
        SCOPED_TRACE(callerUploads ? "the caller uploads" : "the library uploads");
        auto content = VXImageMessage::messageWithImage(Picture(40, 30));
        SendHandlers handlers;
        const auto message =
            callerUploads
                ? client().sendImageMessage(kPrivate, "1002", content, std::nullopt, std::nullopt, nullptr,
                                            handlers.progress(), handlers.success(), handlers.error())
                : client().sendImageMessage(kPrivate, "1002", content, std::nullopt, handlers.progress(),
                                            handlers.success(), handlers.error());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->messageId, -1);
        ASSERT_TRUE(handlers.outcome());
        // The content may have no address or a remote one, but not a local path, as no local copy
        // was written.
        EXPECT_FALSE(content->imageUrl() && VXImageMessage::isLocalPath(*content->imageUrl()));
        // With an empty user name the folder between the two slashes disappears, so both the file
        // and the folder that would hold it are looked for.
        EXPECT_FALSE(base::files::exists(cache + "//VXImageCache/Image_-1"));
        EXPECT_FALSE(base::files::exists(cache + "/VXImageCache"));
    }
    EXPECT_EQ(Vexaro::GetMessageCount("1002", kPrivate), 0);
}

// Nobody would ever report an upload that no one prepares: the message fails at once instead of
// staying "sending".
TEST_F(SendingTest, ACallerUploadWithoutAPrepareHandlerFails) {
    ConnectAs1001();
    SendHandlers handlers;
    const auto message = client().sendImageMessage(
        kPrivate, "1002", VXImageMessage::messageWithImage(Picture(8, 8)), std::nullopt, std::nullopt,
        nullptr, handlers.progress(), handlers.success(), handlers.error());
    ASSERT_NE(message, nullptr);
    // Read without waiting: the error has to be reported before the send returns.
    const auto reports = handlers.reports->all();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].what, "error");
    EXPECT_EQ(reports[0].code, -1);
    EXPECT_EQ(reports[0].messageId, message->messageId);
}

}  // namespace

namespace {

// The leak check tells whether the upload adapter went with the listener.
TEST_F(SendingTest, ACallerUploadListenerLetGoWithoutAReportEndsQuietly) {
    ConnectAs1001();
    SendHandlers handlers;
    const auto message = client().sendImageMessage(
        kPrivate, "1002", VXImageMessage::messageWithImage(Picture(8, 8)), std::nullopt, std::nullopt,
        [](const std::shared_ptr<VXUploadImageStatusListener>&) {}, handlers.progress(), handlers.success(),
        handlers.error());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(handlers.reports->count(), 0u);
    // The row stays at 10, because letting the listener go counts as neither success nor error.
    EXPECT_EQ(Stored(message->messageId).sentStatus, 10);
}

}  // namespace
