/*
 * Edits a job intention in a static two-section form and stores it through the backend. The record
 * and the controls are two copies of the same data: updateUI copies record to controls when the
 * form appears or a load is answered, and saveUIValueToModel copies back when the form disappears.
 * Choosers on pushed screens write to the record, while the pickers write to the controls. Saving
 * reads the controls, takes only the ID from the record, and leaves the screen once the backend
 * accepts. The registration flag has to be set before the view loads, because it decides the
 * buttons and whether anything is loaded.
 */
#include "Classes/Resume/KQMyIntensionController.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "Classes/Foundation/KQLoginViewController.h"
#include "Classes/Kit/categories/UIBarButtonItem+Extension.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KQArrayConst.h"
#include "Classes/Kit/forms/KQCommonPickerView.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQFormRowIcon.h"
#include "Classes/Kit/forms/KQResumeFormCell.h"
#include "Classes/Kit/forms/KQUnitBox.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "Classes/Resume/KQChooseArriveTimeController.h"
#include "Classes/Resume/KQChoosePositionController.h"
#include "Classes/Resume/KQIntensionModel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace {

constexpr const char* kAny = "不限";
constexpr const char* kUnitStart = "元";

constexpr double kIntensionRowHeight = KQResumeFormCell::kRowHeight;
constexpr double kIntroductionRowHeight = 130;
constexpr double kIntensionMargin = 15;
constexpr double kUnitWidth = KQUnitBox::kWidth;
constexpr double kIntensionFootHeight = 90;

// An absent part, an empty one and "不限" all count as no limit, so areaTextForAddress can treat the
// three alike.
bool restricts(const std::optional<std::string>& part) {
    return part && !part->empty() && *part != kAny;
}

}  // namespace

std::optional<std::string> KQMyIntensionController::pageName() const {
    return kPageName;
}

void KQMyIntensionController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQMyIntensionController>(); });
    KQChoosePositionController::registerScene();
    KQChooseArriveTimeController::registerScene();
    ui::Storyboard::registerSegue(kStoryboard, kPositionSegue, KQChoosePositionController::kScene);
    ui::Storyboard::registerSegue(kStoryboard, kArriveTimeSegue, KQChooseArriveTimeController::kScene);
}

// Reads back what areaTextForAddress writes: "广东-深圳" gives province and city and leaves the
// district unset. With more than three parts the address comes back with nothing set, not with the
// default place.
KKAdrress KQMyIntensionController::defaultAddressForArea(const std::string& areaText) {
    KKAdrress address;
    if (areaText.empty()) {
        address.provice = KKAdrress::kDefaultProvince;
        address.city = KKAdrress::kDefaultCity;
        return address;
    }
    const std::vector<std::string> parts = base::text::split(areaText, "-");
    if (parts.empty() || parts.size() > 3) return address;
    address.provice = parts[0];
    if (parts.size() > 1) address.city = parts[1];
    if (parts.size() > 2) address.area = parts[2];
    return address;
}

// Tried from the most precise part upwards, so the first real limit decides the length: 广东, 深圳, 不限
// gives "广东-深圳", and 广东, 不限, 不限 gives "广东". The result can be fed to defaultAddressForArea to open
// the picker at the same place.
std::string KQMyIntensionController::areaTextForAddress(const KKAdrress& address) {
    const std::string province = address.provice.value_or("");
    const std::string city = address.city.value_or("");
    if (restricts(address.area)) return province + "-" + city + "-" + *address.area;
    if (restricts(address.city)) return province + "-" + city;
    if (restricts(address.provice)) return province;
    return "";
}

// "5000元/月" gives "5000" and "元/月". The unit keeps its "元", so joining the two parts again yields
// the stored text unchanged, which saveUIValueToModel and save rely on.
std::pair<std::string, std::string> KQMyIntensionController::splitSalary(const std::string& salary) {
    const auto unit = salary.find(kUnitStart);
    if (unit == std::string::npos) return {salary, ""};
    return {salary.substr(0, unit), salary.substr(unit)};
}

KQMyIntensionController::KQMyIntensionController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

