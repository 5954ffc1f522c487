/*
 * Runs the form that posts a new position or updates an existing one. The fields hold what is
 * being edited and the record behind model() holds what must survive a trip to another screen:
 * save copies typed text into the record before the form is left, the map and salary callbacks
 * write their results there, and updateUI shows the record again when the form reappears.
 * Submitting reads the fields directly, first to validate them and then to build the request
 * headers. isAdd_ decides the action name, the button title, whether company defaults are fetched
 * and whether an ID is sent.
 */
#include "Classes/Company/KQXAddWorkController.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "Classes/Company/KQChooseEduController2.h"
#include "Classes/Company/KQChooseFuliController.h"
#include "Classes/Company/KQChooseJobTypeController.h"
#include "Classes/Company/KQChooseSalaryController.h"
#include "Classes/Company/KQChooseTimeController.h"
#include "Classes/Company/KQRegionField.h"
#include "Classes/Foundation/KQChooseLocationViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/KQResumeFormCell.h"
#include "Classes/Kit/forms/KQUnitBox.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQCompanyInfoModel.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace {

// Marks where the amounts stop and the unit begins in a payroll text. A unit has to start with it,
// or updateUI cannot split the text back into its fields.
constexpr const char* kUnitStart = "元";

constexpr double kPostingRowHeight = KQResumeFormCell::kRowHeight;
constexpr double kTextRowHeight = 130;
constexpr double kPostingMargin = 15;
constexpr double kUnitWidth = KQUnitBox::kWidth;
constexpr double kDashWidth = 16;
constexpr double kEndWidth = 70;
constexpr double kFootHeight = 90;

// An amount field as the number-text rule writes it; an empty field reads as 0.
std::string amountText(const std::shared_ptr<ui::TextField>& field) {
    return Des::stringWithDoubleAway0(base::text::doubleValue(textOf(field)));
}

// The region and street fields as one address text.
std::string placeText(const std::shared_ptr<ui::TextField>& region, const std::string& street) {
    return KQCompanyInfoModel::addressText(textOf(region), street);
}

}  // namespace

std::optional<std::string> KQXAddWorkController::pageName() const {
    return kPageName;
}

// Makes the form and its choosers known to the storyboard. The segue names registered here are the
// ones buildRows puts on the cells, so this has to run before such a row is tapped. The salary
// chooser gets no segue because chooseSalaryUnit creates and pushes it in code.
void KQXAddWorkController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQXAddWorkController>(); });
    KQChooseSalaryController::registerScene();
    auto chooser = [](const char* segue, const char* scene, ui::Storyboard::Factory factory) {
        ui::Storyboard::registerScene(kStoryboard, scene, std::move(factory));
        ui::Storyboard::registerSegue(kStoryboard, segue, scene);
    };
    chooser(kJobTypeSegue, KQChooseJobTypeController::kScene,
            [] { return std::make_shared<KQChooseJobTypeController>(); });
    chooser(kTimeSegue, KQChooseTimeController::kScene,
            [] { return std::make_shared<KQChooseTimeController>(); });
    chooser(kEduSegue, KQChooseEduController2::kScene,
            [] { return std::make_shared<KQChooseEduController2>(); });
    chooser(kFuliSegue, KQChooseFuliController::kScene,
            [] { return std::make_shared<KQChooseFuliController>(); });
}

KQXAddWorkController::KQXAddWorkController() : ui::TableViewController(ui::TableViewStyle::Grouped) {}

// Creates the record on first use, so callers never get null and a value can be set before the
// view has loaded.
const std::shared_ptr<KQPositionInfoModel>& KQXAddWorkController::model() {
    if (!model_) model_ = std::make_shared<KQPositionInfoModel>();
    return model_;
}

// Changes the record only; the field follows at the next updateUI, when the form appears again.
void KQXAddWorkController::setChosenPositionClass(const std::string& name) {
    model()->PostType = name;
}

void KQXAddWorkController::viewDidLoad() {
    setTitle(kTitle);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "保存",
        [run = KQFormControls::action(*this, &KQXAddWorkController::submit)](ui::BarButtonItem&) { run(); }));
    // The rows come first because the company's answer is written into their fields. Only a new
    // posting asks for it: an existing position brings its own contact details.
    buildRows();
    if (isAdd_) getCompanyContact();
}

