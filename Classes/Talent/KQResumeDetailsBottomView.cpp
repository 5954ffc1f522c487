/*
 * Turns a candidate's state number into the actions a bar offers, and runs the chosen one.
 * setModel() binds the main button to the entry of mainEntry(), moreBtnClick() builds a menu from
 * menuEntries(), and both lead to run(). Hiring, rejecting and returning to pending share
 * changeState(), which asks, sends and then calls the host's callbacks; the invitation and
 * evaluation overlays report back to the bar, which calls the refresh. The record is shared with
 * the host, so a write to it here is seen there too. Handlers given to buttons, menus and alerts
 * hold the bar weakly and do nothing once it is gone.
 */
#include "Classes/Talent/KQResumeDetailsBottomView.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQPositionChat.h"
#include "Classes/Jobs/KQPositionContact.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQEditInterviewEvaluationView.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "platform/base/Text.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace {

using BarAction = KQResumeDetailsBottomView::Action;
using BarEntry = KQResumeDetailsBottomView::Entry;

// These four entries are shared by several states; the call also serves as the main button of
// state 5.
const BarEntry kBarCall{"电话联系", BarAction::PhoneCall};
const BarEntry kBarText{"发送短信", BarAction::Message};
const BarEntry kBarChat{"站内沟通", BarAction::Talk};
const BarEntry kBarEvaluate{"面试评价", BarAction::InterviewEvaluation};


}  // namespace

// Read this together with menuEntries(): the action given here is left out of the same state's
// menu, so a change to one table usually needs a change to the other.
std::optional<BarEntry> KQResumeDetailsBottomView::mainEntry(int state) {
    switch (state) {
        case 0:
        case 1:
        case 2:
        case 3:
            return BarEntry{"面试邀请", Action::Invite};
        case 4:
            return BarEntry{"录用", Action::Employ};
        case 5:
            return kBarCall;
        // This is the same action as the rejections in the menus of states 1 to 4; only the title
        // tells the stage.
        case 6:
            return BarEntry{"录用后不适合", Action::EliminateResumes};
        case 7:
        case 8:
        case 9:
            return BarEntry{"返回待处理", Action::ToPending};
        // Without an entry setModel() gives the main button no action.
        default:
            return std::nullopt;
    }
}

std::vector<BarEntry> KQResumeDetailsBottomView::menuEntries(int state) {
    switch (state) {
        case 0:
            // State 0 offers collecting the resume where states 1 to 3 offer rejecting it.
            return {{"收藏简历", Action::Shoucang}, kBarCall, kBarText, kBarChat};
        case 1:
        case 2:
        case 3:
            return {{"简历不适合", Action::EliminateResumes}, kBarCall, kBarText, kBarChat};
        case 4:
            // Only this state can amend an invitation, and its rejection has a title of its own.
            return {kBarEvaluate,
                    {"修改面试信息", Action::UpdateInviteInfo},
                    {"面试后不适合", Action::EliminateResumes},
                    kBarCall,
                    kBarText,
                    kBarChat};
        case 5:
            // The call is missing here because mainEntry(5) already puts it on the main button.
            return {kBarText, kBarChat};
        case 6:
            return {kBarEvaluate, kBarCall, kBarText, kBarChat};
        case 7:
            return {kBarCall, kBarText, kBarChat};
        case 8:
        case 9:
            return {kBarEvaluate, kBarCall, kBarText, kBarChat};
        default:
            return {};
    }
}

// "4" gives 4 and so the hire button, a missing Status gives 0 and so the invitation, and "-1"
// gives -1, which has neither a main entry nor a menu.
int KQResumeDetailsBottomView::stateOf(const std::optional<std::string>& status) {
    // The leading digits with an optional minus; a text without them reads as 0, one too long
    // for a number as the nearest limit (a state outside 0 to 9, never one wrapped into it).
    return base::text::intValue(status.value_or(""));
}

