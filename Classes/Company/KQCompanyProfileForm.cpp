/*
 * Runs the load, editing and save of a company form around the shared contact rows. viewDidLoad
 * builds the rows and then calls getData, whose answer reaches the fields through loaded and the
 * virtual showRecord. The pickers write their result back into the same fields, so those fields
 * are the one copy of what is edited. save checks them, turns them into request headers and passes
 * the answer to answered, which calls the derived form's saved before the alert that leads back.
 * The cells own the fields while the form holds weak pointers, so answers arriving later look up
 * the form and its fields again.
 */
#include "Classes/Company/KQCompanyProfileForm.h"

#include <nlohmann/json.hpp>

#include "Classes/Company/KQRegionField.h"
#include "Classes/Foundation/KQChooseLocationViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQResumeFormCell.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQCompanyInfoModel.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

KQCompanyProfileForm::KQCompanyProfileForm() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

KQCompanyProfileForm::~KQCompanyProfileForm() = default;

void KQCompanyProfileForm::viewDidLoad() {
    setTitle(formTitle());
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存", [run = KQFormControls::action(*this, &KQCompanyProfileForm::save)](ui::BarButtonItem&) { run(); }));
    auto backItem = ui::BarButtonItem::withImage(
        ui::Image::named("back"),
        [run = KQFormControls::action(*this, &KQCompanyProfileForm::back)](ui::BarButtonItem&) { run(); });
    backItem->highlightedImage = backItem->image;
    navigationItem().setLeftBarButtonItem(backItem);
    KQFormControls::endEditingOnTap(*this, KQFormControls::action(*this, &KQCompanyProfileForm::finishInput));

    // The section comes first because the rows are added to it, and the derived form's leading
    // rows must precede the contact rows. getData runs last, since its answer fills fields that
    // have to exist by then.
    addStaticSection();
    addLeadingRows();
    phone_ = fieldRow("联系电话", "phone", "请输入联系电话");
    fax_ = fieldRow("传真", "fax", "请输入传真号码");
    webSite_ = fieldRow("公司网址", "webSite", "请输入公司网址");
    email_ = fieldRow("邮箱", "email", "请输入邮箱");
    rootAddress_ = fieldRow("所在地区", "rootAddress", "请选择所在地区",
                            KQFormControls::action(*this, &KQCompanyProfileForm::chooseRootAddress));
    adress_ = fieldRow("详细地址", "adress", "请输入详细地址");
    location_ = fieldRow("地图定位", "location", "请在地图上选择位置",
                         KQFormControls::action(*this, &KQCompanyProfileForm::chooseLocation));
    addTrailingRows();
    getData();
}

// Each call adds one cell and one entry to rowActions_, so an entry's index is its row number.
// With no leading rows, as in KQContactController, phone is 0, rootAddress 4 and location 6. A
// leading row added without this method would shift that mapping; a trailing one merely lies past
// the end of the list.
std::shared_ptr<ui::TextField> KQCompanyProfileForm::fieldRow(const std::string& caption, const std::string& outlet,
                                                              const std::string& placeholder,
                                                              std::function<void()> picked) {
    // A row without a picker is typed into. This test of picked has to come before the move into
    // rowActions_, which leaves the function unspecified.
    auto cell = addStaticCell(KQResumeFormCell::makeField(caption, outlet, placeholder, !picked),
                              KQResumeFormCell::kRowHeight);
    rowActions_.push_back(std::move(picked));
    return cell->field();
}

// --- Loading

void KQCompanyProfileForm::getData() {
    KQProgressHUD::showMessage(kLoadingText);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The request may outlive the form, so the callbacks hold only a weak pointer and lock it when
    // they run. A form that is gone gives null and its answer is dropped.
    auto form = [weak] { return std::static_pointer_cast<KQCompanyProfileForm>(weak.lock()); };
    KQCompanyInfoModel::GetCompanyInfo(
        [form](const nlohmann::json& envelope) {
            // The HUD is taken down before the form is looked up, so it also goes away when the
            // form was closed during the load.
            KQProgressHUD::hideHUD();
            if (auto self = form()) self->loaded(envelope);
        },
        [](const nlohmann::json& envelope) {
            KQProgressHUD::hideHUD();
            KQBackendRequest::showRefusal(envelope);
        },
        [form] {
            KQProgressHUD::hideHUD();
            if (auto self = form()) KQProgressHUD::showCustomViewNotNetWorkToView(self->view().get());
        });
}

// The no-network view goes away for an accepted answer even if that answer holds no record; in
// that case the rows keep what they show.
void KQCompanyProfileForm::loaded(const nlohmann::json& envelope) {
    KQProgressHUD::hideCustomViewNotNetWorkForView(view().get());
    if (auto element = KQCompanyInfoModel::recordElement(envelope)) showRecord(*element);
}

void KQCompanyProfileForm::showRecord(const nlohmann::json& element) {
    using Text = KQBackendRequest;
    show(phone(), Text::text(element, "Tel"));
    show(fax(), Text::text(element, "Fax"));
    show(webSite(), Text::text(element, "Website"));
    show(email(), Text::text(element, "Email"));
    // One stored address feeds two rows. If the split finds no region, the region row keeps its
    // text and only the street is written.
    const auto place = KQCompanyInfoModel::splitAddress(Text::text(element, "Address"));
    if (place.region) show(rootAddress(), *place.region);
    show(adress(), place.street);
    // Without a location text for the two coordinates the map row is left untouched, so its
    // placeholder or earlier text stays.
    if (auto text = KQCompanyInfoModel::locationText(Text::text(element, "Latitude"), Text::text(element, "Longitude")))
        show(location(), *text);
}

