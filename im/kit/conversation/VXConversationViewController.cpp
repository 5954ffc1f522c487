#include "im/kit/conversation/VXConversationViewController.h"

#include <cmath>
#include <cstdlib>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXMessage.h"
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
#include "im/kit/conversation/VXUnknownMessageCell.h"
#include "im/kit/conversation/VXVoiceMessageCell.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace {

// A time stamp takes the top of its row.
constexpr double kTimeStampHeight = 30;

// The time a row is ordered and stamped by: the send time of an own message, the arrival time
// of a received one.
int64_t messageTime(const VXMessageModel& model) {
    return model.messageDirection == VXMessageDirectionSend ? model.sentTime : model.receivedTime;
}

bool isDivider(const VXMessageModel& model) { return isExactly<VXOldMessageNotificationMessage>(model.content); }

// Contents kept in the store (flag bit 0) make rows; a message of an unknown type only when the
// kit shows such messages.
bool isListable(const VXMessageModel& model) {
    if (!model.content) return model.messageId > 0 && VXIM::sharedVXIM().showUnkownMessage();
    return (model.content->contentClass().persistentFlag & VXMessagePersistentPersisted) != 0;
}

// The reuse identifier of the cell a content shows in, by its exact class; empty for the
// contents the subclass hook answers.
std::string identifierFor(const std::shared_ptr<VXMessageContent>& content) {
    using VC = VXConversationViewController;
    if (isExactly<VXTextMessage>(content)) return VC::kTextCellIdentifier;
    if (isExactly<VXImageMessage>(content)) return VC::kImageCellIdentifier;
    if (isExactly<VXVoiceMessage>(content)) return VC::kVoiceCellIdentifier;
    if (isExactly<VXLocationMessage>(content)) return VC::kLocationCellIdentifier;
    if (isExactly<VXRichContentMessage>(content)) return VC::kRichCellIdentifier;
    if (isExactly<VXOldMessageNotificationMessage>(content)) return VC::kOldMessageCellIdentifier;
    return {};
}

}  // namespace

VXConversationViewController::VXConversationViewController() { observeSendingAndReceiving(); }

VXConversationViewController::~VXConversationViewController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void VXConversationViewController::viewDidLoad() {
    VXBaseViewController::viewDidLoad();
    initializedSubViews();
    loadLatestHistoryMessage();
    observeUserInfoRefreshes();
    chatSessionInputBarControl();
}

void VXConversationViewController::viewDidAppear(bool animated) {
    VXBaseViewController::viewDidAppear(animated);
    observeWhileShowing(true);
    if (isNew_ != 0) return;
    isNew_ = 1;
    // The first time, at the size its container gave it, the bar rests at the bottom and the
    // list shows its newest message above it.
    layoutInputBarAtRest();
    if (conversationMessageCollectionView_) conversationMessageCollectionView_->layoutIfNeeded();
    scrollToBottomAnimated(false);
}

void VXConversationViewController::viewWillDisappear(bool animated) {
    VXBaseViewController::viewWillDisappear(animated);
    observeWhileShowing(false);
    base::NotificationCenter::defaultCenter().post(kNotificationStopVoicePlayer);
}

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
    auto list = std::make_shared<ui::CollectionView>(listFrame, customFlowLayout_);
    list->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    list->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    list->showsHorizontalScrollIndicator = false;
    list->alwaysBounceVertical = true;
    conversationMessageCollectionView_ = list;

    // The loading spinner waits above the first row, seen only while the list is pulled down.
    collectionViewHeader_ =
        std::make_shared<VXConversationCollectionViewHeader>(ui::Rect::make(0, -40, bounds.width(), 40));
    collectionViewHeader_->setTag(kCollectionViewHeaderTag);
    collectionViewHeader_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    list->addSubview(collectionViewHeader_);

    registerCell<VXTextMessageCell>(kTextCellIdentifier);
    registerCell<VXRichContentMessageCell>(kRichCellIdentifier);
    registerCell<VXUnknownMessageCell>(kUnknownCellIdentifier);
    registerCell<VXOldMessageNotificationMessageCell>(kOldMessageCellIdentifier);
    registerCell<VXImageMessageCell>(kImageCellIdentifier);
    registerCell<VXVoiceMessageCell>(kVoiceCellIdentifier);
    registerCell<VXLocationMessageCell>(kLocationCellIdentifier);

    auto self = std::static_pointer_cast<VXConversationViewController>(shared_from_this());
    list->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    list->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateFlowLayout>(self)));
    root->addSubview(list);
}