// Takes back both kinds of following that observeTexts set up; each was registered under this
// object's address, which must not outlive the object there.
KQMyIntensionController::~KQMyIntensionController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    KQFormRowIcon::stopFollowing(this, iconControls());
}

// Returns a reference to the member itself, so it shows another record after setModel or a load.
// Callers can use the result without a null check unless a null record could be set in between.
const std::shared_ptr<KQIntensionModel>& KQMyIntensionController::model() {
    if (!model_) model_ = std::make_shared<KQIntensionModel>();
    return model_;
}

// Only the record is written, not the position field. The form has already copied its controls
// into the record on disappearing, so this later value wins and updateUI shows it when the form
// comes back.
void KQMyIntensionController::setChosenPositionClass(const std::string& name) {
    model()->Position = name;
}

void KQMyIntensionController::viewDidLoad() {
    setTitle("求职意向");
    // Rows come before observers: observeTexts looks the controls up through the weak outlets,
    // which are empty until buildRows has filled them.
    buildRows();
    observeTexts();
    if (isFromRegister_) {
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
            "跳过", [run = KQFormControls::action(*this, &KQMyIntensionController::skip)](ui::BarButtonItem&) {
                run();
            }));
        // A registration has no stored intention to fetch, so the record keeps no ID unless one
        // was set from outside, and save then adds instead of updating.
        return;
    }
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存",
        [run = KQFormControls::action(*this, &KQMyIntensionController::save)](ui::BarButtonItem&) { run(); }));
    navigationItem().setLeftBarButtonItem(
        Extension::itemWithTarget(this, KQFormControls::action(*this, &KQMyIntensionController::back), "back", "back"));
    getData();
}

// The order in which the first section's cells are added must match the Row enum, since the
// selection handler switches on the row index alone. The outlets are weak: the cells own the
// controls, and the controller merely finds them again.
void KQMyIntensionController::buildRows() {
    auto table = tableView();
    const double width = table->bounds().width();
    auto choiceRow = [this](const std::string& caption, const std::string& outlet,
                            const std::string& placeholder) {
        return addStaticCell(KQResumeFormCell::makeField(caption, outlet, placeholder, false),
                             kIntensionRowHeight)
            ->field();
    };
    addStaticSection();
    workType_ = choiceRow("工作性质", "workType", "请选择工作性质");
    area_ = choiceRow("期望地区", "area", "请选择期望地区");
    position_ = choiceRow("期望职位", "position", "请选择期望职位");

    auto salaryRow = addStaticCell(KQResumeFormCell::makeField("期望薪资", "salary", "请输入金额", true),
                                   kIntensionRowHeight);
    auto salaryField = salaryRow->field();
    salaryField->keyboardType = ui::KeyboardType::DecimalPad;
    salary_ = salaryField;
    // The unit sits at the amount's right end; a tap on it opens the unit picker.
    auto unit = KQUnitBox::make("danwei", ui::Rect::make(0, 0, kUnitWidth, kIntensionRowHeight - 14),
                                KQFormControls::action(*this, &KQMyIntensionController::selectDanwei));
    salaryField->setRightView(unit);
    salaryField->rightViewMode = ui::TextFieldViewMode::Always;
    danwei_ = unit;

    time_ = choiceRow("到岗时间", "time", "请选择到岗时间");

    addStaticSection();
    selfIntroduce_ = addStaticCell(KQResumeFormCell::makeTextView("自我介绍", "selfIntroduce",
                                                                  "输入你的性格特征以及特长等（字限70字）"),
                                   kIntroductionRowHeight)
                         ->textView();

    if (!isFromRegister_) return;
    // After a registration the bar holds "跳过"; the save sits at the foot of the form.
    auto foot = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kIntensionFootHeight));
    auto button = KQFormControls::button(
        *foot, "saveButton", ui::Rect::make(kIntensionMargin, 25, width - 2 * kIntensionMargin, 44), "保存",
        KQFormControls::action(*this, &KQMyIntensionController::save));
    // The frame is computed from the table's width at load time, for example 290 at 320 wide; the
    // mask lets the button follow later width changes.
    button->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(KQThemeColor());
    button->layer().cornerRadius = 4;
    saveButton_ = button;
    table->setTableFooterView(foot);
}

