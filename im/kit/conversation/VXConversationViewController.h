#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "im/client/VXMessagingTypes.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXEmojiBoardView.h"
#include "im/kit/conversation/VXMessageCellDelegate.h"
#include "im/kit/conversation/VXPluginBoardView.h"
#include "im/kit/core/VXBaseViewController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewFlowLayout.h"

class VXConversationCollectionViewHeader;
class VXMessage;
class VXMessageBaseCell;
class VXMessageModel;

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
                                     public VXPluginBoardViewDelegate {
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
};
