/*
 * Builds, fills and submits the form for a seeker's personal information. The values live twice:
 * in the controls, which validation and saving read, and in info_, from which updateUI redraws the
 * controls at each appearance. Pickers, typing and the secrecy button therefore write to info_ as
 * well as to the screen, while option screens write to the record and rely on the redraw. An
 * ordinary form loads the record from the backend and pops after an accepted save; one reached
 * from registration skips the load and goes on to the job-intention form.
 */
#include "Classes/Resume/KQPersonalInfoController.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/forms/KQCommonPickerView.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQFormRowIcon.h"
#include "Classes/Kit/forms/KQResumeFormCell.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Resume/KQChooseIDTypeController.h"
#include "Classes/Resume/KQChooseMarryStateController.h"
#include "Classes/Resume/KQChooseWorkStateController.h"
#include "Classes/Resume/KQChooseWorkTimeController.h"
#include "Classes/Resume/KQMyIntensionController.h"
#include "Classes/Resume/KQXChooseEduController.h"
#include "platform/base/Date.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

// Compared with the text of the sex field to derive the gender code, so it must match the male
// entry of the list the picker offers; with another spelling a male seeker would be sent as "0".
constexpr const char* kMale = "男";
constexpr const char* kFemale = "女";
// Used both to read the birthday field and to write the picked date, so a date chosen earlier can
// be read back as the picker's starting point.
constexpr const char* kDateFormat = "yyyy-MM-dd";
constexpr const char* kAreaPickerTitle = "省市区选择";
constexpr const char* kPickPlaceholder = "请选择";
constexpr const char* kSettingsRowPlaceholder = "请在设置中绑定";
constexpr const char* kSettingsHint = "请前往设置菜单修改";
constexpr const char* kIncomplete = "必填项未填写完整";
constexpr const char* kSelfIntroducePlaceholder = "填写您的特长，体现您的优势，找工作快人一步（字限70个）";
constexpr double kSelfIntroduceRowHeight = 130;
constexpr double kPersonalInfoFootHeight = 90;
constexpr double kFootButtonHeight = 44;
constexpr double kPersonalInfoMargin = 15;
// Names both the request to send and the running request that save() looks for; the two uses must
// agree or a second tap would no longer be held back.
constexpr const char* kSavePersonalInfoAction = "UpdatePersonalInfo";

// For optional fields: both an empty text and the backend's "未填写" count as no value, so neither is
// held to a format.
bool filled(const std::string& text) {
    return !text.empty() && text != KQPersonalInfoController::kUnfilled;
}

// The outlets are weak, as the cells own their controls. A picker may answer after the form has
// gone, and then nothing is written.
void setTextOf(const std::weak_ptr<ui::TextField>& field, const std::string& text) {
    if (auto control = field.lock()) control->setText(text);
}

// The picker's starting place for a native place or residence: Luohu in Shenzhen for an empty
// field; else the field's "-"-separated parts (a field reading "未填写" is first set to the
// default place), where more than three parts give no place. The default place is spelt as the
// area lists spell it, so that the wheels find it.
KKAdrress startingAddress(ui::TextField& field) {
    if (field.text().empty())
        return {KKAdrress::kDefaultProvince, KKAdrress::kDefaultCity, KKAdrress::kDefaultDistrict};
    // The default is put in the field before the parse below, which then reads it like any stored
    // place. The field keeps that text even if the picker closes without a choice, while the
    // record changes on a pick.
    if (field.text() == KQPersonalInfoController::kUnfilled)
        field.setText(
            KKAdrress{KKAdrress::kDefaultProvince, KKAdrress::kDefaultCity, KKAdrress::kDefaultDistrict}
                .regionText());
    return KKAdrress::fromRegionText(field.text());
}

}  // namespace

std::optional<std::string> KQPersonalInfoController::pageName() const {
    return kPageName;
}