// Rows are numbered by the order in which they are added, and the row constants used in
// tableViewDidSelectRowAtIndexPath must match: the position class is row 0, the region row 10 and
// the map row 12. Adding, removing or moving a row here means changing those constants too.
void KQXAddWorkController::buildRows() {
    auto table = tableView();
    const double width = table->bounds().width();
    // A row the person types into, or one a chooser or picker fills (a tap selects the row).
    auto fieldRow = [this](const std::string& caption, const std::string& outlet,
                           const std::string& placeholder, bool editable, const char* segue = nullptr) {
        auto cell = addStaticCell(KQResumeFormCell::makeField(caption, outlet, placeholder, editable),
                                  kPostingRowHeight);
        // Rows given no segue are either typed into or handled by number when they are selected.
        if (segue) cell->segueIdentifier = segue;
        return cell->field();
    };
    addStaticSection();
    positionType_ = fieldRow("职位类别", "positionType", "请选择职位类别", false);
    positionName_ = fieldRow("职位名称", "positionName", "请输入职位名称", true);
    jobType_ = fieldRow("工作性质", "jobType", "请选择工作性质", false, kJobTypeSegue);
    auto count = fieldRow("招聘人数", "num", "请输入招聘人数", true);
    count->keyboardType = ui::KeyboardType::NumberPad;
    num_ = count;

    // Salary: low amount, a dash, the high amount and the unit, whose tap opens the units.
    auto salaryCell = addStaticCell(KQResumeFormCell::makeField("薪资待遇", "salaryStart", "最低", true),
                                    kPostingRowHeight);
    auto start = salaryCell->field();
    start->keyboardType = ui::KeyboardType::DecimalPad;
    salaryStart_ = start;
    auto end = std::make_shared<ui::TextField>(ui::Rect::make(0, 0, kEndWidth, kPostingRowHeight));
    end->setAccessibilityLabel("salaryEnd");
    end->setPlaceholder("最高");
    end->keyboardType = ui::KeyboardType::DecimalPad;
    end->font = start->font;
    end->textColor = start->textColor;
    auto unit = KQUnitBox::make("salaryUnit", ui::Rect::make(0, 0, kUnitWidth, kPostingRowHeight - 14),
                                KQFormControls::action(*this, &KQXAddWorkController::chooseSalaryUnit));
    // The dash, the high amount and the unit sit at the right end of the row, beside the low
    // amount.
    const double rightWidth = kDashWidth + kEndWidth + kUnitWidth;
    const double contentWidth = salaryCell->contentView()->bounds().width();
    // The group ends kPostingMargin / 2 = 7.5 points before the right edge, and the flexible left
    // margin keeps it there when the cell is resized.
    auto rightSide = std::make_shared<ui::View>(
        ui::Rect::make(contentWidth - kPostingMargin / 2 - rightWidth, 0, rightWidth, kPostingRowHeight));
    rightSide->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    auto dash = std::make_shared<ui::Label>(ui::Rect::make(0, 0, kDashWidth, kPostingRowHeight));
    dash->setText("-");
    dash->setTextAlignment(ui::TextAlignment::Center);
    rightSide->addSubview(dash);
    end->setFrame(ui::Rect::make(kDashWidth, 0, kEndWidth, kPostingRowHeight));
    rightSide->addSubview(end);
    // The unit box is 14 points lower than the row, so starting at 7 centres it.
    unit->setFrame(ui::Rect::make(kDashWidth + kEndWidth, 7, kUnitWidth, kPostingRowHeight - 14));
    rightSide->addSubview(unit);
    salaryCell->contentView()->addSubview(rightSide);
    // Reserves the group's width, so that the low amount's field stops short of the dash instead
    // of running under it.
    salaryCell->fieldRightInset = rightWidth;
    salaryEnd_ = end;
    salaryUnit_ = unit;

    fuli_ = fieldRow("福利待遇", "fuli", "请选择福利待遇", false, kFuliSegue);
    workExperience_ = fieldRow("工作经验", "workExperience", "请选择工作经验", false, kTimeSegue);
    edu_ = fieldRow("学历要求", "edu", "请选择学历要求（可不填）", false, kEduSegue);
    email_ = fieldRow("联系邮箱", "email", "请输入联系邮箱（可不填）", true);
    auto phoneField = fieldRow("联系电话", "phone", "多个电话请用、分开", true);
    phoneField->keyboardType = ui::KeyboardType::PhonePad;
    phone_ = phoneField;
    rootAddress_ = fieldRow("所在地区", "rootAddress", "请选择所在地区", false);
    address_ = fieldRow("详细地址", "address", "请输入详细地址", true);
    // Only the map and the company's defaults write the location: the request needs its pair.
    location_ = fieldRow("地图定位", "location", "请在地图上选取位置", false);
    duty_ = addStaticCell(KQResumeFormCell::makeTextView("岗位职责", "duty", "输入岗位职责"), kTextRowHeight)
                ->textView();
    requestion_ = addStaticCell(KQResumeFormCell::makeTextView("任职要求", "requestion", "输入任职要求"),
                                kTextRowHeight)
                      ->textView();

    auto foot = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kFootHeight));
    // isAdd_ is read here for the title and again in submit for the action, so it has to be set
    // before the view loads for the two to agree.
    auto button = KQFormControls::button(
        *foot, "submitBtn", ui::Rect::make(kPostingMargin, 25, width - 2 * kPostingMargin, 44),
        isAdd_ ? "发布职位" : "更新职位", KQFormControls::action(*this, &KQXAddWorkController::submit));
    button->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(KQThemeColor());
    button->layer().cornerRadius = 4;
    submitBtn_ = button;
    table->setTableFooterView(foot);
}