// --- Input bar and boards

std::shared_ptr<VXChatSessionInputBarControl> VXConversationViewController::chatSessionInputBarControl() {
    if (chatSessionInputBarControl_) return chatSessionInputBarControl_;
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto bar = VXChatSessionInputBarControl::make(
        ui::Rect::make(0, bounds.height() - kInputBarHeight, bounds.width(), kInputBarHeight), root, 0, 0);
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    bar->setDelegate(std::static_pointer_cast<VXChatSessionInputBarControlDelegate>(
        std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    bar->setClientView(root);
    chatSessionInputBarControl_ = bar;
    root->addSubview(bar);
    return bar;
}

void VXConversationViewController::layoutInputBarAtRest() {
    auto bar = chatSessionInputBarControl();
    const double bottom = getBoardViewBottonOriginY();
    ui::Rect frame = bar->frame();
    frame.origin.y = bottom - frame.height();
    bar->setOriginalPositionY(bottom - kInputBarHeight);
    bar->setCurrentPositionY(frame.origin.y);
    bar->setFrame(frame);
    if (auto list = conversationMessageCollectionView_) {
        ui::Rect listFrame = list->frame();
        listFrame.size.height = std::max(0.0, frame.origin.y - listFrame.origin.y);
        list->setFrame(listFrame);
    }
}

double VXConversationViewController::getBoardViewBottonOriginY() {
    // The view already ends at the screen's usable bottom edge.
    return view()->bounds().height();
}

namespace {

// A board waits hidden, as wide as the view, with its top at the area's bottom edge.
template <class Board>
void placeHiddenBoard(Board& board, ui::View& root, double bottomOriginY) {
    board.setHidden(true);
    board.setFrame(ui::Rect::make(0, bottomOriginY, root.bounds().width(),
                                  VXConversationViewController::kBoardHeight));
    board.setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
}

// Conversations with many members or a service get no call.
bool offersVoiceCall(unsigned type) {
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

void VXConversationViewController::registerClass(ui::CollectionView::CellFactory factory,
                                                 const std::string& identifier) {
    if (conversationMessageCollectionView_) {
        conversationMessageCollectionView_->registerClass(std::move(factory), identifier);
    }
}

// --- History

std::shared_ptr<VXMessageModel> VXConversationViewController::modelFromMessage(
    const std::shared_ptr<VXMessage>& message) const {
    auto model = VXMessageModel::modelWithMessage(*message);
    // Older answers of the robot can no longer be rated.
    if (auto service = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(model)) service->disableEvaluate();
    return model;
}

void VXConversationViewController::loadLatestHistoryMessage() {
    const auto messages = VXIMClient::sharedVXIMClient().getLatestMessages(
        static_cast<VXConversationType>(conversationType_), targetId_, kHistoryPageSize);
    // Newest first: each goes on top, so the rows end oldest first.
    for (const auto& message : messages.value_or(VXIMClient::VXMessageList{})) {
        if (message) pushOldMessageModel(modelFromMessage(message));
    }
    figureOutAllConversationDataRepository();
    if (!conversationMessageCollectionView_) return;
    conversationMessageCollectionView_->reloadData();
}

bool VXConversationViewController::isListed(int64_t messageId) const {
    for (const auto& row : conversationDataRepository_) {
        if (row->messageId == messageId) return true;
    }
    return false;
}

void VXConversationViewController::pushOldMessageModel(const std::shared_ptr<VXMessageModel>& model) {
    if (!model || !isListable(*model) || isListed(model->messageId)) return;
    model->isDisplayNickname =
        model->messageDirection == VXMessageDirectionReceive ? displayUserNameInCell_ : false;
    conversationDataRepository_.insert(conversationDataRepository_.begin(), model);
}

void VXConversationViewController::figureOutAllConversationDataRepository() {
    for (size_t i = 0; i < conversationDataRepository_.size(); ++i) {
        VXMessageModel& model = *conversationDataRepository_[i];
        bool show = i == 0;
        if (!show) {
            const int64_t gap = messageTime(model) - messageTime(*conversationDataRepository_[i - 1]);
            show = std::llabs(gap) > kTimeStampGap;
        }
        if (!show && model.isDisplayMessageTime && model.cellSize.height > 0) {
            model.cellSize.height -= kTimeStampHeight;
        }
        model.isDisplayMessageTime = show && !isDivider(model);
    }
}

void VXConversationViewController::scrollToBottomAnimated(bool animated) {
    auto list = conversationMessageCollectionView_;
    if (!list || list->numberOfSections() < 1) return;
    const int count = list->numberOfItemsInSection(0);
    if (count < 2) return;
    list->scrollToItemAtIndexPath(ui::IndexPath::forItem(count - 1, 0), ui::CollectionViewScrollPositionBottom,
                                  animated);
}

int VXConversationViewController::findDataIndexFromMessageList(const VXMessageModel& model) const {
    for (size_t i = 0; i < conversationDataRepository_.size(); ++i) {
        const auto& row = *conversationDataRepository_[i];
        if (row.messageId == model.messageId && !isDivider(row)) return static_cast<int>(i);
    }
    return 0;
}

std::shared_ptr<VXMessageModel> VXConversationViewController::modelAt(const ui::IndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(conversationDataRepository_.size())) return nullptr;
    return conversationDataRepository_[indexPath.row];
}

// --- Cells

int VXConversationViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(conversationDataRepository_.size());
}

std::shared_ptr<ui::CollectionViewCell> VXConversationViewController::collectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto model = modelAt(indexPath);
    if (!model) return nullptr;
    model->isDisplayNickname =
        model->messageDirection == VXMessageDirectionReceive ? displayUserNameInCell_ : false;

    std::shared_ptr<ui::CollectionViewCell> cell;
    const std::string identifier = identifierFor(model->content);
    if (identifier.empty()) {
        cell = vxConversationCollectionViewCellForItemAtIndexPath(collectionView, indexPath);
    } else {
        cell = collectionView.dequeueReusableCellWithReuseIdentifier(identifier, indexPath);
    }
    auto messageCell = std::dynamic_pointer_cast<VXMessageBaseCell>(cell);
    if (!messageCell) return cell;
    if (!identifier.empty()) messageCell->setDataModel(model);
    if (!isDivider(*model)) {
        messageCell->setDelegate(
            std::static_pointer_cast<VXMessageCellDelegate>(
                std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    }
    if (VXIM::sharedVXIM().enableReadReceipt()) messageCell->setIsDisplayReadStatus(true);
    willDisplayMessageCell(*messageCell, indexPath);
    return cell;
}

std::shared_ptr<ui::CollectionViewCell> VXConversationViewController::vxConversationCollectionViewCellForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    auto cell = collectionView.dequeueReusableCellWithReuseIdentifier(kUnknownCellIdentifier, indexPath);
    if (auto messageCell = std::dynamic_pointer_cast<VXMessageBaseCell>(cell)) messageCell->setDataModel(modelAt(indexPath));
    return cell;
}

// --- Sizes

ui::Size VXConversationViewController::vxConversationCollectionViewSizeForItemAtIndexPath(
    ui::CollectionView& collectionView, const ui::IndexPath&) {
    return {collectionView.bounds().width(), 65};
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
    if (!model) return {width, 0};
    const auto& content = model->content;
    const bool measuredAlways = model->conversationType == VXConversationTypeCustomerService &&
                                std::dynamic_pointer_cast<VXTextMessage>(content) != nullptr;
    if (model->cellSize.height > 0 && !measuredAlways) return model->cellSize;

    if (isExactly<VXOldMessageNotificationMessage>(content)) {
        model->cellSize = {width, 40};
        return model->cellSize;
    }
    const ui::Size portrait = VXIM::sharedVXIM().globalMessagePortraitSize();
    double height = 0;
    if (isExactly<VXTextMessage>(content)) {
        const auto& text = static_cast<const VXTextMessage&>(*content).content;
        const double textHeight = VXTextMessageCell::measureMessageText(text.value_or(""), width).height;
        height = std::max(35.0, std::ceil(textHeight) + 15);
        auto service = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(model);
        if (service && service->isNeedEvaluate()) height += 10;
    } else if (isExactly<VXImageMessage>(content)) {
        const auto thumbnail = static_cast<const VXImageMessage&>(*content).thumbnailImage();
        if (thumbnail) height = VXImageMessageCell::displaySizeOfThumbnail(thumbnail->size()).height;
    } else if (isExactly<VXVoiceMessage>(content)) {
        height = 36;
    } else if (isExactly<VXLocationMessage>(content)) {
        height = 103.5;
    } else if (isExactly<VXRichContentMessage>(content)) {
        const auto& title = static_cast<const VXRichContentMessage&>(*content).title;
        height = VXMessageBaseCell::measureText(title.value_or(""), ui::Font::systemFont(16), {200, 0}).height + 90;
    } else {
        ui::Size size = vxConversationCollectionViewSizeForItemAtIndexPath(collectionView, indexPath);
        if (model->isDisplayMessageTime) size.height += kTimeStampHeight;
        return size;
    }
    if (model->isDisplayNickname && model->messageDirection == VXMessageDirectionReceive) height += 20;
    height = std::max(height, portrait.height) + 20;
    if (model->isDisplayMessageTime) height += kTimeStampHeight;
    model->cellSize = {width, height};
    return model->cellSize;
}

// --- Scrolling

void VXConversationViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!collectionViewHeader_) return;
    // The spinner shows while the list is pulled down past its top.
    if (scrollView.contentOffset().y < -5) {
        collectionViewHeader_->startAnimating();
    } else {
        collectionViewHeader_->stopAnimating();
    }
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

void VXConversationViewController::presentInNavigation(const std::shared_ptr<ui::ViewController>& screen) {
    auto navigation = ui::NavigationController::withRootViewController(screen);
    if (auto own = navigationController()) {
        navigation->navigationBar()->setBackgroundImage(own->navigationBar()->backgroundImage());
    }
    presentViewController(navigation, true);
}

// --- Refreshed senders

void VXConversationViewController::observeUserInfoRefreshes() {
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
        if (!userId.empty()) rebind(userId, std::nullopt);
    });
    center.addObserver(this, kVXKitGroupUserInfoRefreshedNotification, [rebind](const base::Notification& note) {
        const auto userId = note.value<std::string>("userId");
        const auto groupId = note.value<std::string>("groupId");
        if (!userId.empty() && !groupId.empty()) rebind(userId, groupId);
    });
}

void VXConversationViewController::rebindVisibleCells(const std::string& userId,
                                                      const std::optional<std::string>& groupId) {
    auto list = conversationMessageCollectionView_;
    if (!list) return;
    if (groupId && (conversationType_ != VXConversationTypeGroup || targetId_ != *groupId)) return;
    for (const auto& indexPath : list->indexPathsForVisibleItems()) {
        auto model = modelAt(indexPath);
        auto cell = std::dynamic_pointer_cast<VXMessageBaseCell>(list->cellForItemAtIndexPath(indexPath));
        if (!model || !cell || model->senderUserId != userId) continue;
        cell->setDataModel(model);
    }
}
