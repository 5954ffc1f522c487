#pragma once

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "im/client/VXConnectionStatus.h"
#include "im/client/VXConversation.h"
#include "im/client/VXCustomServiceSession.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageContent.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXUserTypingStatus.h"

class VXImageMessage;
class VXMessage;
class VXPublicServiceProfile;
struct VXChatRoomInfo;
struct VXDiscussion;
struct VXGroup;
struct VXUserData;
class VXUploadImageStatusListener;
class VXUserInfo;
class VXTypingStatusDelegate;
class VXWatchKitStatusDelegate;
class VXPublicServiceWebViewController;
struct VXPublicServicePageOwner;
struct VXIMClientState;

namespace base {
struct Notification;
}
namespace Vexaro {
class CDataBuffer;
class TransferControl;
}

// Told of every message the engine receives (on the engine's receiving thread) with the
// number still to come in its batch and the object given with the delegate.
class VXIMClientReceiveMessageDelegate {
  public:
    virtual ~VXIMClientReceiveMessageDelegate() = default;
    virtual void onReceived(const std::shared_ptr<VXMessage>& message, int left, const std::any& object) = 0;
};

// Told of every change of the connection status, on the main thread.
class VXConnectionStatusChangeDelegate {
  public:
    virtual ~VXConnectionStatusChangeDelegate() = default;
    virtual void onConnectionStatusChanged(int status) = 0;
};

// The error code of a media download given up through VXIMClient::cancelMediaDownload.
inline constexpr int kVXMediaDownloadCancelled = 32003;

// Posted by clearMessages on the caller's thread when it deleted messages; no object.
inline constexpr const char* kVXClearConversationMessagesNotification = "KNotificationclearTheConversationMessages";

// The messaging client library's facade: the one object through which the app and the
// messaging kit reach the engine. It lives for the whole process. Its state (VXIMClientState)
// is shared with the library's listener adapters; connection state changes on the main thread.
class VXIMClient {
  public:
    using ConnectSuccess = std::function<void(const std::string& userId)>;
    using ErrorHandler = std::function<void(int code)>;
    using TokenIncorrect = std::function<void()>;

    static VXIMClient& sharedVXIMClient();

    // The state the library's other files share (queues, last status, token, user, delegates).
    [[nodiscard]] VXIMClientState& state() const { return *state_; }

    // --- Connection
    // Facade object, initialisation, content registration and device data.

    // Initialises the library with the app key (observers and reachability also for an empty
    // key, the engine and the built-in contents only for a key).
    void init(const std::string& appKey);
    void initWithAppKey(const std::string& appKey) { init(appKey); }

    // Registers a content class with the mapper and the engine (status contents with flag 0).
    void registerMessageType(const VXMessageContentClass& contentClass);
    template <class T>
    void registerMessageType() {
        registerMessageType(VXMessageContentClass::of<T>());
    }

    // The push device token, handed to the engine as given; a new one reconnects.
    void setDeviceToken(const std::string& token);
    // The last device token known ("" when none).
    [[nodiscard]] std::string deviceId() const;
    // The device token once one is known (from the defaults at init or set), else nothing.
    [[nodiscard]] std::optional<std::string> deviceToken() const;
    // Hands the engine the device information its connect carries.
    void setDeviceInfo();

    void setReceiveMessageDelegate(std::weak_ptr<VXIMClientReceiveMessageDelegate> delegate,
                                   std::any object = {});
    void setVXConnectionStatusChangeDelegate(std::weak_ptr<VXConnectionStatusChangeDelegate> delegate);
    void setWatchKitStatusDelegate(std::shared_ptr<VXWatchKitStatusDelegate> delegate);
    [[nodiscard]] std::shared_ptr<VXWatchKitStatusDelegate> watchKitStatusDelegate() const;

    [[nodiscard]] static std::string getSDKVersion() { return "2.5.2"; }
    // Whether the messaging kit's facade is linked into the process.
    [[nodiscard]] static bool isVXIMKitExist();
    // Called by the kit's facade when it is linked in.
    static void setVXIMKitExist(bool linked);
    // The buffer's text, or nothing when it holds no data.
    [[nodiscard]] static std::optional<std::string> convertDataBuffer(const Vexaro::CDataBuffer& buffer);

