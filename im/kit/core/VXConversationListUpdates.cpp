// The conversation list's row updates on received messages and read receipts, and its
// re-configuration of rows whose user or group the kit refreshed.

#include <algorithm>

#include "im/client/VXConversation.h"
#include "im/client/VXIMClient.h"
#include "im/client/VXMessage.h"
#include "im/client/VXMessageContent.h"
#include "im/kit/core/VXConversationListViewController.h"
#include "im/kit/core/VXIM.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"

namespace {

// Whether a received message belongs in the list: a stored content, or a stored message of an
// unknown kind when the kit shows those.
bool changesARow(const VXMessage& message) {
    if (!message.content) return message.messageId >= 1 && VXIM::sharedVXIM().showUnkownMessage();
    return (message.content->contentClass().persistentFlag & VXMessagePersistentPersisted) != 0;
}

}  // namespace

void VXConversationListViewController::didReceiveMessageNotification(const base::Notification& notification) {
    const int left = notification.value<int>("left", 0);
    if (!appear_) {
        // The next appearance reloads the list; only the unread total follows now.
        if (left == 0) notifyUpdateUnreadMessageCount();
        return;
    }
    auto message = notification.objectAs<VXMessage>();
    if (!message) return;
    for (int type : displayConversationTypeArray()) {
        if (type != static_cast<int>(message->conversationType)) continue;
        if (left > 0) {
            needRefresh_ = true;
            continue;
        }
        if (needRefresh_) {
            refreshConversationTableViewIfNeeded();
        } else if (changesARow(*message)) {
            updateTableCellWithReceivedMessage(message);
            hideEmptyConversationView();
        }
        notifyUpdateUnreadMessageCount();
    }
}

void VXConversationListViewController::receiveMessageHasReadNotification(const base::Notification&) {
    if (VXIM::sharedVXIM().enableReadReceipt()) refreshConversationTableViewIfNeeded();
}

void VXConversationListViewController::updateTableCellWithReceivedMessage(const std::shared_ptr<VXMessage>& message) {
    if (!message) return;
    // The message is the conversation's last one as a rule: the row shows its content, decoded
    // once on receipt, not decoded again from the store.
    auto conversation = VXIMClient::sharedVXIMClient().getConversationOfReceivedMessage(*message);
    if (!conversation) return;
    const std::string targetId = message->targetId.value_or("");
    unsigned modelType = VXConversationModelTypeNormal;
    if (isPublicService(conversation->conversationType)) {
        if (isBlankPublicService(conversation->conversationType, targetId)) return;
        modelType = VXConversationModelTypePublicService;
    }
    auto model = VXConversationModel::init(modelType, *conversation, nullptr);
    // The walk over the rows and their changes belong to the main queue, which owns the rows.
    auto self = std::dynamic_pointer_cast<VXConversationListViewController>(shared_from_this());
    base::mainQueue().async([self, model] { self->refreshConversationTableViewWithConversationModel(model); });
}

void VXConversationListViewController::refreshConversationTableViewWithConversationModel(
    const std::shared_ptr<VXConversationModel>& model) {
    if (!conversationListTableView || !model) return;
    auto& rows = conversationListDataSource;
    const auto collections = collectionConversationTypeArray();
    const bool folded = std::find(collections.begin(), collections.end(), static_cast<int>(model->conversationType)) !=
                        collections.end();
    if (folded) {
        for (size_t i = 0; i < rows.size(); ++i) {
            auto& row = rows[i];
            if (row->conversationModelType != VXConversationModelTypeCollection ||
                row->conversationType != model->conversationType) {
                continue;
            }
            // The collection row keeps its pin, draft, title and message id.
            row->targetId = model->targetId;
            row->lastestMessage = model->lastestMessage;
            row->sentTime = model->sentTime;
            row->unreadMessageCount = getUnreadMsgCountFromDataBaseWithConversationType(model->conversationType);
            reloadRowsForReceivedMessage(static_cast<int>(i), row);
            return;
        }
        model->conversationModelType = VXConversationModelTypeCollection;
        insertRowsForReceivedMessageWithConversationModel(model);
        return;
    }
    bool lastSkipped = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        lastSkipped = false;
        if (row->conversationType != model->conversationType) {
            lastSkipped = isEnteredToCollectionViewController;
            continue;
        }
        if (row->targetId == model->targetId) {
            reloadRowsForReceivedMessage(static_cast<int>(i), model);
            return;
        }
    }
    // A sub-list of one type inserts no row of another type.
    if (!lastSkipped) insertRowsForReceivedMessageWithConversationModel(model);
}