void KQPersonalInfoController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQPersonalInfoController>(); });
    // The same class serves both scenes; the true passed here adds the "下一步" button under the
    // table.
    ui::Storyboard::registerScene(kStoryboard, kRegistrationScene,
                                  [] { return std::make_shared<KQPersonalInfoController>(true); });
    // The job intention that the registration leads on to.
    KQMyIntensionController::registerScenes();
    // Scene and segue share one identifier, the same kScene that buildRows gives to the row's
    // cell. A tap on a chooser row finds its screen by that name, so a new chooser row needs an
    // entry here too.
    auto chooser = [](const char* scene, ui::Storyboard::Factory factory) {
        ui::Storyboard::registerScene(kStoryboard, scene, std::move(factory));
        ui::Storyboard::registerSegue(kStoryboard, scene, scene);
    };
    chooser(KQChooseWorkStateController::kScene,
            [] { return std::make_shared<KQChooseWorkStateController>(); });
    chooser(KQChooseWorkTimeController::kScene,
            [] { return std::make_shared<KQChooseWorkTimeController>(); });
    chooser(KQXChooseEduController::kScene, [] { return std::make_shared<KQXChooseEduController>(); });
    chooser(KQChooseIDTypeController::kScene, [] { return std::make_shared<KQChooseIDTypeController>(); });
    chooser(KQChooseMarryStateController::kScene,
            [] { return std::make_shared<KQChooseMarryStateController>(); });
}

// registrationScene_ decides about the foot button alone. Whether data is loaded, and where a save
// leads, depends on isFromRegister_, which has to be set before the view loads because viewDidLoad
// reads it.
KQPersonalInfoController::KQPersonalInfoController(bool registrationScene)
    : ui::TableViewController(ui::TableViewStyle::Grouped), registrationScene_(registrationScene) {}

// Observers were registered under the raw this pointer, so they have to be removed before the
// object goes. textControls() passes the controls that still exist and leaves out those already
// released.
KQPersonalInfoController::~KQPersonalInfoController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    KQFormRowIcon::stopFollowing(this, textControls());
}

// --- Set-up

void KQPersonalInfoController::viewDidLoad() {
    setTitle("基本信息");
    // Rows come first: observeControls() reaches the controls through the outlets that buildRows()
    // sets, and would find them empty in the other order.
    buildRows();
    observeControls();
    // From registration the form offers "跳过" on the right, keeps the navigation's own left item
    // and requests no record, so it starts from whatever info_ holds, with the account's phone as
    // fallback.
    if (isFromRegister_) {
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
            "跳过", [run = KQFormControls::action(*this, &KQPersonalInfoController::skip)](
                        ui::BarButtonItem&) { run(); }));
        return;
    }
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存", [run = KQFormControls::action(*this, &KQPersonalInfoController::save)](ui::BarButtonItem&) {
            run();
        }));
    auto backItem = ui::BarButtonItem::withImage(
        ui::Image::named("back"), [run = KQFormControls::action(*this, &KQPersonalInfoController::back)](
                                      ui::BarButtonItem&) { run(); });
    // The same image for the pressed state keeps the arrow's look unchanged while it is touched.
    backItem->highlightedImage = backItem->image;
    navigationItem().setLeftBarButtonItem(backItem);
    // Comes last because the answer ends in updateUI(), which writes to the controls built above.
    getData();
}

void KQPersonalInfoController::settingsRow(const std::string& caption, const std::string& outlet,
                                           std::weak_ptr<ui::TextField>& outletRef, Action action) {
    // Changed in the settings: the row opens nothing here, and an empty one says where to go.
    auto cell = addStaticCell(KQResumeFormCell::makeField(caption, outlet, kSettingsRowPlaceholder, false));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
    // Actions are looked up by cell address, so the order of rows and sections can change without
    // touching the tap handling. The table keeps its static cells, which keeps the keys valid.
    rowActions_[cell.get()] = action;
    outletRef = cell->field();
}

// A row whose tap runs a method of this form, usually one that opens a picker. The method is
// stored under the cell and found again in tableViewDidSelectRowAtIndexPath.
std::shared_ptr<ui::TextField> KQPersonalInfoController::fieldRow(const std::string& caption,
                                                                  const std::string& outlet,
                                                                  std::weak_ptr<ui::TextField>& outletRef,
                                                                  Action action) {
    auto cell = addStaticCell(KQResumeFormCell::makeField(caption, outlet, kPickPlaceholder, false));
    rowActions_[cell.get()] = action;
    outletRef = cell->field();
    return cell->field();
}

