/*
 * Builds the bar along the bottom of a position tab and turns taps on it into phone calls, SMS,
 * chat, applications, collecting and sharing. A tap reaches a public action through a weak
 * pointer, the action reads the tab's record in model_, and requests go out through one helper
 * that runs a follow-up step once the backend accepts. Calling takes several steps: a sheet of
 * numbers, the choice, the call record, then the dialling. The record itself is never changed
 * here; success shows in a button's title, enabled state or selection. The object must be owned by
 * a shared_ptr, since the handlers and delegates come from weak_from_this().
 */
#include "Classes/Jobs/KQPositionActions.h"

#include <nlohmann/json.hpp>

#include <functional>

#include "Classes/Jobs/KQPositionChat.h"
#include "Classes/Jobs/KQPositionContact.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQPositionDetailsModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

// An absent field becomes an empty string, so the header is still sent or the helper still called,
// with an empty value.
std::string text(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

// A request of the bar, keyed by the tab and its action: while it runs a second tap (or a
// second confirmation) sends nothing. accepted runs on status "1" while the tab lives; the
// busy HUD goes and a refusal or no network shows on every other outcome.
void sendPositionBarRequest(ui::ViewController& tab, const char* action, const char* busyText,
                            KQRequestHeaders headers, std::function<void()> accepted) {
    // The headers are moved into the request, so a caller builds a fresh set for each tap.
    KQRequest request{KQService::Center, kMemberContacts, action, std::move(headers)};
    request.busyText = busyText;
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(
        tab, std::move(request),
        [accepted = std::move(accepted)](ui::ViewController&, const nlohmann::json&) {
            // An empty function is allowed and simply skipped. The tab and the answer's JSON are
            // dropped, since the follow-up steps capture what they need themselves.
            if (accepted) accepted();
        });
}

}  // namespace

// A null model is replaced by a default record, so model_ is never null and the methods below
// dereference it without a check. The tab is kept as a plain reference, so this object must not be
// used after the tab is gone.
KQPositionActions::KQPositionActions(ui::ViewController& tab, std::shared_ptr<KQPositionDetailsModel> model)
    : tab_(tab), model_(model ? std::move(model) : std::make_shared<KQPositionDetailsModel>()) {}

KQPositionActions::~KQPositionActions() = default;

// Gives sharing an owning pointer made from the reference. This works only while the tab is itself
// held by a shared_ptr.
std::shared_ptr<ui::ViewController> KQPositionActions::tab() const {
    return tab_.shared_from_this();
}

// The fields keep weak pointers to the buttons, so the returned bar has to be kept by the caller
// or the accessors go empty. Calling this again builds a second bar, and the fields then point to
// the newer one.
std::shared_ptr<ui::View> KQPositionActions::makeBottomBar(double width) {
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kBarHeight));
    bar->setBackgroundColor(ui::Color::white());
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    bar->setAccessibilityLabel("bottomView");
    auto line = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, 0.5));
    line->setBackgroundColor(ui::Color::white(0.85));
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    bar->addSubview(line);

    // More, collect and share on the left, each 60 points; the main button takes the rest.
    constexpr double kSmall = 60;
    // With a width of 375 the small buttons start at 0, 60 and 120, and the main button starts at
    // 180 and is 195 wide. Below 180 the subtraction would go negative, so std::max holds the main
    // button's width at 0.
    const auto grey = ui::Color::white(0.4);
    auto small = [&](double x, const std::string& title, const std::string& outlet) {
        auto button = ui::Button::make(ui::ButtonType::Custom, ui::Rect::make(x, 0, kSmall, kBarHeight));
        button->setTitle(title);
        button->setTitleColor(grey);
        button->titleLabel()->setFont(ui::Font::systemFont(14));
        button->setAccessibilityLabel(outlet);
        bar->addSubview(button);
        return button;
    };
    auto more = small(0, "更多", "moreBtn");
    auto collect = small(kSmall, "收藏", "collectionBtn");
    // Both looks of the button are set once here. Later code only flips the selected flag, and the
    // title and colour follow from it.
    collect->setTitle("已收藏", ui::ControlStateSelected);
    collect->setTitleColor(KQThemeColor(), ui::ControlStateSelected);
    auto shareButton = small(2 * kSmall, "分享", "shareBtn");
    auto main = ui::Button::make(ui::ButtonType::Custom,
                                 ui::Rect::make(3 * kSmall, 0, std::max(0.0, width - 3 * kSmall), kBarHeight));
    main->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    main->setBackgroundColor(KQThemeColor());
    main->setTitleColor(ui::Color::white());
    // Used after a successful application, when sqBtnClick disables this button and gives it its
    // disabled title.
    main->setTitleColor(ui::Color::white(0.9), ui::ControlStateDisabled);
    main->titleLabel()->setFont(ui::Font::systemFont(17));
    main->setTitle(mainButtonTitle(*model_));
    main->setAccessibilityLabel("mainBtn");
    bar->addSubview(main);

    // More than a look: collection() reads this flag to decide whether a tap collects or
    // uncollects, so it has to start out matching the record.
    collect->setSelected(model_->CollectType != 0);

    // The handlers hold this object weakly, so a button that outlives it does nothing when tapped
    // instead of calling into a destroyed object.
    std::weak_ptr<KQPositionActions> weak = weak_from_this();
    // Adapts a member function to a control handler. The cast gives null for a sender that is not
    // a button, which is why the actions accept a null pointer.
    auto wire = [&](const std::shared_ptr<ui::Button>& button, void (KQPositionActions::*action)(ui::Button*)) {
        button->addTarget(this, ui::ControlEventTouchUpInside, [weak, action](ui::Control& sender) {
            if (auto self = weak.lock()) ((*self).*action)(dynamic_cast<ui::Button*>(&sender));
        });
    };
    wire(main, &KQPositionActions::mainBtnClick);
    wire(more, &KQPositionActions::moreBtnClick);
    wire(collect, &KQPositionActions::collection);
    wire(shareButton, &KQPositionActions::share);
    mainBtn_ = main;
    moreBtn_ = more;
    collectionBtn_ = collect;
    shareBtn_ = shareButton;
    return bar;
}

