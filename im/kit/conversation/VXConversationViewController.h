#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessagingTypes.h"
#include "im/client/VXTypingStatusService.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXEmojiBoardView.h"
#include "im/kit/conversation/VXMessageCellDelegate.h"
#include "im/kit/conversation/VXPluginBoardView.h"
#include "im/kit/core/VXBaseViewController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class VXConversationCollectionViewHeader;
class VXImageMessage;
class VXMessage;
class VXMessageBaseCell;
class VXMessageContent;
class VXMessageModel;
class VXUploadImageStatusListener;

namespace base {
struct Notification;
}

// The kit's conversation screen with one user or group: made plainly, told the conversation's
// type, the other side's id and the title, then pushed. It shows the newest page of the stored
// messages in their cells, oldest first, with time stamps, and answers the cells' taps on voice
// and location messages, image messages with their full image. Below the list sits the input
// bar (50 high for one line); the emoji and plugin boards wait hidden below the screen's bottom
// edge. Paging, sending, receiving and moving between bar, keyboard and boards come with the
// screens that complete it.
//
// Main thread only; the kit's refresh notifications may come from any thread and hop over.
class VXConversationViewController : public VXBaseViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout,
                                     public VXMessageCellDelegate,
                                     public VXChatSessionInputBarControlDelegate,
                                     public VXEmojiViewDelegate,
                                     public VXPluginBoardViewDelegate,
                                     public VXTypingStatusDelegate {
  public:
    // The rows' reuse identifiers, one per content class the screen shows itself.
    static constexpr const char* kTextCellIdentifier = "vxtextCellIndentifier";
    static constexpr const char* kRichCellIdentifier = "vxrichCellIndentifier";
    static constexpr const char* kImageCellIdentifier = "vximageCellIndentifier";
    static constexpr const char* kVoiceCellIdentifier = "vxvoiceCellIndentifier";
    static constexpr const char* kLocationCellIdentifier = "vxlocationCellIndentifier";
    static constexpr const char* kOldMessageCellIdentifier = "vxOldMessageNotificationMessageCellIndentifier";
    static constexpr const char* kUnknownCellIdentifier = "vxUnknownMessageCellIndentifier";
    // The loading header's view tag.
    static constexpr int kCollectionViewHeaderTag = 1999;
    // Messages of the first page.
    static constexpr int kHistoryPageSize = 10;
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

    VXConversationViewController();
    ~VXConversationViewController() override;
    std::string className() const override { return "VXConversationViewController"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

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

    // The newest page of stored messages goes above the rows, oldest first; time stamps
    // decided; the list reloads. The screen shows its end when it first appears.
    void loadLatestHistoryMessage();
    // Puts an older model at the top unless it is not stored content or already listed.
    void pushOldMessageModel(const std::shared_ptr<VXMessageModel>& model);
    // Decides every row's time stamp.
    void figureOutAllConversationDataRepository();
    void scrollToBottomAnimated(bool animated);
    // The row of a model: the first row with its message id that is no divider; 0 when none.
    [[nodiscard]] int findDataIndexFromMessageList(const VXMessageModel& model) const;

    // A row's size at the list's width, kept in the model's cellSize (see the .cpp).
    [[nodiscard]] ui::Size sizeForItem(ui::CollectionView& collectionView, const ui::IndexPath& indexPath);

    // Cells and sizes of contents the screen has no cell for; subclasses show their own.
    virtual std::shared_ptr<ui::CollectionViewCell> vxConversationCollectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath);
    virtual ui::Size vxConversationCollectionViewSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                        const ui::IndexPath& indexPath);
    // Called with every cell once it is bound; does nothing here.
    virtual void willDisplayMessageCell(VXMessageBaseCell& cell, const ui::IndexPath& indexPath) {}

    // --- Collection view
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                       ui::CollectionViewLayout& layout,
                                                                       const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // --- Cells
    void didTapMessageCell(const std::shared_ptr<VXMessageModel>& model) override;

    // --- Plugin board: its items' actions come with the screens they open.
    void pluginBoardViewClickedItemWithTag(VXPluginBoardView& pluginBoardView, int tag) override {}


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
    // The next appended row scrolls the list to its end.
    [[nodiscard]] bool isNeedScrollToButtom() const { return isNeedScrollToButtom_; }
    void setIsNeedScrollToButtom(bool need) { isNeedScrollToButtom_ = need; }
    // Shows a message at the end of the list (nothing for none, an unlisted kind or one listed).
    void appendAndDisplayMessage(const std::shared_ptr<VXMessage>& message);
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
    // The list ends in view, or within 200 points of it.
    [[nodiscard]] bool isAtTheBottomOfTableView() const;
    [[nodiscard]] bool isConversationAppear() const { return isConversationAppear_.load(); }
    void setIsConversationAppear(bool appear) { isConversationAppear_.store(appear); }
    [[nodiscard]] bool isChatRoomHistoryMessageLoaded() const { return isChatRoomHistoryMessageLoaded_.load(); }
    [[nodiscard]] const std::optional<std::vector<int>>& displayConversationTypeArray() const {
        return displayConversationTypeArray_;
    }
    void setDisplayConversationTypeArray(std::optional<std::vector<int>> types) {
        displayConversationTypeArray_ = std::move(types);
    }
    [[nodiscard]] bool enableContinuousReadUnreadVoice() const { return enableContinuousReadUnreadVoice_; }
    void setEnableContinuousReadUnreadVoice(bool enable) { enableContinuousReadUnreadVoice_ = enable; }
    [[nodiscard]] bool enableNewComingMessageIcon() const { return enableNewComingMessageIcon_; }
    void setEnableNewComingMessageIcon(bool enable) { enableNewComingMessageIcon_ = enable; }
    [[nodiscard]] int64_t unreadNewMsgCount() const { return unreadNewMsgCount_; }
    // The title the typing texts give way to; taken when the screen appears.
    [[nodiscard]] const std::string& navigationTitle() const { return navigationTitle_; }
    void setNavigationTitle(const std::string& title) { navigationTitle_ = title; }
    // Observes the sending, receiving, read-receipt and foreground notifications until the
    // screen goes.
    void observeSendingAndReceiving();
    // While the screen shows: the voice player's end of a message, and the typing service.
    void observeWhileShowing(bool showing);
    // The back button's press: the screen leaves.
    virtual void leftBarButtonItemPressed();
    // Shows unreadNewMsgCount at the bottom right.
    virtual void updateUnreadMsgCountLabel() {}

  protected:
    // Shows a screen over this one in a new navigation controller, with this screen's bar.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen);

  private:
    void initializedSubViews();
    // The bar with its present height at the bottom of the view, based one line high there;
    // the list ends at its top.
    void layoutInputBarAtRest();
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
    std::vector<std::shared_ptr<VXMessageModel>> conversationDataRepository_;
    std::shared_ptr<ui::CollectionViewFlowLayout> customFlowLayout_;
    std::shared_ptr<ui::CollectionView> conversationMessageCollectionView_;
    std::shared_ptr<VXConversationCollectionViewHeader> collectionViewHeader_;
    std::shared_ptr<VXChatSessionInputBarControl> chatSessionInputBarControl_;
    std::shared_ptr<VXEmojiBoardView> emojiBoardView_;
    std::shared_ptr<VXPluginBoardView> pluginBoardView_;

    // Sending
    bool enableSaveNewPhotoToLocalSystem_ = false;
    bool isTakeNewPhoto_ = false;
    bool isNeedScrollToButtom_ = false;

    // Receiving
    // Read on the receive thread.
    std::atomic<bool> isConversationAppear_{false};
    std::atomic<bool> isChatRoomHistoryMessageLoaded_{false};
    std::optional<std::vector<int>> displayConversationTypeArray_;
    bool enableContinuousReadUnreadVoice_ = true;
    bool enableNewComingMessageIcon_ = false;
    int64_t unreadNewMsgCount_ = 0;
    std::string navigationTitle_;
};