// A row that opens an option screen by segue. It gets no entry in rowActions_, so the tap handler
// runs no method for it; the chosen text arrives through the record and is shown by
// viewWillAppear.
std::shared_ptr<ui::TextField> KQPersonalInfoController::chooserRow(const std::string& caption,
                                                                    const std::string& outlet,
                                                                    std::weak_ptr<ui::TextField>& outletRef,
                                                                    const char* chooserScene) {
    auto cell = addStaticCell(KQResumeFormCell::makeField(caption, outlet, kPickPlaceholder, false));
    cell->segueIdentifier = chooserScene;
    outletRef = cell->field();
    return cell->field();
}

// A row the seeker types into. What is typed reaches info_ through the notifications set up in
// observeControls(), so a further typed row has to be added there and in textChange(), or the next
// redraw would replace its text with the old value.
std::shared_ptr<ui::TextField> KQPersonalInfoController::typedRow(const std::string& caption,
                                                                  const std::string& outlet,
                                                                  std::weak_ptr<ui::TextField>& outletRef,
                                                                  const std::string& placeholder) {
    auto cell = addStaticCell(KQResumeFormCell::makeField(caption, outlet, placeholder, true));
    outletRef = cell->field();
    return cell->field();
}

// The outlet names set here tie each row to the rest of the form: updateUI() fills them,
// validationError() checks them and save() sends them. A new field needs a place in all of these,
// and in textControls() for its icon.
void KQPersonalInfoController::buildRows() {
    using Self = KQPersonalInfoController;
    addStaticSection();
    typedRow("姓名", "name", name_, "请输入真实姓名");
    fieldRow("性别", "sex", sex_, &Self::selectSex);
    fieldRow("出生日期", "birthDay", birthDay_, &Self::selectBirthDay);
    settingsRow("手机号码", "phone", phone_, &Self::selectPhone);
    fieldRow("籍贯", "rootLiving", rootLiving_, &Self::selectRootLiving);
    chooserRow("求职状态", "workState", workState_, KQChooseWorkStateController::kScene);
    fieldRow("现居住地", "living", living_, &Self::selectLiving);
    chooserRow("工作年限", "workTime", workTime_, KQChooseWorkTimeController::kScene);
    chooserRow("最高学历", "education", education_, KQXChooseEduController::kScene);

    addStaticSection();
    chooserRow("证件类型", "IDType", IDType_, KQChooseIDTypeController::kScene);
    typedRow("证件号码", "ID", ID_, "请输入证件号码");
    settingsRow("电子邮箱", "Email", Email_, &Self::selectEmail);
    fieldRow("期望薪资", "salary", salary_, &Self::selectSalary);
    chooserRow("婚姻状况", "marry", marry_, KQChooseMarryStateController::kScene);

    addStaticSection();
    auto introduction =
        addStaticCell(KQResumeFormCell::makeTextView("自我介绍", "selfIntroduce", kSelfIntroducePlaceholder),
                      kSelfIntroduceRowHeight);
    selfIntroduce_ = introduction->textView();
    buildSecrecyRow();
    if (registrationScene_) buildFootButton();
}

// The whole row is one button acting as a check box. Its selected state is the value that save()
// sends, so there is no separate flag to keep in step with the drawing.
void KQPersonalInfoController::buildSecrecyRow() {
    auto cell = addStaticCell(std::make_shared<ui::TableViewCell>());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    auto content = cell->contentView();
    content->setFrame(ui::Rect::make(0, 0, view()->bounds().width(), KQResumeFormCell::kRowHeight));
    // The button is inset by 15 on both sides: a content width of 375 gives a button from 15 to
    // 360, 345 wide.
    auto button = KQFormControls::button(
        *content, "isSecrecy",
        ui::Rect::make(kPersonalInfoMargin, 0, content->bounds().width() - 2 * kPersonalInfoMargin,
                       KQResumeFormCell::kRowHeight),
        "对企业隐藏手机号码", KQFormControls::action(*this, &KQPersonalInfoController::changeSecrecyStatus));
    // One title for each state, so setSelected() alone swaps the empty box for the ticked one.
    button->setTitle("☐ 对企业隐藏手机号码");
    button->setTitle("☑ 对企业隐藏手机号码", ui::ControlStateSelected);
    button->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    isSecrecy_ = button;
}

