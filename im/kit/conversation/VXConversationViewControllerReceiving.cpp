#include <algorithm>

#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXVoIPMessages.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/MenuController.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

std::shared_ptr<VXConversationViewController> receivingScreen(const std::weak_ptr<ui::ViewController>& weak) {
    return std::static_pointer_cast<VXConversationViewController>(weak.lock());
}

bool receivedContentIsStored(const std::shared_ptr<VXMessageContent>& content) {
    return content && (content->contentClass().persistentFlag & VXMessagePersistentPersisted) != 0;
}

// An integer of a notification's user information, whichever integer type the poster used.
int64_t receivingNumber(const base::Notification& notification, const std::string& key, int64_t fallback) {
    auto it = notification.userInfo.find(key);
    if (it == notification.userInfo.end()) return fallback;
    const std::any& value = it->second;
    if (auto* v = std::any_cast<int>(&value)) return *v;
    if (auto* v = std::any_cast<unsigned>(&value)) return *v;
    if (auto* v = std::any_cast<int64_t>(&value)) return *v;
    if (auto* v = std::any_cast<uint64_t>(&value)) return static_cast<int64_t>(*v);
    if (auto* v = std::any_cast<long>(&value)) return *v;
    return fallback;
}

}  // namespace

// --- Observation

void VXConversationViewController::observeSendingAndReceiving() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, kVXKitDispatchMessageNotification,
                       whileLoaded([](VXConversationViewController& screen, const base::Notification& note) {
                           screen.didReceiveMessageNotification(note);
                       }));
    center.addObserver(this, kVXKitSendingMessageNotification,
                       whileLoaded([](VXConversationViewController& screen, const base::Notification& note) {
                           screen.didSendingMessageNotification(note);
                       }));
    center.addObserver(this, kVXLibDispatchReadReceiptNotification,
                       whileLoaded([](VXConversationViewController& screen, const base::Notification& note) {
                           screen.receiveMessageHasReadNotification(note);
                       }));
    center.addObserver(this, ui::kApplicationWillEnterForegroundNotification,
                       whileLoaded([](VXConversationViewController& screen, const base::Notification&) {
                           screen.handleAppResume();
                       }));
}

void VXConversationViewController::observeWhileShowing(bool showing) {
    auto& center = base::NotificationCenter::defaultCenter();
    if (!showing) {
        center.removeObserver(this, kVXPlayVoiceFinishNotification);
        return;
    }
    // The player posts from a background queue; the search reads the list on the main queue.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    center.addObserver(this, kVXPlayVoiceFinishNotification, [weakSelf](const base::Notification& note) {
        base::mainQueue().async([weakSelf, note] {
            if (auto screen = receivingScreen(weakSelf)) screen->receivePlayVoiceFinishNotification(note);
        });
    });
    navigationTitle_ = navigationItem().title;
    VXIMClient::sharedVXIMClient().setVXTypingStatusDelegate(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this()));
}

// --- Received messages

