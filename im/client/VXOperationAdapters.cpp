/*
 * Carries the engine's answers for users, discussions, chat rooms, blacklists, push settings,
 * public services and user data back to the callers' handlers. A one-shot adapter converts the
 * engine's records and C strings, calls the matching handler if there is one, and deletes itself
 * as its last step, so nothing may touch it afterwards. Creating or changing a discussion takes
 * two steps: after the first answer the adapter stays alive while the discussion is fetched on the
 * discussion queue, and is deleted when that answer arrives. The navigation listener differs,
 * living as long as the process and forwarding documents to its delegate.
 */
#include "im/client/VXOperationAdapters.h"

#include <nlohmann/json.hpp>

#include "im/client/VXChatRoomInfo.h"
#include "im/client/VXDiscussion.h"
#include "im/client/VXEngineRecords.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXIMClientState.h"
#include "im/client/VXNaviDataManager.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXUserData.h"
#include "im/client/VXUserInfo.h"
#include "im/client/VXWatchKitStatusDelegate.h"
#include "im/engine/EntryPointsGroups.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/Text.h"

namespace {

constexpr int kDiscussionConversationType = 2;

base::Queue& discussionQueue() {
    return *VXIMClient::sharedVXIMClient().state().discussionQueue;
}

}  // namespace

void VXPublishAckAdapter::OnComplete(int status, const char*, int64_t) {
    if (status != 0) {
        if (error_) error_(status);
    } else if (success_) {
        success_();
    }
    delete this;
}

// The three texts are copied into strings, so none of the pointers may be null when a success
// handler is set.
void VXUserInfoOutputListener::OnSuccess(const char* userId, const char* name, const char* portraitUrl) {
    if (success_)
        success_(
            std::make_shared<VXUserInfo>(std::string(userId), std::string(name), std::string(portraitUrl)));
    delete this;
}

void VXUserInfoOutputListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXDiscussionInfoListener::OnSuccess(const Vexaro::DiscussionRecord& discussion, int) {
    if (success_) success_(VXDiscussionWithRecord(discussion));
    delete this;
}

void VXDiscussionInfoListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXFetchDiscussionInfo(const std::string& discussionId, VXDiscussionSuccess success,
                           VXOperationError error) {
    // The new listener belongs to itself: it is freed by its own OnSuccess or OnError, so exactly
    // one of them must come.
    Vexaro::GetDiscussionInfo(discussionId.c_str(), kDiscussionConversationType,
                              new VXDiscussionInfoListener(std::move(success), std::move(error)));
}

void VXCreateDiscussionListener::OnSuccess(const char* discussionId) {
    // The id is copied because the block can run after this method has returned, when the engine's
    // buffer need not be valid any more.
    discussionQueue().async([this, id = std::string(discussionId)] {
        VXFetchDiscussionInfo(
            id,
            [this, id](const std::shared_ptr<VXDiscussion>& discussion) {
                if (success_) success_(discussion);
                if (auto observer = VXWatchKitObserver()) observer->notifyWatchKitCreateDiscussionSuccess(id);
                // Deletes the create adapter, not the info listener that is calling this handler;
                // that one deletes itself once the handler returns.
                delete this;
            },
            [this](int code) {
                if (error_) error_(code);
                if (auto observer = VXWatchKitObserver()) observer->notifyWatchKitCreateDiscussionError(code);
                delete this;
            });
    });
}

void VXCreateDiscussionListener::OnError(int code) {
    if (error_) error_(code);
    if (auto observer = VXWatchKitObserver()) observer->notifyWatchKitCreateDiscussionError(code);
    delete this;
}

void VXOperateDiscussionListener::OnComplete(int status, const char*, int64_t) {
    // The observer hears the status of the operation itself, before any fetch. A fetch that fails
    // later reaches only error_.
    if (auto observer = VXWatchKitObserver())
        observer->notifyWatchKitDiscussionOperationCompletion(operation_, status);
    if (status != 0) {
        if (error_) error_(status);
        delete this;
        return;
    }
    // After quitting, success is reported at once with a null discussion and no fetch is made.
    if (operation_ == kQuit) {
        if (success_) success_(nullptr);
        delete this;
        return;
    }
    discussionQueue().async([this] {
        VXFetchDiscussionInfo(
            discussionId_,
            [this](const std::shared_ptr<VXDiscussion>& discussion) {
                if (success_) success_(discussion);
                delete this;
            },
            [this](int code) {
                // The operation has already succeeded here, but the caller gets the fetch's error
                // code, since there is no discussion to hand over.
                if (error_) error_(code);
                delete this;
            });
    });
}