void KQPersonalInfoController::buildFootButton() {
    const double width = view()->bounds().width();
    auto foot = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kPersonalInfoFootHeight));
    auto button = KQFormControls::button(
        *foot, "next",
        ui::Rect::make(kPersonalInfoMargin, (kPersonalInfoFootHeight - kFootButtonHeight) / 2,
                       width - 2 * kPersonalInfoMargin, kFootButtonHeight),
        "下一步", KQFormControls::action(*this, &KQPersonalInfoController::next));
    button->setBackgroundImage(ui::Image::withColor(KQThemeColor()));
    button->setTitleColor(ui::Color::white());
    button->layer().cornerRadius = 4;
    // Without clipping, the background image would cover the rounded corners.
    button->layer().masksToBounds = true;
    tableView()->setTableFooterView(foot);
}

// Collects the controls whose row icons are followed. Released ones are skipped, which lets the
// destructor use the same list as the set-up.
std::vector<std::shared_ptr<ui::View>> KQPersonalInfoController::textControls() const {
    std::vector<std::shared_ptr<ui::View>> controls;
    for (const auto* field : {&name_, &sex_, &birthDay_, &phone_, &rootLiving_, &workState_, &living_,
                              &workTime_, &education_, &IDType_, &ID_, &Email_, &salary_, &marry_})
        if (auto control = field->lock()) controls.push_back(control);
    if (auto introduction = selfIntroduce()) controls.push_back(introduction);
    return controls;
}

void KQPersonalInfoController::observeControls() {
    KQFormRowIcon::follow(this, textControls());
    auto& center = base::NotificationCenter::defaultCenter();
    // The handlers hold the form and the control weakly: a strong reference kept by the
    // notification centre would stop the form from ever being destroyed, and with it the
    // destructor that removes the observers.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto follow = [&](const std::shared_ptr<ui::View>& control, const void* sender, const char* changed,
                      const char* ended) {
        std::weak_ptr<ui::View> weakControl = control;
        auto typed = [weak, weakControl](const base::Notification&) {
            auto self = std::static_pointer_cast<KQPersonalInfoController>(weak.lock());
            auto typedInto = weakControl.lock();
            if (self && typedInto) self->textChange(*typedInto);
        };
        center.addObserver(this, changed, typed, sender);
        // The end of editing is followed as well as each change, so the final text is copied even
        // if it was altered without a change notification.
        center.addObserver(this, ended, typed, sender);
    };
    // Name, document number and self-introduction are the typed controls. The other rows are
    // filled by pickers, option screens or the loaded record.
    for (const auto& field : {name(), ID()})
        follow(field, field.get(), ui::kTextFieldTextDidChangeNotification,
               ui::kTextFieldTextDidEndEditingNotification);
    auto introduction = selfIntroduce();
    // The sender travels as an untyped pointer, so the address must be that of the TextView part;
    // the pointer to the derived class need not be the same address.
    follow(introduction, static_cast<ui::TextView*>(introduction.get()),
           ui::kTextViewTextDidChangeNotification, ui::kTextViewTextDidEndEditingNotification);
}

// Copies the texts to info_ so that typed input survives the redraw when the seeker returns from
// an option screen. All five are taken on any change. If the phone field shows the account's
// number because the record had none, that number enters the record here.
void KQPersonalInfoController::textChange(const ui::View& control) {
    KQFormRowIcon::markFilled(control);
    info_.RealName = textOf(name());
    info_.Email = textOf(Email());
    info_.Phone = textOf(phone());
    info_.CardId = textOf(ID());
    if (auto introduction = selfIntroduce()) info_.SelfIntroduction = introduction->text();
}

// --- Appearance and load

void KQPersonalInfoController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // An option screen has written to the record, not to the control; this redraw makes the choice
    // visible once the form is back on top.
    updateUI();
}

void KQPersonalInfoController::getData() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    // Without a stored account the header is still added, with no value.
    headers.emplace_back("userType", account ? std::optional(account->UserType) : std::nullopt);
    KQRequest request{KQService::Center, "MemberContacts", "GetUserInfo", std::move(headers)};
    request.busyText = "正在获取";
    KQBackendRequest::send(
        *this, std::move(request), [](KQPersonalInfoController& self, const KQAnswer& answer) {
            // Lack of network shows its own view over the form. Any other answer that is not
            // accepted leaves the record and the controls as they were.
            if (answer.outcome == KQRequestOutcome::NoNetwork)
                return KQProgressHUD::showCustomViewNotNetWorkToView(self.view().get());
            if (!answer.accepted()) return;
            // The whole record is replaced, not merged: a key missing from the answer ends up
            // empty in info_, whatever stood there before.
            self.info_ = KQPersonalInfo::fromJson(KQBackendRequest::lastUserInfo(answer.envelope));
            self.updateUI();
        });
}

