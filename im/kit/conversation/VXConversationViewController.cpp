/*
 * Runs a chat screen: a list of message rows above an input bar that can open a keyboard, an emoji
 * board or a plugin board. The rows live in conversationDataRepository_ oldest first, with history
 * going in at the front and new messages at the back, and the list must be told of a change before
 * it is asked to scroll. Row heights are cached in the models' cellSize, so code that changes what
 * a row shows has to correct or clear that value. Answers from the client and notifications hold
 * the screen weakly and move to the main queue before they touch it. The screen must be owned by a
 * shared_ptr before its view loads, and its teardown runs once, guarded by isClear_.
 */
#include "im/kit/conversation/VXConversationViewController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "im/client/VXDiscussion.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXMessage.h"
#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "im/kit/conversation/VXConversationCollectionViewHeader.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXImagePreviewController.h"
#include "im/kit/conversation/VXLocationMessageCell.h"
#include "im/kit/conversation/VXLocationViewController.h"
#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/conversation/VXOldMessageNotificationMessage.h"
#include "im/kit/conversation/VXOldMessageNotificationMessageCell.h"
#include "im/kit/conversation/VXRichContentMessageCell.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/conversation/VXTipMessageCell.h"
#include "im/kit/conversation/VXUnknownMessageCell.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/conversation/VXVoicePlayer.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/core/VXSettingViewController.h"
#include "im/kit/core/VXSystemSoundPlayer.h"
#include "im/kit/services/VXPublicServiceImgTxtMsgCell.h"
#include "im/kit/services/VXPublicServiceMultiImgTxtCell.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/Telephone.h"
#include "platform/base/Text.h"
#include "platform/base/Timer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"

namespace {

// A time stamp takes the top of its row.
constexpr double kTimeStampHeight = 30;
// The long-press menu's actions.
constexpr std::string_view kCopyMessageAction = "onCopyMessage:";
// These strings tie the menu to its actions: didLongTouchMessageCell puts them into the items, and
// canPerformAction and performAction compare against them.
constexpr std::string_view kDeleteMessageAction = "onDeleteMessage:";

// The time a row is ordered and stamped by: the send time of an own message, the arrival time
// of a received one.
int64_t messageTime(const VXMessageModel& model) {
    return model.messageDirection == VXMessageDirectionSend ? model.sentTime : model.receivedTime;
}

// A divider borrows the messageId of the row below it (see makeDivider), so the id alone cannot
// tell the two apart.
bool isDivider(const VXMessageModel& model) { return isExactly<VXOldMessageNotificationMessage>(model.content); }

// Contents kept in the store (flag bit 0) make rows; a message of an unknown type only when the
// kit shows such messages.
bool isListable(const VXMessageModel& model) {
    // No content means a message of an unknown type. It needs a real id, so a row without a stored
    // message behind it does not pass.
    if (!model.content) return model.messageId > 0 && VXIM::sharedVXIM().showUnkownMessage();
    return (model.content->contentClass().persistentFlag & VXMessagePersistentPersisted) != 0;
}

// The reuse identifier of the cell a content shows in, by its exact class; empty for the
// contents the subclass hook answers.
std::string identifierFor(const std::shared_ptr<VXMessageContent>& content) {
    using VC = VXConversationViewController;
    // The class must match exactly: a subclass of VXTextMessage, for one, falls through to the
    // empty string and is left to the hook. The identifiers returned here have to be among those
    // registered in initializedSubViews.
    if (isExactly<VXTextMessage>(content)) return VC::kTextCellIdentifier;
    if (isExactly<VXImageMessage>(content)) return VC::kImageCellIdentifier;
    if (isExactly<VXVoiceMessage>(content)) return VC::kVoiceCellIdentifier;
    if (isExactly<VXLocationMessage>(content)) return VC::kLocationCellIdentifier;
    if (isExactly<VXRichContentMessage>(content)) return VC::kRichCellIdentifier;
    if (isExactly<VXOldMessageNotificationMessage>(content)) return VC::kOldMessageCellIdentifier;
    // Both kinds of notice are shown as a tip, so they share one cell and, in sizeForItem, one way
    // of measuring.
    if (isExactly<VXDiscussionNotificationMessage>(content) ||
        isExactly<VXInformationNotificationMessage>(content)) {
        return VC::kTipCellIdentifier;
    }
    if (isExactly<VXPublicServiceMultiRichContentMessage>(content))
        return VC::kPublicServiceMultiCellIdentifier;
    if (isExactly<VXPublicServiceRichContentMessage>(content)) return VC::kPublicServiceSingleCellIdentifier;
    return {};
}

}  // namespace

VXConversationViewController::VXConversationViewController() {
    vxinit();
}

// The two arguments are stored after vxinit because vxinit clears targetId_; the other way round
// the id would be lost.
VXConversationViewController::VXConversationViewController(unsigned conversationType, std::string targetId) {
    vxinit();
    conversationType_ = conversationType;
    targetId_ = std::move(targetId);
}

// The teardown does nothing if it already ran, but the two lines after it run in either case:
// observers and delayed calls are registered under this address and must not outlive the object.
VXConversationViewController::~VXConversationViewController() {
    quitConversationViewAndClear();
    base::NotificationCenter::defaultCenter().removeObserver(this);
    base::cancelPerforms(this);
}

// Common start of both constructors. No shared_ptr owns the object yet, so weak_from_this() is
// still empty here, and lifeline_ gets its screen later, in viewDidLoad.
void VXConversationViewController::vxinit() {
    isLoading_ = false;
    isConversationAppear_.store(false);
    conversationDataRepository_.clear();
    conversationMessageCollectionView_.reset();
    targetId_.clear();
    userName_.clear();
    currentBottomBarStatus_ = 0;
    displayUserNameInCell_ = true;
    defaultInputType_ = 0;
    // The number of earlier messages that joinChatRoom asks for on entering a chat room.
    defaultHistoryMessageCountOfChatRoom_ = 10;
    isClear_ = false;
    observeSendingAndReceiving();
}

// Wraps a handler so that it runs while the screen is loaded and alive, and is skipped otherwise.
// The closure shares the lifeline_ and not the screen, so a registered handler does not keep the
// screen alive. The handler runs on the thread that delivers the notification, so it has to move
// to the main queue itself for work on views.
std::function<void(const base::Notification&)> VXConversationViewController::whileLoaded(
    std::function<void(VXConversationViewController&, const base::Notification&)> run) const {
    return [life = lifeline_, run = std::move(run)](const base::Notification& note) {
        std::shared_ptr<VXConversationViewController> screen;
        {
            // The lock covers just the upgrade of the weak pointer, which viewDidLoad writes under
            // the same lock. The handler runs after it is released and so cannot block that write.
            std::lock_guard guard(life->lock);
            screen = life->screen.lock();
        }
        // Empty both before viewDidLoad has filled the lifeline and after the last owner has let
        // the screen go.
        if (!screen) return;
        run(*screen, note);
        // Should this be the screen's last owner, the screen goes on the main thread.
        base::mainQueue().async([screen = std::move(screen)] {});
    };
}

// Builds the screen in a fixed order: the list comes first, since loading history reloads it, and
// the history comes before the read receipt, which looks through the rows.
void VXConversationViewController::viewDidLoad() {
    {
        std::lock_guard guard(lifeline_->lock);
        // From here on, handlers wrapped by whileLoaded are let through.
        lifeline_->screen = std::static_pointer_cast<VXConversationViewController>(shared_from_this());
    }
    // Zero tells the next viewWillAppear that this is the first showing; that method sets it to 1
    // at its end.
    isNew_ = 0;
    VXBaseViewController::viewDidLoad();
    initializedSubViews();
    if (conversationType_ == VXConversationTypeChatroom) {
        // A chat room reads no stored page here. Its earlier messages are asked for by
        // joinChatRoom below.
        isChatRoomHistoryMessageLoaded_.store(false);
    } else {
        loadLatestHistoryMessage();
    }
    if (conversationType_ == VXConversationTypeChatroom) joinChatRoom();
    observeUserInfoRefreshes();
    layoutBottomBarWithStatus(0);
    startCustomServiceSession();

    // The button belongs to the screen's own navigation item, so a strong reference in its handler
    // would make a cycle and the screen would not be freed.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withImage(ui::Image::named("Setting"), [weakSelf](ui::BarButtonItem&) {
            if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
                self->rightBarButtonItemClicked();
            }
        }));
    auto& client = VXIMClient::sharedVXIMClient();
    (void)client.clearMessagesUnreadStatus(static_cast<VXConversationType>(conversationType_), targetId_);
    if (conversationType_ == VXConversationTypeDiscussion) {
        // The weak pointer is locked inside the queued block and not before it, as the screen may
        // go while the block waits. If the request fails, currentDiscussion_ stays as it was.
        client.getDiscussion(
            targetId_,
            [weakSelf](const std::shared_ptr<VXDiscussion>& discussion) {
                base::mainQueue().async([weakSelf, discussion] {
                    if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
                        self->currentDiscussion_ = discussion;
                    }
                });
            },
            [](int) {});
    }
    // Has to follow loadLatestHistoryMessage: with no rows loaded it would find no received
    // message and send nothing.
    sendReadReceiptForLastReceived();
    setUpPublicService();
    // Only made here, not attached; viewWillAppear puts a fresh recognizer in its place and adds
    // that one to the list.
    resetBottomTapGesture_ = makeResetBottomTapGesture();
}

// Success needs no step here. A failure shows its reason through loadErrorAlert, which also takes
// the user off the screen a second later.
void VXConversationViewController::joinChatRoom() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    VXIMClient::sharedVXIMClient().joinChatRoom(
        targetId_, defaultHistoryMessageCountOfChatRoom_, [] {},
        [weakSelf](int code) {
            base::mainQueue().async([weakSelf, code] {
                auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock());
                if (!self) return;
                // A rejected join gets a text of its own; the other codes share the general one.
                self->loadErrorAlert(VXKitLocalizedString(
                    code == kJoinChatRoomRejectedCode ? "JoinChatRoomRejected" : "JoinChatRoomFailed"));
            });
        });
}

