#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"

namespace device {

class MessageComposeViewController;

// How a text message composer ended. Other values may arrive from newer systems.
enum class MessageComposeResult : int { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
  public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    // The composer is still up: the delegate dismisses it.
    virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                                 MessageComposeResult result) = 0;
};

// The system's text message composer: a navigation stack whose top screen shows the recipients
// and the body, with "取消" on the right of its bar and a send button under the body. The app
// presents it modally and may title its top screen and give it items of its own. There is no
// telephone network: "发送" ends with Sent, or with Failed when the setting
// "device.textMessageSendFails" is true; a test picks any result with finishWithResult. Whether
// the device sends text messages at all is the setting "device.canSendText" (default true).
// Main thread only.
class MessageComposeViewController : public ui::NavigationController {
  public:
    static constexpr const char* kCanSendTextSetting = "device.canSendText";
    static constexpr const char* kSendFailsSetting = "device.textMessageSendFails";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSendTitle = "发送";

    MessageComposeViewController();
    ~MessageComposeViewController() override;
    // A composer with its compose screen as the top.
    static std::shared_ptr<MessageComposeViewController> make();
    std::string className() const override { return "MessageComposeViewController"; }

    [[nodiscard]] static bool canSendText();

    [[nodiscard]] const std::vector<std::string>& recipients() const { return recipients_; }
    void setRecipients(std::vector<std::string> recipients);
    [[nodiscard]] const std::string& body() const { return body_; }
    void setBody(std::string body);
    [[nodiscard]] std::shared_ptr<MessageComposeViewControllerDelegate> messageComposeDelegate() const {
        return delegate_.lock();
    }
    void setMessageComposeDelegate(std::weak_ptr<MessageComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Ends composing with the result: tells the delegate once (later calls do nothing).
    void finishWithResult(MessageComposeResult result);
    [[nodiscard]] bool isFinished() const { return finished_; }

  private:
    class ComposeScreen;
    std::vector<std::string> recipients_;
    std::string body_;
    std::weak_ptr<MessageComposeViewControllerDelegate> delegate_;
    std::shared_ptr<ComposeScreen> screen_;
    bool finished_ = false;
};

}  // namespace device