// The nib is registered on first use and found again later. The cast gives null when the loaded
// view is not this class, which dockIn() passes on to its caller.
std::shared_ptr<KQResumeDetailsBottomView> KQResumeDetailsBottomView::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQResumeDetailsBottomView::fromNib);
    return std::dynamic_pointer_cast<KQResumeDetailsBottomView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<KQResumeDetailsBottomView> KQResumeDetailsBottomView::dockIn(
    ui::View& host, std::shared_ptr<KQReceiveResumeModel> model, double height) {
    auto bar = loadFromNib();
    if (!bar) return nullptr;
    const auto bounds = host.bounds();
    // In a host 667 points high, a bar of height 72 starts at 595 and ends at the bottom edge.
    bar->setFrame(ui::Rect::make(0, bounds.height() - height, bounds.width(), height));
    // The flexible top margin keeps the bar at the bottom when the host's height changes; the
    // flexible width keeps it as wide as the host.
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    bar->setModel(std::move(model));
    host.addSubview(bar);
    return bar;
}

std::shared_ptr<ui::View> KQResumeDetailsBottomView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto bar = std::make_shared<KQResumeDetailsBottomView>(ui::Rect::make(0, 0, width, 72));
    bar->setAccessibilityLabel("resumeDetailsBottomView");
    bar->setBackgroundColor(ui::Color::white());
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    // The handler is kept by a button inside the bar, so a strong pointer in it would make the bar
    // own itself and never be freed.
    std::weak_ptr<KQResumeDetailsBottomView> weak = bar;
    auto others =
        KQFormControls::button(*bar, "othersButton", ui::Rect::make(15, 14, 100, 44), "更多操作", nullptr);
    others->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->othersButtonClick(static_cast<ui::Button&>(sender));
    });
    others->layer().borderWidth = 1;
    others->layer().borderColor = ui::Color::rgb255(19, 181, 177);
    others->setTitleColor(ui::Color::rgb255(19, 181, 177));
    // On a screen 375 wide the button is 375 - 145 = 230 wide and runs from 130 to 360, which
    // leaves 15 points at the right as at the left. Its tap action comes from setModel().
    auto main = KQFormControls::button(*bar, "mainButton", ui::Rect::make(130, 14, width - 145, 44),
                                       kNibMainTitle, nullptr);
    main->setBackgroundColor(ui::Color::rgb255(19, 181, 177));
    main->setTitleColor(ui::Color::white());
    main->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    bar->othersButton_ = others;
    bar->mainButton_ = main;
    return bar;
}

KQResumeDetailsBottomView::~KQResumeDetailsBottomView() = default;

// Takes the record and rebinds the main button to its state. The bar must already be owned by a
// shared_ptr, because shared_from_this() is used for the handler. Calling it again with the same
// record is meant to work: reloadState() does so after changing Status.
void KQResumeDetailsBottomView::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    auto main = mainButton();
    if (!main) return;
    // One tap runs one action: the previous record's goes first.
    main->removeTarget(this, ui::ControlEventTouchUpInside);
    // A bar without a record is treated as state 0.
    const auto entry = mainEntry(stateOf(model_ ? model_->Status : std::nullopt));
    // The old target is already gone here, so a state without an entry leaves a button that keeps
    // its last title and runs nothing.
    if (!entry) return;
    main->setTitle(entry->title, ui::ControlStateNormal);
    std::weak_ptr<KQResumeDetailsBottomView> weak =
        std::static_pointer_cast<KQResumeDetailsBottomView>(shared_from_this());
    // The action is copied into the handler. A later change of Status does not reach the button
    // until setModel() runs again.
    main->addTarget(this, ui::ControlEventTouchUpInside, [weak, action = entry->action](ui::Control&) {
        if (auto self = weak.lock()) self->run(action);
    });
}

// Asks for the resume again and takes only the two status fields from the answer; the rest of the
// record stays as it is. Without a record nothing is sent and the buttons are not touched.
void KQResumeDetailsBottomView::reloadState() {
    if (!model_) return;
    for (const auto& button : {mainButton(), othersButton()})
        if (button) button->setEnabled(false);
    // The interview part is not asked for, as only the status is read. resumeRequest() turns an
    // empty position into "0".
    KQRequest request = KQResumeDetailsController::resumeRequest(model_->getUserId().value_or(""),
                                                                 model_->PositionId.value_or(""), false);
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(*this, std::move(request),
                                   [](KQResumeDetailsBottomView& bar, const nlohmann::json& envelope) {
                                       // setModel() may have cleared the record while the request
                                       // was under way.
                                       if (!bar.model_) return;
                                       const auto record = KQBackendRequest::lastUserInfo(envelope);
                                       bar.model_->Status = KQBackendRequest::text(record, "Status");
                                       bar.model_->DisposeStatus = KQBackendRequest::text(record, "DisposeStatus");
                                       // The main button is bound to the new state before the
                                       // buttons are enabled, so the first tap that gets through
                                       // runs an action of that state.
                                       bar.setModel(bar.model_);
                                       for (const auto& button : {bar.mainButton(), bar.othersButton()})
                                           if (button) button->setEnabled(true);
                                   });
}

