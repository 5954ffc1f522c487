/*
 * Hands messages from the conversation screen to the kit or client and brings their outcome back
 * to the rows. Reports of a send arrive as the sending notification, which
 * didSendingMessageNotification matches to this conversation and sorts into begun, progress, sent
 * and failed. The update methods then queue their work on the main queue, where a row is found by
 * its messageId. A result can overtake the step that adds its row, so that step reads the stored
 * state again and a failure waits a moment before it marks anything.
 */
#include <cstdio>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageAdapters.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Image.h"

namespace {

// A failed row turns failed, and a sent row is told a second time, this long after the report
// (a cell made in between still learns the state).
constexpr double kSendStateSettleSeconds = 0.3;

// The cast is unchecked, so the weak pointer must come from a VXConversationViewController. Gives
// null once the screen is gone, and queued blocks test for that.
std::shared_ptr<VXConversationViewController> lockedScreen(const std::weak_ptr<ui::ViewController>& weak) {
    return std::static_pointer_cast<VXConversationViewController>(weak.lock());
}

// A number of the sending notification's user information, whichever integer type the poster
// used.
template <typename Number>
Number sendingNumber(const base::Notification& notification, const std::string& key, Number fallback) {
    auto it = notification.userInfo.find(key);
    if (it == notification.userInfo.end()) return fallback;
    const std::any& value = it->second;
    // std::any_cast matches the exact stored type and its pointer form gives null on a mismatch,
    // so each type a poster may use needs a test of its own. An unsigned 7 read as int64_t fails
    // the int test, passes the next and returns 7; a type not tried here, such as short, gives the
    // fallback.
    if (auto* v = std::any_cast<int>(&value)) return static_cast<Number>(*v);
    if (auto* v = std::any_cast<unsigned>(&value)) return static_cast<Number>(*v);
    if (auto* v = std::any_cast<int64_t>(&value)) return static_cast<Number>(*v);
    if (auto* v = std::any_cast<uint64_t>(&value)) return static_cast<Number>(*v);
    // int64_t is long on some platforms and long long on others; this test catches a long where
    // the two differ.
    if (auto* v = std::any_cast<long>(&value)) return static_cast<Number>(*v);
    if (auto* v = std::any_cast<double>(&value)) return static_cast<Number>(*v);
    return fallback;
}

// A shared_ptr stored as a derived type is not found by asking for the base type, hence the
// separate tests. Content stored under another pointer type comes back as null, so whoever
// receives the result must accept null.
std::shared_ptr<VXMessageContent> sendingContent(const base::Notification& notification) {
    auto it = notification.userInfo.find("content");
    if (it == notification.userInfo.end()) return nullptr;
    if (auto* v = std::any_cast<std::shared_ptr<VXMessageContent>>(&it->second)) return *v;
    if (auto* v = std::any_cast<std::shared_ptr<VXImageMessage>>(&it->second)) return *v;
    if (auto* v = std::any_cast<std::shared_ptr<VXTextMessage>>(&it->second)) return *v;
    return nullptr;
}

// The picture kept in the image's local file; none when the file is gone or holds none.
std::shared_ptr<const ui::Image> pictureFromLocalFile(const VXImageMessage& image) {
    const auto url = image.imageUrl();
    // A remote address gives no picture either: nothing is downloaded here.
    if (!url || url->empty() || !VXImageMessage::isLocalPath(*url)) return nullptr;
    return ui::Image::withContentsOfFile(*url);
}

}  // namespace

// --- Sends

void VXConversationViewController::sendMessage(const std::shared_ptr<VXMessageContent>& content,
                                               const std::optional<std::string>& pushContent) {
    if (targetId_.empty()) return;
    // The hook may swap the content for another or return null, which cancels the send without any
    // report.
    auto sent = willSendMessage(content);
    if (!sent) return;
    // The outcome comes back only as the kit's sending notification.
    VXIM::sharedVXIM().sendMessage(conversationType_, targetId_, sent, pushContent, std::nullopt, nullptr,
                                   nullptr);
}

void VXConversationViewController::sendImageMessage(const std::shared_ptr<VXImageMessage>& image,
                                                    const std::optional<std::string>& pushContent) {
    // What the hook returns must still be an image message; null or another kind of content ends
    // the send here.
    auto sent = std::dynamic_pointer_cast<VXImageMessage>(willSendMessage(image));
    if (!sent) return;
    VXIM::sharedVXIM().sendImageMessage(conversationType_, targetId_, sent, pushContent, std::nullopt,
                                        nullptr, nullptr, nullptr);
}