// With read receipts, a private conversation tells the peer how far it was read: the send
// time of the last received row.
void VXConversationViewController::sendReadReceiptForLastReceived() {
    if (!VXIM::sharedVXIM().enableReadReceipt() || conversationType_ != VXConversationTypePrivate) return;
    int64_t time = 0;
    for (const auto& row : conversationDataRepository_) {
        // Rows run oldest first, so the last match wins. With rows received at 100, sent at 120
        // and received at 130 the result is 130. The peer's send time is used here and not the
        // arrival time that messageTime gives.
        if (row->messageDirection == VXMessageDirectionReceive) time = row->sentTime;
    }
    // Zero means that no received row was found, so there is nothing to report as read.
    if (time != 0) VXIMClient::sharedVXIMClient().sendReadReceiptMessage(conversationType_, targetId_, time);
}

// A public service's menu goes into the bar, and the service is told of the entry.
void VXConversationViewController::setUpPublicService() {
    // viewDidLoad calls this for every conversation, so the types without a service behind them
    // leave here.
    if (conversationType_ != VXConversationTypeAppPublicService &&
        conversationType_ != VXConversationTypePublicService) {
        return;
    }
    auto profile = VXIMClient::sharedVXIMClient().getPublicServiceProfile(conversationType_, targetId_);
    // Without a stored profile, or with an empty menu, the bar keeps its present type. The entry
    // command below goes out all the same.
    if (profile && profile->menu && !profile->menu->menuItems.empty()) {
        auto bar = chatSessionInputBarControl();
        bar->setInputBarType(VXChatSessionInputBarTypePublicService, 0);
        bar->setPublicServiceMenu(*profile->menu);
    }
    // The service learns that the user came in, whether or not it is stored here.
    sendMessage(VXPublicServiceCommandMessage::messageWithCommand(std::string("entry"), std::nullopt), std::nullopt);
}

// Makes a recognizer that holds the screen weakly: the list holds the recognizer and the screen
// holds the list, so a strong reference would close a circle.
std::shared_ptr<ui::TapGestureRecognizer> VXConversationViewController::makeResetBottomTapGesture() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
        if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
            self->tap4ResetDefaultBottomBarStatus(recognizer);
        }
    });
    // A tap on a message is the cell's; the list's tap only closes what is open below it.
    tap->setCancelsTouchesInView(false);
    return tap;
}

// Runs at every showing, also on return from a screen pushed over this one, so its steps must bear
// repeating: what is added here is first removed, and isNew_ separates the first showing from
// later ones.
void VXConversationViewController::viewWillAppear(bool animated) {
    VXBaseViewController::viewWillAppear(animated);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto list = conversationMessageCollectionView_;
    if (list) {
        // Without this the list would gather one more recognizer at each return, and a single tap
        // would be handled several times.
        if (resetBottomTapGesture_) list->removeGestureRecognizer(resetBottomTapGesture_.get());
        resetBottomTapGesture_ = makeResetBottomTapGesture();
        list->addGestureRecognizer(resetBottomTapGesture_);
    }
    // The first showing brings the bar to rest. On a later one the bar keeps its place, and the
    // text field is given the focus again if the keyboard was open before.
    if (isNew_ == 0) {
        animationLayoutBottomBarWithStatus(0, true);
    } else if (currentBottomBarStatus_ == 1) {
        chatSessionInputBarControl()->inputTextView()->becomeFirstResponder();
    }
    isClickEmojiButton_ = false;
    isClickAddButton_ = false;
    // Dropping the earlier observer keeps it at one however often the screen appears. The handler
    // lays the bar out again because getBoardViewBottonOriginY depends on the status bar's height.
    base::NotificationCenter::defaultCenter().removeObserver(this, ui::kApplicationWillChangeStatusBarFrameNotification);
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kApplicationWillChangeStatusBarFrameNotification, [weakSelf](const base::Notification&) {
            // The layout is queued and does not run inside the notification, and it reads the
            // bar's status at the moment it runs, not the one from when the observer was added.
            base::mainQueue().async([weakSelf] {
                if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
                    self->animationLayoutBottomBarWithStatus(self->currentBottomBarStatus_, true);
                }
            });
        });
    chatSessionInputBarControl()->emojiButton()->setImage(
        VXKitUtility::imageNamed("chatting_biaoqing_btn_normal", kVexaroResourceBundle));
    // The player ignores this conversation while it is in view; viewWillDisappear takes the
    // setting back.
    VXSystemSoundPlayer::defaultPlayer().setIgnoreConversationType(conversationType_, targetId_);
    // The rows can be gone on return, for instance after the history was cleared in the settings.
    // A button offering to jump to unread rows would then lead nowhere.
    if (conversationDataRepository_.empty() && unReadButton_) {
        removeUnReadButton();
        unReadMessage_ = 0;
    }
    // Counts the older pages loaded since this showing. loadMoreHistoryMessage works out from it
    // whether the first unread message has been reached.
    scrollNum_ = 0;
    // Both ends of the range count, so exactly kUnreadButtonMin unread messages already bring the
    // button.
    if (unReadMessage_ >= kUnreadButtonMin && unReadMessage_ <= kUnreadButtonMax &&
        enableUnreadMessageIcon_) {
        p_setupUnReadMessageView();
    }
    auto& client = VXIMClient::sharedVXIMClient();
    const auto draft =
        client.getTextMessageDraft(static_cast<VXConversationType>(conversationType_), targetId_);
    // The stored draft is erased as soon as its text is in the field. From then on the field holds
    // the one copy, and viewWillDisappear stores it anew.
    if (draft && !draft->empty()) {
        chatSessionInputBarControl()->inputTextView()->setText(*draft);
        (void)client.saveTextMessageDraft(static_cast<VXConversationType>(conversationType_), targetId_,
                                          std::nullopt);
    }
    // Rows may have changed while another screen was in front, so the list is filled again from
    // the repository.
    if (list) list->reloadData();
    isNew_ = 1;
}

// Marks the screen as showing and finishes what needs its final size. viewWillDisappear undoes the
// flag and the observers set here.
void VXConversationViewController::viewDidAppear(bool animated) {
    VXBaseViewController::viewDidAppear(animated);
    isConversationAppear_.store(true);
    observeWhileShowing(true);
    (void)VXIMClient::sharedVXIMClient().clearMessagesUnreadStatus(
        static_cast<VXConversationType>(conversationType_), targetId_);
    auto bar = chatSessionInputBarControl();
    auto textView = bar->inputTextView();
    // With a public service's menu standing in the place of the text field, the restored draft
    // must not pull up the keyboard.
    if (!textView->text().empty() && !(bar->menuContainerView() && !bar->menuContainerView()->isHidden())) {
        // The restored draft: the bar takes its height.
        textView->becomeFirstResponder();
        if (auto delegate = textView->delegate()) delegate->textViewDidChange(*textView);
    }
    if (laidOut_) return;
    // Later showings stop above this line, so a user who comes back finds the list where it was
    // left.
    laidOut_ = true;
    // The first time, at the size its container gave it, the bar rests at the bottom and the
    // list shows its newest message above it.
    layoutBottomBarWithStatus(currentBottomBarStatus_);
    // The new frame has to be laid out first; otherwise the scroll would work with positions from
    // the old height.
    if (conversationMessageCollectionView_) conversationMessageCollectionView_->layoutIfNeeded();
    scrollToBottomAnimated(false);
}

// Runs also when another screen merely covers this one, so it stops and stores things without
// tearing the conversation down; that is left to quitConversationViewAndClear.
void VXConversationViewController::viewWillDisappear(bool animated) {
    VXBaseViewController::viewWillDisappear(animated);
    observeWhileShowing(false);
    VXSystemSoundPlayer::defaultPlayer().resetIgnoreConversation();
    // The unread state is cleared on leaving as well as on entering, because messages that came in
    // while the user was reading have been seen too.
    auto& client = VXIMClient::sharedVXIMClient();
    const auto type = static_cast<VXConversationType>(conversationType_);
    (void)client.clearMessagesUnreadStatus(type, targetId_);
    base::NotificationCenter::defaultCenter().post(kNotificationStopVoicePlayer);
    isConversationAppear_.store(false);
    // Spaces and tabs only make no draft; line breaks are kept.
    const std::string draft =
        base::text::trimSpacesAndTabs(chatSessionInputBarControl()->inputTextView()->text());
    (void)client.saveTextMessageDraft(type, targetId_, draft);
}

// Cuts the screen's ties to the client, the list and the notification center. It can be reached
// from the back button and again from the destructor, and isClear_ makes the second call do
// nothing.
void VXConversationViewController::quitConversationViewAndClear() {
    if (isClear_) return;
    if (conversationType_ == VXConversationTypeChatroom) {
        VXIMClient::sharedVXIMClient().quitChatRoom(
            targetId_, [] {}, [](int) {});
    }
    if (auto list = conversationMessageCollectionView_) {
        // Another holder may keep the list a little longer. With no data source and no delegate it
        // asks this screen nothing more.
        list->setDataSource({});
        list->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>{});
    }
    // Another screen that took the typing reports since keeps them.
    const auto typing = VXTypingStatusService::sharedService().delegate();
    // The cast matters: a class with several bases has a different address for each of them, so
    // the pointers are compared as the same base type. With no delegate set, resetting it again
    // changes nothing.
    if (!typing || typing.get() == static_cast<VXTypingStatusDelegate*>(this)) {
        VXIMClient::sharedVXIMClient().setVXTypingStatusDelegate({});
    }
    // Takes away what was registered under this object, including the status bar observer and the
    // ones for refreshed senders.
    base::NotificationCenter::defaultCenter().removeObserver(this);
    // Besides stopping a second teardown, this makes shouldPopOnBack answer true, so a
    // customer-service screen that has said goodbye can be popped.
    isClear_ = true;
}