std::vector<std::shared_ptr<ui::View>> KQMyIntensionController::iconControls() const {
    // The unit label has no icon of its own: the amount's row icon follows the amount.
    return {workType(), area(), position(), salary(), time(), selfIntroduce()};
}

void KQMyIntensionController::observeTexts() {
    // Text set in code lights the row icons through the controls' text observers; typing is
    // followed through the change and end-editing notifications.
    KQFormRowIcon::follow(this, iconControls());
    auto& center = base::NotificationCenter::defaultCenter();
    // The handler holds its control weakly, so a registered observer does not keep the control
    // alive, and a notification arriving after it is gone does nothing.
    auto onChange = [](const std::weak_ptr<ui::View>& control) {
        return [control](const base::Notification&) {
            if (auto shown = control.lock()) KQFormRowIcon::markFilled(*shown);
        };
    };
    if (auto field = salary()) {
        // Passing the field as the sender limits the observer to this field's notifications;
        // without it, typing in another text field would also trigger the handler. End of editing
        // is followed as well as each change.
        for (const char* name : {ui::kTextFieldTextDidChangeNotification, ui::kTextFieldTextDidEndEditingNotification})
            center.addObserver(this, name, onChange(field), static_cast<const ui::TextField*>(field.get()));
    }
    if (auto introduction = selfIntroduce()) {
        for (const char* name : {ui::kTextViewTextDidChangeNotification, ui::kTextViewTextDidEndEditingNotification})
            center.addObserver(this, name, onChange(introduction),
                               static_cast<const ui::TextView*>(introduction.get()));
    }
}

void KQMyIntensionController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // Runs at the first appearance too, then with an empty or preset record. On a return from a
    // chooser it brings in the value the chooser wrote.
    updateUI();
}

void KQMyIntensionController::viewWillDisappear(bool) {
    // A chooser is about to cover the form, or the form goes: either way the record keeps
    // what the controls hold, so that the next updateUI brings it back.
    saveUIValueToModel();
}

void KQMyIntensionController::updateUI() {
    const auto& record = *model();
    auto show = [](const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        if (field) field->setText(text);
    };
    show(workType(), record.JobType.value_or(""));
    show(area(), record.Area.value_or(""));
    show(position(), record.Position.value_or(""));
    // An empty salary leaves amount and unit as they are, so the unit box does not lose its text
    // on an empty record. If only the unit was there when the form was covered, the record holds
    // something like "元/月", which splits into an empty amount and that unit.
    if (record.Salary && !record.Salary->empty()) {
        auto [amount, unit] = splitSalary(*record.Salary);
        show(salary(), amount);
        if (auto label = danwei()) label->setText(unit);
    }
    show(time(), record.DutyTime.value_or(""));
    if (auto introduction = selfIntroduce(); introduction && record.SelfIntroduction && !record.SelfIntroduction->empty())
        introduction->setText(*record.SelfIntroduction);
}

void KQMyIntensionController::saveUIValueToModel() {
    // Without a view every outlet is empty, and the copy would overwrite a record set beforehand
    // with empty texts.
    if (!isViewLoaded()) return;
    auto& record = *model();
    auto textOf = [](const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); };
    record.JobType = textOf(workType());
    record.Area = textOf(area());
    record.Position = textOf(position());
    auto unit = danwei();
    // Amount and unit are joined without a separator because splitSalary finds the border by the
    // "元". The record's ID is not touched here, so an update stays an update.
    record.Salary = textOf(salary()) + (unit ? unit->text() : std::string());
    record.DutyTime = textOf(time());
    auto introduction = selfIntroduce();
    record.SelfIntroduction = introduction ? introduction->text() : std::string();
}

