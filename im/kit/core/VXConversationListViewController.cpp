#include "im/kit/core/VXConversationListViewController.h"

#include <algorithm>
#include <cstdio>

#include "im/client/VXConversation.h"
#include "im/client/VXEngineListenerBridge.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageContent.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

// The receive thread reaches the screen through this: the destructor clears it under the lock,
// so a handler either holds the screen alive or does not find it.
struct VXConversationListViewController::Observation {
    std::mutex mutex;
    VXConversationListViewController* screen = nullptr;

    std::shared_ptr<VXConversationListViewController> lock() {
        std::lock_guard guard(mutex);
        if (!screen) return nullptr;
        return std::dynamic_pointer_cast<VXConversationListViewController>(screen->weak_from_this().lock());
    }
};

namespace {

using Rows = std::vector<std::shared_ptr<VXConversationModel>>;

// A screen held by a handler off the main thread is let go on the main queue, so that a screen
// whose last holder was that handler goes where screens live.
void releaseOnMainQueue(std::shared_ptr<VXConversationListViewController> screen) {
    if (!screen) return;
    base::mainQueue().async([screen = std::move(screen)]() mutable { screen.reset(); });
}

}  // namespace

// --- VXNetworkIndicatorView

std::shared_ptr<VXNetworkIndicatorView> VXNetworkIndicatorView::initWithText(const std::string& text) {
    auto bar = std::make_shared<VXNetworkIndicatorView>();
    bar->networkUnreachableImageView =
        std::make_shared<ui::ImageView>(VXKitUtility::imageNamed("network_status_warning", "Vexaro.bundle"));
    auto label = std::make_shared<ui::Label>();
    label->setTextColor(ui::Color::white(140.0 / 255));
    label->setFont(ui::Font::systemFont(15));
    label->setBackgroundColor(ui::Color::clear());
    label->setText(text);
    bar->networkUnreachableDescriptionLabel = label;
    bar->addSubview(bar->networkUnreachableImageView);
    bar->addSubview(label);
    const auto image = bar->networkUnreachableImageView->image();
    const ui::Size imageSize = image ? image->size() : ui::Size{0, 0};
    const ui::LayoutViews views = {{"_networkUnreachableImageView", bar->networkUnreachableImageView},
                                   {"_networkUnreachableDescriptionLabel", label}};
    auto& constraints = bar->constraints_;
    constraints.addFormat(
        "H:|-26-[_networkUnreachableImageView(==width)]-10-[_networkUnreachableDescriptionLabel]-5-|", views,
        {{"width", imageSize.width}});
    constraints.addFormat("V:|-8-[_networkUnreachableImageView(>=height)]", views, {{"height", imageSize.height}});
    constraints.equal(label, ui::LayoutAttribute::Top, bar->networkUnreachableImageView, ui::LayoutAttribute::Top, 2);
    return bar;
}

void VXNetworkIndicatorView::layoutSubviews() { constraints_.layout(*this); }

// --- Creation

bool VXConversationListViewController::isPublicService(unsigned conversationType) {
    return conversationType == VXConversationTypeAppPublicService ||
           conversationType == VXConversationTypePublicService;
}

bool VXConversationListViewController::isBlankPublicService(unsigned conversationType, const std::string& targetId) {
    auto profile = VXIMClient::sharedVXIMClient().getPublicServiceProfile(conversationType, targetId);
    return profile && profile->publicServiceId.value_or("").empty() && profile->publicServiceType == 0;
}

bool VXConversationListViewController::isKnownPublicService(unsigned conversationType, const std::string& targetId) {
    auto profile = VXIMClient::sharedVXIMClient().getPublicServiceProfile(conversationType, targetId);
    return profile && !profile->publicServiceId.value_or("").empty() && profile->publicServiceType != 0;
}

VXConversationListViewController::VXConversationListViewController() { vxinit(); }

VXConversationListViewController::VXConversationListViewController(std::vector<int> displayConversationTypes,
                                                                   std::vector<int> collectionConversationTypes) {
    vxinit();
    setDisplayConversationTypeArray(std::move(displayConversationTypes));
    setCollectionConversationTypeArray(std::move(collectionConversationTypes));
}

