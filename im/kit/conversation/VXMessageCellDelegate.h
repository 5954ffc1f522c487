#pragma once

#include <memory>
#include <string>

class VXMessageModel;

namespace ui {
class View;
}

// What a message cell reports to the conversation screen. Every method is optional: a delegate
// overrides the ones it answers; the rest do nothing.
class VXMessageCellDelegate {
  public:
    virtual ~VXMessageCellDelegate() = default;
    // The message body was tapped.
    virtual void didTapMessageCell(const std::shared_ptr<VXMessageModel>&) {}
    // The portrait was tapped or a long press on it began; the argument is the sender's id.
    virtual void didTapCellPortrait(const std::string&) {}
    virtual void didLongPressCellPortrait(const std::string&) {}
    // A long press on the body began; the view is the one the edit menu points at.
    virtual void didLongTouchMessageCell(const std::shared_ptr<VXMessageModel>&,
                                         const std::shared_ptr<ui::View>&) {}
    // The failed mark was tapped.
    virtual void didTapmessageFailedStatusViewForResend(const std::shared_ptr<VXMessageModel>&) {}
    // A robot answer was rated resolved (true) or unresolved (false).
    virtual void didTapCustomServiceRobotResoluved(const std::shared_ptr<VXMessageModel>&, bool) {}
};

// Link and number taps: a cell whose delegate does not take them reports a plain body tap
// instead, so taking them is a choice the delegate makes by also deriving from these.
class VXMessageCellUrlDelegate {
  public:
    virtual ~VXMessageCellUrlDelegate() = default;
    virtual void didTapUrlInMessageCell(const std::string& url,
                                        const std::shared_ptr<VXMessageModel>& model) = 0;
};

class VXMessageCellPhoneNumberDelegate {
  public:
    virtual ~VXMessageCellPhoneNumberDelegate() = default;
    // The number comes as "tel://" followed by the number.
    virtual void didTapPhoneNumberInMessageCell(const std::string& phoneNumber,
                                                const std::shared_ptr<VXMessageModel>& model) = 0;
};

// Sends a web address (http or https) to a delegate that takes links; any other link, or a
// delegate that takes none, makes a body tap; nothing without a delegate.
void VXMessageCellReportUrl(VXMessageCellDelegate* delegate, const std::string& url,
                            const std::shared_ptr<VXMessageModel>& model);
// The same for a number ("tel://..." already made).
void VXMessageCellReportPhoneNumber(VXMessageCellDelegate* delegate, const std::string& phoneNumber,
                                    const std::shared_ptr<VXMessageModel>& model);
// A number found in a message's text: "tel://" and the number's own characters (digits, "+",
// "-", blanks) go on as above; a text without a digit is a tap on the message.
void VXMessageCellReportDetectedPhoneNumber(VXMessageCellDelegate* delegate, const std::string& number,
                                            const std::shared_ptr<VXMessageModel>& model);