void KQXAddWorkController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    // Appearances come only from the first showing and from pops back to the form; alerts,
    // HUDs, the keyboard and the region picker are views over it and leave the fields alone.
    updateUI();
}

// Overwrites the fields from the record. Typed text that was not saved first would be replaced by
// the older value, which is why each way to another screen calls save before pushing it.
void KQXAddWorkController::updateUI() {
    if (!isViewLoaded()) return;
    const auto& record = *model();
    show(positionType(), record.PostType);
    // An unnamed position is offered its class as the name. The next save stores that text as
    // PostName, so choosing another class later leaves the name as it is.
    show(positionName(), record.PostName.empty() ? record.PostType : record.PostName);
    show(jobType(), record.JobType);
    show(num(), record.Hiring);
    const auto& payroll = record.Payroll;
    // For "3000-5000元/月" the unit starts at index 9: the unit box gets "元/月" and the amounts
    // "3000" and "5000". A single amount, "3000元/月", is both front and back and fills both fields.
    // A negotiable or empty payroll, or one without the unit mark, leaves the salary fields and
    // the unit untouched.
    if (const auto unitAt = payroll.find(kUnitStart);
        !payroll.empty() && payroll != kNegotiable && unitAt != std::string::npos) {
        const std::vector<std::string> amounts = base::text::split(payroll.substr(0, unitAt), "-");
        if (auto label = salaryUnit()) label->setText(payroll.substr(unitAt));
        show(salaryStart(), amounts.empty() ? std::string() : amounts.front());
        show(salaryEnd(), amounts.empty() ? std::string() : amounts.back());
        for (const auto& field : {salaryStart(), salaryEnd()})
            if (field) field->clearButtonMode = ui::TextFieldViewMode::Always;
    }
    show(fuli(), record.Welfare);
    show(workExperience(), record.ExperienceYear);
    show(edu(), record.AcademicRequirements);
    show(email(), record.PostEmail);
    show(phone(), record.PostPhone);
    // The long texts are turned back into several lines for display; requestHeaders does the
    // reverse before sending.
    if (auto view = duty()) view->setText(Des::addNewLine(record.JobDescription));
    if (auto view = requestion()) view->setText(Des::addNewLine(record.Requirements));
    if (record.PostCity.empty()) {
        show(rootAddress(), "");
        show(address(), "");
    } else {
        const auto place = KQCompanyInfoModel::splitAddress(record.PostCity);
        // When no region can be split off, the region field keeps its text and only the street is
        // replaced.
        if (place.region) show(rootAddress(), *place.region);
        show(address(), place.street);
    }
    if (auto text = KQCompanyInfoModel::locationText(record.Latitude, record.Longitude))
        show(location(), *text);
}

// Copies the fields that are edited on the form itself. The job type, welfare, experience,
// education and coordinates are left out: their rows cannot be typed into, and updateUI shows them
// from the record.
void KQXAddWorkController::save() {
    if (!isViewLoaded()) return;
    auto& record = *model();
    record.PostName = textOf(positionName());
    record.PostType = textOf(positionType());
    record.Hiring = textOf(num());
    record.PostEmail = textOf(email());
    record.PostPhone = textOf(phone());
    record.JobDescription = textOf(duty());
    record.Requirements = textOf(requestion());
    record.PostCity = placeText(rootAddress(), textOf(address()));
    record.Payroll = getSalaryAndUnit();
}

