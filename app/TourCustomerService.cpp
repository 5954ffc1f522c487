// The tour's customer-service steps: the demo seeker talks to the customer service as the
// service rows open it, first to its robot (whose answers ask to be rated), then to an agent,
// who greets on taking over, after the robot bar's switch; the service ends the session on a
// good-bye, and the agent is rated with four stars, after which the conversation leaves.
#include <memory>
#include <string>
#include <vector>

#include "Classes/Company/KQCompanyProfileTableViewController.h"
#include "app/Tour.h"
#include "im/client/VXTextMessage.h"
#include "im/kit/conversation/VXChatSessionInputBarControl.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXTextMessageCell.h"
#include "im/kit/conversation/VXTextView.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXAdminEvaluationView.h"
#include "im/kit/services/VXCSAlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"

namespace kqx::app {

namespace {

constexpr const char* kServiceQuestion = "请问怎么投递简历？";
constexpr const char* kAgentQuestion = "我想了解珠宝设计师的岗位要求";
// The demo service ends the session on it.
constexpr const char* kGoodBye = "好的，谢谢，再见";
// Long enough a session for the rating to be asked on leaving.
constexpr double kServedSeconds = 120;

// The received texts the conversation shows, oldest first.
std::vector<std::string> receivedTexts(VXConversationViewController& screen) {
    std::vector<std::string> texts;
    for (const auto& row : screen.conversationDataRepository()) {
        auto text = std::dynamic_pointer_cast<VXTextMessage>(row->content);
        if (row->messageDirection == VXMessageDirectionReceive && text)
            texts.push_back(text->content.value_or(""));
    }
    return texts;
}

// The cell of the newest received text, scrolled into view.
std::shared_ptr<VXTextMessageCell> newestAnswerCell(VXConversationViewController& screen) {
    auto list = screen.conversationMessageCollectionView();
    const auto& rows = screen.conversationDataRepository();
    for (size_t row = rows.size(); row-- > 0;) {
        if (rows[row]->messageDirection != VXMessageDirectionReceive) continue;
        const auto path = ui::IndexPath::forItem(static_cast<int>(row), 0);
        list->scrollToItemAtIndexPath(path, ui::CollectionViewScrollPositionBottom, false);
        list->layoutIfNeeded();
        return std::dynamic_pointer_cast<VXTextMessageCell>(list->cellForItemAtIndexPath(path));
    }
    return nullptr;
}

}  // namespace

void Tour::customerServiceSteps() {
    std::shared_ptr<ui::NavigationController> chat;
    std::shared_ptr<VXConversationViewController> screen;
    auto bar = [&] { return screen->chatSessionInputBarControl(); };
    // Typed and sent with the return key, then the keyboard put away by a tap beside the messages
    // once the service answered, in its own words.
    auto say = [&](const std::string& text) {
        const size_t before = receivedTexts(*screen).size();
        if (!driver_.tap(bar()->inputTextView()) || !driver_.typeText(text + "\n")) return false;
        const bool answered = waitFor([&] { return receivedTexts(*screen).size() > before; });
        const bool closed = driver_.tapBlank(screen->conversationMessageCollectionView());
        driver_.settle(0.5);
        if (!answered) return why("no answer to \"" + text + "\"");
        if (!closed || screen->currentBottomBarStatus() != 0) return why("the keyboard stayed");
        if (!picturesArrived()) return why("the portraits did not come");
        const std::string answer = receivedTexts(*screen).back();
        return answer.find(text) == std::string::npos || why("the answer repeats \"" + text + "\"");
    };

    step("seeker-cs-robot", [&] {
        if (!selectTab(kChatTab) || !(chat = driver_.navigationController())) return false;
        screen = std::make_shared<VXConversationViewController>();
        screen->setTitle(KQCompanyProfileTableViewController::kServiceName);
        screen->setUserName(KQCompanyProfileTableViewController::kServiceName);
        screen->setTargetId(KQCompanyProfileTableViewController::kServiceTargetId);
        screen->setConversationType(VXConversationTypeCustomerService);
        chat->pushViewController(screen, true);
        driver_.settle(1);
        if (!waitFor([&] { return screen->currentServiceStatus() == 2 && bar()->robotSwitchButton(); }))
            return why("the robot does not serve");
        if (!say(kServiceQuestion)) return false;
        auto answer = newestAnswerCell(*screen);
        return answer && answer->acceptBtn() && answer->rejectBtn();
    });
    step("seeker-cs-agent", [&] {
        if (!screen) return false;
        const size_t before = receivedTexts(*screen).size();
        if (!driver_.tap(bar()->robotSwitchButton())) return false;
        if (!waitFor([&] { return screen->currentServiceStatus() == 1; })) return why("no agent");
        // The agent greets before the question.
        if (!waitFor([&] { return receivedTexts(*screen).size() > before; })) return why("no greeting");
        return say(kAgentQuestion) && !bar()->robotSwitchButton();
    });
    step("seeker-cs-ended", [&] {
        if (!screen) return false;
        driver_.settle(kServedSeconds);
        if (!driver_.tap(bar()->inputTextView()) || !driver_.typeText(std::string(kGoodBye) + "\n"))
            return false;
        const bool warned = waitFor(
            [&] { return std::dynamic_pointer_cast<VXCSAlertView>(driver_.topmostAlertView()) != nullptr; });
        // The warning puts the bar down and the keyboard away itself.
        return warned && driver_.hasText("客服会话已结束!") && screen->currentBottomBarStatus() == 0 &&
               !bar()->inputTextView()->isFirstResponder();
    });
    step("seeker-cs-rating", [&] {
        if (!screen || !driver_.pressAlertButton(VXKitLocalizedString("OK"))) return false;
        driver_.settle(0.5);
        auto rating = std::dynamic_pointer_cast<VXAdminEvaluationView>(driver_.topmostAlertView());
        if (!rating || !driver_.tap(rating->starButtonArray()[3])) return why("no rating of the agent");
        return rating->starValue() == 3;
    });

    // The rating sent, the conversation leaves by itself; the chat tab back at its root.
    if (std::dynamic_pointer_cast<VXAdminEvaluationView>(driver_.topmostAlertView()))
        driver_.pressAlertButton(VXKitLocalizedString("Submit"));
    driver_.settle(0.5);
    if (chat && chat->topViewController() == screen) {
        out_ << "the customer service stayed after its rating" << std::endl;
        ++failures_;
    }
    for (int i = 0; i < 3 && driver_.topmostAlertView() && driver_.pressAlertButtonAtIndex(0); ++i)
        driver_.settle(0.5);
    if (chat) chat->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
