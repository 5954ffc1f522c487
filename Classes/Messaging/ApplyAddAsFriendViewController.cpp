/*
 * Lays out a text box with a send button and turns its text into one request to the contacts
 * service. viewDidLoad builds the form, the button runs apply, and the answer either closes the
 * form or leaves it open. The title, action and target header come from the virtual methods
 * formTitle, applyAction and appliedTo, so a derived form changes what is asked without touching
 * the layout or the sending.
 */
#include "Classes/Messaging/ApplyAddAsFriendViewController.h"

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/ContactsRequests.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kInset = 15;
constexpr double kTextHeight = 120;

}  // namespace

void ApplyAddAsFriendViewController::viewDidLoad() {
    setTitle(formTitle());
    auto root = view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    const double width = root->bounds().width();
    auto text = std::make_shared<PlaceholderTextView>();
    text->setAccessibilityLabel("verificationTextView");
    // The width is taken from the root once, at load: a 375 point view gives a box 375 - 2 * 15 =
    // 345 wide.
    text->setFrame(ui::Rect::make(kInset, kInset, width - 2 * kInset, kTextHeight));
    text->setPlaceholder("请输入验证信息");
    text->setBackgroundColor(ui::Color::white());
    text->font = ui::Font::systemFont(15);
    root->addSubview(text);
    // Kept weakly, as the root view owns the text box.
    verificationTextView_ = text;
    auto send = KQFormControls::button(
        *root, "applyBtn", ui::Rect::make(kInset, 2 * kInset + kTextHeight, width - 2 * kInset, 44), "发送",
        KQFormControls::action(*this, &ApplyAddAsFriendViewController::apply));
    send->setBackgroundColor(ui::Color::rgb255(232, 64, 60));
    send->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    send->layer().cornerRadius = 4;
}

void ApplyAddAsFriendViewController::apply() {
    auto headers = ContactsRequests::accountHeaders();
    const auto [field, value] = appliedTo();
    // appliedTo supplies both the header's name and its value, for example "beAddedUserId" with ID
    // here or "groupId" in the group form.
    headers.emplace_back(field, value);
    auto text = verificationTextView();
    // Without a text box the header is still sent, with an empty value.
    headers.emplace_back("verification", text ? text->text() : std::string());
    KQRequest request{KQService::Contacts, ContactsRequests::kController, applyAction(), std::move(headers)};
    request.busyText = kBusyText;
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request),
                           [](ApplyAddAsFriendViewController& form, const KQAnswer& answer) {
                               // An answer that did not come, or came unreadable, leaves the form to be sent
                               // again.
                               if (answer.outcome == KQRequestOutcome::NoNetwork ||
                                   answer.outcome == KQRequestOutcome::Unreadable)
                                   return KQProgressHUD::showNotNetWork();
                               // A refusal shows the service's message but closes the form just as
                               // a success does; the early return above is the one path that keeps
                               // the typed text.
                               if (answer.accepted())
                                   KQProgressHUD::showSuccess(kSentText);
                               else
                                   KQProgressHUD::showError(answer.message());
                               if (auto navigation = form.navigationController())
                                   navigation->popViewControllerAnimated(true);
                           });
}