// Cleans up but does not leave by itself; the pop is done by backButtonPressed, which calls this
// first.
void VXConversationViewController::leftBarButtonItemPressed() {
    quitConversationViewAndClear();
}

// The common last step of leaving: the hook cleans up, then the screen is taken off its stack,
// wherever in it the screen lies.
void VXConversationViewController::backButtonPressed() {
    // The hook may leave by itself (a subclass pops): a screen gone from its stack is left alone.
    std::shared_ptr<ui::ViewController> keep = shared_from_this();
    // The hook may drop the stack's reference to this screen. The copy in keep makes the lines
    // after it still run on a living object.
    leftBarButtonItemPressed();
    auto nav = navigationController();
    // No navigation controller means that the hook already took the screen off, or that it was not
    // on a stack to begin with.
    if (!nav) return;
    if (nav->topViewController() == keep) {
        nav->popViewControllerAnimated(true);
        return;
    }
    // Covered by a screen it opened (its settings, a profile), as when the service ends the
    // session meanwhile: it goes from under that screen, which stays in view.
    auto stack = nav->viewControllers();
    // From a stack of list, conversation, settings this leaves list and settings. If the screen is
    // not in the stack, erase returns 0 and the stack is not set again.
    if (std::erase(stack, keep) > 0) nav->setViewControllers(stack, false);
}

// False means that the screen handles the back press itself. A customer-service conversation first
// has to stop its session and may ask for a rating; it then leaves through backButtonPressed. Once
// that has set isClear_, the answer is true and the pop goes ahead.
bool VXConversationViewController::shouldPopOnBack() {
    if (conversationType_ != VXConversationTypeCustomerService || isClear_) return true;
    customServiceLeftCurrentViewController();
    return false;
}

// A public service leads to its profile page, the other types to the settings. Both need a stack
// to go on, so without one the tap does nothing.
void VXConversationViewController::rightBarButtonItemClicked() {
    auto nav = navigationController();
    if (!nav) return;
    if (conversationType_ == VXConversationTypeAppPublicService ||
        conversationType_ == VXConversationTypePublicService) {
        auto profile = VXIMClient::sharedVXIMClient().getPublicServiceProfile(conversationType_, targetId_);
        auto screen = std::make_shared<VXPublicServiceProfileViewController>();
        screen->setServiceProfile(profile);
        screen->fromConversation = true;
        nav->pushViewController(screen, true);
        return;
    }
    auto settings = std::make_shared<VXSettingViewController>();
    settings->conversationType = static_cast<VXConversationType>(conversationType_);
    settings->targetId = targetId_;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The settings screen outlives no promise about this one, so the handler holds it weakly. A
    // false result leaves the rows alone.
    settings->clearHistoryCompletion = [weakSelf](bool cleared) {
        if (!cleared) return;
        base::mainQueue().async([weakSelf] {
            auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock());
            if (!self) return;
            // The rows and the list are emptied in the same block, so that the list does not ask
            // for rows that are gone.
            self->conversationDataRepository_.clear();
            if (self->conversationMessageCollectionView_)
                self->conversationMessageCollectionView_->reloadData();
        });
    };
    nav->pushViewController(settings, true);
}

// Shows the alert without buttons for one second and then goes back. The timer holds the alert
// strongly but the screen weakly: should the user leave sooner, the alert is still taken down by
// the other branch.
void VXConversationViewController::loadErrorAlert(const std::string& title) {
    auto alert = ui::AlertView::make(title, "", {}, std::nullopt);
    alert->show();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::Timer::scheduled(1.0, false, [weakSelf, alert](base::Timer&) {
        if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
            self->cancelAlertAndGoBack(alert);
        } else {
            alert->dismissWithClickedButtonIndex(0, false);
        }
    });
}

void VXConversationViewController::cancelAlertAndGoBack(const std::shared_ptr<ui::AlertView>& alert) {
    if (alert) alert->dismissWithClickedButtonIndex(0, false);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// Can be called before or after the bar exists. The type is stored first, so a bar made by the
// next line already starts with it, and applying it once more below gives the same result. Type 1
// shows the record button in place of the text field, type 2 opens the plugin board, and other
// values leave the bar alone.
void VXConversationViewController::setDefaultInputType(int64_t type) {
    defaultInputType_ = type;
    auto bar = chatSessionInputBarControl();
    if (type == 1) {
        bar->inputTextView()->setHidden(true);
        bar->recordButton()->setHidden(false);
    } else if (type == 2) {
        layoutBottomBarWithStatus(2);
    }
}

// --- The unread button and the new-message icon

void VXConversationViewController::p_setupUnReadMessageView() {
    // viewWillAppear can come here again while the count still stands, so a button from an earlier
    // showing is removed first.
    removeUnReadButton();
    auto root = view();
    const double width = root->bounds().width();
    const double top =
        conversationMessageCollectionView_ ? conversationMessageCollectionView_->frame().minY() : 0;
    // This width is provisional; labelAdaptive fits the button to its text at the end.
    auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(width - 124, top + 6, 124, 36));
    button->setBackgroundImage(VXKitUtility::imageNamed("up", kVexaroResourceBundle));
    auto label = std::make_shared<ui::Label>(ui::Rect::make(10, 0, 0, 36));
    label->setText(
        VXKitUtility::formatWithInteger(VXKitLocalizedString("Right_unReadMessage"), unReadMessage_));
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::rgb255(1, 149, 255));
    label->setTextAlignment(ui::TextAlignment::Center);
    button->addSubview(label);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The target is registered under this object because removeUnReadButton later removes it by
    // the same key.
    button->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf](ui::Control&) {
        if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock()))
            self->didTipUnReadButton();
    });
    button->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    root->addSubview(button);
    // The field has to be set before labelAdaptive runs, which skips the button's frame and the
    // arrow while it is empty.
    unReadButton_ = button;
    unReadMessageLabel_ = label;
    labelAdaptive(*label);
}

// Fits the label to its text and the button around it. In a view 320 wide, a text 80 wide puts the
// button at 207 with a width of 118, so its right end lies 5 points past the view's edge. The
// label takes 10 to 90 inside the button and the arrow 95 to 106.
void VXConversationViewController::labelAdaptive(ui::Label& label) {
    const double w =
        VXMessageBaseCell::measureText(label.text(), ui::Font::systemFont(12), {2000, label.frame().height()})
            .width;
    ui::Rect frame = label.frame();
    frame.size.width = w;
    label.setFrame(frame);
    if (!unReadButton_) return;
    ui::Rect buttonFrame = unReadButton_->frame();
    buttonFrame.origin.x = view()->bounds().width() - 23 - w - 10;
    buttonFrame.size.width = w + 38;
    unReadButton_->setFrame(buttonFrame);
    // Each call adds an arrow to the button, so this method belongs to a freshly made button and
    // not to later changes of its text.
    auto arrow = std::make_shared<ui::ImageView>(VXKitUtility::imageNamed("arrow", kVexaroResourceBundle));
    arrow->setFrame(ui::Rect::make(buttonFrame.width() - 23, 13, 11, buttonFrame.height() - 26));
    unReadButton_->addSubview(arrow);
}

// Clears the label's field together with the button's, since the label lives inside the button.
// Other methods take an empty unReadButton_ to mean that no jump to unread rows is on offer.
void VXConversationViewController::removeUnReadButton() {
    if (!unReadButton_) return;
    unReadButton_->removeTarget(this);
    unReadButton_->removeFromSuperview();
    unReadButton_.reset();
    unReadMessageLabel_.reset();
}

// Made at the first request and then kept. The icon starts hidden, and updateUnreadMsgCountLabel
// decides when it shows.
std::shared_ptr<ui::ImageView> VXConversationViewController::unreadRightBottomIcon() {
    if (unreadRightBottomIcon_) return unreadRightBottomIcon_;
    auto root = view();
    auto image = VXKitUtility::imageNamed("conversation_item_unreadcount_icon", kVexaroResourceBundle);
    // If the image cannot be loaded the icon still gets an area of 35 by 35, so the count has a
    // place and can be tapped.
    const ui::Size size = image ? image->size() : ui::Size{35, 35};
    auto icon = std::make_shared<ui::ImageView>(image);
    icon->setFrame(ui::Rect::make(0, 0, size.width, size.height));
    icon->setUserInteractionEnabled(true);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    icon->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& recognizer) {
            if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
                self->tabRightBottomMsgCountIcon(recognizer);
            }
        }));
    icon->setHidden(true);
    // It keeps its place above the bar's bottom-right corner whatever size the view takes.
    icon->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin);
    root->addSubview(icon);
    const ui::Rect bounds = root->bounds();
    // Places the icon's right edge 25 points from the view's and its bottom edge 8 points above
    // the bar at rest. A 35-point icon in a view 375 wide has its center at 375 - 25 - 17.5 =
    // 332.5.
    icon->setCenter(
        {bounds.width() - 25 - size.width / 2, bounds.height() - kInputBarHeight - size.height / 2 - 8});
    unreadRightBottomIcon_ = icon;
    return icon;
}

// The label lives inside the icon, so asking for it creates the icon too, and hiding the icon
// hides the count.
std::shared_ptr<ui::Label> VXConversationViewController::unReadNewMessageLabel() {
    if (unReadNewMessageLabel_) return unReadNewMessageLabel_;
    auto icon = unreadRightBottomIcon();
    auto label = std::make_shared<ui::Label>(icon->bounds());
    label->setBackgroundColor(ui::Color::white(0, 0));
    label->setFont(ui::Font::systemFont(12));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white());
    label->setCenter({icon->bounds().width() / 2, icon->bounds().height() / 2 - 2});
    icon->addSubview(label);
    unReadNewMessageLabel_ = label;
    return label;
}

