#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Geometry.h"

class VXMessage;
class VXMessageContent;
class VXUserInfo;

// One message as the conversation screen shows it: a flat copy of the stored record plus what
// the screen works out for it (time label, nickname, the cached row size, the sender's info
// once a cell has it). Never written back to the store.
class VXMessageModel {
  public:
    VXMessageModel() = default;
    virtual ~VXMessageModel() = default;

    // A VXCustomServiceMessageModel for a customer-service conversation (type 5), else a plain
    // model, initialised from the message. A model made from a model copies the same fields.
    static std::shared_ptr<VXMessageModel> modelWithMessage(const VXMessage& message);
    static std::shared_ptr<VXMessageModel> modelWithMessage(const VXMessageModel& model);

    // Copies conversationType, targetId, messageId, messageDirection, senderUserId,
    // receivedStatus, sentStatus, sentTime, objectName, content (the same object), receivedTime
    // and extra; the display flags go to NO, userInfo to none, cellSize to zero.
    virtual void initWithMessage(const VXMessage& message);
    virtual void initWithMessage(const VXMessageModel& model);

    bool isDisplayMessageTime = false;
    bool isDisplayNickname = false;
    // The sender's name and portrait once known. Written on the main thread only.
    std::shared_ptr<VXUserInfo> userInfo;
    unsigned conversationType = 0;
    std::string targetId;
    // -1 for a message that is not stored (the history divider until it takes the next row's id).
    int64_t messageId = 0;
    unsigned messageDirection = 0;  // 1 own, 2 received
    std::string senderUserId;
    unsigned receivedStatus = 0;  // 0 unread, 1 read, 2 listened
    unsigned sentStatus = 0;      // 10 sending, 20 failed, 30 sent, 50 read by the peer
    int64_t receivedTime = 0;     // ms since 1970
    int64_t sentTime = 0;         // ms since 1970
    std::string objectName;
    std::shared_ptr<VXMessageContent> content;
    std::string extra;
    // The row size the screen computed; a height of 0 means not computed yet.
    ui::Size cellSize{0, 0};
    // The text content's size in its bubble, as last measured for this text at this row width
    // (VXTextMessageCell::measureMessageText): the screen sizes the row and the cell it binds
    // then measures the same, once. Kept with its text and width, it is never out of date.
    struct MeasuredText {
        std::string text;
        double rowWidth = -1;
        ui::Size size;
    };
    MeasuredText measuredText;

  private:
    template <typename Source>
    void copyFrom(const Source& source);
};

// The object of "KNotificationMessageBaseCellUpdateSendingStatus": which message's send state
// or upload progress changed. Posted on the main queue, owned by the notification.
struct VXMessageCellNotificationModel {
    int64_t messageId = 0;
    std::string actionName;
    int64_t progress = 0;  // percent; only with the progress action
};

inline constexpr const char* KNotificationMessageBaseCellUpdateSendingStatus =
    "KNotificationMessageBaseCellUpdateSendingStatus";
inline constexpr const char* CONVERSATION_CELL_STATUS_SEND_BEGIN = "CONVERSATION_CELL_STATUS_SEND_BEGIN";
inline constexpr const char* CONVERSATION_CELL_STATUS_SEND_SUCCESS = "CONVERSATION_CELL_STATUS_SEND_SUCCESS";
inline constexpr const char* CONVERSATION_CELL_STATUS_SEND_FAILED = "CONVERSATION_CELL_STATUS_SEND_FAILED";
inline constexpr const char* CONVERSATION_CELL_STATUS_SEND_PROGRESS =
    "CONVERSATION_CELL_STATUS_SEND_PROGRESS";
inline constexpr const char* CONVERSATION_CELL_STATUS_SEND_HASREAD = "CONVERSATION_CELL_STATUS_SEND_HASREAD";

// Posts the sending-state notification with a model of these values (caller on the main queue).
void VXPostMessageCellNotification(int64_t messageId, const std::string& actionName, int64_t progress = 0);