// --- Pickers

KKAdrress KQCompanyProfileForm::regionPickerDefault() {
    return KQRegionField::pickerStart(rootAddress().get());
}

void KQCompanyProfileForm::chooseRootAddress() {
    view()->endEditing(true);
    KQRegionField::choose(rootAddress());
}

// Opens the map at the coordinates already in the location row, if it has text, and passes region
// and street along. The chosen point comes back through the OK block, which fills the location and
// street rows but leaves the region as it is.
void KQCompanyProfileForm::chooseLocation() {
    auto picker = std::make_shared<KQChooseLocationViewController>();
    if (!textOf(location()).empty()) {
        const auto [latitude, longitude] = KQCompanyInfoModel::splitLocation(textOf(location()));
        picker->setUserCoordinate({base::text::doubleValue(latitude), base::text::doubleValue(longitude)});
    }
    picker->setRootAddress(textOf(rootAddress()));
    picker->setUserAddress(textOf(adress()));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    picker->setOkBlock([weak](const std::string& chosen, double latitude, double longitude) {
        auto form = std::static_pointer_cast<KQCompanyProfileForm>(weak.lock());
        // Only the pair 0, 0 counts as no choice: 0 and 113.3 would still be written. The form may
        // also have gone while the map was open.
        if (!form || (latitude == 0 && longitude == 0)) return;
        show(form->location(), KQCompanyInfoModel::locationText(latitude, longitude));
        show(form->adress(), chosen);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

// Ends any typing first, then runs the picker of the selected row. Typed rows hold an empty
// function, which tests false, and rows beyond rowActions_ stop at the range check.
void KQCompanyProfileForm::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    finishInput();
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int>(rowActions_.size())) return;
    if (const auto& action = rowActions_[static_cast<size_t>(indexPath.row)]) action();
}

void KQCompanyProfileForm::finishInput() {
    view()->endEditing(true);
}

void KQCompanyProfileForm::back() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// --- Saving

std::optional<std::string> KQCompanyProfileForm::validationError() const {
    // Missing required texts are reported before a bad e-mail, so the e-mail message appears only
    // once the required rows are filled. Whichever required text is empty, the message is the
    // same.
    for (const auto& text : requiredTexts())
        if (text.empty()) return incompleteText();
    // The e-mail is optional here: an empty one passes unless the derived form lists it among its
    // required texts.
    if (!textOf(email()).empty() && !Des::isValidateEmail(textOf(email()))) return std::string(kBadEmail);
    return std::nullopt;
}

// Appends to what the derived form has already put in the list, so its own headers keep their
// place in front.
void KQCompanyProfileForm::appendContactHeaders(KQBackendRequest::Headers& headers) const {
    auto add = [&headers](const char* name, const std::string& text) { headers.emplace_back(name, text); };
    add("Tel", textOf(phone()));
    add("Fax", textOf(fax()));
    add("Website", textOf(webSite()));
    add("Email", textOf(email()));
    // Region and street travel as one Address, the counterpart of the splitAddress call in
    // showRecord. Both sides have to agree on the format, or a saved address would not return to
    // its two rows.
    add("Address", KQCompanyInfoModel::addressText(textOf(rootAddress()), textOf(adress())));
    const auto [latitude, longitude] = KQCompanyInfoModel::splitLocation(textOf(location()));
    add("Latitude", latitude);
    add("Longitude", longitude);
}

void KQCompanyProfileForm::save() {
    // A second tap while the save runs sends nothing; after "1" the alert holds every touch
    // until "好的" leaves the form.
    if (KQBackendRequest::isRunning(*this, saveAction())) return;
    finishInput();
    if (auto error = validationError()) {
        KQProgressHUD::showError(*error);
        return;
    }
    // Read before sending so that saved can tell whether the stored account is still the one this
    // save was made for. Read in the answer, it would be whichever account is stored by then. A
    // save stopped by validation leaves the previous value.
    sentFor_ = KQAccountTool::account();
    KQRequest request{KQService::Center, "MemberContacts", saveAction(), requestHeaders()};
    request.busyText = kSavingText;
    // The busy HUD lets a second tap on the bar through.
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request), [](KQCompanyProfileForm& form, const KQAnswer& answer) {
        // Without a network there is no envelope to judge, so the outcome is ended here and
        // answered is not called.
        if (answer.outcome == KQRequestOutcome::NoNetwork) return KQBackendRequest::end(answer);
        form.answered(answer.envelope);
    });
}

void KQCompanyProfileForm::answered(const nlohmann::json& envelope) {
    if (!KQBackendRequest::accepted(envelope)) {
        KQBackendRequest::showRefusal(envelope);
        return;
    }
    // saved runs before the alert is made, so the derived form has finished its update before a
    // tap on the button can pop the screen.
    saved();
    // The alert gets only a weak delegate and does not keep the form alive. Its single button
    // arrives in clickedButtonAtIndex, which goes back without looking at the index.
    std::weak_ptr<ui::AlertViewDelegate> delegate = std::static_pointer_cast<KQCompanyProfileForm>(shared_from_this());
    ui::AlertView::make("提示", kSavedText, delegate, std::string("好的"), {})->show();
}

void KQCompanyProfileForm::clickedButtonAtIndex(ui::AlertView&, int) {
    back();
}