// Builds the list and its loading header once; an existing list ends the call, so rows and
// delegates are not set up twice.
void VXConversationViewController::initializedSubViews() {
    if (conversationMessageCollectionView_) return;
    customFlowLayout_ = std::make_shared<ui::CollectionViewFlowLayout>();
    customFlowLayout_->minimumLineSpacing = 0;
    customFlowLayout_->minimumInteritemSpacing = 0;
    customFlowLayout_->sectionInset = {};
    customFlowLayout_->scrollDirection = ui::CollectionViewScrollDirection::Vertical;

    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    // The navigation controller already places this view below its bar.
    const ui::Rect bounds = root->bounds();
    // The list leaves the bar its room at the bottom.
    const ui::Rect listFrame =
        ui::Rect::make(0, 0, bounds.width(), std::max(0.0, bounds.height() - kInputBarHeight));
    // The height was held at zero or above, because a view that has no size yet would otherwise
    // give a negative one.
    auto list = std::make_shared<ui::CollectionView>(listFrame, customFlowLayout_);
    list->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    list->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    list->showsHorizontalScrollIndicator = false;
    list->alwaysBounceVertical = true;
    // Set before the cells are registered, since registerClass drops a registration while this
    // field is empty.
    conversationMessageCollectionView_ = list;

    // The loading spinner waits above the first row, seen only while the list is pulled down.
    collectionViewHeader_ =
        std::make_shared<VXConversationCollectionViewHeader>(ui::Rect::make(0, -40, bounds.width(), 40));
    collectionViewHeader_->setTag(kCollectionViewHeaderTag);
    collectionViewHeader_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    list->addSubview(collectionViewHeader_);

    // An identifier has to be registered before a cell is asked for under it. The names are those
    // that identifierFor returns, plus the unknown cell, which the default hook uses.
    registerCell<VXTextMessageCell>(kTextCellIdentifier);
    registerCell<VXRichContentMessageCell>(kRichCellIdentifier);
    registerCell<VXUnknownMessageCell>(kUnknownCellIdentifier);
    registerCell<VXOldMessageNotificationMessageCell>(kOldMessageCellIdentifier);
    registerCell<VXImageMessageCell>(kImageCellIdentifier);
    registerCell<VXVoiceMessageCell>(kVoiceCellIdentifier);
    registerCell<VXLocationMessageCell>(kLocationCellIdentifier);
    registerCell<VXTipMessageCell>(kTipCellIdentifier);
    registerCell<VXPublicServiceMultiImgTxtCell>(kPublicServiceMultiCellIdentifier);
    registerCell<VXPublicServiceImgTxtMsgCell>(kPublicServiceSingleCellIdentifier);

    // The list gets this screen as data source and delegate, which needs a shared_ptr owner, so
    // this cannot run from a constructor.
    auto self = std::static_pointer_cast<VXConversationViewController>(shared_from_this());
    list->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    list->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    root->addSubview(list);
}

// --- Input bar and boards

std::shared_ptr<VXChatSessionInputBarControl> VXConversationViewController::chatSessionInputBarControl() {
    // The bar is made at the first request, which also loads the view. Many methods call this
    // getter, so the order in which they run does not matter.
    if (chatSessionInputBarControl_) return chatSessionInputBarControl_;
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto bar = VXChatSessionInputBarControl::make(
        ui::Rect::make(0, bounds.height() - kInputBarHeight, bounds.width(), kInputBarHeight), root, 0, 0);
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    bar->setDelegate(std::static_pointer_cast<VXChatSessionInputBarControlDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    bar->setClientView(root);
    // Stored before the default input type is applied: layoutBottomBarWithStatus asks for the bar
    // again, and with the field still empty it would make another one, without end.
    chatSessionInputBarControl_ = bar;
    root->addSubview(bar);
    if (defaultInputType_ == 1) {
        bar->inputTextView()->setHidden(true);
        bar->recordButton()->setHidden(false);
    } else if (defaultInputType_ == 2) {
        layoutBottomBarWithStatus(2);
    }
    return bar;
}

// Gives the bottom edge that the bar and the boards are placed from. A view 600 high gives 600
// normally and 580 during a call.
double VXConversationViewController::getBoardViewBottonOriginY() {
    // The view already ends at the screen's usable bottom edge; a call's taller status bar
    // pushes everything 20 points up.
    double bottom = view()->bounds().height();
    if (ui::Application::shared().statusBarHeight() >= ui::Application::kInCallStatusBarHeight) {
        bottom -= ui::Application::kInCallStatusBarHeight - ui::Application::kStatusBarHeight;
    }
    return bottom;
}

namespace {

// A board waits hidden, as wide as the view, with its top at the area's bottom edge.
template <class Board>
void placeHiddenBoard(Board& board, ui::View& root, double bottomOriginY) {
    // Hidden and just below the area is the resting state; layoutBottomBarWithStatus moves the
    // board up and shows it.
    board.setHidden(true);
    board.setFrame(ui::Rect::make(0, bottomOriginY, root.bounds().width(),
                                  VXConversationViewController::kBoardHeight));
    board.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
}

// Conversations with many members or a service get no call.
bool offersVoiceCall(unsigned type) {
    // Unlisted types, the private conversation among them, do get the call, so a new type with
    // many members has to be added to the list.
    switch (type) {
        case VXConversationTypeDiscussion:
        case VXConversationTypeGroup:
        case VXConversationTypeChatroom:
        case VXConversationTypeCustomerService:
        case VXConversationTypeAppPublicService:
        case VXConversationTypePublicService:
            return false;
        default:
            return true;
    }
}

}  // namespace

// Calling this creates the board, so code that merely wants to hide it must use the field
// emojiBoardView_, which may be empty.
std::shared_ptr<VXEmojiBoardView> VXConversationViewController::emojiBoardView() {
    if (emojiBoardView_) return emojiBoardView_;
    auto root = view();
    const double bottom = getBoardViewBottonOriginY();
    auto board = VXEmojiBoardView::make(ui::Rect::make(0, bottom, root->bounds().width(), kBoardHeight));
    placeHiddenBoard(*board, *root, bottom);
    board->delegate = std::static_pointer_cast<VXEmojiViewDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this()));
    emojiBoardView_ = board;
    root->addSubview(board);
    return board;
}

// Made once, at the first request, so the choice of items follows the conversation type set at
// that time.
std::shared_ptr<VXPluginBoardView> VXConversationViewController::pluginBoardView() {
    if (pluginBoardView_) return pluginBoardView_;
    auto root = view();
    const double bottom = getBoardViewBottonOriginY();
    auto board = VXPluginBoardView::make(ui::Rect::make(0, bottom, root->bounds().width(), kBoardHeight));
    struct Plugin {
        const char* image;
        const char* titleKey;
        int tag;
    };
    static constexpr Plugin kPlugins[] = {
        {"actionbar_picture_icon", "Album", kPluginAlbumTag},
        {"actionbar_camera_icon", "Photo", kPluginCameraTag},
        {"actionbar_location_icon", "Location", kPluginLocationTag},
        {"actionbar_call_icon", "Audio", kPluginAudioTag},
    };
    // Counts the items really inserted and not the table's entries, so a skipped one leaves no
    // gap. A private conversation gets positions 0 to 3, a group 0 to 2.
    int index = 0;
    for (const auto& plugin : kPlugins) {
        if (plugin.tag == kPluginAudioTag && !offersVoiceCall(conversationType_)) continue;
        board->insertItemWithImage(VXKitUtility::imageNamed(plugin.image, kVexaroResourceBundle),
                                   VXKitLocalizedString(plugin.titleKey), index++, plugin.tag);
    }
    placeHiddenBoard(*board, *root, bottom);
    board->pluginBoardDelegate = std::static_pointer_cast<VXPluginBoardViewDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this()));
    pluginBoardView_ = board;
    root->addSubview(board);
    return board;
}

// A registration made before initializedSubViews has created the list is dropped without notice,
// so extra cells must be registered after that.
void VXConversationViewController::registerClass(ui::CollectionView::CellFactory factory,
                                                 const std::string& identifier) {
    if (conversationMessageCollectionView_) {
        conversationMessageCollectionView_->registerClass(std::move(factory), identifier);
    }
}

// --- History

std::shared_ptr<VXMessageModel> VXConversationViewController::modelFromMessage(
    const std::shared_ptr<VXMessage>& message) const {
    // For messages read from history. A message that arrives live is turned into a model by
    // appendAndDisplayMessage directly and so keeps its rating buttons.
    auto model = VXMessageModel::modelWithMessage(*message);
    // Older answers of the robot can no longer be rated.
    if (auto service = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(model)) service->disableEvaluate();
    return model;
}

// Fills the empty list with the first page. A failed read counts as an empty page and leaves a
// screen without rows.
void VXConversationViewController::loadLatestHistoryMessage() {
    const auto messages = VXIMClient::sharedVXIMClient().getLatestMessages(
        static_cast<VXConversationType>(conversationType_), targetId_, kHistoryPageSize);
    // Newest first: each goes on top, so the rows end oldest first.
    for (const auto& message : messages.value_or(VXIMClient::VXMessageList{})) {
        if (message) pushOldMessageModel(modelFromMessage(message));
    }
    // Has to wait until the whole page is in: whether a row gets a time stamp depends on the row
    // above it.
    figureOutAllConversationDataRepository();
    if (!conversationMessageCollectionView_) return;
    conversationMessageCollectionView_->reloadData();
}

