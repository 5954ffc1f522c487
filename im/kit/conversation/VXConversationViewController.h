#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXCustomServiceSession.h"
#include "im/client/VXMessagingTypes.h"
#include "im/client/VXTypingStatusService.h"
#include "im/kit/conversation/VXAlbumListViewController.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXEmojiBoardView.h"
#include "im/kit/conversation/VXLocationPickerViewController.h"
#include "im/kit/conversation/VXMessageCellDelegate.h"
#include "im/kit/conversation/VXPluginBoardView.h"
#include "im/kit/conversation/VXVoiceCaptureControl.h"
#include "im/kit/core/VXBaseViewController.h"
#include "im/kit/services/VXAdminEvaluationView.h"
#include "im/kit/services/VXCSAlertView.h"
#include "im/kit/services/VXPublicServiceMessageCellDelegate.h"
#include "im/kit/services/VXRobotEvaluationView.h"
#include "platform/base/Date.h"
#include "platform/device/ImagePickerController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class VXConversationCollectionViewHeader;
struct VXDiscussion;
class VXImageMessage;
class VXMessage;
class VXMessageBaseCell;
class VXMessageContent;
class VXMessageModel;
class VXUploadImageStatusListener;

namespace base {
class DelayedCall;
struct Notification;
}

namespace ui {
class AlertView;
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class TapGestureRecognizer;
}  // namespace ui