void VXConversationViewController::sendImageMessage(const std::shared_ptr<VXImageMessage>& image,
                                                    const std::optional<std::string>& pushContent,
                                                    bool appUpload) {
    // With appUpload false this is the plain image send. Otherwise the client is called directly,
    // and the blocks below post the same kind of notification that didSendingMessageNotification
    // reads.
    if (!appUpload) {
        sendImageMessage(image, pushContent);
        return;
    }
    // Target and type are copied so that every report names the conversation the send began in.
    const std::string targetId = targetId_;
    const unsigned type = conversationType_;
    // Kept as a pointer to the base type, which is the first type sendingContent looks for in the
    // user information.
    const std::shared_ptr<VXMessageContent> content = image;
    auto post = [targetId, type](int64_t messageId, unsigned status, base::UserInfo extra) {
        base::UserInfo info{{"targetId", targetId},
                            {"conversationType", type},
                            {"messageId", messageId},
                            {"sentStatus", status}};
        info.merge(extra);
        base::NotificationCenter::defaultCenter().post(kVXKitSendingMessageNotification, nullptr,
                                                       std::move(info));
    };
    // The upload's reports hold the screen until the send ends; the preparation only weakly.
    auto self = std::static_pointer_cast<VXConversationViewController>(shared_from_this());
    std::weak_ptr<ui::ViewController> weakSelf = self;
    auto message = VXIMClient::sharedVXIMClient().sendImageMessage(
        type, targetId, image, pushContent, std::string(),
        [weakSelf](const std::shared_ptr<VXUploadImageStatusListener>& listener) {
            // If the screen has gone by the time the upload is prepared, uploadImage is not
            // called.
            if (auto screen = lockedScreen(weakSelf); screen && listener) {
                screen->uploadImage(listener->currentMessage, listener);
            }
        },
        [self, post](int progress, int64_t messageId) {
            post(messageId, VXSentStatusSending, {{"progress", progress}});
        },
        [self, post, content](int64_t messageId) {
            post(messageId, VXSentStatusSent, {{"content", content}});
        },
        [self, post, content](int code, int64_t messageId) {
            post(messageId, VXSentStatusFailed, {{"error", code}, {"content", content}});
        });
    // The begin report carries the message as the notification's object instead of user
    // information; that is what leads to updateForMessageSendOut and a new row.
    if (message) base::NotificationCenter::defaultCenter().post(kVXKitSendingMessageNotification, message);
}

// Default for an app that asks for its own upload without overriding this method: it uploads
// nothing and answers -1 through the listener's error block. An override takes over the duty of
// reporting through the listener.
void VXConversationViewController::uploadImage(const std::shared_ptr<VXMessage>&,
                                               const std::shared_ptr<VXUploadImageStatusListener>& listener) {
    std::fprintf(stderr, "error, App应该实现uploadImage函数用来上传图片\n");
    if (listener && listener->errorBlock) listener->errorBlock(-1);
}

void VXConversationViewController::resendMessage(const std::shared_ptr<VXMessageContent>& content) {
    // The test is for the exact type, so a class derived from VXImageMessage takes the general
    // path below.
    if (isExactly<VXImageMessage>(content)) {
        auto image = std::static_pointer_cast<VXImageMessage>(content);
        // updateForMessageSendOut dropped the full picture when the first send began, so it is
        // read again from the local file. It stays null when the address is remote or the file
        // cannot be read.
        image->originalImage = pictureFromLocalFile(*image);
        sendImageMessage(image, std::nullopt);
        return;
    }
    sendMessage(content, std::nullopt);
}

void VXConversationViewController::didTouchKeyboardReturnKey(VXChatSessionInputBarControl&,
                                                             const std::string& text) {
    sendMessage(VXTextMessage::messageWithContent(text), std::nullopt);
}