// Makes the row that separates read from unread messages. It is built from a message with the id
// -1 that exists on this screen alone, and the model then gets the id of the row below.
std::shared_ptr<VXMessageModel> VXConversationViewController::makeDivider(int64_t messageIdBelow) const {
    auto message = VXMessage::initWithType(static_cast<VXConversationType>(conversationType_), targetId_,
                                           VXMessageDirectionSend, -1,
                                           std::make_shared<VXOldMessageNotificationMessage>());
    message->receivedTime = 0;
    auto divider = VXMessageModel::modelWithMessage(*message);
    // With the borrowed id a divider at the head of the list still works as the starting point for
    // the next older page, because the loading methods read the id of the first row.
    divider->messageId = messageIdBelow;
    return divider;
}

// Puts one older page above the rows, adds the divider if that page reaches the first unread
// message, and keeps the reader's place. The scroll position is set last, as it depends on the
// reloaded list.
void VXConversationViewController::loadMoreHistoryMessage() {
    // The first row is the oldest one, so its id tells where the next page starts. An empty list
    // passes -1.
    const int64_t oldest =
        conversationDataRepository_.empty() ? -1 : conversationDataRepository_.front()->messageId;
    const auto page = VXIMClient::sharedVXIMClient()
                          .getHistoryMessages(static_cast<VXConversationType>(conversationType_), targetId_,
                                              oldest, kHistoryPageSize)
                          .value_or(VXIMClient::VXMessageList{});
    for (const auto& message : page) {
        if (message) pushOldMessageModel(modelFromMessage(message));
    }
    ++scrollNum_;
    // The pages now reach back to the first unread message.
    if (unReadMessage_ < scrollNum_ * kHistoryPageSize + kHistoryPageSize) {
        // With a page size of 10, 15 unread messages are reached after one pull, since 15 < 1 * 10
        // + 10; 20 need a second one. The button shows that the user has not jumped there already.
        if (unReadButton_ && enableUnreadMessageIcon_) {
            const int64_t rows = static_cast<int64_t>(conversationDataRepository_.size());
            // Counts back from the end past the rows appended on this screen and then past the
            // unread ones. With 20 rows, 2 of them appended and 15 unread, the first unread row is
            // at 3, and the divider goes in front of it.
            const int64_t at = rows - sendOrReciveMessageNum_ - unReadMessage_;
            // The result can be negative, as messages that make no row are counted as unread too.
            // No divider is set then.
            if (at >= 0 && at < rows) {
                conversationDataRepository_.insert(conversationDataRepository_.begin() + at,
                                                   makeDivider(conversationDataRepository_[at]->messageId));
            }
            removeUnReadButton();
        }
        // From now on the test above passes at every pull, but with the button gone no second
        // divider is added.
        unReadMessage_ = 0;
    }
    // The row that headed the list now has a neighbour above it, so its time stamp may have to go.
    figureOutAllConversationDataRepository();
    auto list = conversationMessageCollectionView_;
    if (!list) return;
    list->reloadData();
    scrollAfterOlderPage(page.size());
}

// The newest row of the new page goes to the top: the rows the user was reading stay just
// below it.
void VXConversationViewController::scrollAfterOlderPage(size_t pageSize) {
    auto list = conversationMessageCollectionView_;
    // A page without messages leaves the list where it is, and so does a page that gave far fewer
    // rows than messages.
    if (!list || conversationDataRepository_.empty() || pageSize < 1 ||
        conversationDataRepository_.size() + 1 < pageSize) {
        return;
    }
    // After the reload the rows have no positions until the list is laid out, and the scroll needs
    // them. In a page of 10 the newest message is at index 9, which is why 1 is taken off the
    // size.
    list->layoutIfNeeded();
    list->scrollToItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(pageSize) - 1, 0),
                                  ui::CollectionViewScrollPositionTop, false);
}

// Fetches the remaining unread messages in one go, where loadMoreHistoryMessage goes page by page,
// then marks the top with a divider and scrolls there.
void VXConversationViewController::didTipUnReadButton() {
    // The button leaves the view at once, but its field stays set, because the divider below
    // depends on it. removeUnReadButton clears it afterwards.
    if (unReadButton_) unReadButton_->removeFromSuperview();
    const int64_t oldest =
        conversationDataRepository_.empty() ? -1 : conversationDataRepository_.front()->messageId;
    // The first page already holds kHistoryPageSize of them.
    const int64_t count = unReadMessage_ - kHistoryPageSize;
    // With a page size of 10 and 35 unread messages, 25 more are read; with 10 or fewer the first
    // page already has them.
    if (count > 0) {
        const auto older = VXIMClient::sharedVXIMClient().getHistoryMessages(
            static_cast<VXConversationType>(conversationType_), targetId_, oldest, static_cast<int>(count));
        for (const auto& message : older.value_or(VXIMClient::VXMessageList{})) {
            if (message) pushOldMessageModel(modelFromMessage(message));
        }
    }
    unReadMessage_ = 0;
    // Just enough messages were loaded to reach the first unread one, so the divider belongs at
    // the very top.
    if (unReadButton_ && enableUnreadMessageIcon_ && !conversationDataRepository_.empty()) {
        conversationDataRepository_.insert(conversationDataRepository_.begin(),
                                           makeDivider(conversationDataRepository_.front()->messageId));
    }
    removeUnReadButton();
    figureOutAllConversationDataRepository();
    auto list = conversationMessageCollectionView_;
    if (!list) return;
    list->reloadData();
    if (!conversationDataRepository_.empty()) {
        // The new rows need their positions before the list can scroll to the first of them.
        list->layoutIfNeeded();
        list->scrollToItemAtIndexPath(ui::IndexPath::forItem(0, 0), ui::CollectionViewScrollPositionTop,
                                      true);
    }
}

// Keeps a message from getting two rows when it comes both with a history page and as a live one.
bool VXConversationViewController::isListed(int64_t messageId) const {
    for (const auto& row : conversationDataRepository_) {
        if (row->messageId == messageId) return true;
    }
    return false;
}

// Inserts at the front, so a page must be passed newest first. A model that makes no row, or whose
// id is listed already, is dropped silently.
void VXConversationViewController::pushOldMessageModel(const std::shared_ptr<VXMessageModel>& model) {
    if (!model || !isListable(*model) || isListed(model->messageId)) return;
    // A sender's name is shown on received rows alone, and there it follows the screen's setting.
    model->isDisplayNickname =
        model->messageDirection == VXMessageDirectionReceive ? displayUserNameInCell_ : false;
    conversationDataRepository_.insert(conversationDataRepository_.begin(), model);
}

// Tells whether a row was really added. The caller needs the answer, as it may count and insert a
// row in the list only then.
bool VXConversationViewController::appendMessageModel(const std::shared_ptr<VXMessageModel>& model) {
    if (!model) return false;
    // Rows the screen made itself (not stored) always go in.
    if (model->messageId != -1 && (isListed(model->messageId) || !isListable(*model))) return false;
    model->isDisplayNickname =
        model->messageDirection == VXMessageDirectionReceive ? displayUserNameInCell_ : false;
    conversationDataRepository_.push_back(model);
    return true;
}

// Adds one live message at the end: time stamp, row, list, and then a scroll if the reader is near
// the bottom.
void VXConversationViewController::appendAndDisplayMessage(const std::shared_ptr<VXMessage>& message) {
    if (!message) return;
    auto model = VXMessageModel::modelWithMessage(*message);
    // Must come before the append. It compares with the last row, which afterwards would be this
    // model itself.
    figureOutLatestModel(model);
    if (!appendMessageModel(model)) return;
    // loadMoreHistoryMessage subtracts this count, since these rows lie below the ones that were
    // unread when the screen opened.
    ++sendOrReciveMessageNum_;
    auto list = conversationMessageCollectionView_;
    if (!list) return;
    const int rows = static_cast<int>(conversationDataRepository_.size());
    // A single insert fits only if the list knows exactly one row fewer than the repository. In
    // other cases the whole list is read again.
    if (rows == list->numberOfItemsInSection(0) + 1) {
        list->insertItemsAtIndexPaths({ui::IndexPath::forItem(rows - 1, 0)});
        list->layoutIfNeeded();
        // Asked after the new row is laid out, so its height counts too. A reader further up is
        // left in place, and a pending request to scroll stays set until it is served here.
        if (isAtTheBottomOfTableView() || isNeedScrollToButtom_) {
            scrollToBottomAnimated(true);
            isNeedScrollToButtom_ = false;
        }
    } else {
        std::fprintf(stderr, "Error, datasource and collectionview are inconsistent!!\n");
        list->reloadData();
    }
}

// Decides for every row whether it carries a time stamp: the first one does, a later one when it
// is more than kTimeStampGap away from the row above, a divider in no case. Heights already cached
// are corrected along the way, so this can run after each change of the rows.
void VXConversationViewController::figureOutAllConversationDataRepository() {
    for (size_t i = 0; i < conversationDataRepository_.size(); ++i) {
        VXMessageModel& model = *conversationDataRepository_[i];
        bool show = i == 0;
        if (!show) {
            const int64_t gap = messageTime(model) - messageTime(*conversationDataRepository_[i - 1]);
            // Send times and arrival times are mixed here, so a row can be earlier than the one
            // above it. The absolute value lets a jump backwards count as well.
            show = std::llabs(gap) > kTimeStampGap;
        }
        show = show && !isDivider(model);
        // A cached height follows the stamp both ways (a divider's 40 has no stamp in it).
        if (show != model.isDisplayMessageTime && model.cellSize.height > 0 && !isDivider(model)) {
            // A row cached at 75 with its stamp becomes 45 without it. A height of 0 means not
            // measured yet and is left to sizeForItem.
            model.cellSize.height += show ? kTimeStampHeight : -kTimeStampHeight;
        }
        model.isDisplayMessageTime = show;
    }
}

