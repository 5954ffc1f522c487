#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "im/engine/EngineTimings.h"
#include "im/engine/ListenerCalls.h"
#include "im/engine/MessageRecord.h"

namespace Vexaro {

class TransferControl;
class CCommand;
class ConnectAckListener;
class ConnectCallback;
class ConnectionManager;
class ExceptionListener;
class ICallback;
class MessageListener;
class NaviDataListener;
class PayloadView;
class ProtocolEnvironment;
struct PublishInfo;

// The messaging engine's one process-wide object: what the engine knows about the app
// and the signed-in user, its long-lived listeners, connect and disconnect through the
// connection manager, and the signed-in user's store. The entry points are its only
// callers from outside the engine. Every operation may be called from any thread.
//
// Listeners: once Uninit returns, or a long-lived listener (message, exception, navigation
// data) is replaced, no call reaches the old one; Uninit also tells every connect still
// waiting for its answer (33001 "client uninitialized") and then reports nothing more to it.
// A listener may do either from inside its own call without a deadlock: the change takes
// effect when that call returns (see ListenerCalls).
class CClient {
  public:
    // The process-wide client; makes it current for the entry points.
    static CClient& Instance();
    // The current client, null before Instance and after Uninit.
    [[nodiscard]] static CClient* Global();

    void Init(const std::string& appKey, const std::string& packageName, const std::string& deviceId,
              const std::string& cacheDirectory, const std::string& documentsDirectory);
    // Stops the worker and forgets everything (see the listener note above). The connection
    // itself is not closed here.
    void Uninit();

    // The timings and clock of the client's worker and of the connections it makes from now
    // on; the defaults until set, and again after Uninit.
    void SetTimings(const EngineTimings& timings);
    [[nodiscard]] EngineTimings Timings();

    void Connect(const std::string& token, ConnectAckListener* listener, bool addressInfoMode);
    // 2 keeps push delivery, 4 is a logout, 3 is used internally.
    void Disconnect(int reason);
    // Makes the user current, prepares its folders and opens its store: 1, else 0.
    int OpenUserStore(const std::string& userId);
    void SetConnected(bool connected, bool close);
    [[nodiscard]] bool IsConnected() const { return connected_.load(); }
    void OnException(int code, const char* text);
    void OnConnectException(int code);

    void SetMessageListener(MessageListener* listener);
    void SetExceptionListener(ExceptionListener* listener);
    void SetNaviDataListener(NaviDataListener* listener);
    // Hands a navigation document to the navigation data listener, when one is set.
    void OnNaviData(const char* document);
    void SetDeviceId(const std::string& deviceId);
    void SetDeviceInfo(const char* maker, const char* model, const char* systemVersion, const char* network,
                       const char* carrier);
    void SetEnvironmentChangedListener(unsigned int code, int attachmentLength);
    [[nodiscard]] int64_t GetClockOffset() const { return clockOffset_.load(); }
    void SetClockOffset(int64_t offset) { clockOffset_.store(offset); }
    int RegisterMessageType(const std::string& objectName, int flags);
    // The registry flags of the object name; 0 when it was never registered.
    [[nodiscard]] int MessageTypeFlags(const std::string& objectName);

    // The registered payload schema; null before Init and after Uninit.
    [[nodiscard]] std::shared_ptr<const ProtocolEnvironment> Protocol();