void KQResumeDetailsBottomView::othersButtonClick(ui::Button& sender) {
    moreBtnClick(sender);
}

// The menu is built at each tap from the Status the record holds then, so unlike the main button
// it needs no rebinding after a change.
void KQResumeDetailsBottomView::moreBtnClick(ui::Button& sender) {
    auto screen = host();
    if (!screen) return;
    std::weak_ptr<KQResumeDetailsBottomView> weak =
        std::static_pointer_cast<KQResumeDetailsBottomView>(shared_from_this());
    std::vector<ui::PopupMenuItem> items;
    for (const auto& entry : menuEntries(stateOf(model_ ? model_->Status : std::nullopt))) {
        items.push_back({entry.title,
                         [weak, action = entry.action] {
                             if (auto self = weak.lock()) self->run(action);
                         },
                         ui::TextAlignment::Center, nullptr});
    }
    KQPositionContact::showContactMenu(*screen, sender, std::move(items));
}

// Main button and menu both end here. The switch has no default, so a compiler can warn when a new
// Action is left out.
void KQResumeDetailsBottomView::run(Action action) {
    switch (action) {
        case Action::Invite:
            invite();
            break;
        case Action::UpdateInviteInfo:
            updateInviteInfo();
            break;
        case Action::Employ:
            employ();
            break;
        case Action::EliminateResumes:
            eliminateResumes();
            break;
        case Action::ToPending:
            toPending();
            break;
        case Action::InterviewEvaluation:
            interviewEvaluation();
            break;
        case Action::Shoucang:
            shoucang();
            break;
        case Action::PhoneCall:
            phoneCall();
            break;
        case Action::Message:
            message();
            break;
        case Action::Talk:
            talk();
            break;
    }
}

// Looked up at each use and not stored, so it follows the bar if it is moved. Callers have to
// check for null.
std::shared_ptr<ui::ViewController> KQResumeDetailsBottomView::host() const {
    return ViewController::ViewController(*this);
}

// Returns true for a visitor even when there is no navigation controller, so the caller stops in
// either case.
bool KQResumeDetailsBottomView::sendVisitorToLogin() {
    if (!KQAccountTool::isVisitor()) return false;
    auto screen = host();
    if (auto navigation = screen ? screen->navigationController() : nullptr)
        navigation->pushViewController(nullptr, true);
    return true;
}

// Runs then only after the confirming button and only if the bar still exists; cancelling just
// closes the alert. Without a host nothing is asked and nothing is run. The bar is handed to then
// as an argument, so callers need not capture it.
void KQResumeDetailsBottomView::confirmThen(const std::string& title, const std::string& question,
                                            const std::string& confirm,
                                            std::function<void(KQResumeDetailsBottomView&)> then) {
    auto screen = host();
    if (!screen) return;
    auto alert =
        ui::AlertController::alertControllerWithTitle(title, question, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
    std::weak_ptr<KQResumeDetailsBottomView> weak =
        std::static_pointer_cast<KQResumeDetailsBottomView>(shared_from_this());
    alert->addAction(ui::AlertAction::actionWithTitle(confirm, ui::AlertActionStyle::Default,
                                                      [weak, then = std::move(then)](ui::AlertAction&) {
                                                          if (auto self = weak.lock()) then(*self);
                                                      }));
    screen->presentViewController(alert, true);
}

// Both pointers must outlive the question: action is captured as a bare pointer and read when the
// user confirms. String literals, as the three callers pass, meet this; the c_str() of a local
// string would not. The position and user ids are also read on confirming, from the record the bar
// holds at that moment.
void KQResumeDetailsBottomView::changeState(const char* question, const char* action) {
    confirmThen("提示", question, "确定", [action](KQResumeDetailsBottomView& self) {
        auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get(), "LoginPwd");
        headers.emplace_back("PositionId",
                             self.model_ ? self.model_->PositionId.value_or("") : std::string());
        headers.emplace_back("toEmployId",
                             self.model_ ? self.model_->getUserId().value_or("") : std::string());
        KQRequest request{KQService::Center, kMemberContacts, action, std::move(headers)};
        request.busyText = "操作中";
        request.oneAtATime = "";
        KQBackendRequest::sendAccepted(self, std::move(request),
                                       [](KQResumeDetailsBottomView& bar, const nlohmann::json&) {
                                           // The host reloads first; the success shows over the page it
                                           // rebuilds.
                                           auto keep = bar.shared_from_this();
                                           // The strong reference above keeps the bar alive
                                           // through both callbacks, since a refresh may drop the
                                           // last other pointer to it.
                                           if (bar.stateMoved_) bar.stateMoved_();
                                           if (bar.needsRefreshData_) bar.needsRefreshData_();
                                           KQProgressHUD::showSuccess("操作成功");
                                       });
    });
}