// The same rule for a single model that is not in the rows yet. It has no cached height to
// correct.
void VXConversationViewController::figureOutLatestModel(const std::shared_ptr<VXMessageModel>& model) {
    if (!model) return;
    if (conversationDataRepository_.empty()) {
        model->isDisplayMessageTime = true;
        return;
    }
    const int64_t gap = messageTime(*model) - messageTime(*conversationDataRepository_.back());
    model->isDisplayMessageTime = std::llabs(gap) > kTimeStampGap;
}

// The index comes from the list's own count and not from the repository, so it refers to a row the
// list knows. With fewer than two rows there is no scrolling.
void VXConversationViewController::scrollToBottomAnimated(bool animated) {
    auto list = conversationMessageCollectionView_;
    if (!list || list->numberOfSections() < 1) return;
    const int count = list->numberOfItemsInSection(0);
    if (count < 2) return;
    list->scrollToItemAtIndexPath(ui::IndexPath::forItem(count - 1, 0), ui::CollectionViewScrollPositionBottom,
                                  animated);
}

// Allows 200 points of slack. With content 1000 high in a frame of 500, an offset of 300 or more
// counts as the bottom. Content that fits the frame, or a missing list, counts as well.
bool VXConversationViewController::isAtTheBottomOfTableView() {
    auto list = conversationMessageCollectionView_;
    if (!list) return true;
    const double content = list->contentSize().height;
    const double frame = list->frame().height();
    if (content <= frame) return true;
    return list->contentOffset().y + 200 >= content - frame;
}

// Cuts a whole block once the limit is passed, so the next rows do not each cause another cut and
// reload. kRowsCut must not be larger than kRowLimit, or the erase would run past the end.
void VXConversationViewController::removeOldestRowsPastLimit() {
    if (conversationDataRepository_.size() <= kRowLimit) return;
    conversationDataRepository_.erase(conversationDataRepository_.begin(),
                                      conversationDataRepository_.begin() + kRowsCut);
    if (conversationMessageCollectionView_) conversationMessageCollectionView_->reloadData();
}

// Dividers are skipped because they share the id of the row below and come first in the search;
// without the test a deletion or reload would hit the divider.
std::optional<size_t> VXConversationViewController::findDataIndexFromMessageList(
    const VXMessageModel& model) const {
    for (size_t i = 0; i < conversationDataRepository_.size(); ++i) {
        const auto& row = *conversationDataRepository_[i];
        if (row.messageId == model.messageId && !isDivider(row)) return i;
    }
    return std::nullopt;
}

// The visible paths are not taken to be in order, so the lowest one is searched for, by section
// first and then by row.
std::optional<ui::IndexPath> VXConversationViewController::getLastIndexPathForVisibleItems() {
    auto list = conversationMessageCollectionView_;
    if (!list) return std::nullopt;
    const auto visible = list->indexPathsForVisibleItems();
    if (visible.empty()) return std::nullopt;
    return *std::max_element(visible.begin(), visible.end(),
                             [](const ui::IndexPath& a, const ui::IndexPath& b) {
                                 return a.section != b.section ? a.section < b.section : a.row < b.row;
                             });
}

void VXConversationViewController::checkVisiableCell() {
    const auto last = getLastIndexPathForVisibleItems();
    const int64_t rows = static_cast<int64_t>(conversationDataRepository_.size());
    // The new messages are the last rows: with 50 rows and 3 new ones they start at 47, so a
    // visible row 47 or lower down means the reader has reached them and the count goes back to
    // zero.
    if (!last || last->row >= rows - unreadNewMsgCount_ || isAtTheBottomOfTableView()) {
        unreadNewMsgCount_ = 0;
        updateUnreadMsgCountLabel();
    }
}

// The count is written out up to 99 and shown as 99+ from 100 on. At zero the text is left alone,
// as the hidden icon covers it.
void VXConversationViewController::updateUnreadMsgCountLabel() {
    auto icon = unreadRightBottomIcon();
    if (unreadNewMsgCount_ == 0) {
        icon->setHidden(true);
        return;
    }
    icon->setHidden(false);
    unReadNewMessageLabel()->setText(unreadNewMsgCount_ >= 100 ? std::string("99+")
                                                               : std::to_string(unreadNewMsgCount_));
}

// The list may ask for a path that the repository no longer has. Callers get null for it and must
// check.
std::shared_ptr<VXMessageModel> VXConversationViewController::modelAt(const ui::IndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(conversationDataRepository_.size())) return nullptr;
    return conversationDataRepository_[indexPath.row];
}

// --- Cells

int VXConversationViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(conversationDataRepository_.size());
}

// Takes a cell from the list or from one of the hooks, then fills it and connects it to this
// screen. A cell that is not a VXMessageBaseCell goes back as the hook made it.
std::shared_ptr<ui::CollectionViewCell> VXConversationViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto model = modelAt(indexPath);
    if (!model) return nullptr;
    // Set again at each display, so a change of displayUserNameInCell_ also reaches rows that were
    // loaded before it.
    model->isDisplayNickname =
        model->messageDirection == VXMessageDirectionReceive ? displayUserNameInCell_ : false;

    std::shared_ptr<ui::CollectionViewCell> cell;
    const std::string identifier = identifierFor(model->content);
    // A model without content has no identifier either, so this case must be tested before the
    // empty identifier.
    if (!model->content && VXIM::sharedVXIM().showUnkownMessage()) {
        cell = vxUnkownConversationCollectionViewCellForItemAtIndexPath(collectionView, indexPath);
    } else if (identifier.empty()) {
        cell = vxConversationCollectionViewCellForItemAtIndexPath(collectionView, indexPath);
    } else {
        cell = collectionView.dequeueReusableCellWithReuseIdentifier(identifier, indexPath);
    }
    auto messageCell = std::dynamic_pointer_cast<VXMessageBaseCell>(cell);
    if (!messageCell) return cell;
    auto self = std::static_pointer_cast<VXConversationViewController>(shared_from_this());
    // A cell from a hook has been given its model there; only the screen's own cells still need
    // it.
    if (!identifier.empty()) messageCell->setDataModel(model);
    // Article cells report their taps through a separate delegate. A divider gets none.
    if (auto article = std::dynamic_pointer_cast<VXPublicServiceArticleCell>(cell)) {
        article->setPublicServiceDelegate(std::static_pointer_cast<VXPublicServiceMessageCellDelegate>(self));
    } else if (!isDivider(*model)) {
        messageCell->setDelegate(std::static_pointer_cast<VXMessageCellDelegate>(self));
    }
    if (VXIM::sharedVXIM().enableReadReceipt()) messageCell->setIsDisplayReadStatus(true);
    // The hooks run last, so what they change on the cell is not overwritten by the setup above.
    willDisplayConversationTableCell(*messageCell, indexPath);
    willDisplayMessageCell(*messageCell, indexPath);
    return cell;
}

// The fallback for contents without a cell of their own: the unknown cell, filled right here
// because the caller does not do it for hook cells.
std::shared_ptr<ui::CollectionViewCell> VXConversationViewController::vxConversationCollectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kUnknownCellIdentifier, indexPath);
    if (auto messageCell = std::dynamic_pointer_cast<VXMessageBaseCell>(cell)) messageCell->setDataModel(modelAt(indexPath));
    return cell;
}

std::shared_ptr<ui::CollectionViewCell>
VXConversationViewController::vxUnkownConversationCollectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    // The qualified name calls this class's own version, so a subclass that overrides the other
    // hook does not get messages of an unknown type by this route.
    return VXConversationViewController::vxConversationCollectionViewCellForItemAtIndexPath(collectionView,
                                                                                            indexPath);
}

// --- Sizes

ui::Size VXConversationViewController::vxConversationCollectionViewSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath&) {
    // A fixed height without a time stamp; sizeForItem adds that itself.
    return {collectionView.bounds().width(), 65};
}

ui::Size VXConversationViewController::vxUnkownConversationCollectionViewSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    // Qualified for the same reason as the cell hook: an override for known contents is passed
    // over.
    return VXConversationViewController::vxConversationCollectionViewSizeForItemAtIndexPath(collectionView,
                                                                                            indexPath);
}

std::optional<ui::Size> VXConversationViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, const ui::IndexPath& indexPath) {
    return sizeForItem(collectionView, indexPath);
}

