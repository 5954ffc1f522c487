// The conversation screen with a customer service (type 5) or a public service (types 7, 8).
#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/kit/conversation/VXConversationViewController.h"
#include "im/kit/conversation/VXCustomServiceMessageModel.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Clock.h"
#include "platform/base/Elapsed.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationController.h"

// --- Customer service

void VXConversationViewController::startCustomServiceSession() {
    // viewDidLoad calls this for every conversation type, so the other types leave here before a
    // session is asked for.
    if (conversationType_ != VXConversationTypeCustomerService) return;
    // Until the service reports a mode, the bar gets the same arguments that
    // onCustomServiceModeType uses for the plain robot mode.
    chatSessionInputBarControl()->setInputBarType(VXChatSessionInputBarTypeDefault, 8);
    // The session's handlers come on the main queue; a screen already gone hears nothing.
    VXIMClient::sharedVXIMClient().startCustomService(
        targetId_,
        base::whileAlive(*this,
                         [](VXConversationViewController& self, const VXCustomServiceConfig& config) {
                             // The date marks that a session has begun, while the uptime taken
                             // beside it is the start that leftCustomServiceWithEvaluate measures
                             // from.
                             self.config_ = config;
                             self.csEnterDate_ = base::Date::now();
                             self.csEnterUptime_ = base::Clock::uptime();
                         }),
        base::whileAlive(*this,
                         [](VXConversationViewController& self, int, const std::optional<std::string>& message) {
                             // A missing text and an empty one are treated alike: both fall back
                             // to the localized failure text, so the alert is not shown blank.
                             const std::string text = message && !message->empty()
                                                          ? *message
                                                          : VXKitLocalizedString("StartCustomerServiceFailure");
                             // Quit without the other two flags: closing the alert leaves the
                             // screen, but asks for no rating and stops no session, as none was
                             // started.
                             self.customServiceWarning(text, true, false, false);
                         }),
        base::whileAlive(*this, [](VXConversationViewController& self, int mode) { self.onCustomServiceModeType(mode); }),
        base::whileAlive(*this, [](VXConversationViewController& self, const std::string& message) {
            // The library names the end ("客服会话已结束!" when the service gave no text).
            self.customServiceWarning(message, true, true, true);
        }));
}

// Turns the reported mode into two separate things: currentServiceStatus_, which later picks the
// rating view, and the bar's type, which decides how the user can write now.
void VXConversationViewController::onCustomServiceModeType(int mode) {
    auto bar = chatSessionInputBarControl();
    switch (mode) {
        case VXCustomServiceModeNone:
            currentServiceStatus_ = kServiceStatusNone;
            bar->setInputBarType(VXChatSessionInputBarTypeDefault, 0);
            break;
        case VXCustomServiceModeRobot:
            currentServiceStatus_ = kServiceStatusRobot;
            bar->setInputBarType(VXChatSessionInputBarTypeDefault, 8);
            break;
        case VXCustomServiceModeHuman:
            currentServiceStatus_ = kServiceStatusHuman;
            bar->setInputBarType(VXChatSessionInputBarTypeDefault, 0);
            break;
        case VXCustomServiceModeRobotWithHuman:
            // A robot with a human in reserve still counts as a robot, so leaving now brings up
            // the robot's rating view. What sets this mode apart is the bar type.
            currentServiceStatus_ = kServiceStatusRobot;
            bar->setInputBarType(VXChatSessionInputBarTypeRobot, 8);
            break;
        default:
            // An unknown mode drops the status, so no rating is asked for on leaving, but the bar
            // keeps the type it had.
            currentServiceStatus_ = kServiceStatusNone;
            break;
    }
    resetBottomBarStatus();
}

// Asks for a human but leaves the bar and the status as they are; those change when a new mode
// comes back through onCustomServiceModeType.
void VXConversationViewController::didTouchRobotSwitchButton(bool) {
    if (conversationType_ == VXConversationTypeCustomerService)
        VXIMClient::sharedVXIMClient().switchToHumanMode(targetId_);
}

// Switches the bar without touching currentServiceStatus_, so the rating on leaving still follows
// the last mode the service reported.
void VXConversationViewController::switchRobotInputType(bool robot) {
    if (robot) {
        chatSessionInputBarControl()->setInputBarType(VXChatSessionInputBarTypeRobot, 8);
    } else {
        chatSessionInputBarControl()->setInputBarType(VXChatSessionInputBarTypeDefault, 0);
    }
}

