/*
 * Builds the feedback form in code and carries one send from the tap to the closing of the screen.
 * viewDidLoad creates the two text areas and the send button, which the controller then reaches
 * only through weak pointers. commit checks both texts, strips their line breaks and posts them
 * with the account headers. An accepted answer leads to thank, which shows a notice and pops the
 * form after a delay. The button's enabled state links the two: thank clears it and commit reads
 * it.
 */
#include "Classes/Foundation/KQAdviseController.h"

#include <nlohmann/json.hpp>

#include "Classes/Foundation/KQCustormTabBarController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Queue.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr const char* kAdvisePageName = "意见反馈页";
constexpr const char* kMissingText = "请输入您的建议和联系方式";

// The outlet name serves as the accessibility label. The caller may drop the returned pointer,
// because the parent view holds the area once it is a subview.
std::shared_ptr<PlaceholderTextView> textArea(ui::View& parent, const std::string& outlet,
                                              const ui::Rect& frame, const std::string& placeholder) {
    auto area = std::make_shared<PlaceholderTextView>(frame);
    area->setAccessibilityLabel(outlet);
    area->setPlaceholder(placeholder);
    area->setPlaceholderColor(ui::Color::rgb(0.8, 0.8, 0.8, 1));
    area->setFont(ui::Font::systemFont(15));
    area->setBackgroundColor(ui::Color::white());
    area->layer().borderWidth = 1;
    area->layer().borderColor = ui::Color::white(0.85);
    area->layer().cornerRadius = 4;
    parent.addSubview(area);
    return area;
}

}  // namespace

std::optional<std::string> KQAdviseController::pageName() const {
    return kAdvisePageName;
}

// Both storyboards share one maker; each call of it yields a fresh controller, so the two scenes
// share no state.
void KQAdviseController::registerScenes() {
    auto make = [] { return std::make_shared<KQAdviseController>(); };
    ui::Storyboard::registerScene(KQCustormTabBarController::kProfileStoryboard, kScene, make);
    ui::Storyboard::registerScene(KQCustormTabBarController::kCompanyProfileStoryboard, kScene, make);
}

void KQAdviseController::viewDidLoad() {
    navigationItem().title = "意见反馈";
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white(0.94));
    using F = KQFormControls;
    // Frames come from rows in call order, so changing one next() call shifts the rows after it.
    KQFormRows rows(root, 20);
    advise_ =
        textArea(root, "advise", rows.next(180), "对于您提出的宝贵意见以及建议，都是我们向前一步的动力");
    contact_ = textArea(root, "contact", rows.next(70), "输入您的电话,EMail，QQ或其他联系方式");
    rows.skip(10);
    auto send =
        F::button(root, "commit", rows.next(44), "提交", F::action(*this, &KQAdviseController::commit));
    send->setBackgroundColor(KQThemeColor());
    send->setTitleColor(ui::Color::white());
    send->layer().cornerRadius = 4;
    commitButton_ = send;
    F::endEditingOnTap(*this, F::action(*this, &KQAdviseController::finishInput));
}

void KQAdviseController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

void KQAdviseController::commit() {
    // The pointers lock to null before the view is loaded or once it is gone, and then nothing is
    // sent. The button is optional here: without one, only a running request blocks a second send.
    auto adviseView = advise();
    auto contactView = contact();
    auto sendButton = commitButton();
    if (!adviseView || !contactView || (sendButton && !sendButton->isEnabled()) ||
        KQBackendRequest::isRunning(*this, "AddFeedback"))
        return;
    const std::string& advise = adviseView->text();
    const std::string& contact = contactView->text();
    if (advise.empty() || contact.empty()) {
        KQProgressHUD::showError(kMissingText);
        return;
    }
    // The limit counts what was typed, line breaks included.
    if (base::text::utf16Length(advise) > kMaxAdviseLength) {
        // 300 units pass and 301 do not: 299 Chinese characters with two line breaks make 301 and
        // are refused, though only 299 would be sent. An emoji outside the basic plane counts as
        // two.
        KQProgressHUD::showError("意见内容要在300字之内");
        return;
    }
    // Line breaks are not sent; a text of line breaks alone is no text.
    const std::string cleanAdvise = Des::removeNewline(advise);
    const std::string cleanContact = Des::removeNewline(contact);
    // Two line breaks alone have length 2, so they pass the first empty test and are caught here.
    if (cleanAdvise.empty() || cleanContact.empty()) {
        KQProgressHUD::showError(kMissingText);
        return;
    }
    finishInput();
    // The form now shows exactly what is sent, so after a refusal the user goes on from the
    // stripped text.
    adviseView->setText(cleanAdvise);
    contactView->setText(cleanContact);

    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("FeedbackContent", cleanAdvise);
    headers.emplace_back("Contact", cleanContact);
    KQRequest request{KQService::Center, "MemberContacts", "AddFeedback", std::move(headers)};
    request.busyText = "正在提交";
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted<KQAdviseController>(
        *this, std::move(request), [](KQAdviseController& self, const nlohmann::json&) { self.thank(); });
}

// The thanks stay over the form for a moment, then the form goes.
void KQAdviseController::thank() {
    // The feedback is in: the thanks' HUD lets touches through, so the send button closes.
    if (auto sendButton = commitButton()) sendButton->setEnabled(false);
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setDetailsLabelText(kThanksText);
    hud->setDetailsLabelFont(ui::Font::systemFont(15));
    std::weak_ptr<ui::ProgressHUD> weakHud = hud;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The block holds weak pointers only, so the wait does not keep a closed form alive; if the
    // form is gone by then, navigation is null and nothing pops.
    base::mainQueue().asyncAfter(kThanksDuration, [weakHud, weak] {
        if (auto shown = weakHud.lock()) shown->hide(true);
        auto self = weak.lock();
        auto navigation = self ? self->navigationController() : nullptr;
        // Only the form itself goes: a screen the user went on to stays.
        if (navigation && navigation->topViewController() == self)
            navigation->popViewControllerAnimated(true);
    });
}
