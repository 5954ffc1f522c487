/*
 * Extends the shared company form with name, type, size and introduction, and supplies the texts
 * and headers for saving it. The rows have to exist before the name is locked and the icons are
 * attached, so both happen after the base class has loaded its view. A loaded record fills the
 * base form's rows first and then the ones added here. requestHeaders remembers the name it sends
 * in nameSent_, and saved copies that name into the stored account.
 */
#include "Classes/Company/KQCompanyIntroController.h"

#include <nlohmann/json.hpp>

#include "Classes/Company/KQCompanyFilterChooser.h"
#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/forms/KQCommonPickerView.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQFormRowIcon.h"
#include "Classes/Kit/forms/KQResumeFormCell.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace {

constexpr double kIntroRowHeight = 130;
// An authenticated company's name, shown but not editable.
const ui::Color kLockedNameColor = ui::Color::rgb255(153, 153, 153);

}  // namespace

// Both chooser scenes are registered in the form's own storyboard, and each scene identifier
// doubles as the identifier of the segue.
void KQCompanyIntroController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQCompanyIntroController>(); });
    ui::Storyboard::registerScene(kStoryboard, KQChooseGuimoController::kScene,
                                  [] { return std::make_shared<KQChooseGuimoController>(); });
    ui::Storyboard::registerSegue(kStoryboard, KQChooseGuimoController::kScene, KQChooseGuimoController::kScene);
    ui::Storyboard::registerScene(kStoryboard, KQChooseXingzhiController::kScene,
                                  [] { return std::make_shared<KQChooseXingzhiController>(); });
    ui::Storyboard::registerSegue(kStoryboard, KQChooseXingzhiController::kScene, KQChooseXingzhiController::kScene);
}

// The notification center and the icons were given a plain pointer to this form, so both
// registrations have to end before it is gone. The body runs before the members are destroyed, so
// iconControls can still be called.
KQCompanyIntroController::~KQCompanyIntroController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    KQFormRowIcon::stopFollowing(this, iconControls());
}

void KQCompanyIntroController::viewDidLoad() {
    KQCompanyProfileForm::viewDidLoad();
    auto account = KQAccountTool::account();
    // The flag is a text and must be exactly "True". With no stored account or no flag the name
    // stays editable. A locked name is still sent by requestHeaders.
    if (account && account->IsAuthenticate.value_or("") == "True") {
        if (auto field = name()) {
            field->setEnabled(false);
            field->textColor = kLockedNameColor;
        }
    }
    observeControls();
}

// Name is a plain field, while type and size carry an action that opens a picker.
void KQCompanyIntroController::addLeadingRows() {
    name_ = fieldRow("公司名称", "name", "请输入公司名称");
    xingzhi_ = fieldRow("公司性质", "xingzhi", "请选择公司性质",
                        KQFormControls::action(*this, &KQCompanyIntroController::selectCompanyType));
    guimo_ = fieldRow("公司规模", "guimo", "请选择公司规模",
                      KQFormControls::action(*this, &KQCompanyIntroController::selectCompanySize));
}

void KQCompanyIntroController::addTrailingRows() {
    addStaticSection();
    auto cell = addStaticCell(KQResumeFormCell::makeTextView("公司介绍", "intro", kIntroPlaceholder), kIntroRowHeight);
    // Null if the cell holds another kind of text view; the users of intro() check for that.
    intro_ = std::dynamic_pointer_cast<PlaceholderTextView>(cell->textView());
}

// Collects the controls whose rows have an icon and leaves out missing ones. The destructor and
// observeControls both use this list, so following starts and stops on the same set.
std::vector<std::shared_ptr<ui::View>> KQCompanyIntroController::iconControls() const {
    std::vector<std::shared_ptr<ui::View>> controls;
    for (const auto& field : {name(), xingzhi(), guimo(), phone(), fax(), webSite(), email(), rootAddress(), adress()})
        if (field) controls.push_back(field);
    if (auto text = intro()) controls.push_back(text);
    return controls;
}