// Switches the rating off on the model first, then reports the answer, then has the row drawn
// again. In that order the reload finds a model that no longer asks to be rated.
void VXConversationViewController::didTapCustomServiceRobotResoluved(
    const std::shared_ptr<VXMessageModel>& model, bool resolved) {
    auto service = std::dynamic_pointer_cast<VXCustomServiceMessageModel>(model);
    if (!service) return;
    service->disableEvaluate();
    VXIMClient::sharedVXIMClient().evaluateCustomServiceKnownledgeIdRobotValue(
        service->targetId, service->evaluateId.value_or(""), resolved);
    const auto row = findDataIndexFromMessageList(*service);
    // The answer has been sent by now whether or not the row is still listed. A row cut from the
    // list meanwhile just needs no redraw.
    if (row && conversationMessageCollectionView_) {
        // The row's height drops with the buttons.
        conversationDataRepository_[*row]->cellSize = {};
        conversationMessageCollectionView_->reloadItemsAtIndexPaths({ui::IndexPath::forItem(int(*row), 0)});
    }
}

// Shows a warning whose closing decides what happens next. The three flags travel in the alert's
// tag and come back in willCSAlertViewDismiss, so nothing about them is kept on the screen itself.
void VXConversationViewController::customServiceWarning(const std::string& warning, bool quitAfterWarning,
                                                        bool needEvaluate, bool needSuspend) {
    // The field is emptied before the earlier alert is dismissed, so code run by that dismissal
    // does not find the old alert here.
    if (auto earlier = std::exchange(csAlertView_, nullptr)) {
        // The earlier warning closes once more, and its flags act again.
        earlier->dismissWithClickedButtonIndex(0);
    }
    resetBottomBarStatus();
    auto alert = VXCSAlertView::initWithTitle(
        std::nullopt, warning,
        std::static_pointer_cast<VXCSAlertViewDelegate>(
            std::static_pointer_cast<VXConversationViewController>(shared_from_this())));
    // The sum serves as a bit set, since willCSAlertViewDismiss tests it with &. This holds while
    // each constant is a bit of its own: the session's end passes three times true and gets all
    // three bits.
    alert->setTag((quitAfterWarning ? kWarningQuit : 0) + (needEvaluate ? kWarningEvaluate : 0) +
                  (needSuspend ? kWarningSuspend : 0));
    csAlertView_ = alert;
    alert->show();
}

// Suspending goes before leaving, because leaving may tear the screen down and pop it at once.
void VXConversationViewController::willCSAlertViewDismiss(VXCSAlertView& view) {
    const int flags = view.tag();
    if (flags & kWarningSuspend) suspendCustomService();
    if (flags & kWarningQuit) leftCustomServiceWithEvaluate((flags & kWarningEvaluate) != 0);
}

void VXConversationViewController::suspendCustomService() {
    VXIMClient::sharedVXIMClient().stopCustomeService(targetId_);
}

// Ends the visit in one of two ways. Either a rating view opens, and its delegate methods call
// backButtonPressed later, or the screen goes back right now. The view needs the caller's wish, a
// session longer than kCustomServiceRatingAfter and a status other than none.
void VXConversationViewController::leftCustomServiceWithEvaluate(bool evaluate) {
    // Measured on the monotonic clock: a wall clock set meanwhile neither earns nor takes the rating.
    const bool served = csEnterDate_ && base::elapsedSeconds(csEnterUptime_, base::Clock::uptime()) >
                                            kCustomServiceRatingAfter;
    if (evaluate && served && currentServiceStatus_ != kServiceStatusNone) {
        resetBottomBarStatus();
        commentCustomerServiceAndQuit(currentServiceStatus_);
        return;
    }
    backButtonPressed();
}

// With a status that is neither robot nor human nothing is shown and nobody calls
// backButtonPressed, so the caller must rule out kServiceStatusNone first.
void VXConversationViewController::commentCustomerServiceAndQuit(int32_t serviceStatus) {
    auto self = std::static_pointer_cast<VXConversationViewController>(shared_from_this());
    if (serviceStatus == kServiceStatusRobot) {
        VXRobotEvaluationView::initWithDelegate(std::static_pointer_cast<VXRobotEvaluationViewDelegate>(self))
            ->show();
    } else if (serviceStatus == kServiceStatusHuman) {
        VXAdminEvaluationView::initWithDelegate(std::static_pointer_cast<VXAdminEvaluationViewDelegate>(self))
            ->show();
    }
}