VXConversationListViewController::~VXConversationListViewController() {
    {
        std::lock_guard guard(observation_->mutex);
        observation_->screen = nullptr;
    }
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

void VXConversationListViewController::vxinit() {
    observation_ = std::make_shared<Observation>();
    observation_->screen = this;
    observe();
}

void VXConversationListViewController::observe() {
    auto& center = base::NotificationCenter::defaultCenter();
    center.removeObserver(this);
    using Handler = void (VXConversationListViewController::*)(const base::Notification&);
    // Each handler runs on the posting thread with the screen held, if it is still there.
    auto forward = [observation = observation_](Handler handler) {
        return [observation, handler](const base::Notification& notification) {
            auto screen = observation->lock();
            if (!screen) return;
            ((*screen).*handler)(notification);
            releaseOnMainQueue(std::move(screen));
        };
    };
    center.addObserver(this, kVXKitDispatchMessageNotification,
                       forward(&VXConversationListViewController::didReceiveMessageNotification));
    center.addObserver(this, kVXKitDispatchConnectionStatusChangedNotification,
                       forward(&VXConversationListViewController::onConnectionStatusChangedNotification));
    center.addObserver(this, kVXLibDispatchReadReceiptNotification,
                       forward(&VXConversationListViewController::receiveMessageHasReadNotification));
    for (const char* name : {kVXKitUserInfoRefreshedNotification, kVXKitGroupUserInfoRefreshedNotification,
                             kVXKitGroupInfoRefreshedNotification}) {
        center.addObserver(this, name, forward(&VXConversationListViewController::userOrGroupRefreshed));
    }
}

std::vector<int> VXConversationListViewController::displayConversationTypeArray() const {
    std::lock_guard guard(typesMutex_);
    return displayTypes_;
}

void VXConversationListViewController::setDisplayConversationTypeArray(std::vector<int> types) {
    std::lock_guard guard(typesMutex_);
    displayTypes_ = std::move(types);
}

std::vector<int> VXConversationListViewController::collectionConversationTypeArray() const {
    std::lock_guard guard(typesMutex_);
    return collectionTypes_;
}

void VXConversationListViewController::setCollectionConversationTypeArray(std::vector<int> types) {
    std::lock_guard guard(typesMutex_);
    collectionTypes_ = std::move(types);
}

void VXConversationListViewController::setConversationAvatarStyle(int style) {
    VXIM::sharedVXIM().setGlobalConversationAvatarStyle(style);
}

void VXConversationListViewController::setConversationPortraitSize(ui::Size size) {
    VXIM::sharedVXIM().setGlobalConversationPortraitSize(size);
}

// --- The screen's life

void VXConversationListViewController::viewDidLoad() {
    VXBaseViewController::viewDidLoad();
    conversationListDataSource.clear();
    conversationListTableView = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    auto self = std::dynamic_pointer_cast<VXConversationListViewController>(shared_from_this());
    conversationListTableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    conversationListTableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    conversationListTableView->setAutoresizingMask(ui::AutoresizingFlexibleHeight);
    view()->addSubview(conversationListTableView);

    networkIndicatorView = VXNetworkIndicatorView::initWithText(VXKitLocalizedString("ConnectionIsNotReachable"));
    networkIndicatorView->setBackgroundColor(ui::Color::rgb255(251, 232, 232));
    networkIndicatorView->setFrame(ui::Rect::make(0, 0, view()->bounds().size.width, 40));
    isDisplayNetworkIndicatorView = VXIMClient::sharedVXIMClient().getCurrentNetworkStatus() == 0;
}

void VXConversationListViewController::viewWillAppear(bool animated) {
    VXBaseViewController::viewWillAppear(animated);
    appear_ = true;
    updateNetworkIndicator(false);
    refreshConversationTableViewIfNeeded();
}

void VXConversationListViewController::viewDidAppear(bool animated) {
    VXBaseViewController::viewDidAppear(animated);
    updateConnectionStatusView();
}

void VXConversationListViewController::viewWillDisappear(bool animated) {
    VXBaseViewController::viewWillDisappear(animated);
    appear_ = false;
    if (conversationListTableView) conversationListTableView->setEditing(false, false);
    hideEmptyConversationView();
}

// --- The empty view

std::shared_ptr<ui::View> VXConversationListViewController::emptyConversationView() {
    if (!emptyConversationView_) {
        auto image = std::make_shared<ui::ImageView>(VXKitUtility::imageNamed("no_message_img", "Vexaro.bundle"));
        const ui::Size size = image->image() ? image->image()->size() : ui::Size{0, 0};
        const ui::Size area = view()->frame().size;
        image->setFrame(
            ui::Rect::make((area.width - size.width) / 2, (area.height - size.height) / 2, size.width, size.height));
        emptyConversationView_ = image;
        view()->addSubview(emptyConversationView_);
    }
    return emptyConversationView_;
}

void VXConversationListViewController::setEmptyConversationView(std::shared_ptr<ui::View> emptyView) {
    if (emptyConversationView_) emptyConversationView_->removeFromSuperview();
    emptyConversationView_ = std::move(emptyView);
    if (emptyConversationView_) view()->addSubview(emptyConversationView_);
}

void VXConversationListViewController::showEmptyConversationView() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    base::mainQueue().async([weak] {
        auto screen = std::dynamic_pointer_cast<VXConversationListViewController>(weak.lock());
        if (screen) screen->emptyConversationView()->setHidden(false);
    });
}