void KQMyIntensionController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Set before the section is checked, so a tap on the self-introduction row counts as well. It
    // is set by the tap itself, even if the picker or chooser then changes nothing.
    isChange_ = true;
    // Ends any typing before a picker or chooser opens; the salary row takes the focus back for
    // its own field below.
    view()->endEditing(true);
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 0) return;
    switch (indexPath.row) {
        case kWorkTypeRow: return selectWorkType();
        case kAreaRow: return selectArea();
        case kPositionRow: return choosePosition();
        case kSalaryRow:
            if (auto field = salary()) field->becomeFirstResponder();
            return;
        case kTimeRow: return chooseArriveTime();
        default: return;
    }
}

// The field's present text is handed over as the picker's current value. The choice lands in the
// field only and reaches the record when the form disappears; the weak pointer covers a picker
// that outlives the form.
void KQMyIntensionController::selectWorkType() {
    auto field = workType();
    std::weak_ptr<ui::TextField> weakField = field;
    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::workTypeArray(), field ? field->text() : "",
                                                [weakField](const std::string& value) {
                                                    if (auto shown = weakField.lock()) shown->setText(value);
                                                });
}

void KQMyIntensionController::selectDanwei() {
    auto label = danwei();
    std::weak_ptr<ui::Label> weakLabel = label;
    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::salaryUnitsArray(), label ? label->text() : "",
                                                [weakLabel](const std::string& value) {
                                                    if (auto shown = weakLabel.lock()) shown->setText(value);
                                                });
}

void KQMyIntensionController::selectTime() {
    auto field = time();
    std::weak_ptr<ui::TextField> weakField = field;
    KQCommonPickerView::showPickerWithDataArray(KQArrayConst::reportDutyTimeArray(), field ? field->text() : "",
                                                [weakField](const std::string& value) {
                                                    if (auto shown = weakField.lock()) shown->setText(value);
                                                });
}

void KQMyIntensionController::selectArea() {
    auto field = area();
    // Held weakly so that an open picker does not keep the screen alive; the callback gives up if
    // the screen has gone. The downcast is valid because the pointer was taken from this very
    // object.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    KKAreaPicker::showPickerWithTitle(
        "省市区选择", KKAreaPicker::kAllWheels, true, defaultAddressForArea(field ? field->text() : ""),
        [](KKAreaPicker&) {},
        [weak](KKAreaPicker&, const KKAdrress& picked) {
            auto screen = std::static_pointer_cast<KQMyIntensionController>(weak.lock());
            if (!screen) return;
            // Choosing "不限" for the province gives an empty text, which clears the field, and save
            // then reports the form as incomplete.
            const std::string text = areaTextForAddress(picked);
            if (auto field = screen->area()) field->setText(text);
            screen->model()->Area = text;
        });
}

void KQMyIntensionController::choosePosition() {
    // A failed segue is only logged: the form stays in place and usable, with no message to the
    // person.
    if (!ui::Storyboard::performSegueWithIdentifier(shared_from_this(), kPositionSegue))
        std::fprintf(stderr, "job intention: the position classes are not in the storyboard\n");
}

void KQMyIntensionController::chooseArriveTime() {
    if (!ui::Storyboard::performSegueWithIdentifier(shared_from_this(), kArriveTimeSegue))
        std::fprintf(stderr, "job intention: the arrival times are not in the storyboard\n");
}