void VXConversationViewController::didReceiveMessageNotification(const base::Notification& notification) {
    auto message = notification.objectAs<VXMessage>();
    if (!message) return;
    const int64_t left = receivingNumber(notification, "left", -1);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    if (isExactly<VXVoIPCallMessage>(message->content)) {
        // A call takes the screen: the keyboard goes.
        base::mainQueue().async([weakSelf] {
            if (auto screen = receivingScreen(weakSelf)) screen->view()->endEditing(true);
        });
    }
    if (conversationType_ == VXConversationTypeChatroom && !isChatRoomHistoryMessageLoaded_.load() &&
        !notification.userInfo.empty() && left == 0) {
        isNeedScrollToButtom_ = true;
        isChatRoomHistoryMessageLoaded_.store(true);
    }
    if (message->conversationType != conversationType_ || message->targetId != targetId_) {
        notifyUpdateUnreadMessageCount();
        return;
    }
    auto& client = VXIMClient::sharedVXIMClient();
    if (isConversationAppear_.load()) {
        client.clearMessagesUnreadStatus(static_cast<VXConversationType>(conversationType_), targetId_);
    }
    const bool stored = receivedContentIsStored(message->content);
    if (left == 0 && VXIM::sharedVXIM().enableReadReceipt() &&
        message->messageDirection == VXMessageDirectionReceive &&
        conversationType_ == VXConversationTypePrivate && client.sdkRunningMode() == 1 && stored) {
        client.sendReadReceiptMessage(conversationType_, targetId_, message->sentTime);
    }
    base::mainQueue().async([weakSelf, message, stored] {
        auto screen = receivingScreen(weakSelf);
        if (!screen) return;
        screen->removeOldestRowsPastLimit();
        auto shown = screen->willAppendAndDisplayMessage(message);
        if (!shown) return;
        screen->appendAndDisplayMessage(shown);
        // The menu pointed at a row that may have moved.
        ui::MenuController::sharedMenuController().setMenuVisible(false);
        if (screen->enableNewComingMessageIcon_ && stored && !screen->isAtTheBottomOfTableView()) {
            ++screen->unreadNewMsgCount_;
            screen->updateUnreadMsgCountLabel();
        }
    });
}

void VXConversationViewController::receiveMessageHasReadNotification(const base::Notification& notification) {
    if (receivingNumber(notification, "cType", -1) != static_cast<int64_t>(conversationType_) ||
        notification.value<std::string>("tId") != targetId_) {
        return;
    }
    const int64_t readUpTo = receivingNumber(notification, "messageTime", 0);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, readUpTo] {
        auto screen = receivingScreen(weakSelf);
        if (!screen) return;
        for (const auto& row : screen->conversationDataRepository_) {
            if (row->messageDirection != VXMessageDirectionSend || row->sentTime > readUpTo ||
                row->sentStatus != VXSentStatusSent) {
                continue;
            }
            row->sentStatus = VXSentStatusRead;
            VXPostMessageCellNotification(row->messageId, CONVERSATION_CELL_STATUS_SEND_HASREAD);
        }
    });
}

void VXConversationViewController::handleAppResume() {
    // Also while another screen covers this one.
    sendReadReceiptForLastReceived();
}

// --- Typing

void VXConversationViewController::onTypingStatusChanged(
    VXConversationType conversationType, const std::string& targetId,
    const std::optional<std::vector<VXUserTypingStatus>>& status) {
    if (static_cast<unsigned>(conversationType) != conversationType_ || targetId != targetId_ ||
        !VXIM::sharedVXIM().enableTypingStatus()) {
        return;
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, status] {
        auto screen = receivingScreen(weakSelf);
        if (!screen) return;
        if (!status || status->empty()) {
            screen->setTitle(screen->navigationTitle_);
            return;
        }
        const std::string kind = status->front().contentType.value_or("");
        if (kind == VXTextMessage::getObjectName()) {
            screen->setTitle(VXKitLocalizedString("typing"));
        } else if (kind == VXVoiceMessage::getObjectName()) {
            screen->setTitle(VXKitLocalizedString("Speaking"));
        }
    });
}

void VXConversationViewController::inputTextViewShouldChangeTextInRangeReplacementText(ui::TextView&,
                                                                                       ui::TextRange,
                                                                                       const std::string&) {
    if (!VXIM::sharedVXIM().enableTypingStatus()) return;
    VXIMClient::sharedVXIMClient().sendTypingStatus(static_cast<VXConversationType>(conversationType_),
                                                    targetId_, VXTextMessage::getObjectName());
}

// --- The back button

std::string VXConversationViewController::backTitleForUnreadCount(int count) {
    if (count <= 0) return VXKitLocalizedString("Back");
    if (count >= 1000) return VXKitLocalizedString("Back(...)");
    // The table's text is data: only its one integer placeholder takes the number.
    return VXKitUtility::formatWithInteger(VXKitLocalizedString("Back(%d)"), count);
}