void KQCompanyIntroController::observeControls() {
    // Texts set in code and by the pickers; typing reaches the icons through the notifications.
    KQFormRowIcon::follow(this, iconControls());
    auto& center = base::NotificationCenter::defaultCenter();
    // Registers one handler for both the change and the end of editing, limited to notifications
    // from the given sender, so typing in one field updates only its own icon. The handler holds
    // the control weakly, because the center keeps it until the destructor removes it.
    auto follow = [&](const std::shared_ptr<ui::View>& control, const void* sender, const char* changed,
                      const char* ended) {
        if (!control) return;
        std::weak_ptr<ui::View> weakControl = control;
        auto typed = [weakControl](const base::Notification&) {
            if (auto typedInto = weakControl.lock()) KQFormRowIcon::markFilled(*typedInto);
        };
        center.addObserver(this, changed, typed, sender);
        center.addObserver(this, ended, typed, sender);
    };
    for (const auto& field : {name(), phone(), fax(), webSite(), email()})
        follow(field, field.get(), ui::kTextFieldTextDidChangeNotification, ui::kTextFieldTextDidEndEditingNotification);
    auto text = intro();
    // The sender is passed on as an untyped pointer, so the cast to ui::TextView fixes which
    // address is compared; the address of a derived object may differ from that of its base.
    follow(text, static_cast<ui::TextView*>(text.get()), ui::kTextViewTextDidChangeNotification,
           ui::kTextViewTextDidEndEditingNotification);
}

void KQCompanyIntroController::showRecord(const nlohmann::json& element) {
    // The base form is shown the record even if this parse yields nothing; only the rows added
    // here are then left alone.
    model_ = base::recordFromJson<KQCompanyInfoModel>(element);
    KQCompanyProfileForm::showRecord(element);
    if (!model_) return;
    show(name(), model_->CompanyName);
    show(xingzhi(), model_->CompanyType);
    show(guimo(), model_->CompanySize);
    if (auto text = intro()) text->setText(model_->CompanyInformation);
}

void KQCompanyIntroController::selectCompanyType() {
    // A weak pointer, so an open picker does not keep the row alive. The row's present text goes
    // to the picker along with the choices.
    std::weak_ptr<ui::TextField> field = xingzhi();
    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::companyTypeArray(), textOf(xingzhi()),
                                                [field](const std::string& value) { show(field.lock(), value); });
}

void KQCompanyIntroController::selectCompanySize() {
    std::weak_ptr<ui::TextField> field = guimo();
    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::companySizeArray(), textOf(guimo()),
                                                [field](const std::string& value) { show(field.lock(), value); });
}

// Size, fax, website, email and introduction are not in this list. It has six entries whatever the
// fields hold, as an empty text is added too.
std::vector<std::string> KQCompanyIntroController::requiredTexts() const {
    std::vector<std::string> texts;
    for (const auto& field : {name(), xingzhi(), phone(), adress(), rootAddress(), location()})
        texts.push_back(textOf(field));
    return texts;
}

// The form travels as request headers: the account's first, then the fields added here, then the
// base form's contact fields.
KQBackendRequest::Headers KQCompanyIntroController::requestHeaders() const {
    auto account = KQAccountTool::account();
    KQBackendRequest::Headers headers = KQBackendRequest::accountHeaders(account.get());
    auto add = [&headers](const char* name, const std::string& text) { headers.emplace_back(name, text); };
    // Stored before it is added, so the header and the later account update use the same reading
    // of the field.
    nameSent_ = textOf(name());
    add("CompanyName", nameSent_);
    add("CompanyType", textOf(xingzhi()));
    add("CompanySize", textOf(guimo()));
    auto text = intro();
    add("CompanyInformation", text ? text->text() : std::string());
    appendContactHeaders(headers);
    return headers;
}

void KQCompanyIntroController::saved() {
    // The name the request carried, whatever the field holds by the time the answer comes.
    const std::string companyName = nameSent_;
    // If "A" was sent and the field reads "B" when the answer comes, "A" is stored as both company
    // and login name. The name is captured by reference, so the change has to run within this
    // call.
    KQAccountTool::updateAccountIfStillStored(accountSentFor().get(), [&companyName](KQAccount& renamed) {
        renamed.CompanyName = companyName;
        renamed.LoginName = companyName;
    });
}
