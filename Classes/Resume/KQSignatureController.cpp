#include "Classes/Resume/KQSignatureController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr double kSignatureTextHeight = 120;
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
    textView_ = text;

    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存", [run = KQFormControls::action(*this, &KQSignatureController::save)](ui::BarButtonItem&) { run(); }));
    navigationItem().setLeftBarButtonItem(
        Extension::itemWithTarget(this, KQFormControls::action(*this, &KQSignatureController::back), "back", "back"));

    account_ = KQAccountTool::account();
    const std::string signature = account_ ? account_->Signature.value_or("") : "";
    if (!signature.empty())
        text->setText(signature);
    else
        text->setPlaceholder("请输入个性签名(最多30个字)");
}

void KQSignatureController::viewWillAppear(bool) {
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQSignatureController::viewDidAppear(bool) {
    // The keyboard opens at once; the text view takes it once it is in a window.
    if (!keyboardOpened_) {
        keyboardOpened_ = true;
        if (auto text = textView()) text->becomeFirstResponder();
    }
}

void KQSignatureController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQSignatureController::save() {
    auto text = textView();
    if (!text || saving_) return;
    const std::string signature = text->text();
    if (base::text::utf16Length(signature) > kMaxLength) {
        KQProgressHUD::showError("最多输入30个字");
        return;
    }
    KQProgressHUD::showMessage("正在保存");
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("Signature", Des::removeNewline(signature));
    saving_ = true;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<KQSignatureController>(weak.lock()); };
    KQBackendRequest::post(
        KQService::Center, "MemberContacts", "UpdateUserSignature", headers,
        [screen, signature](const nlohmann::json& envelope) {
            KQProgressHUD::hideHUD();
            auto self = screen();
            if (self) self->saving_ = false;
            if (!KQBackendRequest::accepted(envelope)) {
                KQBackendRequest::showRefusal(envelope);
                return;
            }
            if (self) self->saved(signature);
        },
        [screen] {
            KQProgressHUD::hideHUD();
            auto self = screen();
            if (!self) return;
            self->saving_ = false;
            KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
        });
}

void KQSignatureController::saved(const std::string& signature) {
    // The stored account as it is now, so that nothing stored since the editor opened is lost.
    auto stored = KQAccountTool::account();
    if (!stored) stored = account_;
    if (stored) {
        stored->Signature = signature;
        KQAccountTool::saveAccount(*stored);
        account_ = stored;
    }
    back();
}

void KQSignatureController::back() {
    if (isViewLoaded()) view()->endEditing(true);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