int VXConversationListViewController::placementIndex(bool isTop, int skip) const {
    if (isTop) return 0;
    // Counted on the rows as they stand without the moving one, so that a row that lost its
    // pin lands just below the pinned rows and never past the end.
    int index = 0;
    for (int i = 0; i < static_cast<int>(conversationListDataSource.size()); ++i) {
        if (i == skip) continue;
        if (!conversationListDataSource[static_cast<size_t>(i)]->isTop) return index;
        ++index;
    }
    return index;
}

void VXConversationListViewController::reloadRowsForReceivedMessage(int index,
                                                                   std::shared_ptr<VXConversationModel> model) {
    // model is taken by value: it may be the very row that moves out of the array below.
    auto& rows = conversationListDataSource;
    if (!conversationListTableView || !model || index < 0 || index >= static_cast<int>(rows.size())) return;
    const int target = placementIndex(model->isTop, index);
    auto& table = *conversationListTableView;
    rows.erase(rows.begin() + index);
    rows.insert(rows.begin() + target, model);
    table.beginUpdates();
    if (target != index) table.moveRowAtIndexPath(ui::IndexPath::forRow(index, 0), ui::IndexPath::forRow(target, 0));
    table.endUpdates();
    table.beginUpdates();
    table.reloadRowsAtIndexPaths({ui::IndexPath::forRow(target, 0)},
                                 target == index ? ui::TableViewRowAnimation::None
                                                 : ui::TableViewRowAnimation::Automatic);
    table.endUpdates();
}

void VXConversationListViewController::insertRowsForReceivedMessageWithConversationModel(
    const std::shared_ptr<VXConversationModel>& model) {
    if (!conversationListTableView) return;
    const int target = placementIndex(model->isTop, -1);
    conversationListDataSource.insert(conversationListDataSource.begin() + target, model);
    conversationListTableView->beginUpdates();
    conversationListTableView->insertRowsAtIndexPaths({ui::IndexPath::forRow(target, 0)},
                                                      ui::TableViewRowAnimation::Automatic);
    conversationListTableView->endUpdates();
}

unsigned VXConversationListViewController::getUnreadMsgCountFromDataBaseWithConversationType(
    unsigned conversationType) {
    // The counts only: the conversations' last messages are not read, nor decoded.
    return static_cast<unsigned>(VXIMClient::sharedVXIMClient().getUnreadCountOfConversationList(
        {static_cast<int>(conversationType)}));
}

// --- Names and portraits the kit refreshed

void VXConversationListViewController::userOrGroupRefreshed(const base::Notification& notification) {
    const std::string userId = notification.value<std::string>("userId");
    const std::string groupId = notification.value<std::string>("groupId");
    // A member's refresh names the user; the group row showing that member follows the user.
    const bool member = !userId.empty() && !groupId.empty();
    auto self = std::dynamic_pointer_cast<VXConversationListViewController>(shared_from_this());
    base::mainQueue().async([self, userId, groupId, member] {
        if (!userId.empty()) self->refreshedUsers_.insert(userId);
        if (!groupId.empty() && !member) self->refreshedGroups_.insert(groupId);
        // Every refresh that arrives before the queued turn runs is served by that one turn.
        if (self->reconfigureQueued_) return;
        self->reconfigureQueued_ = true;
        base::mainQueue().async([self] { self->reconfigureRefreshedRows(); });
    });
}

void VXConversationListViewController::reconfigureRefreshedRows() {
    reconfigureQueued_ = false;
    auto users = std::exchange(refreshedUsers_, {});
    auto groups = std::exchange(refreshedGroups_, {});
    if (!conversationListTableView) return;
    std::vector<ui::IndexPath> paths;
    for (const auto& path : conversationListTableView->indexPathsForVisibleRows()) {
        auto cell = std::dynamic_pointer_cast<VXConversationCell>(conversationListTableView->cellForRowAtIndexPath(path));
        if (!cell) continue;
        const bool shows = std::any_of(users.begin(), users.end(), [&](const auto& u) { return cell->isShowingUser(u); }) ||
                           std::any_of(groups.begin(), groups.end(), [&](const auto& g) { return cell->isShowingGroup(g); });
        if (shows) paths.push_back(path);
    }
    if (!paths.empty()) conversationListTableView->reloadRowsAtIndexPaths(paths, ui::TableViewRowAnimation::None);
}