void KQPersonalInfoController::updateUI() {
    // The outlets are set in viewDidLoad, so before that there is nothing to write to; a later
    // appearance draws the record.
    if (!isViewLoaded()) return;
    auto account = KQAccountTool::account();
    setTextOf(name_, info_.RealName);
    setTextOf(birthDay_, info_.Birthday);
    setTextOf(workState_, info_.JobStatus);
    setTextOf(workTime_, info_.WorkYears);
    setTextOf(living_, info_.Living);
    setTextOf(education_, info_.EducationalBackground);
    setTextOf(IDType_, info_.CardType);
    setTextOf(ID_, info_.CardId);
    setTextOf(Email_, info_.Email);
    setTextOf(rootLiving_, info_.NativeLand);
    setTextOf(salary_, info_.Salary);
    setTextOf(marry_, info_.MaritalStatus);
    // The record holds a code while the field shows a word. selectSex() and save() turn the word
    // back into "1" or "0".
    setTextOf(sex_, KQGender::maleOnlyForOne(info_.Gender));
    // The record's phone wins; if it is empty, the stored account's number is shown, and without
    // an account or number the field is cleared.
    setTextOf(phone_,
              !info_.Phone.empty() ? info_.Phone : (account ? account->Phone.value_or("") : std::string()));
    // An empty introduction leaves the text view untouched, unlike the single-line fields, which
    // are cleared by an empty value.
    if (auto introduction = selfIntroduce(); introduction && !info_.SelfIntroduction.empty())
        introduction->setText(info_.SelfIntroduction);
    if (auto secrecy = isSecrecy()) secrecy->setSelected(info_.IsSecrecy);
}

// --- Rows and pickers

void KQPersonalInfoController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    // Ending the edit first closes the keyboard and lets the typed text reach info_ before a
    // picker or another screen opens.
    view()->endEditing(true);
    // Any row tap counts as a change, even if the picker is then closed without a choice; back()
    // asks about saving from then on.
    isChange_ = true;
    tableView.deselectRowAtIndexPath(indexPath, false);
    auto cell = staticCellAtIndexPath(indexPath);
    auto action = rowActions_.find(cell.get());
    // Chooser and typed rows have no entry and fall through here.
    if (action != rowActions_.end()) (this->*(action->second))();
}

// Shared by the pickers whose text is stored exactly as shown. The list opens with the field's
// current text, and a choice goes to the control and to the given member of info_. The callback
// holds both weakly, so the picker may outlast the form.
void KQPersonalInfoController::pickFromList(const std::weak_ptr<ui::TextField>& field,
                                            std::vector<std::string> list,
                                            std::string KQPersonalInfo::*store) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQCommonPickerView::showPickerWithDataArray(
        std::move(list), textOf(field.lock()), [weak, field, store](const std::string& value) {
            setTextOf(field, value);
            if (auto self = std::static_pointer_cast<KQPersonalInfoController>(weak.lock()))
                self->info_.*store = value;
        });
}

void KQPersonalInfoController::selectSex() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KQCommonPickerView::showPickerWithDataArray(
        KQArrayConst::sexArray(), textOf(sex()), [weak](const std::string& value) {
            auto self = std::static_pointer_cast<KQPersonalInfoController>(weak.lock());
            if (!self) return;
            setTextOf(self->sex_, value);
            // Stored as the backend's code, not as the word: picking "男" gives "1", picking "女"
            // gives "0".
            self->info_.Gender = value == kMale ? "1" : "0";
        });
}

void KQPersonalInfoController::selectWorkState() {
    pickFromList(workState_, KQArrayConst::jobHuntingStatusArray(), &KQPersonalInfo::JobStatus);
}

void KQPersonalInfoController::selectWorkTime() {
    pickFromList(workTime_, KQArrayConst::workExperienceArray(), &KQPersonalInfo::WorkYears);
}

void KQPersonalInfoController::selectEducation() {
    pickFromList(education_, KQArrayConst::educationalBackgroundArray(),
                 &KQPersonalInfo::EducationalBackground);
}

void KQPersonalInfoController::selectIDType() {
    pickFromList(IDType_, KQArrayConst::idCardTypeArray(), &KQPersonalInfo::CardType);
}

