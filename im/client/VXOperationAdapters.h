#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/engine/AccountListener.h"
#include "im/engine/BizAckListener.h"
#include "im/engine/BlacklistInfoListener.h"
#include "im/engine/ChatroomInfoListener.h"
#include "im/engine/CreateDiscussionListener.h"
#include "im/engine/DiscussionInfoListener.h"
#include "im/engine/NaviDataListener.h"
#include "im/engine/PublishAckListener.h"
#include "im/engine/PushSettingListener.h"
#include "im/engine/TokenListener.h"
#include "im/engine/UserInfoListener.h"

class VXIMClientReceiveNaviDataDelegate;
class VXPublicServiceProfile;
class VXUserInfo;
struct VXChatRoomInfo;
struct VXDiscussion;
struct VXUserData;

// The one-shot adapters of the facade's server operations (users, discussions, groups,
// chatrooms, blacklist, notification settings, public services, user data). Each is made with new
// for one engine call and holds the caller's handlers; the engine calls it once, on its connection
// thread (or at once on the caller's thread when it refuses the call); it calls at most one
// handler there, skipping an absent one, and deletes itself. Status 0 is success; any other
// status is the error code.

using VXOperationSuccess = std::function<void()>;
using VXOperationError = std::function<void(int errorCode)>;
using VXDiscussionSuccess = std::function<void(const std::shared_ptr<VXDiscussion>& discussion)>;

// The rule of every publish-answered operation: success without a value, or the error code.
class VXPublishAckAdapter : public Vexaro::PublishAckListener {
  public:
    VXPublishAckAdapter(VXOperationSuccess success, VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override;

  private:
    VXOperationSuccess success_;
    VXOperationError error_;
};

// Renaming a discussion.
class VXOperationAckListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Opening or closing a discussion to invitations.
class VXSetInviteStatusListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Syncing, joining and quitting groups.
class VXGroupOperationListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Joining, rejoining and quitting chatrooms.
class VXChatRoomOperationListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Adding to and removing from the blacklist.
class VXBlackListOperationListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Setting and removing the quiet hours.
class VXPublishAckPushSettiongOperationListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Following and unfollowing a public service.
class VXPublicServiceSubscribeListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};
// Writing the user data.
class VXSetUserDataListener : public VXPublishAckAdapter {
    using VXPublishAckAdapter::VXPublishAckAdapter;
};

// A user's id, name and portrait.
class VXUserInfoOutputListener : public Vexaro::UserInfoListener {
  public:
    VXUserInfoOutputListener(std::function<void(const std::shared_ptr<VXUserInfo>&)> success,
                             VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const char* userId, const char* name, const char* portraitUrl) override;
    void OnError(int code) override;

  private:
    std::function<void(const std::shared_ptr<VXUserInfo>&)> success_;
    VXOperationError error_;
};

// A discussion's facts.
class VXDiscussionInfoListener : public Vexaro::DiscussionInfoListener {
  public:
    VXDiscussionInfoListener(VXDiscussionSuccess success, VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const Vexaro::DiscussionRecord& discussion, int count) override;
    void OnError(int code) override;

  private:
    VXDiscussionSuccess success_;
    VXOperationError error_;
};

// Asks the server for a discussion; one of the handlers runs later on the engine's thread.
void VXFetchDiscussionInfo(const std::string& discussionId, VXDiscussionSuccess success,
                           VXOperationError error);

// A new discussion: refreshed from the server (from the discussion queue) before the success
// handler gets it.
class VXCreateDiscussionListener : public Vexaro::CreateDiscussionListener {
  public:
    VXCreateDiscussionListener(VXDiscussionSuccess success, VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const char* discussionId) override;
    void OnError(int code) override;

  private:
    VXDiscussionSuccess success_;
    VXOperationError error_;
};

// Adding members (100), removing a member (101) or quitting (102): the first two give the
// refreshed discussion, quitting gives none.
class VXOperateDiscussionListener : public Vexaro::PublishAckListener {
  public:
    static constexpr int kAddMembers = 100;
    static constexpr int kRemoveMember = 101;
    static constexpr int kQuit = 102;
    VXOperateDiscussionListener(std::string discussionId, int operation, VXDiscussionSuccess success,
                                VXOperationError error)
        : discussionId_(std::move(discussionId)),
          operation_(operation),
          success_(std::move(success)),
          error_(std::move(error)) {}
    void OnComplete(int status, const char* messageUId, int64_t sentTime) override;

  private:
    std::string discussionId_;
    int operation_;
    VXDiscussionSuccess success_;
    VXOperationError error_;
};