    [[nodiscard]] unsigned sdkRunningMode() const;
    [[nodiscard]] std::optional<std::string> appKey() const;
    [[nodiscard]] std::optional<std::string> currentToken() const;
    void setCurrentToken(std::optional<std::string> token);
    [[nodiscard]] std::shared_ptr<VXUserInfo> currentUserInfo() const;
    void setCurrentUserInfo(std::shared_ptr<VXUserInfo> user);
    // Chatrooms joined during the current login; nothing while there is no token.
    [[nodiscard]] std::optional<std::set<std::string>> chatRoomList() const;

    // Logs in with the token; the outcome reaches exactly one of the handlers.
    void connectWithToken(const std::string& token, ConnectSuccess success, ErrorHandler error,
                          TokenIncorrect tokenIncorrect);
    // Logs out (status 12); keepPush keeps push notifications for the user.
    void disconnect(bool keepPush);
    void disconnect() { disconnect(true); }
    void logout() { disconnect(false); }
    [[nodiscard]] int getConnectionStatus() const;
    // The reachability of the internet now: 0 none, 1 Wi-Fi, 2 cellular.
    [[nodiscard]] int getCurrentNetworkStatus() const;

    // Internal: timers, adapters (through VXIMInternalClient) and notifications reach these.
    void reconnect();
    void reconnect(ConnectSuccess success, ErrorHandler error);
    void startRetry();
    void stopRetry();
    void clearConnectTimer();
    void connectTimerExpired();
    void clearCurrentToken();
    void handleAppSuspend();
    void delaySuspend();
    void delayEndBackgroundTask();
    void handleAppResume();
    void networkChanged(const base::Notification& notification);
    void setEnviromentChangedListener(unsigned code,
                                      const std::optional<std::string>& attachment = std::nullopt);
    // The most sends the send queue holds before it starts them (the engine's send window):
    // a caller sending faster than the engine takes them waits for room, so that a burst of
    // any length holds bounded memory. A send made on the queue itself never waits.
    static constexpr size_t kMaxQueuedSends = 1000;
    // Callers waiting for room in the send queue now.
    [[nodiscard]] int heldSenders() const;
    // Seconds the n-th retry (from 0 since the last stopRetry) waits: the schedule capped by
    // the configured maximum, which counts as at most a day, and never below a second, so that
    // no setting makes the retries spin or wait for ever.
    static constexpr double kMinRetryDelay = 1;
    static constexpr uint64_t kMaxRetryDelay = 24 * 60 * 60;
    [[nodiscard]] static double retryDelay(int attempt, uint64_t maxReconnectTimer);
    // Whether the engine should resolve addresses for the system version given (by number
    // from 9.2 on).
    [[nodiscard]] static bool addressInfoModeForSystemVersion(const std::string& systemVersion);

    // Reports the push id of a local notification's user info (see "Push payloads" below).
    void recordLocalNotificationEvent(const nlohmann::json& userInfo);

    // --- Sending
    // Every send returns the message at once (nullptr when refused: no target id or no content)
    // and later runs exactly one of its completion handlers, on an engine thread, with the local
    // message id (0 when the message is not stored). Engine calls go out in the order of the sends.

    using SendSuccess = std::function<void(int64_t messageId)>;
    using SendError = std::function<void(int errorCode, int64_t messageId)>;
    using SendProgress = std::function<void(int progress, int64_t messageId)>;
    using UploadPrepare = std::function<void(const std::shared_ptr<VXUploadImageStatusListener>& listener)>;