void KQResumeDetailsBottomView::employ() {
    changeState("您确定录用此简历吗?", "CompanyOffer");
}

// The menus of states 1 to 4 and the main button of state 6 all arrive here, so they ask the same
// question and send the same request.
void KQResumeDetailsBottomView::eliminateResumes() {
    changeState("您确定淘汰此简历吗?", "EliminateResumes");
}

void KQResumeDetailsBottomView::toPending() {
    changeState("您确定把此简历返回待处理吗?", "ResumePending");
}

// Opens the evaluation form over the host. Whenever the form calls its ok block the host is
// refreshed, whatever the flag says; stateMoved_ is not called, as an evaluation is not one of the
// moves it reports.
void KQResumeDetailsBottomView::interviewEvaluation() {
    auto screen = host();
    if (!screen) return;
    auto overlay = KQEditInterviewEvaluationView::loadFromNib();
    overlay->setModel(model_);
    std::weak_ptr<KQResumeDetailsBottomView> weak =
        std::static_pointer_cast<KQResumeDetailsBottomView>(shared_from_this());
    overlay->setOkBlock([weak](bool) {
        auto self = weak.lock();
        if (self && self->needsRefreshData_) self->needsRefreshData_();
    });
    // The form takes the bounds of the whole screen, not those of the bar.
    overlay->setFrame(screen->view()->bounds());
    screen->view()->addSubview(overlay);
}

void KQResumeDetailsBottomView::invite() {
    showInviteForm(false);
}

void KQResumeDetailsBottomView::updateInviteInfo() {
    showInviteForm(true);
}

// Serves both a new invitation and an amended one; isUpdate is the only difference. The form needs
// a record, so without one nothing opens. Its end comes back through
// inviteViewRemoveFromeSuperViewWithStatus().
void KQResumeDetailsBottomView::showInviteForm(bool isUpdate) {
    auto screen = host();
    if (!screen || !model_) return;
    // The delegate interface is a second base beside ui::View, so the pointer has to cross over
    // with a dynamic cast. The result still shares ownership of the bar.
    inviteOverlay_.open(*screen->view(), model_, isUpdate,
                        std::dynamic_pointer_cast<KQInviteViewDelegate>(shared_from_this()));
}

// Closes the form in every case, but marks the record and refreshes the host only when status is
// true. The strong reference keeps the bar alive while the form is released and the host rebuilds.
void KQResumeDetailsBottomView::inviteViewRemoveFromeSuperViewWithStatus(bool status) {
    auto keep = shared_from_this();
    inviteOverlay_.close();
    if (!status) return;
    // Marked before the refresh, which shows the invitation state from the record.
    if (model_) model_->IsInvite = true;
    if (needsRefreshData_) needsRefreshData_();
}

// IsSecrecy is not checked here, because chatting needs no phone number and is what
// kHiddenPhoneText points the user to.
void KQResumeDetailsBottomView::talk() {
    auto screen = host();
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation || !model_) return;
    KQPositionChat::push(*navigation, model_->getToUserId().value_or(""), model_->RealName.value_or(""));
}

