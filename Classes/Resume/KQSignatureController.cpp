/*
 * Shows the stored account's signature in a text view and sends the edited text to the service.
 * Saving runs from the length check through the request to the answer, which first updates the
 * stored account and then closes the editor. The answer may come after the editor is gone, so it
 * holds the editor weakly and keeps its own copies of the account pointer and the text.
 */
#include "Classes/Resume/KQSignatureController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr double kSignatureTextHeight = 120;
constexpr const char* kSaveSignatureAction = "UpdateUserSignature";
}

std::optional<std::string> KQSignatureController::pageName() const {
    return kPageName;
}

void KQSignatureController::viewDidLoad() {
    setTitle("修改个性签名");
    auto root = view();
    root->setBackgroundColor(ui::Color::white(0.95));
    auto text = std::make_shared<PlaceholderTextView>(
        ui::Rect::make(0, 10, root->bounds().width(), kSignatureTextHeight));
    text->setAccessibilityLabel("textView");
    text->setFont(ui::Font::systemFont(15));
    text->setBackgroundColor(ui::Color::white(1));
    root->addSubview(text);
    // Kept weakly because the view tree owns the text view; textView() gives null before the view
    // loads and after the tree is gone, and callers check for it.
    textView_ = text;

    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存", [run = KQFormControls::action(*this, &KQSignatureController::save)](ui::BarButtonItem&) { run(); }));
    navigationItem().setLeftBarButtonItem(
        Extension::itemWithTarget(this, KQFormControls::action(*this, &KQSignatureController::back), "back", "back"));

    // Read afresh on loading, which replaces an account set earlier through setAccount(). With no
    // account or no signature the text view stays empty and shows the placeholder.
    account_ = KQAccountTool::account();
    const std::string signature = account_ ? account_->Signature.value_or("") : "";
    if (!signature.empty())
        text->setText(signature);
    else
        text->setPlaceholder("请输入个性签名(最多30个字)");
}

void KQSignatureController::viewDidAppear(bool) {
    // The keyboard opens at once; the text view takes it once it is in a window.
    if (!keyboardOpened_) {
        // Set on the first appearance, so coming back from a covering screen does not bring the
        // keyboard up again.
        keyboardOpened_ = true;
        if (auto text = textView()) text->becomeFirstResponder();
    }
}

void KQSignatureController::save() {
    auto text = textView();
    if (!text || KQBackendRequest::isRunning(*this, kSaveSignatureAction)) return;
    const std::string signature = text->text();
    // Counted in UTF-16 units, not bytes: thirty common Chinese characters are 90 bytes in UTF-8
    // but 30 units, and pass. A character outside the basic plane takes two units, so sixteen of
    // them make 32 and are refused.
    if (base::text::utf16Length(signature) > kMaxLength) {
        KQProgressHUD::showError("最多输入30个字");
        return;
    }
    // The account as it is now, not the one read on loading. The answer's handler holds it too, so
    // the pointer stays valid and still tells which account the save was for.
    auto sentFor = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(sentFor.get());
    // Only the copy in the header loses its line breaks; the handler below captures the text as
    // typed.
    headers.emplace_back("Signature", Des::removeNewline(signature));
    KQRequest request{KQService::Center, "MemberContacts", kSaveSignatureAction, std::move(headers)};
    request.busyText = "正在保存";
    request.oneAtATime = "";
    std::weak_ptr<KQSignatureController> weak =
        std::static_pointer_cast<KQSignatureController>(shared_from_this());
    // Outliving the editor: the service took the signature even when the editor is gone.
    KQBackendRequest::sendOutliving(
        *this, std::move(request), [weak, sentFor, signature](const KQAnswer& answer) {
            auto self = weak.lock();
            if (answer.outcome == KQRequestOutcome::NoNetwork) {
                if (self) KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
                return;
            }
            if (!answer.accepted()) return KQBackendRequest::end(answer);
            // Never the editor's own copy: it would bring back an account signed out meanwhile.
            auto stored = KQAccountTool::updateAccountIfStillStored(
                sentFor.get(), [&signature](KQAccount& account) { account.Signature = signature; });
            // Checked after the account update, so a closed editor skips only its own steps.
            if (!self) return;
            // When the update gives nothing back, the editor keeps the account it has and still
            // leaves.
            if (stored) self->account_ = std::move(stored);
            self->back();
        });
}

void KQSignatureController::back() {
    // isViewLoaded() comes first so that leaving does not ask for a view that was not loaded.
    if (isViewLoaded()) view()->endEditing(true);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