void VXStatusAckListener::OnComplete(int status, int value) {
    if (status != 0) {
        if (error_) error_(status);
    } else if (success_) {
        // The engine's value is inverted for the caller: 0 becomes 1, and anything else becomes 0.
        success_(value == 0 ? 1 : 0);
    }
    delete this;
}

void VXBlackListStatusListener::OnComplete(int status, int value) {
    if (status != 0) {
        if (error_) error_(status);
    } else if (success_) {
        // Unlike VXStatusAckListener, this passes the engine's value on unchanged.
        success_(value);
    }
    delete this;
}

void VXChatRoomInfoListener::OnSuccess(int total, const Vexaro::ChatroomMemberRecord* members, int count) {
    if (success_) {
        auto info = std::make_shared<VXChatRoomInfo>();
        info->targetId = chatroomId_;
        info->memberOrder = 1;
        info->totalMemberCount = total;
        // Members are filled in only when some came back and an order was asked for. With total 50
        // and order_ 0, the caller gets the count 50, memberOrder 1 and no member list.
        if (count != 0 && order_ != 0) {
            info->memberOrder = order_;
            std::vector<VXChatRoomMemberInfo> found;
            // A negative count cast to size_t would become a huge reservation, so it is taken as
            // 0.
            found.reserve(static_cast<size_t>(count > 0 ? count : 0));
            for (int i = 0; i < count; ++i)
                found.push_back({VXIMClient::convertDataBuffer(members[i].userId), members[i].joinTime});
            info->memberInfoArray = std::move(found);
        }
        success_(info);
    }
    delete this;
}

void VXChatRoomInfoListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXBlacklistInfoListener::OnSuccess(const char* userIds) {
    if (success_) {
        // An empty answer is reported as nullopt rather than as a list; "u1\nu2" gives the two
        // ids.
        if (*userIds == '\0') {
            success_(std::nullopt);
        } else {
            success_(base::text::split(userIds, "\n"));
        }
    }
    delete this;
}

void VXBlacklistInfoListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXPushSettingOperationListener::OnSuccess(const char* startTime, int spanMinutes) {
    if (success_) {
        // The engine answers "" when no quiet hours are set.
        std::optional<std::string> start;
        if (*startTime != '\0') start = std::string(startTime);
        // The span is passed on even when there is no start time, so the caller has to test start
        // first.
        success_(start, spanMinutes);
    }
    delete this;
}

void VXPushSettingOperationListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXPublicServiceSearchListener::OnSuccess(const Vexaro::AccountRecord* accounts, int count) {
    if (success_) {
        std::vector<std::shared_ptr<VXPublicServiceProfile>> found;
        for (int i = 0; i < count; ++i) found.push_back(VXPublicServiceProfileWithRecord(accounts[i]));
        // A search that finds nothing still succeeds, with an empty list.
        success_(found);
    }
    delete this;
}

void VXPublicServiceSearchListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXGetUserDataListener::OnSuccess(const char* text) {
    // The engine answers "" when the server keeps no text.
    if (*text == '\0') {
        if (success_) success_(nullptr);
    } else if (!nlohmann::json::parse(text, nullptr, false).is_object()) {
        // Text that is no user data: the caller hears of it instead of waiting for ever.
        if (error_) error_(VXIMClient::kUserDataUnreadable);
    } else if (success_) {
        success_(std::make_shared<VXUserData>(VXUserData::decodeWithJsonString(std::string(text))));
    }
    delete this;
}

void VXGetUserDataListener::OnError(int code) {
    if (error_) error_(code);
    delete this;
}

void VXUploadUserInfoResultListener::OnComplete(int status, const char* text) {
    // A success without a token is no success.
    if (status == 0 && *text != '\0') {
        if (success_) success_(std::string(text));
    } else if (error_) {
        error_(status, "");
    }
    delete this;
}

VXNaviDataListener& VXNaviDataListener::shared() {
    // Never destroyed: the engine may call it until the process ends.
    static VXNaviDataListener* instance = [] {
        auto* listener = new VXNaviDataListener;
        // A reset only detaches the delegate. The listener itself stays, and documents are dropped
        // until a delegate is set again.
        base::registerReset([listener] { listener->setDelegate(nullptr); });
        return listener;
    }();
    return *instance;
}

void VXNaviDataListener::OnNaviData(const char* document) {
    if (document == nullptr) return;
    // The delegate is read once, so the null test and the call use the same pointer.
    if (auto target = delegate()) target->OnNaviData(document);
}