// A resend is a new message: the failed one is deleted from the store and the list, then its
// content is sent again and gets its row from the new begin report.
void VXConversationViewController::didTapmessageFailedStatusViewForResend(
    const std::shared_ptr<VXMessageModel>& model) {
    if (!model) return;
    // Content and id are copied before the erase below, because model is only a reference and
    // could refer to the list's own element.
    auto content = model->content;
    const int64_t messageId = model->messageId;
    VXIMClient::sharedVXIMClient().deleteMessages({messageId});
    // Only the tapped row goes: a row the list no longer holds leaves the others alone.
    if (const auto index = findDataIndexFromMessageList(*model)) {
        // The data goes before the view's item, so the collection view finds the shorter list when
        // it handles the deletion.
        conversationDataRepository_.erase(conversationDataRepository_.begin() + static_cast<long>(*index));
        if (conversationMessageCollectionView_) {
            conversationMessageCollectionView_->deleteItemsAtIndexPaths(
                {ui::IndexPath::forItem(static_cast<int>(*index), 0)});
        }
    }
    isNeedScrollToButtom_ = true;
    resendMessage(content);
}

// --- The sending notification

void VXConversationViewController::didSendingMessageNotification(const base::Notification& notification) {
    // Two shapes arrive here. A notification with a message as its object reports the beginning of
    // a send; one without it describes progress or outcome in its user information.
    if (auto message = notification.objectAs<VXMessage>()) {
        if (message->conversationType == conversationType_ && message->targetId == targetId_) {
            updateForMessageSendOut(message);
        }
        return;
    }
    if (notification.userInfo.empty()) return;
    // A missing type reads as -1, which no unsigned conversationType_ can equal once widened to 64
    // bits, so such a notification is ignored.
    const auto type = sendingNumber<int64_t>(notification, "conversationType", -1);
    if (type != static_cast<int64_t>(conversationType_) ||
        notification.value<std::string>("targetId") != targetId_) {
        return;
    }
    const auto messageId = sendingNumber<int64_t>(notification, "messageId", 0);
    switch (sendingNumber<int64_t>(notification, "sentStatus", -1)) {
        case VXSentStatusSending:
            updateForMessageSendProgress(sendingNumber<int>(notification, "progress", 0), messageId);
            break;
        case VXSentStatusSent:
            updateForMessageSendSuccess(messageId, sendingContent(notification));
            break;
        case VXSentStatusFailed:
            updateForMessageSendError(sendingNumber<int64_t>(notification, "error", 0), messageId,
                                      sendingContent(notification));
            break;
        default:
            break;
    }
}

// The picture is released at once, on the caller's thread, while the row is added later on the
// main queue. Code that needs the full picture after this point has to read the local file.
void VXConversationViewController::updateForMessageSendOut(const std::shared_ptr<VXMessage>& message) {
    if (!message) return;
    // The upload works from the stored file; the full picture need not stay in memory.
    if (auto image = std::dynamic_pointer_cast<VXImageMessage>(message->content))
        image->originalImage = nullptr;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, message] {
        auto screen = lockedScreen(weakSelf);
        if (!screen) return;
        screen->appendAndDisplayMessage(screen->willAppendAndDisplayMessage(message));
        // A quick send can succeed before this step runs, and its success then found no row:
        // the row takes the state the store has by now.
        auto row = screen->conversationDataRepository_.empty() ? nullptr
                                                               : screen->conversationDataRepository_.back();
        // The last row need not be this message, since the hook may have replaced or withheld it,
        // so the id is compared. A row that is no longer sending already has its outcome and is
        // left alone.
        if (!row || row->messageId != message->messageId || row->sentStatus != VXSentStatusSending) return;
        auto stored = VXIMClient::sharedVXIMClient().getMessage(message->messageId);
        // Only success is caught up here; a failure marks its row after kSendStateSettleSeconds,
        // which gives this block time to add it first.
        if (stored && stored->sentStatus == VXSentStatusSent) {
            row->sentStatus = VXSentStatusSent;
            row->sentTime = stored->sentTime;
        }
    });
}

// Progress is not kept in the row. It goes to the cells by messageId alone, so no screen is needed
// and a cell made later waits for the next report.
void VXConversationViewController::updateForMessageSendProgress(int progress, int64_t messageId) {
    base::mainQueue().async([progress, messageId] {
        VXPostMessageCellNotification(messageId, CONVERSATION_CELL_STATUS_SEND_PROGRESS, progress);
    });
}