std::string KQXAddWorkController::getSalary() const {
    return amountText(salaryStart()) + "-" + amountText(salaryEnd());
}

// With both amounts empty the result is the negotiable text, whatever the unit box says. Otherwise
// the unit is appended directly: 3000, 5000 and "元/月" give "3000-5000元/月", the form that updateUI
// takes apart again.
std::string KQXAddWorkController::getSalaryAndUnit() const {
    if (textOf(salaryStart()).empty() && textOf(salaryEnd()).empty()) return kNegotiable;
    auto unit = salaryUnit();
    return getSalary() + (unit ? unit->text() : std::string());
}

void KQXAddWorkController::getCompanyContact() {
    // The answer may arrive after the form has been left, so the callback holds it weakly and does
    // nothing once it is gone. The static cast is sound because the pointer was taken from this
    // very object.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    // A refusal changes nothing and says nothing.
    KQCompanyInfoModel::GetCompanyInfo(
        [weak](const nlohmann::json& envelope) {
            auto screen = std::static_pointer_cast<KQXAddWorkController>(weak.lock());
            auto company = KQCompanyInfoModel::recordElement(envelope);
            if (screen && company) screen->fillDefaults(*company);
        },
        nullptr, [] { KQProgressHUD::showNotNetWork(); });
}

void KQXAddWorkController::fillDefaults(const nlohmann::json& company) {
    if (!isViewLoaded()) return;
    // Each default fills an empty field and the record with it, so that a default arriving
    // while a chooser covers the form is shown again on return.
    auto& record = *model();
    // Reports true only when it wrote the text, and the callers update the record on that result.
    // Text already in a field therefore wins over the company's value, in the field and in the
    // record alike.
    auto fill = [](const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        if (!field || !field->text().empty() || text.empty()) return false;
        field->setText(text);
        return true;
    };
    // The company writes its telephone freely ("0755-82345678"); the form sends digits and "、"
    // only, and must not refuse its own default.
    if (fill(phone(), Des::telListFromText(KQBackendRequest::text(company, "Tel"))))
        record.PostPhone = textOf(phone());
    if (fill(email(), KQBackendRequest::text(company, "Email"))) record.PostEmail = textOf(email());
    const auto place = KQCompanyInfoModel::splitAddress(KQBackendRequest::text(company, "Address"));
    const bool regionFilled = place.region && fill(rootAddress(), *place.region);
    const bool streetFilled = fill(address(), place.street);
    // Rebuilt from both fields, not from the company's address: if the street was typed and only
    // the region was filled in, the record gets the default region with the typed street.
    if (regionFilled || streetFilled) record.PostCity = placeText(rootAddress(), textOf(address()));
    const std::string latitude = KQBackendRequest::text(company, "Latitude");
    const std::string longitude = KQBackendRequest::text(company, "Longitude");
    // The pair enters the record only together with the field's text, so a location already shown
    // keeps its own coordinates.
    if (auto text = KQCompanyInfoModel::locationText(latitude, longitude); text && fill(location(), *text)) {
        record.Latitude = latitude;
        record.Longitude = longitude;
    }
}

// Returns the message for the first rule that fails, or nothing when the form can be sent. Missing
// entries are tested before malformed ones, so an incomplete form is reported as such even if its
// email is wrong too.
std::optional<std::string> KQXAddWorkController::validationError() const {
    // Education, email, salary and phone are not listed. Education has no check at all, email is
    // tested only when filled in, and salary and phone have their own rules below.
    const std::vector<std::string> required{
        textOf(positionName()), textOf(positionType()),   textOf(jobType()), textOf(num()),
        textOf(fuli()),         textOf(workExperience()), textOf(duty()),    textOf(requestion()),
        textOf(rootAddress()),  textOf(address()),        textOf(location())};
    for (const auto& text : required)
        if (text.empty()) return kIncomplete;
    // Only the map and the defaults write the location, always as a pair; anything else is
    // no place.
    if (const auto [latitude, longitude] = KQCompanyInfoModel::splitLocation(textOf(location()));
        latitude.empty() || longitude.empty())
        return kIncomplete;
    if (!Des::isValidateInt(textOf(num())) || base::text::doubleValue(textOf(num())) < 0) return kBadHiring;
    const bool startEmpty = textOf(salaryStart()).empty();
    const bool endEmpty = textOf(salaryEnd()).empty();
    auto unit = salaryUnit();
    const bool unitEmpty = !unit || unit->text().empty();
    // Both amounts empty is accepted and is sent as negotiable. Once either is filled in, the
    // other and the unit are needed as well: 3000 alone fails, and so do 3000 and 5000 without a
    // unit.
    if (!(startEmpty && endEmpty) && (startEmpty || endEmpty || unitEmpty)) return kBadSalary;
    if (!textOf(email()).empty() && !Des::isValidateEmail(textOf(email()))) return kBadEmail;
    if (!Des::isValidateTelList(textOf(phone()))) return kBadPhone;
    return std::nullopt;
}