// For a view 375 wide and 600 high the bar gets y = 600 - 55 = 545. The flexible top margin takes
// up later height changes, so the bar keeps its height and stays at the bottom.
std::shared_ptr<ui::View> KQPositionActions::addBottomBarTo(ui::View& view) {
    const ui::Rect bounds = view.bounds();
    auto bar = makeBottomBar(bounds.size.width);
    bar->setFrame(ui::Rect::make(0, bounds.size.height - kBarHeight, bounds.size.width, kBarHeight));
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    view.addSubview(bar);
    return bar;
}

// Has to use the same condition as mainBtnClick, or the button would promise one action and
// perform the other. It is read when the bar is made, so a later change to the record does not
// retitle the button.
std::string KQPositionActions::mainButtonTitle(const KQPositionDetailsModel& model) {
    return model.IsApply || model.IsNeedCall != 0 ? "电话联系" : "申请职位";
}

// The call item is listed only while the main button is used for applying. For IsApply false and
// IsNeedCall 0 there are three items; once either differs, the main button calls and the menu
// keeps two.
std::vector<std::string> KQPositionActions::contactMenuItems(const KQPositionDetailsModel& model) {
    if (!model.IsApply && model.IsNeedCall == 0) return {"电话联系", "发短信", "站内沟通"};
    return {"发短信", "站内沟通"};
}

// --- The bar's actions

void KQPositionActions::mainBtnClick(ui::Button* sender) {
    // The same test as in mainButtonTitle; change both together.
    if (model_->IsApply || model_->IsNeedCall != 0)
        callPhone();
    else
        sqBtnClick(sender);
}