void KQPersonalInfoController::selectSalary() {
    pickFromList(salary_, KQArrayConst::salaryRangeArray(), &KQPersonalInfo::Salary);
}

void KQPersonalInfoController::selectMarry() {
    pickFromList(marry_, KQArrayConst::maritalStatusArray(), &KQPersonalInfo::MaritalStatus);
}

void KQPersonalInfoController::selectBirthDay() {
    // An empty field gives the picker no starting date. Otherwise the text is parsed, for example
    // "1990-05-20", and the picker opens on that day.
    const std::string text = textOf(birthDay());
    const std::optional<base::Date> current =
        text.empty() ? std::nullopt : base::dates::parse(text, kDateFormat);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KKDateTimePicker::showPickerWithTitle(
        "选择日期", ui::DatePickerMode::Date, current, [](KKDateTimePicker&) {},
        [weak](KKDateTimePicker&, base::Date date) {
            auto self = std::static_pointer_cast<KQPersonalInfoController>(weak.lock());
            if (!self) return;
            // The record is set first and the field copied from it, so both hold the same
            // formatted text.
            self->info_.Birthday = base::dates::format(date, kDateFormat);
            setTextOf(self->birthDay_, self->info_.Birthday);
        });
}

// Shared by native place and residence, which differ in the field and in the member written. The
// start is worked out before the picker opens, since startingAddress() may itself change the
// field.
void KQPersonalInfoController::pickArea(const std::weak_ptr<ui::TextField>& field,
                                        std::string KQPersonalInfo::*store) {
    auto control = field.lock();
    if (!control) return;
    const KKAdrress start = startingAddress(*control);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    KKAreaPicker::showPickerWithTitle(
        kAreaPickerTitle, KKAreaPicker::kAllWheels, false, start, [](KKAreaPicker&) {},
        [weak, field, store](KKAreaPicker&, const KKAdrress& picked) {
            setTextOf(field, picked.regionText());
            auto self = std::static_pointer_cast<KQPersonalInfoController>(weak.lock());
            // Taken from the field just written, so the record holds the same joined text that
            // save() will read from the control.
            if (self) self->info_.*store = textOf(field.lock());
        });
}

void KQPersonalInfoController::selectRootLiving() {
    pickArea(rootLiving_, &KQPersonalInfo::NativeLand);
}

void KQPersonalInfoController::selectLiving() {
    pickArea(living_, &KQPersonalInfo::Living);
}

void KQPersonalInfoController::selectPhone() {
    KQProgressHUD::showMessageWithoutImage(kSettingsHint);
}

void KQPersonalInfoController::selectEmail() {
    KQProgressHUD::showMessageWithoutImage(kSettingsHint);
}

void KQPersonalInfoController::changeSecrecyStatus() {
    auto button = isSecrecy();
    if (!button) return;
    button->setSelected(!button->isSelected());
    // The record follows the button at once; otherwise the next updateUI() would set the tick
    // back. Nothing is sent until the form is saved.
    info_.IsSecrecy = button->isSelected();
}

// --- Save, skip, leave

void KQPersonalInfoController::next() {
    save();
}

void KQPersonalInfoController::saveBtnClick() {
    save();
}

// Returns the first problem as the message to show, or nothing if the form may be sent. It reads
// the controls, not info_. Eight fields are required; phone, document number and mail are checked
// only when given, in that order.
std::optional<std::string> KQPersonalInfoController::validationError() const {
    const std::vector<std::string> required = {textOf(name()),       textOf(sex()),      textOf(birthDay()),
                                               textOf(workState()),  textOf(workTime()), textOf(living()),
                                               textOf(rootLiving()), textOf(education())};
    for (const auto& text : required)
        if (text.empty()) return kIncomplete;
    for (const auto& text : required)
        if (text == kUnfilled) return kIncomplete;
    // An empty phone passes, since the seeker cannot enter one here and is sent to the settings
    // for it.
    if (const std::string number = textOf(phone()); !number.empty() && !Des::isValidatePhoneNumber(number))
        return "请输入正确的手机号码";
    if (const std::string card = textOf(ID()); filled(card)) {
        // Only the length is tested, in UTF-16 units: 15 and 18 pass, 17 is refused. The chosen
        // document type plays no part, so the same two lengths apply to each type.
        const size_t length = base::text::utf16Length(card);
        if (length != 18 && length != 15) return "请输入正确的身份证号";
    }
    if (const std::string mail = textOf(Email()); filled(mail) && !Des::isValidateEmail(mail))
        return "请输入正确的邮箱";
    return std::nullopt;
}

