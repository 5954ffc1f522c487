// The facade's alerts for a received message: the new-message sound in the foreground, the
// local notification in the background, and the notice of a call arriving in the background.
#include "im/client/VXDiscussion.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXGroup.h"
#include "im/client/VXMessage.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXLocalNotification.h"
#include "im/kit/core/VXSystemSoundPlayer.h"

namespace {

// "Customer service", the sender name of a customer-service notice without sender info.
constexpr const char* kCustomerServiceName = "客服";

// Absent user info becomes an empty dictionary, so the notice goes out either way.
void postLocalNotification(const std::string& text, const std::optional<base::UserInfo>& userInfo) {
    VXLocalNotification::defaultCenter().postLocalNotification(text, userInfo.value_or(base::UserInfo{}));
}

// "Ann" and "hi" give "Ann:hi", and no name gives just "hi". A name that is present but empty
// still adds the colon, giving ":hi".
std::string noticeText(const std::optional<std::string>& senderName, const std::string& text) {
    return senderName ? *senderName + ":" + text : text;
}

}  // namespace

// Running mode 1 leads to the sound and mode 0 to the notice. In both cases the decision ends in
// the callback of the conversation's status look-up, so the alert may come after this method has
// returned. When alert is false or quiet hours apply, neither look-up is started.
void VXIM::raiseAlert(const std::shared_ptr<VXMessage>& message, bool alert) {
    auto& client = VXIMClient::sharedVXIMClient();
    const auto type = static_cast<VXConversationType>(message->conversationType);
    const std::string targetId = message->targetId.value_or("");
    const bool quiet = isNotificationQuiet();

    if (client.sdkRunningMode() == 1 && !disableMessageAlertSound() && alert && !quiet) {
        client.getConversationNotificationStatus(
            type, targetId,
            [this, message](int status) {
                if (status != 1) return;  // the user blocked this conversation
                // The app is asked before the discussion check below, so its delegate also hears
                // of discussion notifications, for which the kit itself plays nothing.
                if (auto delegate = receiveMessageDelegate(); delegate && delegate->onVXIMCustomAlertSound(message))
                    return;
                // The cast of a null content yields null, so a message without content still gets
                // its sound.
                if (dynamic_cast<const VXDiscussionNotificationMessage*>(message->content.get())) return;
                VXSystemSoundPlayer::defaultPlayer().playSoundByMessage(*message);
            },
            [](int) {});
    }

    // Chatroom messages are left out here only; the sound branch above has no such exception.
    if (!disableMessageNotificaiton() && !quiet && alert && client.sdkRunningMode() == 0 &&
        type != VXConversationTypeChatroom) {
        auto userInfo = VXKitUtility::getNotificationUserInfoDictionary(*message);
        client.getConversationNotificationStatus(
            type, targetId,
            [this, message, userInfo](int status) {
                // Any status but 1 drops the notice, and so does a failed look-up, because the
                // error handler is empty.
                if (status == 1) postNotice(message, userInfo);
            },
            [](int) {});
    }
}

// Settles the text first, then finds the sender name in the place that fits the conversation type.
// Each branch hands the name to the shared closure post; a branch that never calls it shows no
// notice.
void VXIM::postNotice(const std::shared_ptr<VXMessage>& message, const std::optional<base::UserInfo>& userInfo) {
    std::string text;
    if (showUnkownMessageNotificaiton() && message->objectName && !message->content) {
        text = VXKitLocalizedString("unknown_message_notification_tip");
    } else {
        // Content that formats to nothing becomes an empty text and the notice still goes ahead,
        // whereas postBackgroundCallNotice stops in that case.
        text = VXKitUtility::formatMessage(message->content.get()).value_or("");
    }
    const std::string targetId = message->targetId.value_or("");
    // A data source may answer much later and on any thread, so the closure holds the facade
    // weakly and does nothing once it is gone.
    std::weak_ptr<VXIM> weak = sharedPointer();
    // The custom-notice check, then the notice unless the app took it over.
    auto post = [weak, message, userInfo, text](const std::optional<std::string>& senderName) {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->receiveMessageDelegate();
            delegate && delegate->onVXIMCustomLocalNotification(message, senderName))
            return;
        postLocalNotification(noticeText(senderName, text), userInfo);
    };

    switch (message->conversationType) {
        case VXConversationTypeGroup:
            if (auto dataSource = groupInfoDataSource()) {
                dataSource->getGroupInfoWithGroupId(targetId, [post](std::shared_ptr<VXGroup> group) {
                    // An unknown group ends without a notice, while a known group without a name
                    // passes an empty one.
                    if (group) post(group->groupName.value_or(""));
                });
            }
            return;
        case VXConversationTypeDiscussion:
            VXIMClient::sharedVXIMClient().getDiscussion(
                targetId,
                [post](const std::shared_ptr<VXDiscussion>& discussion) {
                    if (discussion) post(discussion->discussionName.value_or(""));
                },
                [](int) {});
            return;
        case VXConversationTypeCustomerService: {
            // A message without content counts as having no sender info and takes the fixed name.
            const auto& sender = message->content ? message->content->getSenderUserInfo() : nullptr;
            post(sender ? sender->name() : std::string(kCustomerServiceName));
            return;
        }
        case VXConversationTypeAppPublicService:
        case VXConversationTypePublicService:
            if (auto profile =
                    VXIMClient::sharedVXIMClient().getPublicServiceProfile(message->conversationType, targetId)) {
                post(profile->name.value_or(""));
            }
            return;
        case VXConversationTypeSystem:
            if (auto dataSource = userInfoDataSource()) {
                dataSource->getUserInfoWithUserId(targetId, [post](std::shared_ptr<VXUserInfo> info) {
                    // Unlike the default case, a system message is announced even when the sender
                    // is unknown, as the bare text without a prefix.
                    post(info ? std::optional<std::string>(info->name()) : std::nullopt);
                });
            } else {
                post(std::nullopt);
            }
            return;
        default:
            if (auto dataSource = userInfoDataSource()) {
                dataSource->getUserInfoWithUserId(targetId, [post](std::shared_ptr<VXUserInfo> info) {
                    if (info) post(info->name());
                });
            }
            return;
    }
}

// Needs both a formatted text and a known caller name, otherwise nothing is shown. It does not
// itself look at quiet hours, the notification setting or the conversation's status.
void VXIM::postBackgroundCallNotice(const std::shared_ptr<VXMessage>& message) {
    auto userInfo = VXKitUtility::getNotificationUserInfoDictionary(*message);
    const auto text = VXKitUtility::formatMessage(message->content.get());
    if (!text) return;
    auto dataSource = userInfoDataSource();
    if (!dataSource) return;
    std::weak_ptr<VXIM> weak = sharedPointer();
    dataSource->getUserInfoWithUserId(
        message->targetId.value_or(""), [weak, message, userInfo, text](std::shared_ptr<VXUserInfo> info) {
            auto self = weak.lock();
            if (!self || !info) return;
            const std::string name = info->name();
            // As in postNotice, the app is asked last, once the name is known, and returning true
            // replaces the kit's notice.
            if (auto delegate = self->receiveMessageDelegate();
                delegate && delegate->onVXIMCustomLocalNotification(message, name))
                return;
            postLocalNotification(noticeText(name, *text), userInfo);
        });
}
