/*
 * Exercises the client's life from start-up to sign-in against the sandbox server: which store
 * gets opened, which errors end the connection and what the entry points refuse. A test calls
 * InitEngine, connects with a token whose user id the server supplies, and then looks at the
 * global client, the message store and the folders on disk. Client and store are shared by the
 * whole process, so the order of connecting, disconnecting and closing matters in each case.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "im/engine/CClient.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineTime.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/MessageStore.h"
#include "tests/im/engine/MessagingTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace messagingtest {
namespace {

namespace im = sandbox::im;
using CClientTest = MessagingTest;

// The first sign-in leaves a local record that token-a belongs to user 1001. The second connect
// can then open that user's store from the record alone. The connection threads must have ended
// before the store is closed, or they might still be using it.
TEST_F(CClientTest, AKnownTokenOpensItsStoreBeforeTheServerAnswers) {
    InitEngine();
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    Vexaro::Disconnect(4);
    ASSERT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    Vexaro::MessageStore::Instance().Close();

    // With the server silent, an open store can come from nothing but the local record, and the
    // client is still not connected.
    server_.setAnswerConnects(false);
    auto listener = NewListener();
    Vexaro::Connect("token-a", listener.get(), true);
    EXPECT_TRUE(Vexaro::MessageStore::Instance().IsOpen());
    EXPECT_EQ(Vexaro::MessageStore::Instance().UserId(), "1001");
    EXPECT_FALSE(Vexaro::CClient::Global()->IsConnected());

    // The store is closed again so that the check after token-b cannot pass or fail because of
    // token-a's store. No sign-in has recorded token-b, so there is no user to open a store for.
    Vexaro::MessageStore::Instance().Close();
    auto unknown = NewListener();
    Vexaro::Connect("token-b", unknown.get(), true);
    EXPECT_FALSE(Vexaro::MessageStore::Instance().IsOpen());
}

// The user id becomes a folder name below the app key's folder, so an id that is not a plain name
// has to be turned down before anything is created. The listener gets 33002 with the id as
// received, control characters included.
TEST_F(CClientTest, AUserIdThatIsNoPlainNameOpensNothing) {
    InitEngine();
    struct Case {
        std::string token;
        std::string userId;
    };
    const Case cases[] = {
        {"token-evil", "../evil"},
        {"token-dot", "."},  // the store would land in the app key's own folder
        {"token-control", "evil\n\x1b[2J"},
    };
    const std::string appFolder = DocumentsDirectory() + "/testappkey";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(ConnectAndWait(c.token), (Report{33002, c.userId}));
        EXPECT_FALSE(Vexaro::MessageStore::Instance().IsOpen());
        EXPECT_FALSE(Vexaro::CClient::Global()->IsConnected());
        // The connection was closed.
        EXPECT_TRUE(Vexaro::ConnectionManager::WaitForThreads(kThreadsEnd));
    }
    // These are the places the ids would lead to. Below the app key's folder, "../evil" resolves
    // to "evil" beside that folder, and "." makes the store file land directly in it as "storage".
    EXPECT_FALSE(std::filesystem::exists(DocumentsDirectory() + "/evil"));
    EXPECT_FALSE(std::filesystem::exists(CacheDirectory() + "/../evil"));
    EXPECT_FALSE(std::filesystem::exists(appFolder + "/storage"));
    // Nothing but the app key's folder itself (made by the start-up's upgrade) was created.
    EXPECT_TRUE(!std::filesystem::exists(appFolder) || std::filesystem::is_empty(appFolder));
    EXPECT_FALSE(std::filesystem::exists(CacheDirectory() + "/Cache"));
}

// Three kinds of code are told apart. Code 0 is dropped, 30001 reaches the listener but leaves the
// connection up, and 31010 reaches the listener and also disconnects.
TEST_F(CClientTest, ExceptionsReachTheListenerAndResetCodesDisconnect) {
    InitEngine();
    ASSERT_EQ(ConnectAndWait("token-a"), (Report{0, "1001"}));
    Vexaro::CClient& client = *Vexaro::CClient::Global();
    client.OnException(0, "ignored");
    EXPECT_EQ(exceptions_.Count(), 0u);
    client.OnException(30001, "kept");
    EXPECT_TRUE(client.IsConnected());
    client.OnException(31010, "kick");
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(exceptions_.Reports(), (std::vector<Report>{{30001, "kept"}, {31010, "kick"}}));
}

TEST_F(CClientTest, RegistersMessageTypesAndKeepsTheLastFlags) {
    EXPECT_FALSE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));  // no client yet
    InitEngine();
    EXPECT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
    // Registering again replaces the flags. Combining them would give 3 | 1 = 3, but 1 is expected
    // below. An unregistered type reads as 0.
    EXPECT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 1));
    EXPECT_FALSE(Vexaro::RegisterMessageType(nullptr, 1));
    EXPECT_EQ(Vexaro::CClient::Global()->MessageTypeFlags("VX:TxtMsg"), 1);
    EXPECT_EQ(Vexaro::CClient::Global()->MessageTypeFlags("VX:Other"), 0);
}

TEST_F(CClientTest, EntryPointsCheckTheirArgumentsFirst) {
    // No client exists yet, so the first call gets 33001, while the null and empty tokens get
    // 33003: the token is checked before the client.
    ConnectRecorder listener;
    Vexaro::Connect("token-a", &listener, true);
    Vexaro::Connect(nullptr, &listener, true);
    Vexaro::Connect("", &listener, true);
    Vexaro::Connect("token-a", nullptr, true);  // nothing at all
    EXPECT_EQ(listener.Reports(), (std::vector<Report>{{33001, "client uninitialized"},
                                                       {33003, "parameter invalid"},
                                                       {33003, "parameter invalid"}}));
    // Neither the server nor the navigation service was contacted, so the refusals were decided
    // locally.
    EXPECT_EQ(server_.acceptedConnections(), 0);
    EXPECT_EQ(navigation_->requestCount(), 0u);

    const std::string cache = CacheDirectory();
    const std::string documents = DocumentsDirectory();
    // Without an app key, or with a cache folder that does not exist, no client is made.
    EXPECT_EQ(Vexaro::InitClient(nullptr, "p", "", cache.c_str(), documents.c_str()), nullptr);
    EXPECT_EQ(Vexaro::InitClient("k", "p", "", (cache + "/missing").c_str(), documents.c_str()), nullptr);
    Vexaro::CClient* first = Vexaro::InitClient("k", "p", "", cache.c_str(), documents.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Vexaro::RegisterMessageType("VX:TxtMsg", 3));
    EXPECT_EQ(Vexaro::InitClient("k", "p", "", cache.c_str(), documents.c_str()), first);
    EXPECT_EQ(first->MessageTypeFlags("VX:TxtMsg"), 3);  // the same client, state kept
    // Another app key replaces the client, so the pointer in first must not be used from here on.
    // The addresses are not compared; the new key and the forgotten message type show the change.
    Vexaro::CClient* second = Vexaro::InitClient("other", "p", "", cache.c_str(), documents.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->AppKey(), "other");
    EXPECT_EQ(second->MessageTypeFlags("VX:TxtMsg"), 0);  // torn down first
}

}  // namespace
}  // namespace messagingtest