// The kit's conversation screen with one user, discussion, group, chat room or service: made
// (plainly or with the type and target), told the conversation's type, the other side's id and
// the title, then pushed. It shows the newest page of the stored messages in their cells,
// oldest first, with time stamps; a pull loads older pages; the unread button jumps back to the
// first unread message and marks it with a divider; the new-message icon counts what arrived
// while the list was scrolled up. Cells report taps (images, voice, places, links, numbers,
// portraits) and long presses (copy and delete menu). Below the list sits the input bar (50
// high for one line); the emoji and plugin boards wait hidden below the screen's bottom edge.
//
// Main thread only, except what the receive thread reads (isConversationAppear, the chat room
// flag: atomic); the kit's notifications may come from any thread and hop over.
class VXConversationViewController : public VXBaseViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout,
                                     public VXMessageCellDelegate,
                                     public VXMessageCellUrlDelegate,
                                     public VXMessageCellPhoneNumberDelegate,
                                     public VXPublicServiceMessageCellDelegate,
                                     public VXChatSessionInputBarControlDelegate,
                                     public VXEmojiViewDelegate,
                                     public VXPluginBoardViewDelegate,
                                     public VXTypingStatusDelegate,
                                     public VXVoiceCaptureControlDelegate,
                                     public VXAlbumListViewControllerDelegate,
                                     public device::ImagePickerControllerDelegate,
                                     public VXLocationPickerViewControllerDelegate,
                                     public VXCSAlertViewDelegate,
                                     public VXAdminEvaluationViewDelegate,
                                     public VXRobotEvaluationViewDelegate {
  public:
    // The rows' reuse identifiers, one per content class the screen shows itself.
    static constexpr const char* kTextCellIdentifier = "vxtextCellIndentifier";
    static constexpr const char* kRichCellIdentifier = "vxrichCellIndentifier";
    static constexpr const char* kImageCellIdentifier = "vximageCellIndentifier";
    static constexpr const char* kVoiceCellIdentifier = "vxvoiceCellIndentifier";
    static constexpr const char* kLocationCellIdentifier = "vxlocationCellIndentifier";
    static constexpr const char* kOldMessageCellIdentifier = "vxOldMessageNotificationMessageCellIndentifier";
    static constexpr const char* kUnknownCellIdentifier = "vxUnknownMessageCellIndentifier";
    static constexpr const char* kTipCellIdentifier = "vxTipMessageCellIndentifier";
    static constexpr const char* kPublicServiceMultiCellIdentifier = "vxMPMsgCellIndentifier";
    static constexpr const char* kPublicServiceSingleCellIdentifier = "vxMPSingleMsgCellIndentifier";
    // The loading header's view tag.
    static constexpr int kCollectionViewHeaderTag = 1999;
    // Messages of the first page and of every older one.
    static constexpr int kHistoryPageSize = 10;
    // Past this many rows an arriving message first cuts the oldest kRowsCut.
    static constexpr size_t kRowLimit = 300;
    static constexpr size_t kRowsCut = 200;
    // The unread button shows for this many unread messages at entry.
    static constexpr int64_t kUnreadButtonMin = 11;
    static constexpr int64_t kUnreadButtonMax = 150;
    // A chat room join refused with this code names the refusal; other codes a failure.
    static constexpr int kJoinChatRoomRejectedCode = 23409;
    // Neighbouring rows further apart than this (ms) each show their time.
    static constexpr int64_t kTimeStampGap = 60'999;

    // The input bar's height with one line, and the boards' height.
    static constexpr double kInputBarHeight = 50;
    static constexpr double kBoardHeight = 220;
    // The plugin board's item tags.
    static constexpr int kPluginAlbumTag = 1001;
    static constexpr int kPluginCameraTag = 1002;
    static constexpr int kPluginLocationTag = 1003;
    static constexpr int kPluginAudioTag = 1004;

    // Set-up and lifecycle
    // Every creation path sets the screen up once (vxinit).
    VXConversationViewController();
    VXConversationViewController(unsigned conversationType, std::string targetId);
    // Runs quitConversationViewAndClear.
    ~VXConversationViewController() override;
    std::string className() const override { return "VXConversationViewController"; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }

    // The one-time clean-up: leaves a chat room, detaches the list, forgets the typing delegate
    // and every observation. Later calls do nothing.
    void quitConversationViewAndClear();
    [[nodiscard]] bool isClear() const { return isClear_; }
    // The clean-up only; the screen stays (subclasses that call it leave by themselves).
    virtual void leftBarButtonItemPressed();
    // The back button: the clean-up, then the screen leaves its navigation stack unless it
    // already left, also from under a screen pushed over it.
    void backButtonPressed();
    // A user's back in a customer-service conversation goes through
    // customServiceLeftCurrentViewController (the session ends, a rating may come first).
    bool shouldPopOnBack() override;
    // The settings screen (the public-service profile for types 7 and 8).
    virtual void rightBarButtonItemClicked();
    // An alert of the title, without buttons, that closes after 1 s and takes the screen away.
    void loadErrorAlert(const std::string& title);
    void cancelAlertAndGoBack(const std::shared_ptr<ui::AlertView>& alert);

    [[nodiscard]] int64_t unReadMessage() const { return unReadMessage_; }
    void setUnReadMessage(int64_t count) { unReadMessage_ = count; }
    [[nodiscard]] bool enableUnreadMessageIcon() const { return enableUnreadMessageIcon_; }
    void setEnableUnreadMessageIcon(bool enable) { enableUnreadMessageIcon_ = enable; }
    [[nodiscard]] bool enableNewComingMessageIcon() const { return enableNewComingMessageIcon_; }
    void setEnableNewComingMessageIcon(bool enable) { enableNewComingMessageIcon_ = enable; }
    [[nodiscard]] int defaultHistoryMessageCountOfChatRoom() const {
        return defaultHistoryMessageCountOfChatRoom_;
    }
    void setDefaultHistoryMessageCountOfChatRoom(int count) { defaultHistoryMessageCountOfChatRoom_ = count; }
    // 0 text, 1 voice (the record button instead of the text view), 2 plugin board open;
    // applied to the bar at once.
    [[nodiscard]] int64_t defaultInputType() const { return defaultInputType_; }
    void setDefaultInputType(int64_t type);
    // Read by the receive thread.
    [[nodiscard]] bool isConversationAppear() const { return isConversationAppear_.load(); }
    void setIsConversationAppear(bool appear) { isConversationAppear_.store(appear); }
    [[nodiscard]] bool isChatRoomHistoryMessageLoaded() const {
        return isChatRoomHistoryMessageLoaded_.load();
    }
    void setIsChatRoomHistoryMessageLoaded(bool loaded) { isChatRoomHistoryMessageLoaded_.store(loaded); }
    [[nodiscard]] const std::shared_ptr<VXDiscussion>& currentDiscussion() const {
        return currentDiscussion_;
    }
    // The unread button and its label (null while not shown); the new-message icon and its
    // count, made on first use.
    [[nodiscard]] const std::shared_ptr<ui::Button>& unReadButton() const { return unReadButton_; }
    [[nodiscard]] const std::shared_ptr<ui::Label>& unReadMessageLabel() const { return unReadMessageLabel_; }
    std::shared_ptr<ui::ImageView> unreadRightBottomIcon();
    std::shared_ptr<ui::Label> unReadNewMessageLabel();
    [[nodiscard]] const std::shared_ptr<ui::TapGestureRecognizer>& resetBottomTapGesture() const {
        return resetBottomTapGesture_;
    }

    [[nodiscard]] unsigned conversationType() const { return conversationType_; }
    void setConversationType(unsigned type) { conversationType_ = type; }
    [[nodiscard]] const std::string& targetId() const { return targetId_; }
    void setTargetId(const std::string& targetId) { targetId_ = targetId; }
    // The other side's name as the conversation shows it.
    [[nodiscard]] const std::string& userName() const { return userName_; }
    void setUserName(const std::string& userName) { userName_ = userName; }
    // Received messages show the sender's name (default true).
    [[nodiscard]] bool displayUserNameInCell() const { return displayUserNameInCell_; }
    void setDisplayUserNameInCell(bool display) { displayUserNameInCell_ = display; }

    // The rows, oldest first; row i of the list is element i. Whoever changes them reloads
    // the list.
    [[nodiscard]] const std::vector<std::shared_ptr<VXMessageModel>>& conversationDataRepository() const {
        return conversationDataRepository_;
    }
    std::vector<std::shared_ptr<VXMessageModel>>& conversationDataRepository() { return conversationDataRepository_; }
    [[nodiscard]] std::shared_ptr<ui::CollectionView> conversationMessageCollectionView() const {
        return conversationMessageCollectionView_;
    }
    [[nodiscard]] std::shared_ptr<VXConversationCollectionViewHeader> collectionViewHeader() const {
        return collectionViewHeader_;
    }

    // The input bar, made with the view at the bottom of it (type 0, style 0), the screen its
    // delegate and the view its client view.
    std::shared_ptr<VXChatSessionInputBarControl> chatSessionInputBarControl();
    // The boards, each made on first use: as wide as the view, 220 high, hidden at the bottom
    // origin, the screen their delegate. The plugin board holds Album, Photo and Location, and
    // Audio for conversations with one user (not for discussions, groups, chat rooms, customer
    // or public services).
    std::shared_ptr<VXEmojiBoardView> emojiBoardView();
    std::shared_ptr<VXPluginBoardView> pluginBoardView();
    // The bottom edge, in the view, of the area the bar and the boards use: the hidden boards'
    // top.
    [[nodiscard]] double getBoardViewBottonOriginY();

    // Registers a cell class for a reuse identifier on the message list (subclasses add cells
    // for their own contents).
    void registerClass(ui::CollectionView::CellFactory factory, const std::string& identifier);
    template <class Cell>
    void registerCell(const std::string& identifier) {
        registerClass([](const std::string&) { return std::make_shared<Cell>(); }, identifier);
    }

    // Message list
    // The newest page of stored messages goes above the rows, oldest first; time stamps
    // decided; the list reloads. The screen shows its end when it first appears.
    void loadLatestHistoryMessage();
    // The page older than the first row goes on top; once the pages reach the first unread
    // message the divider marks it and the unread button goes.
    void loadMoreHistoryMessage();
    // The unread button: the unread messages above the first page are loaded, marked with the
    // divider at the top, and shown.
    void didTipUnReadButton();
    // Shows a message at the end of the list (nothing for none, an unlisted kind or one
    // listed); the list follows when it was at its end or isNeedScrollToButtom is set.
    void appendAndDisplayMessage(const std::shared_ptr<VXMessage>& message);
    // Adds a model at the end unless it is listed or not stored content; whether it was added.
    bool appendMessageModel(const std::shared_ptr<VXMessageModel>& model);
    // Puts an older model at the top unless it is not stored content or already listed.
    void pushOldMessageModel(const std::shared_ptr<VXMessageModel>& model);
    // Decides every row's time stamp; a cached height follows its stamp (30 points).
    void figureOutAllConversationDataRepository();
    // Decides the time stamp of a model about to become the last row.
    void figureOutLatestModel(const std::shared_ptr<VXMessageModel>& model);
    void scrollToBottomAnimated(bool animated);
    // The list's end is in view, or within 200 points of it.
    [[nodiscard]] bool isAtTheBottomOfTableView();
    // Over kRowLimit rows, the oldest kRowsCut go and the list reloads.
    void removeOldestRowsPastLimit();
    // The row of a model: the first row with its message id that is no divider; none when the
    // list holds no such row.
    [[nodiscard]] std::optional<size_t> findDataIndexFromMessageList(const VXMessageModel& model) const;
    // The new-message count at the bottom right: reset once the new rows are in view.
    void checkVisiableCell();
    [[nodiscard]] std::optional<ui::IndexPath> getLastIndexPathForVisibleItems();
    // Shows unreadNewMsgCount on the icon ("99+" from 100 on), hides the icon at 0.
    void updateUnreadMsgCountLabel();
    [[nodiscard]] int64_t unreadNewMsgCount() const { return unreadNewMsgCount_; }
    void setUnreadNewMsgCount(int64_t count) { unreadNewMsgCount_ = count; }
    [[nodiscard]] bool isLoading() const { return isLoading_; }
    [[nodiscard]] int64_t scrollNum() const { return scrollNum_; }
    [[nodiscard]] int64_t sendOrReciveMessageNum() const { return sendOrReciveMessageNum_; }
    [[nodiscard]] bool isNeedScrollToButtom() const { return isNeedScrollToButtom_; }
    void setIsNeedScrollToButtom(bool need) { isNeedScrollToButtom_ = need; }

    // A row's size at the list's width, kept in the model's cellSize (see the .cpp).
    [[nodiscard]] ui::Size sizeForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath);

    // Cells
    // Cells and sizes of contents the screen has no cell for, and of messages of a kind the
    // client does not know (while the kit shows them); subclasses show their own.
    virtual std::shared_ptr<ui::CollectionViewCell> vxConversationCollectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath);
    virtual ui::Size vxConversationCollectionViewSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                        const ui::IndexPath& indexPath);
    virtual std::shared_ptr<ui::CollectionViewCell> vxUnkownConversationCollectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath);
    virtual ui::Size vxUnkownConversationCollectionViewSizeForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath);
    // Called with every cell once it is bound, in this order; do nothing here.
    virtual void willDisplayConversationTableCell(VXMessageBaseCell& cell, const ui::IndexPath& indexPath) {}
    virtual void willDisplayMessageCell(VXMessageBaseCell& cell, const ui::IndexPath& indexPath) {}
    // The long-press menu's model (null while none is open).
    [[nodiscard]] const std::shared_ptr<VXMessageModel>& longPressSelectedModel() const {
        return longPressSelectedModel_;
    }
    // The menu's actions: the text to the pasteboard; the message out of the store and, once
    // the store let it go, out of the list.
    void onCopyMessage();
    void onDeleteMessage();
    void deleteMessage(const std::shared_ptr<VXMessageModel>& model);
    bool canPerformAction(std::string_view action) const override;
    void performAction(std::string_view action) override;

    // Bottom bar: 0 collapsed, 1 keyboard, 2 plugin board, 3 emoji board, 4 record (as 0).
    [[nodiscard]] int64_t currentBottomBarStatus() const { return currentBottomBarStatus_; }
    void layoutBottomBarWithStatus(int64_t status);
    void animationLayoutBottomBarWithStatus(int64_t status, bool animated);
    // A tap on the list closes the public-service menu and collapses the bar; a tap on the
    // new-message icon scrolls to the end.
    void tap4ResetDefaultBottomBarStatus(ui::GestureRecognizer& recognizer);
    void tabRightBottomMsgCountIcon(ui::GestureRecognizer& recognizer);

    // --- Collection view
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                       ui::CollectionViewLayout& layout,
                                                                       const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

    // --- Cells
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>& model) override;
    // A web address opens in the kit's web screen, escaped once.
    void didTapUrlInMessageCell(const std::string& url,
                                const std::shared_ptr<VXMessageModel>& model) override;
    // Only "tel://" with the number's own characters is opened.
    void didTapPhoneNumberInMessageCell(const std::string& phoneNumber,
                                        const std::shared_ptr<VXMessageModel>& model) override;
    void didLongTouchMessageCell(const std::shared_ptr<VXMessageModel>& model,
                                 const std::shared_ptr<ui::View>& inView) override;
    // An article's address opens as a link does.
    void didTapUrlInPublicServiceMessageCell(const std::string& url,
                                             const std::shared_ptr<VXMessageModel>& model) override;

    // --- Input: keyboard, bar buttons, emoji board, recording and plugins (+Input.cpp)
    // Status 4 first turns the bar to voice mode, then lays out as 0.
    void setChatSessionInputBarStatus(int64_t status, bool animated);
    // Collapses the bar unless it already is.
    void resetBottomBarStatus();
    // Only while the text view is first responder; the keyboard's own animation carries it.
    void keyboardWillShowWithFrame(ui::Rect keyboardFrame) override;
    void keyboardWillHide() override;
    void chatSessionInputBarControlContentSizeChanged(ui::Rect frame) override;
    void didTouchSwitchButton(bool switched) override;
    void didTouchEmojiButton(ui::Button& sender) override;
    void didTouchAddtionalButton(ui::Button& sender) override;
    void didTouchPubSwitchButton(bool switched) override;
    void didTouchRecordButon(ui::Button& sender, unsigned event) override;
    // An emoji goes to the end of the text (not the caret) while the text stays under
    // kMaxInputTextLength; nullopt deletes backwards.
    void didTouchEmojiView(VXEmojiBoardView& emojiView,
                           const std::optional<std::string>& touchedEmoji) override;
    void didSendButtonEvent(VXEmojiBoardView& emojiView, ui::Button& sendButton) override;
    static constexpr size_t kMaxInputTextLength = 5000;  // UTF-16 units
    // Recording: touch down starts, a release inside ends kRecordEndDelay later, outside
    // cancels; the overlay's time-out sends at the limit.
    static constexpr double kRecordEndDelay = 0.4;
    static constexpr double kMinVoiceDuration = 1.0;
    static constexpr double kTooShortNoticeSeconds = 1.0;
    void onBeginRecordEvent();
    void onEndRecordEvent();
    void onCancelRecordEvent();
    void dragEnterRecordEvent();
    void dragExitRecordEvent();
    void destoryVoiceCaptureControl();
    void VXVoiceCaptureControlTimeout(double maxDuration) override;
    [[nodiscard]] const std::shared_ptr<VXVoiceCaptureControl>& voiceCaptureControl() const {
        return voiceCaptureControl_;
    }
    [[nodiscard]] bool isAudioRecoderTimeOut() const { return isAudioRecoderTimeOut_; }
    // Passed on to VXIM, which every message cell reads.
    void setMessageAvatarStyle(int style);
    void setMessagePortraitSize(ui::Size size);
    bool collectionViewShouldHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override {
        return false;
    }
    // The plugin board's items: unknown tags do nothing.
    void pluginBoardViewClickedItemWithTag(VXPluginBoardView& pluginBoardView, int tag) override;
    void openSystemAlbum();
    void openSystemCamera();
    void openLocationPicker();
    void openVoIP();
    // The chosen images go one by one, kAlbumImageInterval apart on the clock.
    static constexpr double kAlbumImageInterval = 0.5;
    void albumListViewControllerSelectedImages(VXAlbumListViewController& albumList,
                                               const std::vector<std::shared_ptr<const ui::Image>>& images,
                                               bool isSendFullImage) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(device::ImagePickerController& picker,
                                                            const device::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(device::ImagePickerController& picker) override;
    void locationPickerDidSelectLocation(VXLocationPickerViewController& picker,
                                         device::Coordinate2D location, const std::string& locationName,
                                         const std::shared_ptr<const ui::Image>& mapScreenShot) override;
    // The camera while it shows.
    [[nodiscard]] const std::shared_ptr<device::ImagePickerController>& curPicker() const {
        return curPicker_;
    }

    // Sending
    // Every send of the screen (return key, voice, camera, album, location, resend) goes through
    // these; the list learns of the message only from the kit's sending notification.
    // Sends nothing without a target id or when willSendMessage answers none.
    void sendMessage(const std::shared_ptr<VXMessageContent>& content, const std::optional<std::string>& pushContent);
    void sendImageMessage(const std::shared_ptr<VXImageMessage>& image, const std::optional<std::string>& pushContent);
    // appUpload: the app uploads the picture itself through uploadImage (willSendMessage is not
    // asked); without it the same as above.
    void sendImageMessage(const std::shared_ptr<VXImageMessage>& image, const std::optional<std::string>& pushContent,
                          bool appUpload);
    // The app's upload; this one fails it with -1 (an app that uploads overrides it).
    virtual void uploadImage(const std::shared_ptr<VXMessage>& message,
                             const std::shared_ptr<VXUploadImageStatusListener>& listener);
    // Sends a content again as a new message; a picture is read back from its local file.
    void resendMessage(const std::shared_ptr<VXMessageContent>& content);
    // Hooks: the content to send (none cancels), the message to show (none keeps it out of the
    // list), the outcome (0 or the error code; on the thread that reported it), a photo just
    // taken once it went out (with enableSaveNewPhotoToLocalSystem).
    virtual std::shared_ptr<VXMessageContent> willSendMessage(const std::shared_ptr<VXMessageContent>& content) {
        return content;
    }
    virtual std::shared_ptr<VXMessage> willAppendAndDisplayMessage(const std::shared_ptr<VXMessage>& message) {
        return message;
    }
    virtual void didSendMessage(int64_t status, const std::shared_ptr<VXMessageContent>& content) {}
    virtual void saveNewPhotoToLocalSystemAfterSendingSuccess(const std::shared_ptr<const ui::Image>& image) {}
    [[nodiscard]] bool enableSaveNewPhotoToLocalSystem() const { return enableSaveNewPhotoToLocalSystem_; }
    void setEnableSaveNewPhotoToLocalSystem(bool enable) { enableSaveNewPhotoToLocalSystem_ = enable; }
    // Set while the picture being sent was just taken with the camera.
    [[nodiscard]] bool isTakeNewPhoto() const { return isTakeNewPhoto_; }
    void setIsTakeNewPhoto(bool taken) { isTakeNewPhoto_ = taken; }
    // The failed mark: the old message goes from the store and the list, the content goes again.
    void didTapmessageFailedStatusViewForResend(const std::shared_ptr<VXMessageModel>& model) override;
    // The return key sends the text as typed.
    void didTouchKeyboardReturnKey(VXChatSessionInputBarControl& bar, const std::string& text) override;
    // The kit's sending notification, from any thread, and its four forms.
    void didSendingMessageNotification(const base::Notification& notification);
    void updateForMessageSendOut(const std::shared_ptr<VXMessage>& message);
    void updateForMessageSendProgress(int progress, int64_t messageId);
    void updateForMessageSendSuccess(int64_t messageId, const std::shared_ptr<VXMessageContent>& content);
    void updateForMessageSendError(int64_t errorCode, int64_t messageId,
                                   const std::shared_ptr<VXMessageContent>& content);
    // The strings-table key of the tip a failure code adds; empty for codes without a tip.
    [[nodiscard]] static std::string tipKeyForSendError(int64_t errorCode);

    // Receiving
    // A received message (from the receive thread), a peer's read receipt, the app back in the
    // foreground, a voice message that finished playing.
    void didReceiveMessageNotification(const base::Notification& notification);
    void receiveMessageHasReadNotification(const base::Notification& notification);
    void handleAppResume();
    void receivePlayVoiceFinishNotification(const base::Notification& notification);
    void onTypingStatusChanged(VXConversationType conversationType, const std::string& targetId,
                               const std::optional<std::vector<VXUserTypingStatus>>& status) override;
    void inputTextViewShouldChangeTextInRangeReplacementText(ui::TextView& textView, ui::TextRange range,
                                                             const std::string& text) override;
    // Shows the unread total of displayConversationTypeArray's conversations on the back button.
    virtual void notifyUpdateUnreadMessageCount();
    // The back button's title for an unread total: "Back", "Back(n)" up to 999, "Back(...)".
    [[nodiscard]] static std::string backTitleForUnreadCount(int count);
    // A copy: the receive thread reads the kinds while the main thread may set them.
    [[nodiscard]] std::optional<std::vector<int>> displayConversationTypeArray() const;
    void setDisplayConversationTypeArray(std::optional<std::vector<int>> types);
    [[nodiscard]] bool enableContinuousReadUnreadVoice() const { return enableContinuousReadUnreadVoice_; }
    void setEnableContinuousReadUnreadVoice(bool enable) { enableContinuousReadUnreadVoice_ = enable; }
    // The title the typing texts give way to; taken when the screen appears.
    [[nodiscard]] const std::string& navigationTitle() const { return navigationTitle_; }
    void setNavigationTitle(const std::string& title) { navigationTitle_ = title; }
    // Observes the sending, receiving, read-receipt and foreground notifications until the
    // screen goes.
    void observeSendingAndReceiving();
    // While the screen shows: the voice player's end of a message, and the typing service.
    void observeWhileShowing(bool showing);

    // Customer and public service
    // Customer service (type 5): the session starts when the view loads; its modes shape the
    // bar, its warnings show in csAlertView, and leaving asks for a rating once the session
    // ran over kCustomServiceRatingAfter with someone serving. Every way out leaves as the
    // back button does.
    static constexpr double kCustomServiceRatingAfter = 60;
    // Who serves now: 0 nobody (or not known), 1 a human agent, 2 the robot.
    static constexpr int32_t kServiceStatusNone = 0;
    static constexpr int32_t kServiceStatusHuman = 1;
    static constexpr int32_t kServiceStatusRobot = 2;
    // The flags a warning keeps in its view tag.
    static constexpr int kWarningQuit = 1;
    static constexpr int kWarningEvaluate = 2;
    static constexpr int kWarningSuspend = 4;
    [[nodiscard]] const std::optional<VXCustomServiceConfig>& config() const { return config_; }
    [[nodiscard]] const std::optional<base::Date>& csEnterDate() const { return csEnterDate_; }
    [[nodiscard]] int32_t currentServiceStatus() const { return currentServiceStatus_; }
    // The warning last shown, kept after it closed.
    [[nodiscard]] const std::shared_ptr<VXCSAlertView>& csAlertView() const { return csAlertView_; }
    // The service's mode (0 none, 1 robot, 2 human, 3 robot with the switch): status and bar.
    void onCustomServiceModeType(int mode);
    void didTouchRobotSwitchButton(bool switched) override;
    // true: the robot bar with its switch; false: the ordinary bar.
    void switchRobotInputType(bool robot);
    void didTapCustomServiceRobotResoluved(const std::shared_ptr<VXMessageModel>& model,
                                           bool resolved) override;
    void customServiceWarning(const std::string& warning, bool quitAfterWarning, bool needEvaluate,
                              bool needSuspend);
    void willCSAlertViewDismiss(VXCSAlertView& view) override;
    void suspendCustomService();
    void leftCustomServiceWithEvaluate(bool evaluate);
    void commentCustomerServiceAndQuit(int32_t serviceStatus);
    void customServiceLeftCurrentViewController();
    void adminEvaluateViewCancel(VXAdminEvaluationView& view) override;
    void adminEvaluateViewDidEvaluateValue(VXAdminEvaluationView& view, int32_t value) override;
    void robotEvaluateViewCancel(VXRobotEvaluationView& view) override;
    void robotEvaluateViewDidEvaluateValue(VXRobotEvaluationView& view, bool resolved) override;
    // A public service's menu item: a page item opens its page; page and button items send
    // their command to the service (not stored, not listed).
    void onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) override;
    // An article's page goes on this screen's own navigation stack.
    void didTapImageTxtMsgCell(const std::string& url,
                               const std::shared_ptr<ui::ViewController>& webViewController);

  protected:
    // Shows a screen over this one in a new navigation controller, with this screen's bar.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen);

  private:
    // What the kit's notifications reach from other threads: the screen, held weakly from its
    // view's loading on. A handler running holds the screen whole; a screen on its way out is
    // never reached (its destructor cannot race a handler on the receive thread).
    struct NotificationLifeline {
        std::mutex lock;
        std::weak_ptr<VXConversationViewController> screen;  // protected by lock
    };

  protected:
    // A notification handler that runs `run` on the screen while it lives (from any thread);
    // nothing before the view loaded or once the screen is going.
    [[nodiscard]] std::function<void(const base::Notification&)> whileLoaded(
        std::function<void(VXConversationViewController&, const base::Notification&)> run) const;

  private:
    void vxinit();
    [[nodiscard]] std::shared_ptr<ui::TapGestureRecognizer> makeResetBottomTapGesture();
    void initializedSubViews();
    void p_setupUnReadMessageView();
    void labelAdaptive(ui::Label& label);
    void removeUnReadButton();
    void joinChatRoom();
    void sendReadReceiptForLastReceived();
    void setUpPublicService();
    void startCustomServiceSession();
    [[nodiscard]] std::shared_ptr<VXMessageModel> makeDivider(int64_t messageIdBelow) const;
    void scrollAfterOlderPage(size_t pageSize);
    void observeUserInfoRefreshes();
    // Binds the visible cells of rows from userId again (of groupId only, when given).
    void rebindVisibleCells(const std::string& userId, const std::optional<std::string>& groupId);
    [[nodiscard]] std::shared_ptr<VXMessageModel> modelAt(const ui::IndexPath& indexPath) const;
    [[nodiscard]] std::shared_ptr<VXMessageModel> modelFromMessage(const std::shared_ptr<VXMessage>& message) const;
    [[nodiscard]] bool isListed(int64_t messageId) const;

    unsigned conversationType_ = 0;
    std::string targetId_;
    std::string userName_;
    bool displayUserNameInCell_ = true;
    int isNew_ = 0;  // 0 until the screen has appeared once
    bool laidOut_ = false;  // the bar and list placed at the size the container gave
    ui::Rect keyboardFrame_;
    int64_t unReadMessage_ = 0;
    bool enableUnreadMessageIcon_ = false;
    bool enableNewComingMessageIcon_ = false;
    int defaultHistoryMessageCountOfChatRoom_ = 10;
    int64_t defaultInputType_ = 0;
    bool isClear_ = false;
    bool isLoading_ = false;
    std::atomic<bool> isConversationAppear_{false};
    std::atomic<bool> isChatRoomHistoryMessageLoaded_{false};
    int64_t scrollNum_ = 0;
    int64_t sendOrReciveMessageNum_ = 0;
    int64_t unreadNewMsgCount_ = 0;
    std::atomic<bool> isNeedScrollToButtom_{false};  // set by the receive thread too
    int64_t currentBottomBarStatus_ = 0;
    bool isClickEmojiButton_ = false;
    bool isClickAddButton_ = false;
    std::shared_ptr<VXDiscussion> currentDiscussion_;
    std::shared_ptr<VXMessageModel> longPressSelectedModel_;
    std::shared_ptr<ui::Button> unReadButton_;
    std::shared_ptr<ui::Label> unReadMessageLabel_;
    std::shared_ptr<ui::ImageView> unreadRightBottomIcon_;
    std::shared_ptr<ui::Label> unReadNewMessageLabel_;
    std::shared_ptr<ui::TapGestureRecognizer> resetBottomTapGesture_;
    std::shared_ptr<NotificationLifeline> lifeline_ = std::make_shared<NotificationLifeline>();
    std::vector<std::shared_ptr<VXMessageModel>> conversationDataRepository_;
    std::shared_ptr<ui::CollectionViewFlowLayout> customFlowLayout_;
    std::shared_ptr<ui::CollectionView> conversationMessageCollectionView_;
    std::shared_ptr<VXConversationCollectionViewHeader> collectionViewHeader_;
    std::shared_ptr<VXChatSessionInputBarControl> chatSessionInputBarControl_;
    std::shared_ptr<VXEmojiBoardView> emojiBoardView_;
    std::shared_ptr<VXPluginBoardView> pluginBoardView_;

    // Input
    bool isIgnoreKeyboardHide_ = false;
    bool isAudioRecoderTimeOut_ = false;
    std::shared_ptr<VXVoiceCaptureControl> voiceCaptureControl_;
    std::shared_ptr<base::DelayedCall> pendingRecordEnd_;  // the end of a released recording
    std::shared_ptr<device::ImagePickerController> curPicker_;
    void sendAlbumImages(std::vector<std::shared_ptr<const ui::Image>> images, size_t next, bool full);

    // Sending
    bool enableSaveNewPhotoToLocalSystem_ = false;
    bool isTakeNewPhoto_ = false;

    // Customer service
    std::optional<VXCustomServiceConfig> config_;
    std::optional<base::Date> csEnterDate_;
    double csEnterUptime_ = 0;  // when csEnterDate_ was taken
    int32_t currentServiceStatus_ = kServiceStatusNone;
    std::shared_ptr<VXCSAlertView> csAlertView_;

    // Receiving
    mutable std::mutex displayTypesLock_;
    std::optional<std::vector<int>> displayConversationTypeArray_;  // guarded by displayTypesLock_
    bool enableContinuousReadUnreadVoice_ = true;
    std::string navigationTitle_;
};