// Takes its values from the fields rather than the record, so submit needs no save beforehand.
// Only the ID comes from the record, since no field shows it.
KQBackendRequest::Headers KQXAddWorkController::requestHeaders() const {
    auto account = KQAccountTool::account();
    KQBackendRequest::Headers headers = KQBackendRequest::accountHeaders(account.get());
    auto add = [&headers](const char* name, const std::string& text) { headers.emplace_back(name, text); };
    add("PostName", textOf(positionName()));
    add("PostType", textOf(positionType()));
    add("JobType", textOf(jobType()));
    add("Hiring", textOf(num()));
    add("Payroll", getSalaryAndUnit());
    add("Welfare", textOf(fuli()));
    add("ExperienceYear", textOf(workExperience()));
    add("AcademicRequirements", textOf(edu()));
    add("PostEmail", textOf(email()));
    add("PostPhone", textOf(phone()));
    // The values travel as request headers, which cannot carry raw line breaks, so these two
    // multi-line texts are converted first.
    add("JobDescription", Des::replaceNewLine(textOf(duty())));
    add("Requirements", Des::replaceNewLine(textOf(requestion())));
    add("PostCity", placeText(rootAddress(), textOf(address())));
    const auto [latitude, longitude] = KQCompanyInfoModel::splitLocation(textOf(location()));
    add("Latitude", latitude);
    add("Longitude", longitude);
    // Tells the update which position to change; a new posting has no ID to send.
    if (!isAdd_ && model_) add("ID", model_->ID);
    return headers;
}

void KQXAddWorkController::submit() {
    // The busy HUD lets touches through to the bar and the foot button: a save on its way
    // takes no second one, and a posted form (its buttons closed) none at all.
    const char* action = isAdd_ ? "AddJobOffers" : "UpdateJobOffers";
    auto button = submitBtn();
    // Tested ahead of validation, so a tap during a running save shows no error message either.
    if ((button && !button->isEnabled()) || KQBackendRequest::isRunning(*this, action)) return;
    if (auto error = validationError()) {
        KQProgressHUD::showError(*error);
        return;
    }
    view()->endEditing(true);
    KQRequest request{KQService::Center, "MemberContactsV12", action, requestHeaders()};
    request.busyText = kBusyText;
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request), [](KQXAddWorkController& form, const KQAnswer& answer) {
        // Every outcome except a missing network goes to saved, which judges the envelope itself;
        // a missing network gets the shared ending.
        if (answer.outcome != KQRequestOutcome::NoNetwork) return form.saved(answer.envelope);
        KQBackendRequest::end(answer);
    });
}

void KQXAddWorkController::saved(const nlohmann::json& envelope) {
    if (!KQBackendRequest::accepted(envelope)) {
        // Refused: every field stays as typed, and the next submit sends the same.
        KQBackendRequest::showRefusal(envelope);
        return;
    }
    // Posted: the form leaves through the alert, and its buttons stay closed meanwhile.
    if (auto button = submitBtn()) button->setEnabled(false);
    if (auto item = navigationItem().rightBarButtonItem()) item->enabled = false;
    // The alert gets a weak delegate, so it does not keep the form alive. Its button comes back
    // through clickedButtonAtIndex, which is what closes the form.
    std::weak_ptr<ui::AlertViewDelegate> delegate =
        std::static_pointer_cast<KQXAddWorkController>(shared_from_this());
    ui::AlertView::make("提示", kPostedText, delegate, std::string("好的"), {})->show();
}

// The index is ignored because every button means the same: leave the form.
void KQXAddWorkController::clickedButtonAtIndex(ui::AlertView&, int) {
    auto navigation = navigationController();
    if (!navigation) return;
    // Read before the pop, while the form is still on top: in a stack of three the form is at
    // index 2 and the screen it returns to at index 1.
    const auto stack = navigation->viewControllers();
    if (stack.size() >= 2) {
        // The flag is set before that screen reappears. A screen that does not implement
        // KQRefreshesPositions is returned to unchanged.
        if (auto* list = dynamic_cast<KQRefreshesPositions*>(stack[stack.size() - 2].get()))
            list->setIsNeedRefresh(true);
    }
    navigation->popViewControllerAnimated(true);
}