std::optional<std::vector<int>> VXConversationViewController::displayConversationTypeArray() const {
    std::lock_guard guard(displayTypesLock_);
    return displayConversationTypeArray_;
}

void VXConversationViewController::setDisplayConversationTypeArray(std::optional<std::vector<int>> types) {
    std::lock_guard guard(displayTypesLock_);
    displayConversationTypeArray_ = std::move(types);
}

void VXConversationViewController::notifyUpdateUnreadMessageCount() {
    // Called on the receive thread too.
    const auto types = displayConversationTypeArray();
    if (!types) return;
    const int count = VXIMClient::sharedVXIMClient().getUnreadCount(*types);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, count] {
        auto screen = receivingScreen(weakSelf);
        if (!screen) return;
        auto button = ui::Button::make(ui::ButtonType::Custom);
        button->setFrame(ui::Rect::make(0, 6, 72, 23));
        auto arrow = std::make_shared<ui::ImageView>(
            VXKitUtility::imageNamed("navigator_btn_back", kVexaroResourceBundle));
        arrow->setFrame(ui::Rect::make(-10, 0, 22, 22));
        button->addSubview(arrow);
        auto label = std::make_shared<ui::Label>();
        label->setFrame(ui::Rect::make(12, 0, 70, 22));
        label->setText(backTitleForUnreadCount(count));
        label->setFont(ui::Font::systemFont(15));
        label->setBackgroundColor(ui::Color::clear());
        label->setTextColor(ui::Color::white());
        button->addSubview(label);
        std::weak_ptr<ui::ViewController> target = weakSelf;
        button->addTarget(screen.get(), ui::ControlEventTouchUpInside, [target](ui::Control&) {
            auto owner = receivingScreen(target);
            if (!owner) return;
            if (owner->conversationType() == VXConversationTypeCustomerService) {
                owner->customServiceLeftCurrentViewController();
            } else {
                owner->backButtonPressed();
            }
        });
        screen->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withCustomView(button));
        if (auto navigation = screen->navigationController()) navigation->titleChanged(*screen);
    });
}

// --- Continuous voice

void VXConversationViewController::receivePlayVoiceFinishNotification(
    const base::Notification& notification) {
    if (!enableContinuousReadUnreadVoice_) return;
    auto finished = notification.objectAs<int64_t>();
    if (!finished || *finished <= 0) return;
    if (receivingNumber(notification, "conversationType", -1) != static_cast<int64_t>(conversationType_) ||
        notification.value<std::string>("targetId") != targetId_) {
        return;
    }
    int found = -1;
    for (size_t i = 0; i < conversationDataRepository_.size(); ++i) {
        const auto& row = *conversationDataRepository_[i];
        if (row.messageId <= *finished || !isExactly<VXVoiceMessage>(row.content) ||
            row.receivedStatus == VXReceivedStatusListened) {
            continue;
        }
        if (row.messageDirection != VXMessageDirectionReceive) continue;
        found = static_cast<int>(i);
        break;
    }
    if (found <= 0) return;
    auto list = conversationMessageCollectionView_;
    if (!list) return;
    const auto path = ui::IndexPath::forItem(found, 0);
    auto cell = std::dynamic_pointer_cast<VXVoiceMessageCell>(list->cellForItemAtIndexPath(path));
    if (!cell) {
        cell = std::dynamic_pointer_cast<VXVoiceMessageCell>(
            list->dequeueReusableCellWithReuseIdentifier(kVoiceCellIdentifier, path));
        if (!cell) return;
        cell->setDataModel(conversationDataRepository_[found]);
        cell->setDelegate(std::static_pointer_cast<VXMessageCellDelegate>(
            std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    }
    base::mainQueue().async([cell] { cell->playVoice(); });
}