    // Stores the message when its content's class stores (flag bit 1) and publishes it with the
    // transfer kind (a status content always goes as kind 1 and is never stored; a stored content
    // sent as kind 1 is refused).
    std::shared_ptr<VXMessage> sendMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                           std::shared_ptr<VXMessageContent> content,
                                           const std::optional<std::string>& pushContent,
                                           const std::optional<std::string>& pushData, int transferType,
                                           SendSuccess success, SendError error);
    // Kind 3.
    std::shared_ptr<VXMessage> sendMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                           std::shared_ptr<VXMessageContent> content,
                                           const std::optional<std::string>& pushContent,
                                           const std::optional<std::string>& pushData, SendSuccess success,
                                           SendError error);
    // Kind 3, empty push data.
    std::shared_ptr<VXMessage> sendMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                           std::shared_ptr<VXMessageContent> content,
                                           const std::optional<std::string>& pushContent, SendSuccess success,
                                           SendError error);
    // Kind 1, empty push content and data.
    std::shared_ptr<VXMessage> sendStatusMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                                 std::shared_ptr<VXMessageContent> content, SendSuccess success,
                                                 SendError error);
    // Stores the image message pointing at a local JPEG of the picture, uploads the picture
    // (the full one barely compressed, else fitted into the configured box at the configured
    // quality), then publishes the message with the remote URL.
    std::shared_ptr<VXMessage> sendImageMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                                const std::shared_ptr<VXImageMessage>& content,
                                                const std::optional<std::string>& pushContent,
                                                const std::optional<std::string>& pushData, SendProgress progress,
                                                SendSuccess success, SendError error);
    std::shared_ptr<VXMessage> sendImageMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                                const std::shared_ptr<VXImageMessage>& content,
                                                const std::optional<std::string>& pushContent, SendProgress progress,
                                                SendSuccess success, SendError error);
    // The caller uploads: uploadPrepare gets, before this returns and on this thread, the
    // listener through which it reports the upload; then the message goes as above.
    std::shared_ptr<VXMessage> sendImageMessage(unsigned conversationType, const std::optional<std::string>& targetId,
                                                const std::shared_ptr<VXImageMessage>& content,
                                                const std::optional<std::string>& pushContent,
                                                const std::optional<std::string>& pushData,
                                                const UploadPrepare& uploadPrepare, SendProgress progress,
                                                SendSuccess success, SendError error);
    // Downloads an image (media type 1; any other type is ignored and no handler runs) into the
    // library's cache; the success handler gets the local path. Returns the download's handle
    // for cancelMediaDownload (null when nothing started).
    std::shared_ptr<Vexaro::TransferControl> downloadMediaFile(
        unsigned conversationType, const std::optional<std::string>& targetId, int mediaType,
        const std::optional<std::string>& mediaUrl, std::function<void(int progress)> progress,
        std::function<void(const std::string& localPath)> success, std::function<void(int errorCode)> error);
    // Gives up a download that its screen no longer shows: its transfer slot is free at once,
    // nothing is stored, and its error handler gets kVXMediaDownloadCancelled (unless it had
    // already ended). A null or ended download is left alone.
    static void cancelMediaDownload(const std::shared_ptr<Vexaro::TransferControl>& download);
    // Private conversations only: tells the peer how far the user has read. Once sent, the own
    // sent messages up to time count as read by the peer; a failure is kept on the conversation.
    void sendReadReceiptMessage(unsigned conversationType, const std::optional<std::string>& targetId, int64_t time,
                                unsigned type, const std::optional<std::string>& messageUId);
    void sendReadReceiptMessage(unsigned conversationType, const std::optional<std::string>& targetId, int64_t time);

    // --- Store
    // Synchronous reads and changes of the user's message store, safe from any thread. A
    // conversation is named by its type and target id; an empty target id is refused (null,
    // false or 0). Lists of conversation types hold at most kMaxConversationTypes entries; an
    // empty or longer list is refused before the store is asked.
    static constexpr size_t kMaxConversationTypes = 300;
    using VXConversationList = std::vector<std::shared_ptr<VXConversation>>;
    using VXMessageList = std::vector<std::shared_ptr<VXMessage>>;

    // Top conversations first, then the newest; empty when none is stored.
    [[nodiscard]] std::optional<VXConversationList> getConversationList(
        const std::vector<int>& conversationTypes) const;
    // The same list without jsonDict, for a caller that shows the conversations and never reads
    // their last messages' parsed bodies (the kit's conversation list): each body is then
    // parsed once, for its content, instead of twice.
    [[nodiscard]] std::optional<VXConversationList> getConversationListWithoutJsonDict(
        const std::vector<int>& conversationTypes) const;
    [[nodiscard]] std::shared_ptr<VXConversation> getConversation(VXConversationType conversationType,
                                                                  const std::string& targetId) const;
    // The conversation of a message just received, as getConversation gives it but without
    // jsonDict: when the message is the conversation's stored last message (the same local id
    // and object name), the last message's content is the message's own, not decoded again from
    // the store. A body from anyone may be megabytes long.
    [[nodiscard]] std::shared_ptr<VXConversation> getConversationOfReceivedMessage(
        const VXMessage& message) const;
    // Whether the conversation has its entry in the store, read without its messages.
    [[nodiscard]] bool conversationExists(VXConversationType conversationType,
                                          const std::string& targetId) const;
    // Removes the conversation's entry; its messages stay.
    bool removeConversation(VXConversationType conversationType, const std::string& targetId);
    bool setConversationToTop(VXConversationType conversationType, const std::string& targetId, bool isTop);
    // Unread messages of every conversation but customer service. Counts are 0 without a store.
    [[nodiscard]] int getTotalUnreadCount() const;
    [[nodiscard]] int getUnreadCount(VXConversationType conversationType, const std::string& targetId) const;
    // Total unread messages of the stored conversations of the given conversation types
    // (1 private, 3 group, ...).
    [[nodiscard]] int getUnreadCount(const std::vector<int>& conversationTypes) const;
    // The unread counts of the conversations getConversationList gives for the types, summed,
    // read without their last messages. Unlike getUnreadCount it leaves out the messages of a
    // type that have no conversation entry (a public service's before it is followed).
    [[nodiscard]] int getUnreadCountOfConversationList(const std::vector<int>& conversationTypes) const;
    [[nodiscard]] int getMessageCount(VXConversationType conversationType, const std::string& targetId) const;
    // The newest count messages, newest first; null unless count is positive.
    [[nodiscard]] std::optional<VXMessageList> getLatestMessages(VXConversationType conversationType,
                                                                 const std::string& targetId, int count) const;
    // Up to count messages older than oldestMessageId (-1: from the newest), newest first,
    // of one kind (an empty object name: every kind). Null unless oldestMessageId >= -1 and
    // count > 0. Messages without a body are left out.
    [[nodiscard]] std::optional<VXMessageList> getHistoryMessages(VXConversationType conversationType,
                                                                  const std::string& targetId,
                                                                  int64_t oldestMessageId, int count) const;
    [[nodiscard]] std::optional<VXMessageList> getHistoryMessages(VXConversationType conversationType,
                                                                  const std::string& targetId,
                                                                  const std::string& objectName,
                                                                  int64_t oldestMessageId, int count) const;
    [[nodiscard]] std::shared_ptr<VXMessage> getMessage(int64_t messageId) const;
    [[nodiscard]] std::shared_ptr<VXMessage> getMessageByUId(const std::string& messageUId) const;
    // The stored send time in ms; 0 when the message is not stored.
    [[nodiscard]] int64_t getMessageSendTime(int64_t messageId) const;
    // Stores a message without sending it: the sender is the own user when none is given; it is
    // an own message (stored with sendStatus as its sent status) when sendStatus is 10 or more
    // or the sender is the own user, else a received one (sendStatus is its read status). Null
    // for a status content; a content that is not stored comes back with local id 0.
    std::shared_ptr<VXMessage> insertMessage(VXConversationType conversationType, const std::string& targetId,
                                             const std::optional<std::string>& senderUserId,
                                             unsigned sendStatus, const std::shared_ptr<VXMessageContent>& content);
    bool deleteMessages(const std::vector<int64_t>& messageIds);
    // Deletes the conversation's messages. When there were any, posts
    // kVXClearConversationMessagesNotification with "conversationType" (int) and "targetId".
    bool clearMessages(VXConversationType conversationType, const std::string& targetId);
    bool clearMessagesUnreadStatus(VXConversationType conversationType, const std::string& targetId);
    // Deletes every conversation and message of the types.
    bool clearConversations(const std::vector<int>& conversationTypes);
    // The next three need a local id above 0; the extra must not be empty.
    bool setMessageExtra(int64_t messageId, const std::string& value);
    bool setMessageReceivedStatus(int64_t messageId, unsigned receivedStatus);
    bool setMessageSentStatus(int64_t messageId, unsigned sentStatus);
    // Null when there is no draft.
    [[nodiscard]] std::optional<std::string> getTextMessageDraft(VXConversationType conversationType,
                                                                 const std::string& targetId) const;
    // A null draft is saved as the empty text, which clears it.
    bool saveTextMessageDraft(VXConversationType conversationType, const std::string& targetId,
                              const std::optional<std::string>& content);
    bool clearTextMessageDraft(VXConversationType conversationType, const std::string& targetId);
    // Read receipts are sent only in private conversations and only when the configuration
    // switches them on.
    [[nodiscard]] bool getConversationMessageReceiptStatus(VXConversationType conversationType) const;

    // Asks the server for up to count messages of the conversation sent before recordTime (ms);
    // they are not stored. Exactly one handler runs, on an engine thread: success with the
    // messages that have a readable body, or error with the code.
    using HistorySuccess = std::function<void(const VXMessageList& messages)>;
    void getRemoteHistoryMessages(VXConversationType conversationType, const std::string& targetId,
                                  int64_t recordTime, int count, HistorySuccess success, ErrorHandler error);

    // The receive path's question to the customer-service sessions: true when the message is
    // one of their control contents in a customer-service conversation, which it then applies
    // to the session (calling the session's handlers on the main queue) and consumes.
    bool onCustomServiceMessageReceived(const std::shared_ptr<VXMessage>& message);

    // --- Customer service
    // One session per customer-service id (conversation type 5), behind one lock. The control
    // contents go to the service with no push text and are never stored; every handler runs
    // on the main queue, and only when set. Operations on an id without a session still send
    // their content, without the session's identifiers.

    // Starts a session (replacing an earlier one of the id) and sends the hand-shake. A failed
    // send reports its code with no text and leaves the session.
    void startCustomService(const std::string& customerServiceId, VXCustomServiceSession::SuccessBlock onSuccess,
                            VXCustomServiceSession::ErrorBlock onError,
                            VXCustomServiceSession::ModeTypeBlock onModeType,
                            VXCustomServiceSession::QuitBlock onQuit);
    // Leaves the session: sends "VX:CsSp", clears the handlers and marks it quitted (it stays).
    void stopCustomeService(const std::string& customerServiceId);
    // Asks for a human agent.
    void switchToHumanMode(const std::string& customerServiceId);
    // Rates the robot's answers (type 0 with the session's identifiers).
    void evaluateCustomServiceRobotValueSuggest(const std::string& customerServiceId, bool robotValue,
                                                const std::optional<std::string>& suggest);
    // Rates one robot answer: the knowledge id goes as the session id, nothing else.
    void evaluateCustomServiceKnownledgeIdRobotValue(const std::string& customerServiceId,
                                                     const std::string& knowledgeId, bool robotValue);
    // Rates the human agent (type 1 with the session's identifiers and the score).
    void evaluateCustomServiceHumanValueSuggest(const std::string& customerServiceId, int humanValue,
                                                const std::optional<std::string>& suggest);
    // Shows a grey notice in the conversation as a received, read message; stored when
    // saveToDB, then handed to the receive delegate with 0 left.
    void notifyCustomService(const std::string& customerServiceId, const std::string& warning, bool saveToDB);
    // A copy of the session of the id, or nothing.
    [[nodiscard]] std::optional<VXCustomServiceSession> customServiceSession(
        const std::string& customerServiceId) const;

    // --- Push payloads and usage reports
    // The messaging service's part of a payload is the object under "vx": "cType" (only
    // "SYS" and "PH" are read), "id" (reported) and "ext" (the sender's extra data). Reports go
    // to the usage reporter (kits::UsageReporter). All run on the caller's thread.

    // The local notification, then the remote one, each when the options hold it.
    void recordLaunchOptionsEvent(const nlohmann::json& launchOptions);
    void recordRemoteNotificationEvent(const nlohmann::json& payload);
    // "ext" of the remote notification in the launch options, or null.
    [[nodiscard]] std::optional<nlohmann::json> getPushExtraFromLaunchOptions(const nlohmann::json& launchOptions) const;
    // "ext" when the payload's "vx" is an object of cType "SYS" or "PH" and "ext" is an
    // object; null in every other case.
    [[nodiscard]] std::optional<nlohmann::json> getPushExtraFromRemoteNotification(
        const nlohmann::json& payload) const;
    void recordEvent(const std::string& key, int count);
    void recordEvent(const std::string& key, int count, double sum);
    void recordEvent(const std::string& key, const nlohmann::json& segmentation, int count);
    void recordEvent(const std::string& key, const nlohmann::json& segmentation, int count, double sum);
    void recordLocation(double latitude, double longitude);
    void recordUserDetails(const nlohmann::json& details);

    // --- Typing
    // Forwarded to VXTypingStatusService.

    void setVXTypingStatusDelegate(std::weak_ptr<VXTypingStatusDelegate> delegate);
    // Who is typing in the conversation now; nothing when nobody is.
    [[nodiscard]] std::optional<std::vector<VXUserTypingStatus>> getCurrentTypingStatus(
        VXConversationType conversationType, const std::string& targetId) const;
    // Tells the peer that the user is typing a content of the given object name.
    void sendTypingStatus(VXConversationType conversationType, const std::string& targetId,
                          const std::string& contentType);

    // --- Voice
    // Forwarded to VXAMRDataConverter: a WAVE file of AMR data (or of a 3GP file holding
    // it), and an AMR file of PCM with the given channel count and sample width.

    [[nodiscard]] std::optional<std::string> decodeAMRToWAVE(const std::string& amr) const;
    [[nodiscard]] std::optional<std::string> encodeWAVEToAMR(const std::optional<std::string>& wave,
                                                             int32_t channels, int32_t bitsPerSample) const;

    // --- Live location
    // The live-location service on the receive path, configured from the kept navigation
    // document (VXRealTimeLocationService). Run by init for an app key.
    void startRealTimeLocationService();

    // --- Groups
    // Discussions (conversation type 2), groups (3) and chatrooms (4) on the server. An
    // operation whose checks fail calls no handler unless it says otherwise. Handlers run on an
    // engine thread (discussion results after a refresh started from the discussion queue).
    using OperationSuccess = std::function<void()>;
    using DiscussionSuccess = std::function<void(const std::shared_ptr<VXDiscussion>& discussion)>;
    using ChatRoomInfoSuccess = std::function<void(const std::shared_ptr<VXChatRoomInfo>& info)>;
    // Discussion names are cut to this many UTF-16 units, never inside a surrogate pair.
    static constexpr size_t kMaxDiscussionNameLength = 40;
    // More member ids in one discussion call get error kTooManyItems and send nothing.
    static constexpr size_t kMaxDiscussionMembersPerCall = 300;
    static constexpr int kTooManyItems = -1;
    // Messages a chatroom join asks for at most; a negative count asks for the server's default.
    static constexpr int kMaxChatRoomMessageCount = 50;
    // Seconds between the pings that keep the joined chatrooms alive.
    static constexpr double kChatRoomHeartBeatInterval = 15;

    // The stored discussion at once (on the caller's thread) when it has an id and a name,
    // refreshed from the server afterwards; otherwise the server's.
    void getDiscussion(const std::string& discussionId, DiscussionSuccess success, ErrorHandler error);
    void setDiscussionName(const std::string& discussionId, const std::optional<std::string>& name,
                           OperationSuccess success, ErrorHandler error);
    // The new discussion as the server has it.
    void createDiscussion(const std::string& name, const std::vector<std::string>& userIdList,
                          DiscussionSuccess success, ErrorHandler error);
    // The discussion as the server has it after the change.
    void addMemberToDiscussion(const std::string& discussionId, const std::vector<std::string>& userIdList,
                               DiscussionSuccess success, ErrorHandler error);
    void removeMemberFromDiscussion(const std::string& discussionId, const std::string& userId,
                                    DiscussionSuccess success, ErrorHandler error);
    // The success handler gets no discussion.
    void quitDiscussion(const std::string& discussionId, DiscussionSuccess success, ErrorHandler error);
    // isOpen: every member may invite.
    void setDiscussionInviteStatus(const std::string& discussionId, bool isOpen, OperationSuccess success,
                                   ErrorHandler error);

    // The user's whole group list, in one request: the server and the store keep exactly these
    // groups. No groups: success at once, on the caller's thread.
    void syncGroups(const std::optional<std::vector<VXGroup>>& groups, OperationSuccess success,
                    ErrorHandler error);
    // The same for a list of at most maxCount groups; a longer one gets error kTooManyItems at
    // once; no groups does nothing.
    void syncGroupsWithMaxCount(int maxCount, const std::optional<std::vector<VXGroup>>& groups,
                                OperationSuccess success, ErrorHandler error);
    void joinGroup(const std::string& groupId, const std::optional<std::string>& groupName,
                   OperationSuccess success, ErrorHandler error);
    void quitGroup(const std::string& groupId, OperationSuccess success, ErrorHandler error);

    // Joins a chatroom (created when new) and asks for its newest messageCount messages; a
    // first join drops what the store kept of the chatroom. While any chatroom is joined the
    // heartbeat runs, and every reconnect joins them again.
    void joinChatRoom(const std::string& targetId, int messageCount, OperationSuccess success,
                      ErrorHandler error);
    // Joins only a chatroom the server already has.
    void joinExistChatRoom(const std::string& targetId, int messageCount, OperationSuccess success,
                           ErrorHandler error);
    // Joins again, keeping the stored conversation and messages.
    void rejoinChatRoom(const std::string& targetId, int messageCount, OperationSuccess success,
                        ErrorHandler error);
    // Deletes the chatroom's stored messages and leaves it.
    void quitChatRoom(const std::string& targetId, OperationSuccess success, ErrorHandler error);
    // The member total and, for a count of 1 or more, that many members in the order asked for
    // (1 earliest joiners first, 2 latest first).
    void getChatRoomInfo(const std::string& targetId, int count, unsigned order, ChatRoomInfoSuccess success,
                         ErrorHandler error);
    // Internal: the reconnect's success handler, the heartbeat timer (main thread).
    void rejoinChatRoomList();
    void startChatRoomHeartBeatTimer();
    void stopChatRoomHeartBeatTimer();
    void sendChatRoomHeartBeat();

    // --- Account
    // Blacklist, notification settings, quiet hours, public services, user profile and data.
    // Server operations answer on an engine thread; store reads on the caller's thread.

    void addToBlacklist(const std::string& userId, OperationSuccess success, ErrorHandler error);
    void removeFromBlacklist(const std::string& userId, OperationSuccess success, ErrorHandler error);
    // The server's value: 101 listed, 0 not.
    void getBlacklistStatus(const std::string& userId, std::function<void(int status)> success,
                            ErrorHandler error);
    // The listed ids; nothing when nobody is listed.
    void getBlacklist(std::function<void(const std::optional<std::vector<std::string>>& userIds)> success,
                      ErrorHandler error);

    // Notification status: 1 notify, 0 blocked. A stored status answers at once without a request.
    void getConversationNotificationStatus(VXConversationType conversationType, const std::string& targetId,
                                           std::function<void(int status)> success, ErrorHandler error);
    void setConversationNotificationStatus(VXConversationType conversationType, const std::string& targetId,
                                           bool isBlocked, std::function<void(int status)> success,
                                           ErrorHandler error);
    // Daily quiet hours from startTime ("HH:mm:ss") for spanMins minutes (1 to 1439); the
    // engine refuses other spans. Times are passed on unchanged.
    void setNotificationQuietHours(const std::string& startTime, int spanMins, OperationSuccess success,
                                   ErrorHandler error);
    void removeNotificationQuietHours(OperationSuccess success, ErrorHandler error);
    // The start (nothing when no quiet hours are set) and the span.
    using QuietHoursSuccess = std::function<void(const std::optional<std::string>& startTime, int spanMins)>;
    void getNotificationQuietHours(QuietHoursSuccess success, ErrorHandler error);
    void setConversationNotificationQuietHours(const std::string& startTime, int spanMins,
                                               OperationSuccess success, ErrorHandler error) {
        setNotificationQuietHours(startTime, spanMins, std::move(success), std::move(error));
    }
    void removeConversationNotificationQuietHours(OperationSuccess success, ErrorHandler error) {
        removeNotificationQuietHours(std::move(success), std::move(error));
    }

    using PublicServiceList = std::vector<std::shared_ptr<VXPublicServiceProfile>>;
    // searchType: 0 exact, 1 fuzzy. Every kind of public service.
    void searchPublicService(int searchType, const std::string& searchKey,
                             std::function<void(const PublicServiceList& found)> success, ErrorHandler error);
    // Only public services of the conversation type (7 app public services, 8 public services;
    // any other type searches all).
    void searchPublicServiceByType(unsigned publicServiceType, int searchType, const std::string& searchKey,
                                   std::function<void(const PublicServiceList& found)> success,
                                   ErrorHandler error);
    void subscribePublicService(unsigned publicServiceType, const std::string& publicServiceId,
                                OperationSuccess success, ErrorHandler error);
    void unsubscribePublicService(unsigned publicServiceType, const std::string& publicServiceId,
                                  OperationSuccess success, ErrorHandler error);
    // The stored profile; null when it is not stored.
    [[nodiscard]] std::shared_ptr<VXPublicServiceProfile> getPublicServiceProfile(
        unsigned publicServiceType, const std::string& publicServiceId) const;
    // The same through handlers, at once on the caller's thread: onError gets 0 when not stored.
    void getPublicServiceProfile(const std::string& publicServiceId, unsigned conversationType,
                                 const std::function<void(const std::shared_ptr<VXPublicServiceProfile>&)>& onSuccess,
                                 const ErrorHandler& onError) const;
    // The followed public services; nothing when the store cannot be read.
    [[nodiscard]] std::optional<PublicServiceList> getPublicServiceList() const;

    void getUserInfo(const std::string& userId, std::function<void(const std::shared_ptr<VXUserInfo>&)> success,
                     ErrorHandler error);
    // Uploads the user's name and details; the success handler gets the server's token. The error
    // handler gets the code and "" (also for an answer without a token).
    void uploadUserInfoWithName(const std::string& name, const std::string& data,
                                std::function<void(const std::string& token)> success,
                                std::function<void(int errorCode, const std::string& text)> error);
    // The user data kept on the server; nothing when it keeps none. A text that is not a JSON
    // object gets error kUserDataUnreadable.
    static constexpr int kUserDataUnreadable = 30003;
    void getUserData(std::function<void(const std::shared_ptr<VXUserData>&)> success, ErrorHandler error);
    void syncUserData(const std::shared_ptr<VXUserData>& userData, OperationSuccess success, ErrorHandler error);
    // --- Public-service web pages
    // A new page screen for the address, a page of the app's own public service (the one the
    // script bridge serves); the caller pushes it.
    [[nodiscard]] std::shared_ptr<VXPublicServiceWebViewController> getPublicServiceWebViewController(
        const std::string& url) const;
    // The same for a page whose owner the opener knows: the service of its conversation or
    // profile, or nobody (a link in a message). Only the app's own service's page has its
    // address's origin taken for the service's.
    [[nodiscard]] std::shared_ptr<VXPublicServiceWebViewController> getPublicServiceWebViewController(
        const std::string& url, VXPublicServicePageOwner owner) const;

    VXIMClient(const VXIMClient&) = delete;
    VXIMClient& operator=(const VXIMClient&) = delete;

  private:
    VXIMClient();
    ~VXIMClient();
    void reset();
    void startConnect(const std::string& token);
    void tellDelegate(int status);
    // Groups: the chatroom joins and the whole-list group sync.
    void joinChatRoomWith(const std::string& targetId, int messageCount, int how, OperationSuccess success,
                          ErrorHandler error);
    void sendGroups(const std::vector<VXGroup>& groups, OperationSuccess success, ErrorHandler error);
    std::unique_ptr<VXIMClientState> state_;
};