// The way out when the user presses back, reached from shouldPopOnBack. The session is stopped
// first; the rating, if one is due, is sent afterwards under the same targetId_.
void VXConversationViewController::customServiceLeftCurrentViewController() {
    if (conversationType_ != VXConversationTypeCustomerService) {
        leftBarButtonItemPressed();
        return;
    }
    suspendCustomService();
    leftCustomServiceWithEvaluate(true);
}

// Cancelling skips the rating but not the leaving: this is what takes the user off the screen.
void VXConversationViewController::adminEvaluateViewCancel(VXAdminEvaluationView&) {
    backButtonPressed();
}

// The screen goes back whatever the value is: 4 sends a rating of 5, and a negative value sends
// nothing and still leaves.
void VXConversationViewController::adminEvaluateViewDidEvaluateValue(VXAdminEvaluationView&, int32_t value) {
    // Stars 0 to 4 rate 1 to 5; no star rates nothing.
    if (value >= 0)
        VXIMClient::sharedVXIMClient().evaluateCustomServiceHumanValueSuggest(targetId_, value + 1,
                                                                              std::nullopt);
    backButtonPressed();
}

void VXConversationViewController::robotEvaluateViewCancel(VXRobotEvaluationView&) {
    backButtonPressed();
}

// A robot is rated by yes or no, so there is no empty answer to filter out as with the stars.
void VXConversationViewController::robotEvaluateViewDidEvaluateValue(VXRobotEvaluationView&, bool resolved) {
    VXIMClient::sharedVXIMClient().evaluateCustomServiceRobotValueSuggest(targetId_, resolved, std::nullopt);
    backButtonPressed();
}

// --- Public service

void VXConversationViewController::onPublicServiceMenuItemSelected(const VXPublicServiceMenuItem& item) {
    auto& client = VXIMClient::sharedVXIMClient();
    // An item of the view type does two things: it opens its page and, below, still sends its
    // command. The other types go straight to the command.
    if (item.type == VXPublicServiceMenuItemView) {
        // The menu is the service's own, in its conversation: the page is that service's.
        if (auto nav = navigationController())
            nav->pushViewController(client.getPublicServiceWebViewController(
                                        item.url.value_or(""), VXPublicServicePageOwner::service(targetId_)),
                                    true);
    }
    // The command goes to the service only: not stored, not listed, no send hooks.
    if (auto command = VXPublicServiceCommandMessage::messageFromMenuItem(item)) {
        // Both handlers are empty, so a command that fails to go out is not shown to the user.
        client.sendMessage(
            conversationType_, targetId_, command, std::nullopt, [](int64_t) {}, [](int, int64_t) {});
    }
}

void VXConversationViewController::didTapUrlInPublicServiceMessageCell(
    const std::string& url, const std::shared_ptr<VXMessageModel>&) {
    // Escapes already in the address stay as they are, as for links in texts. An article is the
    // service's own only in the service's conversation, and then that service's (whichever it
    // is): anywhere else a peer sent it.
    const bool serviceOwn = conversationType_ == VXConversationTypeAppPublicService ||
                            conversationType_ == VXConversationTypePublicService;
    // The address goes along as it was tapped, while the page is built from the escaped form. The
    // owner given to the page depends on this conversation, not on the address.
    didTapImageTxtMsgCell(url, VXIMClient::sharedVXIMClient().getPublicServiceWebViewController(
                                   base::text::percentEscapeKeepingEscapes(url),
                                   serviceOwn ? VXPublicServicePageOwner::service(targetId_)
                                              : VXPublicServicePageOwner::link()));
}

// Without a navigation controller or without a page the tap has no effect.
void VXConversationViewController::didTapImageTxtMsgCell(
    const std::string&, const std::shared_ptr<ui::ViewController>& webViewController) {
    // The window's root is the tab bar while someone is signed in: the page goes on this
    // screen's own stack.
    if (auto nav = navigationController(); nav && webViewController)
        nav->pushViewController(webViewController, true);
}