// Without a sender there is nothing to attach the menu to, so the tap is ignored.
void KQPositionActions::moreBtnClick(ui::Button* sender) {
    auto view = tab_.view();
    if (!sender || !view) return;
    std::weak_ptr<KQPositionActions> weak = weak_from_this();
    // Makes a menu callback out of a member function. It locks the weak pointer when the item is
    // chosen, as the menu may still be open after this object has gone.
    auto run = [weak](void (KQPositionActions::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    std::vector<ui::PopupMenuItem> items;
    for (const auto& title : contactMenuItems(*model_)) {
        // Items are matched by their text, and whatever is neither call nor SMS opens the chat. A
        // title added or reworded in contactMenuItems needs its branch here too.
        auto action = title == "电话联系" ? &KQPositionActions::callPhone
                      : title == "发短信"  ? &KQPositionActions::message
                                           : &KQPositionActions::talk;
        items.push_back({title, run(action), ui::TextAlignment::Center, nullptr});
    }
    KQPositionContact::showContactMenu(tab_, *sender, std::move(items));
}

// The selected flag at the moment of the tap picks the request. A null sender counts as not
// collected.
void KQPositionActions::collection(ui::Button* sender) {
    if (sender && sender->isSelected())
        qxscBtnClick(sender);
    else
        scBtnClick(sender);
}

void KQPositionActions::share(ui::Button*) {
    fxBtnClick();
}

// --- Calling

bool KQPositionActions::sendVisitorToLogin() {
    // False means an account user, and the calling action goes on.
    if (!KQAccountTool::isVisitor()) return false;
    // The visitor gate shows the login screen instead.
    if (auto navigation = tab_.navigationController()) navigation->pushViewController(nullptr, true);
    // True even when there is no navigation controller to push on: the caller must stop for a
    // visitor in either case.
    return true;
}

// Opens the sheet without asking for an account; that check comes in clickedButtonAtIndex, after a
// number is chosen. The sheet reports back through a weak delegate.
void KQPositionActions::callPhone() {
    auto sheet = ui::ActionSheet::make(KQPositionContact::kCallSheetTitle, weak_from_this(), "取消", std::nullopt);
    for (const auto& number : KQPositionContact::splitNumbers(text(model_->getTel()))) sheet->addButtonWithTitle(number);
    sheet->showInView(tab_.view().get());
}

void KQPositionActions::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    // Leaves out a dismissal without a choice, the cancel button and indexes past the end, so the
    // title lookup below gets a valid number button.
    if (buttonIndex < 0 || buttonIndex == actionSheet.cancelButtonIndex() ||
        buttonIndex >= actionSheet.numberOfButtons())
        return;
    if (sendVisitorToLogin()) return;
    // The button's title is itself the number that is recorded and dialled, so callPhone must add
    // the numbers as titles without any decoration.
    sendCallRecord(actionSheet.buttonTitleAtIndex(buttonIndex));
}

// The number is captured by value in the follow-up step, because the answer arrives after this
// call has returned.
void KQPositionActions::sendCallRecord(const std::string& number) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("PositionId", text(model_->ID));
    headers.emplace_back("Phone", number);
    // Dials only once the backend has the record.
    sendPositionBarRequest(tab_, "AddRingupRecord", "正在准备拨打中...", std::move(headers),
                           [number] { KQPositionContact::dial(number); });
}

// --- SMS

void KQPositionActions::message() {
    // The login check comes first, then the device's ability to send texts. If either fails, no
    // composer is made.
    if (sendVisitorToLogin()) return;
    if (!device::MessageComposeViewController::canSendText()) {
        alertWithTitle(kAlertTitle, kNoTextMessages);
        return;
    }
    auto composer = device::MessageComposeViewController::make();
    // Empty pieces are no recipients, as the call sheet leaves them out.
    composer->setRecipients(KQPositionContact::splitNumbers(text(model_->getTel())));
    composer->setBody("");
    composer->setMessageComposeDelegate(weak_from_this());
    if (auto top = composer->topViewController()) {
        top->navigationItem().title = kComposerTitle;
        top->setTitle(kComposerTitle);
        // The composer is kept in controller_, and its back button keeps this closure. A strong
        // capture would close a circle of ownership and neither object would be released.
        std::weak_ptr<KQPositionActions> weak = weak_from_this();
        top->navigationItem().setLeftBarButtonItem(Extension::itemWithTarget(
            this,
            [weak] {
                if (auto self = weak.lock()) self->back();
            },
            "back", "back"));
    }
    // Kept so that back() can dismiss the composer. It is let go either there or in the delegate's
    // end method.
    controller_ = composer;
    tab_.presentViewController(composer, true);
}

// Closes the composer from its own back button, with no result alert. After the reset a second
// call finds nothing to dismiss.
void KQPositionActions::back() {
    if (controller_) controller_->dismissViewControllerAnimated(true);
    controller_.reset();
}

void KQPositionActions::messageComposeViewControllerDidFinishWithResult(device::MessageComposeViewController& controller,
                                                                        device::MessageComposeResult result) {
    // Dismissed without animation so that the composer is out of the way before the alert for the
    // result is shown.
    controller.dismissViewControllerAnimated(false);
    // This may release the last owner of the composer, so the controller parameter must not be
    // used below this line.
    controller_.reset();
    switch (result) {
        case device::MessageComposeResult::Cancelled: alertWithTitle(kAlertTitle, "发送取消"); break;
        case device::MessageComposeResult::Sent: alertWithTitle(kAlertTitle, "发送成功"); break;
        case device::MessageComposeResult::Failed: alertWithTitle(kAlertTitle, "发送失败"); break;
        default: break;
    }
}