// Rows are measured once and kept in the model's cellSize; the text rows of a customer-service
// conversation are measured every time, as their rating buttons may have gone.
//
// A bubble row: the content's height (text in the chat font within the width the bubble
// leaves, at least 35; image thumbnail, halved when wider than 121; voice 36; location 103.5;
// article title in width 200 plus 90), 20 more for a received message with the sender's name,
// at least the portrait's height, plus 20, plus 30 with a time stamp. A divider is 40 high;
// contents without a cell of the screen's take the hook's height, plus 30 with a time stamp.
ui::Size VXConversationViewController::sizeForItem(ui::CollectionView& collectionView,
                                                   const ui::IndexPath& indexPath) {
    auto model = modelAt(indexPath);
    const double width = collectionView.frame().width();
    // A path past the rows gets height 0 instead of a read outside the vector.
    if (!model) return {width, 0};
    const auto& content = model->content;
    const bool measuredAlways = model->conversationType == VXConversationTypeCustomerService &&
                                std::dynamic_pointer_cast<VXTextMessage>(content) != nullptr;
    // A height of 0 serves as the mark for not measured. Code that changes a row's look resets
    // cellSize to force a new measurement.
    if (model->cellSize.height > 0 && !measuredAlways) return model->cellSize;

    const double stamp = model->isDisplayMessageTime ? kTimeStampHeight : 0;
    if (isExactly<VXOldMessageNotificationMessage>(content)) {
        model->cellSize = {width, 40};
        return model->cellSize;
    }
    if (isExactly<VXDiscussionNotificationMessage>(content) ||
        isExactly<VXInformationNotificationMessage>(content)) {
        const std::string text = VXKitUtility::formatMessage(content.get()).value_or("");
        // The text is measured 60 points narrower than the list, and never below zero while the
        // list has no width. A text 15 high with a time stamp gives 15 + 25 + 30 = 70.
        const double textHeight =
            VXMessageBaseCell::measureText(text, ui::Font::systemFont(12.5), {std::max(0.0, width - 60), 0})
                .height;
        model->cellSize = {width, std::ceil(textHeight) + 25 + stamp};
        return model->cellSize;
    }
    if (isExactly<VXPublicServiceMultiRichContentMessage>(content)) {
        const auto& articles = static_cast<const VXPublicServiceMultiRichContentMessage&>(*content);
        model->cellSize = {width,
                           VXPublicServiceMultiImgTxtCell::getCellHeight(articles, width) + 20 + stamp};
        return model->cellSize;
    }
    if (isExactly<VXPublicServiceRichContentMessage>(content)) {
        // No extra 20 is added here, unlike for the cell with several articles above.
        model->cellSize = {width, VXPublicServiceImgTxtMsgCell::getCellHeight(*model, width) + stamp};
        return model->cellSize;
    }
    const ui::Size portrait = VXIM::sharedVXIM().globalMessagePortraitSize();
    double height = 0;
    if (isExactly<VXTextMessage>(content)) {
        const double textHeight = VXTextMessageCell::measureMessageText(*model, width).height;
        // A text 16.3 high is rounded up to 17 and gives 32, which the lower limit raises to 35; a
        // text 40 high gives 55.
        height = std::max(35.0, std::ceil(textHeight) + 15);
        auto service = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(model);
        // Extra room while the robot's answer can still be rated. It disappears on the next
        // measurement after disableEvaluate.
        if (service && service->isNeedEvaluate()) height += 10;
    } else if (isExactly<VXImageMessage>(content)) {
        const auto thumbnail = static_cast<const VXImageMessage&>(*content).thumbnailImage();
        // Without a thumbnail the height stays 0 here, and the portrait's height takes over
        // further down.
        if (thumbnail) height = VXImageMessageCell::displaySizeOfThumbnail(thumbnail->size()).height;
    } else if (isExactly<VXVoiceMessage>(content)) {
        height = 36;
    } else if (isExactly<VXLocationMessage>(content)) {
        height = 103.5;
    } else if (isExactly<VXRichContentMessage>(content)) {
        const auto& title = static_cast<const VXRichContentMessage&>(*content).title;
        height = VXMessageBaseCell::measureText(title.value_or(""), ui::Font::systemFont(16), {200, 0}).height + 90;
    } else {
        ui::Size size =
            !content && VXIM::sharedVXIM().showUnkownMessage()
                ? vxUnkownConversationCollectionViewSizeForItemAtIndexPath(collectionView, indexPath)
                : vxConversationCollectionViewSizeForItemAtIndexPath(collectionView, indexPath);
        size.height += stamp;
        // Returned without being cached, so a hook is asked again each time and may change its
        // answer.
        return size;
    }
    if (model->isDisplayNickname && model->messageDirection == VXMessageDirectionReceive) height += 20;
    // A 35-point text with the sender's name makes 55. Beside a portrait 40 high that becomes 75,
    // or 105 with a time stamp.
    height = std::max(height, portrait.height) + 20;
    model->cellSize = {width, height + stamp};
    return model->cellSize;
}

// --- Scrolling

void VXConversationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // A count left from before is still cleared by scrolling after the icon has been switched off.
    if (enableNewComingMessageIcon_ || unreadNewMsgCount_ != 0) checkVisiableCell();
    if (!collectionViewHeader_) return;
    // The spinner shows while the list is pulled down past its top.
    if (scrollView.contentOffset().y < -5) {
        collectionViewHeader_->startAnimating();
    } else {
        collectionViewHeader_->stopAnimating();
        // The lock set by scrollViewDidEndDragging opens when the list is back near its top, so
        // one pull loads one page.
        isLoading_ = false;
    }
}

// Starting to drag the list puts away the keyboard or an open board.
void VXConversationViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (currentBottomBarStatus_ != 0) layoutBottomBarWithStatus(0);
}

void VXConversationViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    // Offsets are negative while the list is pulled past its top: released at -20 it loads a page,
    // at -10 it springs back without one.
    if (scrollView.contentOffset().y >= -15 || isLoading_) return;
    isLoading_ = true;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // Registered under this object so that the destructor can cancel it with cancelPerforms.
    base::performAfterDelay(this, 0.4, [weakSelf] {
        if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
            self->loadMoreHistoryMessage();
        }
    });
}

// --- Bottom bar

void VXConversationViewController::layoutBottomBarWithStatus(int64_t status) {
    // Gives the bar its place for a status and the list the room above it, without animation: 0
    // and 4 are at rest, 1 above the keyboard, 2 above the plugin board, 3 above the emoji board.
    // Boards and keyboard exclude one another, so each case puts away what it does not use.
    auto bar = chatSessionInputBarControl();
    auto root = view();
    const double bottom = getBoardViewBottonOriginY();
    const ui::Rect barFrame = bar->frame();
    if (status != 1) bar->inputTextView()->resignFirstResponder();
    // Works on the fields and not on the getters, so hiding a board that was not opened yet does
    // not create it. Showing goes through the getters.
    auto hide = [](const std::shared_ptr<ui::View>& board) {
        if (board) board->setHidden(true);
    };
    auto show = [&](const std::shared_ptr<ui::View>& board) {
        board->setHidden(false);
        board->setFrame(ui::Rect::make(0, bottom - kBoardHeight, root->bounds().width(), kBoardHeight));
    };
    double y = barFrame.minY();
    switch (status) {
        case 0:
        case 4:
            hide(emojiBoardView_);
            hide(pluginBoardView_);
            // Two positions are kept: the original one is for a bar of normal height, while y
            // allows for a bar that has grown with its text. If the normal height is 50 and the
            // bar now has 70, a bottom edge of 600 gives 550 and 530.
            bar->setOriginalPositionY(bottom - kInputBarHeight);
            y = bottom - barFrame.height();
            break;
        case 1:
            hide(emojiBoardView_);
            hide(pluginBoardView_);
            bar->setOriginalPositionY(bottom - kInputBarHeight - keyboardFrame_.height());
            // Worked out from the text field's present height, not the bar's frame. A field of 36
            // over a keyboard of 250 puts the bar at 600 - 50 - 250 = 300 when the bottom edge is
            // 600.
            y = bottom - (bar->inputTextview_height() + 14) - keyboardFrame_.height();
            break;
        case 2:
        case 3: {
            hide(status == 2 ? std::static_pointer_cast<ui::View>(emojiBoardView_)
                             : std::static_pointer_cast<ui::View>(pluginBoardView_));
            show(status == 2 ? std::static_pointer_cast<ui::View>(pluginBoardView())
                             : std::static_pointer_cast<ui::View>(emojiBoardView()));
            bar->setOriginalPositionY(bottom - kInputBarHeight - kBoardHeight);
            y = bottom - barFrame.height() - kBoardHeight;
            break;
        }
        // An unlisted status leaves the bar where it stands, though it is still recorded below.
        default:
            break;
    }
    if (auto list = conversationMessageCollectionView_) {
        ui::Rect listFrame = list->frame();
        // The list ends exactly where the bar begins. The limit at zero covers a view too small to
        // hold both.
        listFrame.size.height = std::max(0.0, y - listFrame.minY());
        list->setFrame(listFrame);
    }
    bar->setFrame(ui::Rect::make(barFrame.minX(), y, barFrame.width(), barFrame.height()));
    bar->setCurrentPositionY(y);
    currentBottomBarStatus_ = status;
    // The list has just changed its height, so the newest row could now lie behind the bar or
    // above a gap; scrolling to the end puts it back in view.
    scrollToBottomAnimated(false);
}

// Prepares the icon, the flags and the board, then lets layoutBottomBarWithStatus do the moving,
// either inside an animation or directly.
void VXConversationViewController::animationLayoutBottomBarWithStatus(int64_t status, bool animated) {
    if (status == 0) {
        isClickEmojiButton_ = false;
        isClickAddButton_ = false;
    }
    if (status == 3) {
        // The board is created before the animation starts, so that it already waits below the
        // edge and slides up from there. The plugin board is treated the same way further down.
        emojiBoardView();
    } else {
        chatSessionInputBarControl()->emojiButton()->setImage(
            VXKitUtility::imageNamed("chatting_biaoqing_btn_normal", kVexaroResourceBundle));
        if (status == 2) pluginBoardView();
    }
    if (!animated) {
        layoutBottomBarWithStatus(status);
        return;
    }
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    ui::View::animate(0.25, 0, ui::AnimationCurveEaseOut, [weakSelf, status] {
        if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
            self->layoutBottomBarWithStatus(status);
        }
    });
}

// Closes what is open below the list once the tap has ended. A bar already at rest is not laid out
// again, which would also scroll the list to its end.
void VXConversationViewController::tap4ResetDefaultBottomBarStatus(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    chatSessionInputBarControl()->dismissPublicServiceMenuPopupView();
    if (currentBottomBarStatus_ != 0) animationLayoutBottomBarWithStatus(0, true);
}

// Scrolling to the end brings the new rows into view, and checkVisiableCell then resets the count
// and hides the icon.
void VXConversationViewController::tabRightBottomMsgCountIcon(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureState::Ended) scrollToBottomAnimated(true);
}

// --- The cells' taps