KKAdrress KQXAddWorkController::regionPickerDefault() {
    return KQRegionField::pickerStart(rootAddress().get());
}

// The picked region goes into the field alone. The picker lies over the form, so no updateUI
// follows, and the record receives the region at the next save.
void KQXAddWorkController::chooseRootAddress() {
    view()->endEditing(true);
    KQRegionField::choose(rootAddress());
}

// Saves first, because coming back from the map runs updateUI and would otherwise undo what was
// typed.
void KQXAddWorkController::chooseLocation() {
    save();
    auto picker = std::make_shared<KQChooseLocationViewController>();
    if (!textOf(location()).empty()) {
        const auto [latitude, longitude] = KQCompanyInfoModel::splitLocation(textOf(location()));
        // A location already on the form becomes the map's starting coordinate; with an empty
        // field none is passed.
        picker->setUserCoordinate({base::text::doubleValue(latitude), base::text::doubleValue(longitude)});
    }
    picker->setRootAddress(textOf(rootAddress()));
    picker->setUserAddress(textOf(address()));
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    picker->setOkBlock([weak](const std::string& chosen, double latitude, double longitude) {
        auto form = std::static_pointer_cast<KQXAddWorkController>(weak.lock());
        // The coordinate 0, 0 counts as no choice and leaves the record as it was.
        if (!form || (latitude == 0 && longitude == 0)) return;
        auto& record = *form->model();
        // The record keeps coordinates as text with six decimals, so 22.5 becomes "22.500000". The
        // field itself is filled by updateUI on return.
        record.Latitude = base::text::format("%lf", latitude);
        record.Longitude = base::text::format("%lf", longitude);
        // The chosen text replaces the street, while the region is still the one in the form's
        // field.
        record.PostCity = placeText(form->rootAddress(), chosen);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(picker, true);
}

void KQXAddWorkController::chooseSalaryUnit() {
    save();
    auto storyboard = ui::Storyboard::storyboardWithName(KQChooseSalaryController::kStoryboard);
    auto chooser = std::dynamic_pointer_cast<KQChooseSalaryController>(
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(KQChooseSalaryController::kScene)
                   : nullptr);
    auto navigation = navigationController();
    // If the scene or the navigation stack is missing, nothing opens; the typed values have
    // already been saved.
    if (!chooser || !navigation) return;
    // Passes the amounts without the unit. What comes back replaces the whole Payroll, and
    // updateUI splits it into amounts and unit on return.
    chooser->setSalary(getSalary());
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    chooser->setOkCallback([weak](const std::string& payroll) {
        if (auto form = std::static_pointer_cast<KQXAddWorkController>(weak.lock()))
            form->model()->Payroll = payroll;
    });
    navigation->pushViewController(chooser, true);
}

void KQXAddWorkController::prepareForSegue(ui::StoryboardSegue& segue, const void*) {
    // Only the welfare chooser is given a starting value; the other segues pass through without
    // preparation.
    if (segue.identifier != kFuliSegue) return;
    if (auto chooser = std::dynamic_pointer_cast<KQChooseFuliController>(segue.destinationViewController))
        chooser->setStr(model()->Welfare);
}

// Every row tap ends editing and saves before anything opens, so typed text is in the record
// whichever screen follows.
void KQXAddWorkController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                            const ui::IndexPath& indexPath) {
    view()->endEditing(true);
    table.deselectRowAtIndexPath(indexPath, true);
    save();
    if (indexPath.section != 0) return;
    switch (indexPath.row) {
        case kPositionTypeRow: {
            auto storyboard = ui::Storyboard::storyboardWithName(kPositionStoryboard);
            auto chooser =
                storyboard ? storyboard->instantiateViewControllerWithIdentifier(kPositionScene) : nullptr;
            auto navigation = navigationController();
            // Without the scene or a navigation stack the form stays open, and the reason goes to
            // stderr only.
            if (!chooser || !navigation) {
                std::fprintf(stderr, "posting form: the position classes are not in the storyboard\n");
                return;
            }
            navigation->pushViewController(chooser, true);
            return;
        }
        case kRootAddressRow:
            return chooseRootAddress();
        case kLocationRow:
            return chooseLocation();
        // Rows with a segue or a typed field need nothing beyond the save above.
        default:
            return;
    }
}