// --- Chat

void KQPositionActions::talk() {
    // Without a navigation controller there is nowhere to push the chat, and the tap has no
    // effect.
    if (sendVisitorToLogin()) return;
    if (auto navigation = tab_.navigationController())
        KQPositionChat::push(*navigation, text(model_->CompanyId), text(model_->CompanyName));
}

// --- Applying

void KQPositionActions::sqBtnClick(ui::Button* sender) {
    // Only asks for confirmation; the request goes out from the confirm action. Cancelling leaves
    // the record and the button as they were.
    if (sendVisitorToLogin()) return;
    auto alert = ui::AlertController::alertControllerWithTitle("提示", "您确定申请此职位吗?",
                                                               ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel));
    std::weak_ptr<KQPositionActions> weak = weak_from_this();
    // Remembers the tapped button, or the bar's main button when called with null. It is held
    // weakly because the dialog and the request may outlast the bar.
    std::weak_ptr<ui::Button> button =
        sender ? std::static_pointer_cast<ui::Button>(sender->shared_from_this()) : mainBtn_.lock();
    alert->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weak, button](ui::AlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        // The account is read at confirmation and not when the dialog opens, so the headers carry
        // the account as it is then.
        auto account = KQAccountTool::account();
        auto headers = KQBackendRequest::accountHeaders(account.get());
        headers.emplace_back("ToCompanyId", text(self->model_->CompanyId));
        headers.emplace_back("PositionManagementId", text(self->model_->ID));
        // Two confirmations (two dialogs opened by quick taps) send one application.
        sendPositionBarRequest(self->tab_, "AddReceiveCV", "正在申请", std::move(headers), [button] {
            if (auto main = button.lock()) {
                // The title is set for the disabled state only, so it appears through the next
                // line, which also stops further taps on this button.
                main->setTitle("已申请", ui::ControlStateDisabled);
                main->setEnabled(false);
            }
            KQProgressHUD::showSuccess("申请成功");
        });
    }));
    tab_.presentViewController(alert, true);
}

// --- Collecting

void KQPositionActions::scBtnClick(ui::Button* sender) {
    sendCollect(sender, true);
}

void KQPositionActions::qxscBtnClick(ui::Button* sender) {
    sendCollect(sender, false);
}

// The button is not flipped until the backend accepts. A second tap during the request therefore
// picks the same action again and is held back by that action's key, and a refusal leaves the
// button showing the earlier state.
void KQPositionActions::sendCollect(ui::Button* sender, bool collect) {
    if (sendVisitorToLogin()) return;
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("PositionManagementId", text(model_->ID));
    std::weak_ptr<ui::Button> button =
        sender ? std::static_pointer_cast<ui::Button>(sender->shared_from_this()) : collectionBtn_.lock();
    sendPositionBarRequest(tab_, collect ? "CollectionJobs" : "DelMyCollectionJobs",
                           collect ? "正在收藏" : "正在取消收藏", std::move(headers), [button, collect] {
                               KQProgressHUD::showSuccess(collect ? "收藏成功" : "取消收藏成功");
                               // The state asked for: the button says whether it is collected.
                               if (auto shown = button.lock()) shown->setSelected(collect);
                           });
}

// --- Sharing

void KQPositionActions::fxBtnClick() {
    // No visitor check here, as sharing needs no login. The link is built from the account, the
    // position's id and the company's id, and then joins the company name, title and pay in the
    // shared texts.
    auto account = KQAccountTool::account();
    const auto link = KQPositionContact::shareLink(account.get(), text(model_->ID), text(model_->CompanyId));
    KQPositionContact::share(tab(), KQPositionContact::shareTexts(text(model_->CompanyName), text(model_->PostName),
                                                                  text(model_->Payroll), link));
}

// --- Alerts

void KQPositionActions::alertWithTitle(const std::string& title, const std::string& msg) {
    ui::AlertView::make(title, msg, {}, "确定")->show();
}

void KQPositionActions::notMethod() {
    KQProgressHUD::showError("此功能暂时无法使用~");
}