    // --- Receiving and synchronisation (CClientReceive.cpp) ---
    // Starts the pull of the followed public services ("pullMp").
    void PullPublicServices();
    void SetPublicServicesLoaded(bool loaded) { publicServicesLoaded_.store(loaded); }
    [[nodiscard]] bool PublicServicesLoaded() const { return publicServicesLoaded_.load(); }
    // Starts a message pull ("pullMsg"); without force only when none is in flight.
    void Sync(bool force, bool pull);
    // Ends the message pull in flight (its answer was read or could not be read).
    void FinishSync();
    // After a message pull: one more pull when a queued notice is still newer than the
    // stored sync time.
    void OnSyncDone();
    [[nodiscard]] bool IsPulling() const { return pulling_.load(); }
    // Starts a chatroom pull ("chrmPull") unless one is in flight; force clears that flag.
    void PullChatroom(const std::string& chatroomId, int64_t syncTime, bool force);
    void SetChatroomPulling(const std::string& chatroomId, bool pulling);
    void OnChatroomPullDone(const std::string& chatroomId);
    // A chatroom has a state only once the server accepted the user's join (SetChatroomQuit
    // with quit false); notices, messages and pulls of any other chatroom change nothing
    // here, so that no server can make the client keep state for rooms of its choosing.
    // An unknown chatroom's sync time reads as 0.
    int64_t GetChatroomSyncTime(const std::string& chatroomId);
    void SetChatroomSyncTime(const std::string& chatroomId, int64_t time);
    // quit false: the server accepted a join, the chatroom is known from now on; quit true:
    // the user left it, its notices are ignored.
    void SetChatroomQuit(const std::string& chatroomId, bool quit);
    // The chatrooms the client keeps a state for.
    [[nodiscard]] size_t KnownChatroomCount();
    // The notice times kept while pulls are in flight: at most one for the message pull and
    // one per known chatroom, the newest.
    [[nodiscard]] size_t PendingNoticeCount();
    // Held while a chatroom pull answer is stored and delivered.
    [[nodiscard]] std::mutex& ReceiveLock() { return receiveLock_; }
    // The worker thread's loop: a pass per second until Uninit.
    void RunWorker();
    // One pass of the worker at nowSeconds (wall-clock seconds).
    void WorkerPass(int64_t nowSeconds);
    // Whether the worker forces a message pull: more than the sync interval (180 s) since the
    // last one started.
    [[nodiscard]] static bool SyncIsStale(int64_t nowSeconds, int64_t lastSyncSeconds,
                                          double syncInterval = EngineTimings{}.syncInterval);
    [[nodiscard]] int64_t LastSyncTime() const { return lastSyncTime_.load(); }
    // The receive callback of the connection (connection thread).
    void OnPublish(const char* topic, const char* targetId, int qos, const uint8_t* payload, int length,
                   const PublishInfo& info);
    // Decides, stores and fills one received message; mode is the QoS of a pushed message,
    // 0 in a message pull and 1 in a chatroom pull. The record's local id is -1 for a
    // duplicate, 0 for a message that is not stored: one the store could not write (a full
    // disk) is delivered so, and the sync time stays below it until a pull brings it again.
    // Whether the record is to be delivered: not for a duplicate, nor for a message
    // delivered unsaved before, which the screens already have. Under SaveLock.
    [[nodiscard]] bool SaveReceivedMessage(const PayloadView& message, MessageRecord& record, int mode);
    // A message pull's answer reaching `reached` (its `syncTime`) holds again the messages
    // not written up to that time; called before its messages are saved.
    void OnPullAnswer(int64_t reached);
    // A chatroom pull's answer with every message after `from` (count 0) holds again the
    // chatroom's messages not written after that time; called before they are saved.
    void OnChatroomPullAnswer(const std::string& chatroomId, int64_t from);
    // Raises the stored sync time to time (never lowers it), but not to or past a received
    // message the store could not write.
    void RaiseSyncTime(int64_t time);
    // Hands the record to the message listener while connected, after every record handed
    // over before it. A record that arrives while the connection is down waits, and is
    // delivered as soon as the connection is back (for the same user), so that a stored
    // message is never left undelivered.
    void Deliver(MessageRecord record, int left);
    // Received messages are stored and queued for delivery under this lock, so that they
    // reach the listener in the order they were stored, whichever thread stored them.
    [[nodiscard]] std::mutex& SaveLock() { return saveLock_; }
    // Queues a record for delivery (see Deliver); pauseMillis is waited after delivering it.
    void QueueDelivery(MessageRecord record, int left, int pauseMillis = 0);
    // Delivers the queued records in order while connected; one thread at a time, the
    // others leave theirs to it.
    void DeliverWaiting();
    // Removes and returns the own message waiting for its acknowledgement under messageId.
    std::unique_ptr<MessageRecord> TakePendingOwnMessage(uint16_t messageId);
    // --- end of receiving ---

    // --- Messages (CClientMessages.cpp) ---
    // Publishes a message (CMessageCommand); the result reaches the listener. pushText and
    // pushData may be empty; localMessageId is 0 or less for a message that is not stored.
    void SendMessage(const std::string& targetId, int conversationType, int transferKind,
                     const std::string& objectName, const std::string& content, const std::string& pushText,
                     const std::string& pushData, int64_t localMessageId, class PublishAckListener* listener);
    // Fetches messages older than recordTime (ms) from the server (CHistoryCommand).
    void GetRemoteHistoryMessages(const std::string& targetId, int conversationType, int64_t recordTime,
                                  int count, class HistoryMessageListener* listener);
    // --- end of messages ---