void VXConversationListViewController::hideEmptyConversationView() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    base::mainQueue().async([weak] {
        auto screen = std::dynamic_pointer_cast<VXConversationListViewController>(weak.lock());
        if (screen && screen->emptyConversationView_) screen->emptyConversationView_->setHidden(true);
    });
}

// --- Full load

void VXConversationListViewController::refreshConversationTableViewIfNeeded() {
    needRefresh_ = false;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    VXIM::refreshConversationListQueue().async([weak] {
        auto screen = std::dynamic_pointer_cast<VXConversationListViewController>(weak.lock());
        if (!screen) return;
        screen->getConversationListFromDataBase();
        releaseOnMainQueue(std::move(screen));
    });
}

void VXConversationListViewController::getConversationListFromDataBase() {
    auto& client = VXIMClient::sharedVXIMClient();
    const int status = client.getConnectionStatus();
    needRefresh_ = false;
    const auto types = displayConversationTypeArray();
    if (types.empty()) return;
    Rows rows;
    if (status != VXConnectionStatusSignedOut) {
        // The rows never read a conversation's jsonDict: no second parse of every last message.
        if (auto conversations = client.getConversationListWithoutJsonDict(types)) {
            rows.reserve(conversations->size());
            for (auto& conversation : *conversations) {
                const unsigned kind = VXConversationModel::modelTypeForConversation(*conversation);
                // The list's conversations are this load's own: their texts move into the rows.
                rows.push_back(conversation.use_count() == 1
                                   ? VXConversationModel::init(kind, std::move(*conversation), nullptr)
                                   : VXConversationModel::init(kind, *conversation, nullptr));
            }
        }
    }
    rows = willReloadTableData(std::move(rows));
    auto self = std::dynamic_pointer_cast<VXConversationListViewController>(shared_from_this());
    base::mainQueue().async([self, rows = std::move(rows)]() mutable { self->applyLoadedRows(std::move(rows)); });
}

void VXConversationListViewController::applyLoadedRows(Rows rows) {
    if (!conversationListTableView) return;
    auto replaced = std::exchange(conversationListDataSource, std::move(rows));
    sortConversationListDataSource(conversationListDataSource);
    if (conversationListDataSource.empty()) {
        showEmptyConversationView();
    } else {
        hideEmptyConversationView();
    }
    conversationListTableView->reloadData();
    // The rows replaced go in a later turn, once the new ones show: a long list's old rows
    // take a while to let go.
    if (!replaced.empty()) base::mainQueue().async([replaced = std::move(replaced)] {});
}

void VXConversationListViewController::sortConversationListDataSource(Rows& rows) {
    std::vector<unsigned> types;
    for (int type : collectionConversationTypeArray()) types.push_back(static_cast<unsigned>(type));
    if (types.empty()) return;
    VXConversationModel::foldCollectionRows(rows, types);
}

// --- Table

int VXConversationListViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(conversationListDataSource.size());
}

std::optional<double> VXConversationListViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row < conversationListDataSource.size() &&
        conversationListDataSource[row]->conversationModelType == VXConversationModelTypeCustom) {
        return vxConversationListTableViewHeightForRowAtIndexPath(tableView, indexPath);
    }
    return VXIM::sharedVXIM().globalConversationPortraitSize().height + 21;
}

std::optional<double> VXConversationListViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return isShowNetworkIndicatorView && isDisplayNetworkIndicatorView ? 40.0 : 0.0;
}

std::shared_ptr<ui::View> VXConversationListViewController::tableViewViewForHeaderInSection(ui::TableView&, int) {
    if (isShowNetworkIndicatorView && isDisplayNetworkIndicatorView) return networkIndicatorView;
    return nullptr;
}

void VXConversationListViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= conversationListDataSource.size()) return;
    auto model = conversationListDataSource[row];
    if (model->conversationModelType == VXConversationModelTypePublicService) {
        std::fprintf(stderr, "%s\n",
                     "从2.3.0版本开始，公众号会话点击处理放到demo中处理，请参考VXDChatListViewController文件中的"
                     "onSelectedTableRow函数");
    }
    onSelectedTableRow(model->conversationModelType, model, indexPath);
}

bool VXConversationListViewController::tableViewCanEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return true;
}

void VXConversationListViewController::tableViewCommitEditingStyleForRowAtIndexPath(
    ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= conversationListDataSource.size()) return;
    auto model = conversationListDataSource[row];
    auto& client = VXIMClient::sharedVXIMClient();
    const auto type = static_cast<VXConversationType>(model->conversationType);
    switch (model->conversationModelType) {
        case VXConversationModelTypeCustom:
            vxConversationListTableViewCommitEditingStyle(tableView, style, indexPath);
            break;
        default: {
            // Only a deletion the store carried out takes the row away: a refused one keeps it,
            // so that what the list shows stays what is stored.
            const bool removed = model->conversationModelType == VXConversationModelTypeCollection
                                     ? client.clearConversations({static_cast<int>(model->conversationType)})
                                     : client.removeConversation(type, model->targetId.value_or(""));
            if (!removed) {
                // The target id is whatever the sender called itself: escaped for the log.
                std::fprintf(stderr, "messaging kit: the store kept conversation %u/%s; its row stays\n",
                             model->conversationType,
                             base::text::escapedForLog(model->targetId.value_or("")).c_str());
                tableView.setEditing(false, true);
                return;
            }
            conversationListDataSource.erase(conversationListDataSource.begin() + indexPath.row);
            tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
            break;
        }
    }
    didDeleteConversationCell(model);
    if (conversationListDataSource.empty()) {
        if (isEnteredToCollectionViewController) {
            if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
        } else {
            showEmptyConversationView();
        }
    }
    notifyUpdateUnreadMessageCount();
}

std::shared_ptr<ui::TableViewCell> VXConversationListViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    if (row >= conversationListDataSource.size()) return nullptr;
    const auto& model = conversationListDataSource[row];
    if (model->conversationModelType == VXConversationModelTypeCustom) {
        auto custom = vxConversationListTableViewCellForRowAtIndexPath(tableView, indexPath);
        if (!custom) return nullptr;
        willDisplayConversationTableCell(*custom, indexPath);
        custom->selectionStyle = ui::TableViewCellSelectionStyle::Default;
        return custom;
    }
    auto cell = std::dynamic_pointer_cast<VXConversationCell>(tableView.dequeueReusableCellWithIdentifier(kCellReuseIdentifier));
    if (!cell) cell = std::make_shared<VXConversationCell>(ui::TableViewCellStyle::Default, kCellReuseIdentifier);
    cell->delegate = std::dynamic_pointer_cast<VXConversationCellDelegate>(shared_from_this());
    cell->setIsShowNotificationNumber(true);
    configureNotificationStatus(cell, *model);
    cell->topCellBackgroundColor = topCellBackgroundColor;
    cell->cellBackgroundColor = cellBackgroundColor;
    cell->setDataModel(model);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::Default;
    willDisplayConversationTableCell(*cell, indexPath);
    return cell;
}

void VXConversationListViewController::configureNotificationStatus(const std::shared_ptr<VXConversationCell>& cell,
                                                                   const VXConversationModel& model) {
    const std::string targetId = model.targetId.value_or("");
    if (isPublicService(model.conversationType) && !isKnownPublicService(model.conversationType, targetId)) return;
    // A stored status answers at once, before the row is drawn; a later answer shows at the
    // row's next configuration. The cell may be showing another row by then: the flag is the
    // cell's and the list sets it again for each row.
    std::weak_ptr<VXConversationCell> weak = cell;
    VXIMClient::sharedVXIMClient().getConversationNotificationStatus(
        static_cast<VXConversationType>(model.conversationType), targetId,
        [weak](int status) {
            auto apply = [weak, status] {
                auto cell = weak.lock();
                if (!cell) return;
                if (status == 1) cell->enableNotification = true;
                if (status == 0) cell->enableNotification = false;
            };
            if (base::RunLoop::isMainThread()) {
                apply();
            } else {
                base::mainQueue().async(apply);
            }
        },
        [](int) {});
}