// The row and cell updates are queued, whereas didSendMessage and the saving of a new photo happen
// at once on the caller's thread. An override of didSendMessage can therefore run before the row
// shows as sent.
void VXConversationViewController::updateForMessageSendSuccess(
    int64_t messageId, const std::shared_ptr<VXMessageContent>& content) {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, messageId] {
        if (auto screen = lockedScreen(weakSelf)) {
            for (const auto& row : screen->conversationDataRepository_) {
                if (row->messageId != messageId) continue;
                // The row changes before the cells are told, so the list already holds the new
                // state when the notification goes out.
                row->sentStatus = VXSentStatusSent;
                row->sentTime = VXIMClient::sharedVXIMClient().getMessageSendTime(messageId);
                break;
            }
        }
        // Posted even when the screen is gone or has no such row, as the notification depends only
        // on the messageId.
        VXPostMessageCellNotification(messageId, CONVERSATION_CELL_STATUS_SEND_SUCCESS);
        base::mainQueue().asyncAfter(kSendStateSettleSeconds, [messageId] {
            VXPostMessageCellNotification(messageId, CONVERSATION_CELL_STATUS_SEND_SUCCESS);
        });
    });
    didSendMessage(0, content);
    auto image = std::dynamic_pointer_cast<VXImageMessage>(content);
    // Content may be null or no image; the cast then gives null and nothing is saved. The photo
    // must also have been newly taken and saving be switched on.
    if (image && enableSaveNewPhotoToLocalSystem_ && isTakeNewPhoto_) {
        // The picture left memory when sending began; the stored file still holds it.
        auto picture = image->originalImage ? image->originalImage : pictureFromLocalFile(*image);
        saveNewPhotoToLocalSystemAfterSendingSuccess(picture);
    }
}

// Maps an error code to the localization key of the tip shown under the failed row, for example
// 22406 to "NOT_IN_GROUP". An empty result means the failure is shown by the row's state alone.
std::string VXConversationViewController::tipKeyForSendError(int64_t errorCode) {
    switch (errorCode) {
        case 405:
            return "Message rejected";
        case 21406:
            return "NOT_IN_DISCUSSION";
        case 22406:
            return "NOT_IN_GROUP";
        case 22408:
            return "FORBIDDEN_IN_GROUP";
        case 23406:
            return "NOT_IN_CHATROOM";
        case 23408:
            return "ForbiddenInChatRoom";
        case 23409:
            return "KickedFromChatRoom";
        default:
            return {};
    }
}

// Every failure marks the row and calls didSendMessage with its code; a code known to
// tipKeyForSendError also adds a tip to the conversation. The mark waits, but didSendMessage is
// called at once.
void VXConversationViewController::updateForMessageSendError(
    int64_t errorCode, int64_t messageId, const std::shared_ptr<VXMessageContent>& content) {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::mainQueue().asyncAfter(kSendStateSettleSeconds, [weakSelf, messageId] {
        if (auto screen = lockedScreen(weakSelf)) {
            for (const auto& row : screen->conversationDataRepository_) {
                if (row->messageId != messageId) continue;
                row->sentStatus = VXSentStatusFailed;
                break;
            }
        }
        VXPostMessageCellNotification(messageId, CONVERSATION_CELL_STATUS_SEND_FAILED);
    });
    didSendMessage(errorCode, content);
    const std::string key = tipKeyForSendError(errorCode);
    if (key.empty()) return;
    auto tip =
        VXInformationNotificationMessage::notificationWithMessage(VXKitLocalizedString(key), std::nullopt);
    // The tip is stored as a message of its own with the sent status, so it belongs to the
    // conversation even if the screen closes before the tip is displayed. If it cannot be stored,
    // nothing is shown.
    auto stored = VXIMClient::sharedVXIMClient().insertMessage(
        static_cast<VXConversationType>(conversationType_), targetId_, std::nullopt, VXSentStatusSent, tip);
    if (!stored) return;
    // Shown with the failed state: a refusal can come back before the begin report of the same
    // send has reached the main queue, and the tip belongs below the failed row.
    base::mainQueue().asyncAfter(kSendStateSettleSeconds, [weakSelf, stored] {
        auto screen = lockedScreen(weakSelf);
        if (!screen) return;
        // The tip passes the same hook as other new messages, and a null answer keeps it off the
        // screen though it stays stored.
        if (auto shown = screen->willAppendAndDisplayMessage(stored)) screen->appendAndDisplayMessage(shown);
    });
}