    // --- Files (CClientFiles.cpp) ---
    void UploadFile(const std::string& targetId, int conversationType, int mediaType, const uint8_t* bytes,
                    int64_t length, class ImageListener* listener);
    // The control, when given, lets the caller cancel the download (TransferControl).
    void DownloadFile(const std::string& targetId, int conversationType, int mediaType,
                      const std::string& url, class ImageListener* listener,
                      std::shared_ptr<TransferControl> control = nullptr);
    // The root of downloaded media.
    [[nodiscard]] std::string CacheDirectory();
    // --- end of files ---

    // --- Groups, discussions and chatrooms (CClientGroups.cpp) ---
    // Each starts one command; its outcome reaches the listener once, on the connection thread
    // (or at once with 30001 when there is no connection).
    // The user's groups: groups[0..count) are copied.
    void SyncGroups(const struct GroupRecord* groups, int count, class PublishAckListener* listener);
    void JoinGroup(const struct GroupRecord& group, class PublishAckListener* listener);
    void QuitGroup(const struct GroupRecord& group, class PublishAckListener* listener);
    // mustExist joins only a chatroom the server has ("joinChrmR"); rejoin keeps the chatroom's
    // stored messages. A message count below 0 pulls only when messages are already stored.
    void JoinChatroom(const std::string& chatroomId, int conversationType, int messageCount, bool mustExist,
                      bool rejoin, class PublishAckListener* listener);
    void QuitChatroom(const std::string& chatroomId, int conversationType,
                      class PublishAckListener* listener);
    void QueryChatroomInfo(const std::string& chatroomId, int count, int order,
                           class ChatroomInfoListener* listener);
    void CreateInviteDiscussion(const std::string& name, std::vector<std::string> userIds,
                                class CreateDiscussionListener* listener);
    void InviteMemberToDiscussion(const std::string& discussionId, std::vector<std::string> userIds,
                                  class PublishAckListener* listener);
    void QuitDiscussion(const std::string& discussionId, class PublishAckListener* listener);
    void RemoveMemberFromDiscussion(const std::string& discussionId, const std::string& userId,
                                    class PublishAckListener* listener);
    void RenameDiscussion(const std::string& discussionId, const std::string& name,
                          class PublishAckListener* listener);
    void GetDiscussionInfo(const std::string& discussionId, class DiscussionInfoListener* listener);
    // status 0 opens the discussion to invitations by its members, 1 closes it.
    void SetDiscussionInviteStatus(const std::string& discussionId, int status,
                                   class PublishAckListener* listener);
    // --- end of groups ---

    // --- Blacklist, notifications, public services and users (CClientAccounts.cpp) ---
    // Each starts one command; its outcome reaches the listener once, on the connection thread
    // (or at once with 30001 when there is no connection).
    void AddToBlacklist(const std::string& userId, class PublishAckListener* listener);
    void RemoveFromBlacklist(const std::string& userId, class PublishAckListener* listener);
    // (0, 101) listed, (0, 0) not listed.
    void GetBlacklistStatus(const std::string& userId, class BizAckListener* listener);
    void GetBlacklist(class BlacklistInfoListener* listener);
    // The outcome is (status, 100) blocked or (status, 0) not blocked, also stored.
    void SetConversationNotificationStatus(const std::string& targetId, int conversationType, bool blocked,
                                           class BizAckListener* listener);
    void GetConversationNotificationStatus(const std::string& targetId, int conversationType,
                                           class BizAckListener* listener);
    // startTime "HH:mm:ss", spanMinutes 1 to 1439.
    void SetNotificationQuietHours(const std::string& startTime, int spanMinutes,
                                   class PublishAckListener* listener);
    void RemoveNotificationQuietHours(class PublishAckListener* listener);
    void GetNotificationQuietHours(class PushSettingListener* listener);
    // type 7 or 8; follow 0 unfollows.
    void SubscribePublicService(const std::string& serviceId, int type, int follow,
                                class PublishAckListener* listener);
    // type 0 all, 1 type 7, 2 type 8.
    void SearchPublicService(const std::string& key, int type, int searchType,
                             class AccountListener* listener);
    void GetUserInfo(const std::string& userId, class UserInfoListener* listener);
    void SetUserData(const std::string& text, class PublishAckListener* listener);
    void GetUserData(class CreateDiscussionListener* listener);
    // mode 0 asks for a sign-on token for the name, any other uploads name and data.
    void UploadUserInfo(const std::string& name, const std::string& data, int mode,
                        class TokenListener* listener);
    // --- end of accounts ---

    // Binds the command to this client and starts it, as every server operation does. The
    // command owns itself from here and may complete and destroy itself inside Execute (no
    // connection).
    void Start(CCommand* command);