void KQMyIntensionController::save() {
    // The record's ID decides between the two actions: a loaded intention carries one and is
    // updated, a record without one is added.
    const bool add = !model()->ID.has_value();
    const char* action = add ? "AddCareerObjective" : "UpdateCareerObjective";
    // The busy HUD lets touches through: a save on its way takes no second one, and a saved
    // form, leaving, takes none at all.
    if (KQBackendRequest::isRunning(*this, action)) return;
    // The bar button doubles as the mark of a finished save: saved disables it, so taps during the
    // closing animation end here. In a registration that button is "跳过", but the mark works the
    // same way.
    if (auto item = navigationItem().rightBarButtonItem(); item && !item->enabled) return;
    view()->endEditing(true);
    auto textOf = [](const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); };
    // For the salary only the amount is checked, so a unit alone does not pass. The
    // self-introduction is not in the list and may be sent empty.
    for (const auto& field : {workType(), area(), position(), salary(), time()}) {
        if (textOf(field).empty()) {
            KQProgressHUD::showError(kIncomplete);
            return;
        }
    }
    auto account = KQAccountTool::account();
    KQBackendRequest::Headers headers = KQBackendRequest::accountHeaders(account.get());
    if (!add) headers.emplace_back("ID", *model()->ID);
    auto unit = danwei();
    auto introduction = selfIntroduce();
    // Values come from the controls and not from the record, because the record gets typed text
    // only when the form disappears and would be behind here.
    headers.emplace_back("JobType", textOf(workType()));
    headers.emplace_back("Area", textOf(area()));
    headers.emplace_back("Position", textOf(position()));
    headers.emplace_back("Salary", textOf(salary()) + (unit ? unit->text() : std::string()));
    headers.emplace_back("DutyTime", textOf(time()));
    headers.emplace_back("SelfIntroduction", introduction ? introduction->text() : std::string());

    KQRequest request{KQService::Center, "MemberContacts", action, std::move(headers)};
    request.busyText = "正在保存";
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request),
                           [add](KQMyIntensionController& screen, const KQAnswer& answer) {
        if (answer.outcome != KQRequestOutcome::NoNetwork) return screen.saved(answer.envelope, add);
        KQBackendRequest::end(answer);
                           });
}

void KQMyIntensionController::saved(const nlohmann::json& envelope, bool added) {
    if (!KQBackendRequest::accepted(envelope)) {
        // Refused: everything stays as typed, and the person learns why.
        const std::string message = KQBackendRequest::message(envelope);
        // A refusal without a message falls back to the general network text, so the person does
        // not see an empty error.
        KQProgressHUD::showError(message.empty() ? KQProgressHUD::kNotNetWorkText : message);
        return;
    }
    // Must come before leaving: save checks this state and would otherwise accept another tap
    // while the screen is still closing.
    if (auto item = navigationItem().rightBarButtonItem()) item->enabled = false;
    // Only an add during a registration moves on to the tab bar; an update, or an add opened from
    // the resume, returns to the screen below.
    if (added && isFromRegister_) return skip();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void KQMyIntensionController::skip() {
    KQLoginViewController::showTabBar();
}

void KQMyIntensionController::back() {
    if (!isChange_) {
        if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
        return;
    }
    // The alert gets a weak delegate, so an open alert does not keep the form alive. The cast to
    // this class is needed because the base controller pointer does not convert to the delegate
    // interface.
    std::weak_ptr<ui::AlertViewDelegate> delegate =
        std::static_pointer_cast<KQMyIntensionController>(shared_from_this());
    ui::AlertView::make("提示", "是否保存修改", delegate, std::string("不保存"), {"保存"})->show();
}

void KQMyIntensionController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Index 0 is the cancel button "不保存", which leaves at once. "保存" does not leave by itself:
    // save closes the form after an accepted answer, so an incomplete or refused form stays open.
    if (buttonIndex != 0) return save();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Called from viewDidLoad outside a registration, so the form can already be on screen, still
// empty, when the answer arrives.
void KQMyIntensionController::getData() {
    auto account = KQAccountTool::account();
    KQRequest request{KQService::Center, "MemberContacts", "GetCareerObjective",
                      KQBackendRequest::accountHeaders(account.get())};
    request.busyText = "正在获取";
    KQBackendRequest::send(
        *this, std::move(request), [](KQMyIntensionController& screen, const KQAnswer& answer) {
            if (answer.outcome == KQRequestOutcome::NoNetwork)
                return KQProgressHUD::showCustomViewNotNetWorkToView(screen.view().get());
            if (!answer.accepted()) return;
            // The whole record is replaced, which also brings in the ID that turns the next save
            // into an update. updateUI has to follow, since the form may have appeared before the
            // answer and would not show the new values by itself.
            screen.model_ = std::make_shared<KQIntensionModel>(
                base::recordFromJson<KQIntensionModel>(KQBackendRequest::lastUserInfo(answer.envelope)));
            screen.updateUI();
        });
}
