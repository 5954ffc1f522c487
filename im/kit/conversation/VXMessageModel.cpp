#include "im/kit/conversation/VXMessageModel.h"

#include "im/client/VXMessage.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "platform/base/NotificationCenter.h"

namespace {

constexpr unsigned kCustomerServiceType = 5;

template <typename Source>
std::shared_ptr<VXMessageModel> makeModel(const Source& source) {
    std::shared_ptr<VXMessageModel> model;
    if (source.conversationType == kCustomerServiceType) {
        model = std::make_shared<VXCustomServiceMessageModel>();
    } else {
        model = std::make_shared<VXMessageModel>();
    }
    model->initWithMessage(source);
    return model;
}

std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}
const std::string& text(const std::string& value) {
    return value;
}

}  // namespace

std::shared_ptr<VXMessageModel> VXMessageModel::modelWithMessage(const VXMessage& message) {
    return makeModel(message);
}

std::shared_ptr<VXMessageModel> VXMessageModel::modelWithMessage(const VXMessageModel& model) {
    return makeModel(model);
}

template <typename Source>
void VXMessageModel::copyFrom(const Source& source) {
    conversationType = source.conversationType;
    targetId = text(source.targetId);
    messageId = source.messageId;
    messageDirection = source.messageDirection;
    senderUserId = text(source.senderUserId);
    receivedStatus = source.receivedStatus;
    sentStatus = source.sentStatus;
    sentTime = source.sentTime;
    objectName = text(source.objectName);
    content = source.content;
    isDisplayMessageTime = false;
    userInfo = nullptr;
    receivedTime = source.receivedTime;
    extra = text(source.extra);
    isDisplayNickname = false;
    cellSize = ui::Size{0, 0};
}

void VXMessageModel::initWithMessage(const VXMessage& message) {
    copyFrom(message);
}

void VXMessageModel::initWithMessage(const VXMessageModel& model) {
    copyFrom(model);
}

void VXPostMessageCellNotification(int64_t messageId, const std::string& actionName, int64_t progress) {
    auto note = std::make_shared<VXMessageCellNotificationModel>();
    note->messageId = messageId;
    note->actionName = actionName;
    note->progress = progress;
    base::NotificationCenter::defaultCenter().post(KNotificationMessageBaseCellUpdateSendingStatus, note);
}