    [[nodiscard]] std::shared_ptr<ConnectionManager> Connection();
    [[nodiscard]] std::string CurrentUserId();
    [[nodiscard]] std::string AppKey();
    [[nodiscard]] std::string Token();
    [[nodiscard]] std::string DocumentsDirectory();
    [[nodiscard]] bool IsCurrentConnectCallback(const ICallback* callback);

  private:
    CClient() = default;
    // documents directory + ("/" unless it ends in one) + app key.
    std::string AppDirectory();

    mutable std::mutex lock_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> lastSyncTime_{0};
    std::atomic<bool> pulling_{false};
    std::atomic<int64_t> clockOffset_{0};
    std::string currentUserId_;
    std::shared_ptr<ConnectionManager> connection_;
    std::shared_ptr<ICallback> connectCallback_;
    std::shared_ptr<const ProtocolEnvironment> protocol_;
    std::string packageName_;
    std::string appKey_;
    std::string deviceId_;
    std::string token_;
    std::string cacheDirectory_;
    std::string documentsDirectory_;
    EngineTimings timings_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> publicServicesLoaded_{false};
    std::map<std::string, int> messageTypes_;
    ListenerSlot<MessageListener> messageListener_;
    ListenerSlot<ExceptionListener> exceptionListener_;
    ListenerSlot<NaviDataListener> naviDataListener_;
    // Every connect completion made by Connect, so that Uninit can end those still waiting.
    std::vector<std::weak_ptr<ConnectCallback>> connectCallbacks_;

    // Receiving and synchronisation.
    struct ChatroomSyncState {
        int64_t syncTime = 0;  // ms
        // The newest notice that arrived while a pull was in flight.
        std::optional<int64_t> pendingNotice;
        int64_t lastPullTime = 0;  // s
        bool pulling = false;
        bool quit = false;
        // The send time of the oldest message of the chatroom the store could not write,
        // until a pull answer holds it again; the sync and base times stay below it.
        std::optional<int64_t> unwrittenSince;
    };
    // Whether objectName is registered, and its flags.
    bool FindMessageType(const std::string& objectName, int& flags);
    void OnOwnMessage(const char* topic, const char* targetId, const uint8_t* payload, int length,
                      const PublishInfo& info);
    void OnOwnMessageAck(const PublishInfo& info);
    void OnNotice(const uint8_t* payload, int length);
    // The larger of the newest stored chatroom time and the chatroom's sync time; when both
    // are 0 and withFallback, the pending notice.
    int64_t ChatroomBaseTime(const std::string& chatroomId, bool withFallback);
    // The state of a known chatroom, else null; under the chatroom lock.
    ChatroomSyncState* FindChatroomLocked(const std::string& chatroomId);
    // Keeps the sync time that the message of type and target sent at sendTime belongs to
    // (its chatroom's, else the client's) below it: the store could not write it.
    void NoteUnwritten(int32_t type, const std::string& target, int64_t sendTime);
    void StartWorker();
    void StopWorker();

    // A record waiting for delivery, and the user whose store it was received into.
    struct Undelivered {
        MessageRecord record;
        int left = 0;
        int pauseMillis = 0;
        std::string userId;
    };

    std::thread worker_;
    std::mutex workerLock_;
    std::condition_variable workerWake_;
    std::atomic<bool> lastSyncPull_{false};
    std::mutex receiveLock_;
    // Guards the pending sync notice, the message not written and the pending own messages.
    std::mutex syncLock_;
    // The newest sync notice that arrived while a message pull was in flight.
    std::optional<int64_t> pendingSyncNotice_;
    // The send time of the oldest received message (not of a chatroom) the store could not
    // write, until a pull answer holds it again: the stored sync time stays below it, so
    // that the next pull asks for it once more.
    std::optional<int64_t> unwrittenSince_;
    std::map<uint16_t, std::unique_ptr<MessageRecord>> pendingOwnMessages_;
    std::mutex saveLock_;
    // The UIDs of received messages delivered unsaved, until they are stored (under
    // saveLock_); forgotten past kMaxUnwrittenShown, when a copy shown twice is the lesser harm.
    std::set<std::string> shownUnwritten_;
    static constexpr size_t kMaxUnwrittenShown = 1000;
    // Guards the records waiting for delivery and whether a thread is delivering them.
    std::mutex deliveryLock_;
    std::deque<Undelivered> undelivered_;
    bool delivering_ = false;
    // The chatroom lock: guards the whole chatroom-state map.
    std::mutex chatroomLock_;
    std::map<std::string, ChatroomSyncState> chatroomStates_;
};

}  // namespace Vexaro