// A conversation's notification status: 1 notify (the server's 0), 0 blocked (any other value).
class VXStatusAckListener : public Vexaro::BizAckListener {
  public:
    VXStatusAckListener(std::function<void(int status)> success, VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnComplete(int status, int value) override;

  private:
    std::function<void(int)> success_;
    VXOperationError error_;
};

// A user's blacklist status, the server's value as it is.
class VXBlackListStatusListener : public Vexaro::BizAckListener {
  public:
    VXBlackListStatusListener(std::function<void(int value)> success, VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnComplete(int status, int value) override;

  private:
    std::function<void(int)> success_;
    VXOperationError error_;
};

// A chatroom's facts; order is what was asked for (0 when no members were).
class VXChatRoomInfoListener : public Vexaro::ChatroomInfoListener {
  public:
    VXChatRoomInfoListener(std::string chatroomId, unsigned order,
                           std::function<void(const std::shared_ptr<VXChatRoomInfo>&)> success,
                           VXOperationError error)
        : chatroomId_(std::move(chatroomId)),
          order_(order),
          success_(std::move(success)),
          error_(std::move(error)) {}
    void OnSuccess(int total, const Vexaro::ChatroomMemberRecord* members, int count) override;
    void OnError(int code) override;

  private:
    std::string chatroomId_;
    unsigned order_;
    std::function<void(const std::shared_ptr<VXChatRoomInfo>&)> success_;
    VXOperationError error_;
};

// The blacklisted user ids; none (not an empty list) when the server lists nobody.
class VXBlacklistInfoListener : public Vexaro::BlacklistInfoListener {
  public:
    VXBlacklistInfoListener(std::function<void(const std::optional<std::vector<std::string>>&)> success,
                            VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const char* userIds) override;
    void OnError(int code) override;

  private:
    std::function<void(const std::optional<std::vector<std::string>>&)> success_;
    VXOperationError error_;
};

// The quiet hours: their start ("HH:mm:ss", none when no quiet hours are set) and span.
class VXPushSettingOperationListener : public Vexaro::PushSettingListener {
  public:
    VXPushSettingOperationListener(
        std::function<void(const std::optional<std::string>& startTime, int spanMinutes)> success,
        VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const char* startTime, int spanMinutes) override;
    void OnError(int code) override;

  private:
    std::function<void(const std::optional<std::string>&, int)> success_;
    VXOperationError error_;
};

// The public services a search found.
class VXPublicServiceSearchListener : public Vexaro::AccountListener {
  public:
    VXPublicServiceSearchListener(
        std::function<void(const std::vector<std::shared_ptr<VXPublicServiceProfile>>&)> success,
        VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const Vexaro::AccountRecord* accounts, int count) override;
    void OnError(int code) override;

  private:
    std::function<void(const std::vector<std::shared_ptr<VXPublicServiceProfile>>&)> success_;
    VXOperationError error_;
};

// The user data kept on the server; none when the server keeps no text; error
// VXIMClient::kUserDataUnreadable when the text is not a JSON object.
class VXGetUserDataListener : public Vexaro::CreateDiscussionListener {
  public:
    VXGetUserDataListener(std::function<void(const std::shared_ptr<VXUserData>&)> success,
                          VXOperationError error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnSuccess(const char* text) override;
    void OnError(int code) override;

  private:
    std::function<void(const std::shared_ptr<VXUserData>&)> success_;
    VXOperationError error_;
};

// The server's text for an uploaded user name and data; a failure, or a success without a
// text, gives the status and "".
class VXUploadUserInfoResultListener : public Vexaro::TokenListener {
  public:
    VXUploadUserInfoResultListener(std::function<void(const std::string& text)> success,
                                   std::function<void(int errorCode, const std::string& text)> error)
        : success_(std::move(success)), error_(std::move(error)) {}
    void OnComplete(int status, const char* text) override;

  private:
    std::function<void(const std::string&)> success_;
    std::function<void(int, const std::string&)> error_;
};

// The one navigation adapter of the process: it lives as long as the engine may call it and
// passes each document to the delegate, which may be set or replaced from any thread and must
// live as long as it is set (the navigation data manager lives for the process).
class VXNaviDataListener : public Vexaro::NaviDataListener {
  public:
    static VXNaviDataListener& shared();
    void setDelegate(VXIMClientReceiveNaviDataDelegate* delegate) { delegate_.store(delegate); }
    [[nodiscard]] VXIMClientReceiveNaviDataDelegate* delegate() const { return delegate_.load(); }
    void OnNaviData(const char* document) override;

  private:
    std::atomic<VXIMClientReceiveNaviDataDelegate*> delegate_{nullptr};
};