void VXConversationViewController::didTapMessageCell(const std::shared_ptr<VXMessageModel>& model) {
    if (!model) return;
    if (isExactly<VXImageMessage>(model->content)) {
        auto preview = std::make_shared<VXImagePreviewController>();
        preview->messageModel = model;
        presentInNavigation(preview);
    } else if (isExactly<VXVoiceMessage>(model->content)) {
        // The cell plays the message and stores it as listened; the row's own copy follows.
        for (const auto& row : conversationDataRepository_) {
            // The rows are searched by id, because the model handed in by the cell need not be the
            // same object as the one in the repository.
            if (row->messageId == model->messageId) {
                row->receivedStatus = VXReceivedStatusListened;
                break;
            }
        }
    } else if (isExactly<VXLocationMessage>(model->content)) {
        const auto& location = static_cast<const VXLocationMessage&>(*model->content);
        auto viewer = std::make_shared<VXLocationViewController>();
        viewer->location = location.location;
        viewer->locationName = location.locationName.value_or("");
        presentInNavigation(viewer);
    }
}

// Opens the address on this screen's stack, so without a navigation controller the tap has no
// effect.
void VXConversationViewController::didTapUrlInMessageCell(const std::string& url,
                                                          const std::shared_ptr<VXMessageModel>&) {
    auto nav = navigationController();
    if (!nav) return;
    // Escapes already in the address stay as they are: "%E7" must not become "%25E7". Anyone
    // may have written the link: its page is not taken for the public service's.
    nav->pushViewController(
        VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(
            base::text::percentEscapeKeepingEscapes(url), VXPublicServicePageOwner::link()),
        true);
}

void VXConversationViewController::didTapPhoneNumberInMessageCell(const std::string& phoneNumber,
                                                                  const std::shared_ptr<VXMessageModel>&) {
    // Whatever the cell passed, only a call to the number's own characters is opened.
    std::string_view number = phoneNumber;
    for (std::string_view scheme : {"tel://", "tel:"}) {
        if (number.substr(0, scheme.size()) == scheme) {
            number.remove_prefix(scheme.size());
            break;
        }
    }
    const auto tel = base::telephone::url(number);
    if (!tel) return;
    (void)ui::Application::shared().openURL("tel://" + tel->substr(4));
}

void VXConversationViewController::didLongTouchMessageCell(const std::shared_ptr<VXMessageModel>& model,
                                                           const std::shared_ptr<ui::View>& inView) {
    if (!model || !inView) return;
    // The menu is shared, so the text field's own actions are switched off while it shows those of
    // a message. onCopyMessage and onDeleteMessage switch them on again.
    chatSessionInputBarControl()->inputTextView()->disableActionMenu = true;
    // The menu calls its action later and without saying which message was meant, so the choice is
    // kept here.
    longPressSelectedModel_ = model;
    auto root = view();
    // A view's frame is given in its parent's coordinates, so the conversion starts from the
    // parent. A view without one converts its own bounds.
    const ui::View* from = inView->superviewPtr() ? inView->superviewPtr() : inView.get();
    const ui::Rect target =
        from->convertRectToView(inView->superviewPtr() ? inView->frame() : inView->bounds(), root.get());
    std::vector<ui::MenuItem> items;
    // Copying is offered for plain text messages; deleting is offered for every row that gets
    // here.
    if (isExactly<VXTextMessage>(model->content))
        items.push_back({VXKitLocalizedString("Copy"), std::string(kCopyMessageAction)});
    items.push_back({VXKitLocalizedString("Delete"), std::string(kDeleteMessageAction)});
    auto& menu = ui::MenuController::sharedMenuController();
    menu.setMenuItems(std::move(items));
    menu.setTargetRect(target, root);
    menu.setMenuVisible(true, true);
}

// Actions other than the two for messages are refused, which keeps them out of the menu.
bool VXConversationViewController::canPerformAction(std::string_view action) const {
    return action == kCopyMessageAction || action == kDeleteMessageAction;
}

void VXConversationViewController::performAction(std::string_view action) {
    if (action == kCopyMessageAction) onCopyMessage();
    if (action == kDeleteMessageAction) onDeleteMessage();
}

void VXConversationViewController::onCopyMessage() {
    // Comes before the early return, so the text field gets its menu back even if no message is
    // selected.
    chatSessionInputBarControl()->inputTextView()->disableActionMenu = false;
    if (!longPressSelectedModel_) return;
    // Other contents leave the pasteboard untouched. A text message without text puts an empty
    // string on it.
    if (auto text = std::dynamic_pointer_cast<VXTextMessage>(longPressSelectedModel_->content)) {
        ui::Pasteboard::generalPasteboard().setString(text->content.value_or(""));
    }
}

void VXConversationViewController::onDeleteMessage() {
    chatSessionInputBarControl()->inputTextView()->disableActionMenu = false;
    auto model = longPressSelectedModel_;
    if (!model) return;
    auto& player = VXVoicePlayer::defaultPlayer();
    // The sound is stopped before its message is deleted, and only if this very message is the one
    // being played.
    if (player.isPlaying() && player.messageId() == model->messageId) player.stopPlayVoice();
    deleteMessage(model);
}

// Removes the message from the store, then its row, and then a divider that has lost its purpose.
// After each erase the list is told of the one row, so that both keep the same count.
void VXConversationViewController::deleteMessage(const std::shared_ptr<VXMessageModel>& model) {
    if (!model) return;
    const auto row = findDataIndexFromMessageList(*model);
    // A row goes only once the store let its message go.
    if (!VXIMClient::sharedVXIMClient().deleteMessages({model->messageId})) return;
    auto list = conversationMessageCollectionView_;
    // A message that has no row any more is still deleted from the store; there is just nothing to
    // take out of the list.
    if (!row) return;
    auto& rows = conversationDataRepository_;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*row));
    // Comes after the erase, because the list asks this screen for the new row count while it
    // removes the item.
    if (list) list->deleteItemsAtIndexPaths({ui::IndexPath::forItem(static_cast<int>(*row), 0)});
    if (rows.empty()) return;

    // Only the first divider is looked at: it goes when nothing is below it any more, or when
    // it heads the list after older pages were loaded.
    const auto divider = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return isDivider(*r); });
    if (divider == rows.end()) return;
    const auto at = static_cast<size_t>(divider - rows.begin());
    // With rows a, divider, b, deleting b leaves the divider last, and it goes. At the head of the
    // list it goes if older pages were loaded since the screen appeared.
    if (!(at + 1 == rows.size() || (at == 0 && scrollNum_ > 0))) return;
    rows.erase(divider);
    if (list) list->deleteItemsAtIndexPaths({ui::IndexPath::forItem(static_cast<int>(at), 0)});
    // Only a divider taken from the head brings a new first row, and the first row has to carry a
    // time stamp, as in figureOutAllConversationDataRepository.
    if (at != 0 || rows.empty()) return;
    VXMessageModel& top = *rows.front();
    if (!top.isDisplayMessageTime) {
        top.isDisplayMessageTime = true;
        // Keeps the cached height in step with the stamp just added. A row not measured yet gets
        // its full height from sizeForItem.
        if (top.cellSize.height > 0) top.cellSize.height += kTimeStampHeight;
    }
    if (list) {
        // The cell is there only if the row is on screen. It shows the stamp at once, and the
        // reload then applies the new height.
        if (auto cell = std::dynamic_pointer_cast<VXMessageBaseCell>(
                list->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)))) {
            cell->setDataModel(rows.front());
        }
        list->reloadData();
    }
}

// The screen gets a navigation controller of its own, so that it has a bar, and borrows the
// background of this conversation's bar so that both look alike.
void VXConversationViewController::presentInNavigation(const std::shared_ptr<ui::ViewController>& screen) {
    auto navigation = ui::NavigationController::withRootViewController(screen);
    if (auto own = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(own->navigationBar()->backgroundImage());
    }
    presentViewController(navigation, true);
}

// --- Refreshed senders

void VXConversationViewController::observeUserInfoRefreshes() {
    // Both observers end in rebindVisibleCells on the main queue, as refreshed sender data may be
    // announced from another thread. They are registered under this object and go with its other
    // observers.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    auto rebind = [weakSelf](const std::string& userId, std::optional<std::string> groupId) {
        base::mainQueue().async([weakSelf, userId, groupId] {
            if (auto self = std::static_pointer_cast<VXConversationViewController>(weakSelf.lock())) {
                self->rebindVisibleCells(userId, groupId);
            }
        });
    };
    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(this, kVXKitUserInfoRefreshedNotification, [rebind](const base::Notification& note) {
        const auto userId = note.value<std::string>("userId");
        // A notification without a user id names nobody to refresh and is dropped; the group
        // variant below needs both ids.
        if (!userId.empty()) rebind(userId, std::nullopt);
    });
    center.addObserver(this, kVXKitGroupUserInfoRefreshedNotification, [rebind](const base::Notification& note) {
        const auto userId = note.value<std::string>("userId");
        const auto groupId = note.value<std::string>("groupId");
        if (!userId.empty() && !groupId.empty()) rebind(userId, groupId);
    });
}

// Redraws the cells of one sender after that person's data changed. With a group id the refresh
// concerns that group alone, so other conversations ignore it.
void VXConversationViewController::rebindVisibleCells(const std::string& userId,
                                                      const std::optional<std::string>& groupId) {
    auto list = conversationMessageCollectionView_;
    if (!list) return;
    if (groupId && (conversationType_ != VXConversationTypeGroup || targetId_ != *groupId)) return;
    // Rows out of sight need no work here, as they are given their model again when they come into
    // view.
    for (const auto& indexPath : list->indexPathsForVisibleItems()) {
        auto model = modelAt(indexPath);
        auto cell = std::dynamic_pointer_cast<VXMessageBaseCell>(list->cellForItemAtIndexPath(indexPath));
        if (!model || !cell || model->senderUserId != userId) continue;
        cell->setDataModel(model);
    }
}