void KQPersonalInfoController::save() {
    // A tap during a running save is dropped, so the record is not sent twice. Without a loaded
    // view there are no controls to read.
    if (KQBackendRequest::isRunning(*this, kSavePersonalInfoAction) || !isViewLoaded()) return;
    if (auto error = validationError()) {
        KQProgressHUD::showError(*error);
        return;
    }
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    auto add = [&headers](const char* key, const std::string& text) { headers.emplace_back(key, text); };
    add("RealName", textOf(name()));
    // The field holds the word, so the code is derived again here: "男" sends "1", any other text
    // "0".
    add("Gender", textOf(sex()) == kMale ? "1" : "0");
    add("Birthday", textOf(birthDay()));
    add("Phone", textOf(phone()));
    add("JobStatus", textOf(workState()));
    add("WorkYears", textOf(workTime()));
    add("Living", textOf(living()));
    add("CardType", textOf(IDType()));
    add("CardId", textOf(ID()));
    add("Email", textOf(Email()));
    add("Salary", textOf(salary()));
    add("NativeLand", textOf(rootLiving()));
    add("MaritalStatus", textOf(marry()));
    add("SelfIntroduction", selfIntroduce() ? selfIntroduce()->text() : std::string());
    add("EducationalBackground", textOf(education()));
    add("IsSecrecy", isSecrecy() && isSecrecy()->isSelected() ? "1" : "0");

    KQRequest request{KQService::Center, kMemberContacts, kSavePersonalInfoAction, std::move(headers)};
    request.busyText = "正在保存";
    request.oneAtATime = "";
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Copied now because the fields may be gone, or hold other text, when the answer arrives; the
    // account must receive what was actually sent.
    const std::string typedName = textOf(name());
    const std::string typedPhone = textOf(phone());
    // Outliving the form: the backend took the name and phone even when the form is gone.
    KQBackendRequest::sendOutlivingAccepted(
        *this, std::move(request), [weak, account, typedName, typedPhone](const nlohmann::json&) {
            KQAccountTool::updateAccountIfStillStored(account.get(), [&](KQAccount& stored) {
                stored.LoginName = typedName;
                stored.Phone = typedPhone;
            });
            // The account is updated first and without the form; moving on to the next screen
            // needs the form and is left out if it has been closed.
            if (auto self = std::static_pointer_cast<KQPersonalInfoController>(weak.lock())) self->saved();
        });
}

// Runs after an accepted save. In registration, saving and skipping lead to the same next screen,
// so skip() is reused; otherwise the form closes.
void KQPersonalInfoController::saved() {
    if (isFromRegister_) {
        skip();
        return;
    }
    leave();
}

void KQPersonalInfoController::skip() {
    auto navigation = navigationController();
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    auto next = storyboard
                    ? storyboard->instantiateViewControllerWithIdentifier(KQMyIntensionController::kScene)
                    : nullptr;
    // Checked together before anything changes: if either is missing, the form stays open and a
    // line goes to the error stream.
    if (!navigation || !next) {
        std::fprintf(stderr, "resume: the job-intention form is not available\n");
        return;
    }
    // Set before the push, so the flag is already in place when the next screen loads its view. A
    // screen without this interface is pushed unchanged.
    if (auto* fromRegister = dynamic_cast<KQFromRegister*>(next.get())) fromRegister->setIsFromRegister(true);
    navigation->pushViewController(next, true);
}

void KQPersonalInfoController::back() {
    if (!isChange_) {
        leave();
        return;
    }
    ui::AlertView::make("提示", "是否保存您的修改",
                        std::weak_ptr<ui::AlertViewDelegate>(
                            std::static_pointer_cast<KQPersonalInfoController>(shared_from_this())),
                        "不保存", {"保存"})
        ->show();
}

void KQPersonalInfoController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Index 0 is the cancel button "不保存" and 1 the first other button, "保存". Saving does not close
    // the form here: it closes after acceptance, and a validation error leaves it open for
    // correction.
    if (buttonIndex == 1) {
        save();
        return;
    }
    if (buttonIndex == 0) leave();
}

void KQPersonalInfoController::leave() {
    // Outside a navigation controller there is nothing to pop, and the call does nothing.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