// The checks run in this order: a hidden number ends the method before it can reach the composer
// as a recipient, then the device must be able to send texts, then there must be a host to present
// on.
void KQResumeDetailsBottomView::message() {
    if (model_ && model_->IsSecrecy) {
        KQProgressHUD::showError(kHiddenPhoneText);
        return;
    }
    if (!device::MessageComposeViewController::canSendText()) {
        ui::AlertView::make(kAlertTitle, kNoTextMessages, {}, "确定")->show();
        return;
    }
    auto screen = host();
    if (!screen) return;
    auto composer = device::MessageComposeViewController::make();
    composer->setRecipients({model_ ? model_->Phone.value_or("") : std::string()});
    composer->setBody("");
    composer->setMessageComposeDelegate(
        std::static_pointer_cast<KQResumeDetailsBottomView>(shared_from_this()));
    // The title and the back button belong to the composer's top screen, so they are set only if
    // it has one.
    if (auto top = composer->topViewController()) {
        top->navigationItem().title = kComposerTitle;
        top->setTitle(kComposerTitle);
        std::weak_ptr<KQResumeDetailsBottomView> weak =
            std::static_pointer_cast<KQResumeDetailsBottomView>(shared_from_this());
        top->navigationItem().setLeftBarButtonItem(Extension::itemWithTarget(
            this,
            [weak] {
                if (auto self = weak.lock()) self->back();
            },
            "back", "back"));
    }
    // Kept so that back() can dismiss the composer; back() and the finish callback both release
    // it.
    controller_ = composer;
    screen->presentViewController(composer, true);
}

// Leaves by the bar button set in message(). This path dismisses the composer itself and shows no
// result alert.
void KQResumeDetailsBottomView::back() {
    if (controller_) controller_->dismissViewControllerAnimated(true);
    controller_.reset();
}

void KQResumeDetailsBottomView::messageComposeViewControllerDidFinishWithResult(
    device::MessageComposeViewController& controller, device::MessageComposeResult result) {
    controller.dismissViewControllerAnimated(false);
    // The parameter may refer to the object released here, so it must not be used after this line.
    controller_.reset();
    const char* text = nullptr;
    switch (result) {
        case device::MessageComposeResult::Cancelled:
            text = "发送取消";
            break;
        case device::MessageComposeResult::Sent:
            text = "发送成功";
            break;
        case device::MessageComposeResult::Failed:
            text = "发送失败";
            break;
        // Other results leave text null, and then no alert is shown.
        default:
            break;
    }
    if (text) ui::AlertView::make(kAlertTitle, text, {}, "确定")->show();
}

// A visitor is sent to the login before anything about the number is said. After that a hidden
// number is refused before it can appear in the question.
void KQResumeDetailsBottomView::phoneCall() {
    if (sendVisitorToLogin()) return;
    if (model_ && model_->IsSecrecy) {
        KQProgressHUD::showError(kHiddenPhoneText);
        return;
    }
    // Copied when the question is asked, so the number dialled is the one the alert showed even if
    // the record is replaced meanwhile.
    const std::string phone = model_ ? model_->Phone.value_or("") : std::string();
    // The number comes from the backend: only its digits reach the dialler.
    confirmThen("提示", "拨打：" + phone + "？", "拨打",
                [phone](KQResumeDetailsBottomView&) { KQPositionContact::dial(phone); });
}

// Collecting does not move the candidate's state, so neither host callback is called and the
// buttons stay as they are. The user id is read on confirming, as in changeState().
void KQResumeDetailsBottomView::shoucang() {
    if (sendVisitorToLogin()) return;
    confirmThen("提示", "您确定收藏此简历吗?", "确定", [](KQResumeDetailsBottomView& self) {
        auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get());
        headers.emplace_back("CollectionUserId",
                             self.model_ ? self.model_->getUserId().value_or("") : std::string());
        KQRequest request{KQService::Center, kMemberContacts, "CollectionCVInfos", std::move(headers)};
        request.busyText = "正在收藏";
        request.oneAtATime = "";
        KQBackendRequest::sendAccepted(self, std::move(request),
                                       [](KQResumeDetailsBottomView&, const nlohmann::json&) {
                                           KQProgressHUD::showSuccess("收藏成功");
                                       });
    });
}
