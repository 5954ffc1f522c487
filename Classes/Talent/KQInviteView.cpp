/*
 * Builds the interview invitation form in code, fills it from a candidate's record and sends
 * either a new invitation or, with isUpdate set, a new time for an arranged interview. setModel()
 * shows the record and asks for its position; that answer, or a choice in the position chooser,
 * goes through fill(). send() goes on only past checkFields(), and an accepted answer reaches
 * sent(), which updates the shared record before telling the delegate. postID, kept apart from the
 * text in the position field, is the position that is sent.
 */
#include "Classes/Talent/KQInviteView.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "platform/base/Date.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

// Each row takes 34 + 10 points, so the five rows start at 50, 94, 138, 182 and 226 and the last
// ends at 260; the form's height must leave room below that for the buttons.
constexpr double kInviteRowTop = 50;
constexpr double kInviteRowHeight = 34;
constexpr double kInviteRowGap = 10;
constexpr double kInviteCaptionWidth = 80;
constexpr double kInviteSide = 15;
const ui::Color kInviteFieldBorder = ui::Color::rgb255(204, 204, 204);

// Text starts 8 points in; the padding takes no touches, so a tap on it still edits.
void padInviteField(ui::TextField& field) {
    auto pad = std::make_shared<ui::View>(ui::Rect::make(0, 0, 8, 30));
    pad->setUserInteractionEnabled(false);
    field.setLeftView(pad);
    field.leftViewMode = ui::TextFieldViewMode::Always;
}

// Uses the format selectInviteTime() parses with, so a picked time can be read back when the
// picker opens again.
std::string inviteTimeText(base::Date date) {
    return base::dates::format(date, KQInviteView::kTimeFormat);
}

}  // namespace

// The check lets this be called repeatedly, as loadFromNib() does before each load.
void KQInviteView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQInviteView::fromNib);
}

std::shared_ptr<KQInviteView> KQInviteView::loadFromNib() {
    registerNib();
    return std::dynamic_pointer_cast<KQInviteView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQInviteView::fromNib() {
    auto view = std::make_shared<KQInviteView>();
    auto& form = *view;
    form.setFrame(ui::Rect::make(0, 0, kWidth, kHeight));
    form.setBackgroundColor(ui::Color::white());
    form.layer().cornerRadius = 5;
    form.setClipsToBounds(true);
    auto title = KQFormControls::label(form, "title", ui::Rect::make(0, 0, kWidth, 44), 17,
                                       ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Center);
    title->setText("面试邀请");

    double y = kInviteRowTop;
    const double fieldX = kInviteSide + kInviteCaptionWidth;
    const double fieldWidth = kWidth - fieldX - kInviteSide;
    // Adds a caption and its field at y and then moves y down, so the order of the calls below is
    // the order on screen.
    auto row = [&](const char* caption, const char* outlet, const char* placeholder) {
        KQFormControls::label(form, std::string(outlet) + "Caption",
                              ui::Rect::make(kInviteSide, y, kInviteCaptionWidth, kInviteRowHeight), 14,
                              ui::Color::rgb255(102, 102, 102))
            ->setText(caption);
        auto field = KQFormControls::field(
            form, outlet, ui::Rect::make(fieldX, y, fieldWidth, kInviteRowHeight), placeholder);
        field->borderStyle = ui::TextBorderStyle::None;
        field->layer().borderWidth = 0.5;
        field->layer().borderColor = kInviteFieldBorder;
        field->layer().cornerRadius = 3;
        field->font = ui::Font::systemFont(14);
        padInviteField(*field);
        y += kInviteRowHeight + kInviteRowGap;
        return field;
    };
    auto post = row("面试岗位：", "invitePost", "请选择岗位");
    auto contact = row("联系人：", "contactPerson", "请输入联系人");
    auto time = row("面试时间：", "inviteTime", "请选择时间");
    auto tel = row("联系电话：", "contactTel", "多个电话请用、分开");
    auto address = row("面试地址：", "inviteAddress", "请输入面试地址");
    tel->keyboardType = ui::KeyboardType::NumberPad;
    form.invitePost_ = post;
    form.contactPerson_ = contact;
    form.inviteTime_ = time;
    form.contactTel_ = tel;
    form.inviteAddress_ = address;

    // The position and the time are chosen, not typed: a clear button over each field.
    auto chooser = [&](const char* outlet, const std::shared_ptr<ui::TextField>& field,
                       void (KQInviteView::*action)()) {
        // Takes the field's finished frame and is added after the field, so it lies on top and
        // gets the tap instead.
        auto button = std::make_shared<ui::Button>(field->frame());
        button->setAccessibilityLabel(outlet);
        button->addTarget(
            &form, ui::ControlEventTouchUpInside,
            base::whileAlive(form, [action](KQInviteView& self, ui::Control&) { (self.*action)(); }));
        form.addSubview(button);
    };
    chooser("selectInvitePostBtn", post, &KQInviteView::selectInvitePost);
    chooser("selectInviteTimeBtn", time, &KQInviteView::selectInviteTime);

    // Two equal buttons share the width left by three gaps of 15: a form 300 wide would give (300
    // - 45) / 2 = 127.5 each, at x 15 and 157.5.
    const double buttonWidth = (kWidth - 3 * kInviteSide) / 2;
    const double buttonY = kHeight - 15 - 38;
    auto cancelButton =
        KQFormControls::button(form, "cancelBtn", ui::Rect::make(kInviteSide, buttonY, buttonWidth, 38),
                               "取消", base::whileAlive(form, &KQInviteView::cancel));
    auto sendButton = KQFormControls::button(
        form, "sendBtn", ui::Rect::make(2 * kInviteSide + buttonWidth, buttonY, buttonWidth, 38), "发送邀请",
        base::whileAlive(form, &KQInviteView::send));
    for (const auto& button : {cancelButton, sendButton}) {
        button->layer().cornerRadius = 3;
        button->setTitleColor(ui::Color::white());
    }
    cancelButton->setBackgroundColor(ui::Color::rgb255(170, 170, 170));
    sendButton->setBackgroundColor(ui::Color::rgb255(57, 201, 209));

    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        base::whileAlive(form, [](KQInviteView& self, ui::GestureRecognizer&) { self.endEditing(true); }));
    // Taps on the fields and buttons must still reach them.
    tap->setCancelsTouchesInView(false);
    form.addGestureRecognizer(tap);
    return view;
}

// isUpdate must be set before this call. Fields are locked here but never unlocked, so a form used
// for a reschedule cannot be turned back into an invitation; KQInviteOverlay loads a new form at
// each opening.
void KQInviteView::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    const KQReceiveResumeModel& resume = *model_;
    // With a position ID the position's details are requested and selectInvitePost() does nothing.
    // Without one the field may still show a post name while postID is empty, a case checkFields()
    // catches.
    postID = resume.PositionId.value_or("");
    show(invitePost(), resume.PostName.value_or(""));
    if (!postID.empty()) {
        KQChooseInvitePositonController::getDataWithInviteUserID(
            resume.getUserId().value_or(""), postID,
            base::whileAlive(*this,
                             [](KQInviteView& self, const std::shared_ptr<KQInvitePositonModel>& position) {
                                 self.fill(position);
                             }));
    }
    if (!isUpdate) return;
    // The time field is left out, being the one value a reschedule changes.
    for (const auto& field : {invitePost(), contactPerson(), contactTel(), inviteAddress()}) {
        if (field) field->setEnabled(false);
    }
    for (const auto& field : {contactPerson(), contactTel(), inviteAddress()}) {
        if (field) field->layer().borderWidth = 0;
    }
    // The last element counts as the arranged interview, the same one sent() writes the new time
    // to; back() on an empty list would be undefined, hence the check.
    if (!resume.intervieInfo || resume.intervieInfo->empty()) return;
    const KQInterviewInfoModel& interview = resume.intervieInfo->back();
    show(contactPerson(), interview.InterViewContact.value_or(""));
    show(inviteTime(), interview.InterViewTime.value_or(""));
    show(contactTel(), interview.InterViewContactPhone.value_or(""));
    show(inviteAddress(), interview.InterViewAddress.value_or(""));
}

// Runs for the answer to the request in setModel() and for a choice in the chooser. postID changes
// here but the record's PositionId does not until sent(), so a position chosen for a new
// invitation can still be replaced before sending.
void KQInviteView::fill(const std::shared_ptr<KQInvitePositonModel>& position) {
    if (!position) return;
    positonModel_ = position;
    postID = position->ID.value_or("");
    // A reschedule sends none of these: what the arranged interview says stays, and the
    // company's and the position's values only fill what it left empty.
    auto put = [this](const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        if (!field || text.empty()) return;
        // For example, in a reschedule an arranged address stays whatever the position's Address
        // is, while an empty address field takes it.
        if (isUpdate && !field->text().empty()) return;
        field->setText(text);
    };
    auto account = KQAccountTool::account();
    const std::string companyName = account ? account->CompanyName.value_or("") : std::string();
    if (isUpdate)
        put(contactPerson(), companyName);
    else
        show(contactPerson(), companyName);
    if (position->PostName) show(invitePost(), *position->PostName);
    // Sent, and checked as digits and "、" only: a number spelled with hyphens or blanks would
    // make the form refuse what it filled in itself.
    put(contactTel(), Des::telListFromText(position->PostPhone.value_or("")));
    put(inviteAddress(), position->Address.value_or(""));
}

void KQInviteView::selectInvitePost() {
    // Only a new invitation for a record without a position may choose one; a reschedule, a
    // missing record or a known position ends here.
    if (isUpdate || !model_ || !model_->PositionId.value_or("").empty()) return;
    auto owner = ViewController::ViewController(*this);
    auto navigation = owner ? owner->navigationController() : nullptr;
    if (!navigation) return;
    auto chooser = std::make_shared<KQChooseInvitePositonController>();
    chooser->inviteID = model_->getUserId().value_or("");
    chooser->selectedBlock = base::whileAlive(
        *this, [](KQInviteView& self, const std::shared_ptr<KQInvitePositonModel>& position) {
            self.fill(position);
        });
    navigation->pushViewController(chooser, true);
}

void KQInviteView::selectInviteTime() {
    endEditing(true);
    std::optional<base::Date> shown;
    // An empty field leaves shown unset, so the picker is given no time to start from.
    if (auto field = inviteTime(); field && !field->text().empty())
        shown = base::dates::parse(field->text(), kTimeFormat);
    KKDateTimePicker::showPickerWithTitle(
        kPickerTitle, ui::DatePickerMode::DateAndTime, shown, nullptr,
        base::whileAlive(*this, [](KQInviteView& self, KKDateTimePicker&, base::Date date) {
            show(self.inviteTime(), inviteTimeText(date));
        }));
}

void KQInviteView::cancel() {
    endEditing(true);
    tellDelegate(false);
}

// The delegate may close the overlay and so release the form, which is why callers do this last
// and touch no member afterwards. If the delegate is gone, nothing happens.
void KQInviteView::tellDelegate(bool status) {
    if (auto host = delegate.lock()) host->inviteViewRemoveFromeSuperViewWithStatus(status);
}

bool KQInviteView::checkFields() const {
    // A reschedule sends only the time; the other fields show the arranged interview, locked. A
    // check on them (a number written "0755-..." when the interview was arranged, a contact left
    // empty) could only block the change, with nothing the user can mend.
    if (isUpdate) {
        if (!textOf(inviteTime()).empty()) return true;
        KQProgressHUD::showError(kIncompleteText);
        return false;
    }
    // Empty fields are ruled out first, then a missing position, then a badly written phone list;
    // the first failure returns, so only one message appears.
    for (const auto& field : {invitePost(), contactPerson(), inviteTime(), contactTel(), inviteAddress()}) {
        if (textOf(field).empty()) {
            KQProgressHUD::showError(kIncompleteText);
            return false;
        }
    }
    // The position field may show the resume's own wished post: without a position of the
    // company chosen (postID) the backend can only refuse the invitation, and every field looks
    // filled, so the message names what is missing.
    if (postID.empty()) {
        KQProgressHUD::showError(kNoCompanyPositionText);
        return false;
    }
    if (!Des::isValidateTelList(textOf(contactTel()))) {
        KQProgressHUD::showError(Des::kBadTelListText);
        return false;
    }
    return true;
}

void KQInviteView::send() {
    if (!checkFields()) return;
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    const std::string candidate = model_ ? model_->getUserId().value_or("") : std::string();
    // The two actions are sent differently cased names, toUserId and positionId against ToUserId
    // and PositionId, so keep each branch's spelling. A reschedule carries only the time besides
    // these; contact, phone and address go with a new invitation.
    if (isUpdate) {
        headers.emplace_back("toUserId", candidate);
        headers.emplace_back("positionId", postID);
        headers.emplace_back("InterviewTime", textOf(inviteTime()));
    } else {
        headers.emplace_back("ToUserId", candidate);
        headers.emplace_back("PositionId", postID);
        headers.emplace_back("InterViewContact", textOf(contactPerson()));
        headers.emplace_back("InterViewContactPhone", textOf(contactTel()));
        headers.emplace_back("InterViewAddress", textOf(inviteAddress()));
        headers.emplace_back("InterviewTime", textOf(inviteTime()));
    }
    KQRequest request{.controller = kMemberContacts,
                      .action = isUpdate ? kUpdateInterviewTime : kCompanyIntervie,
                      .headers = std::move(headers),
                      .busyText = kBusyText,
                      .oneAtATime = ""};
    KQBackendRequest::send(*this, std::move(request), [](KQInviteView& self, const KQAnswer& answer) {
        self.endEditing(true);
        // After a refusal the delegate is not told, so the form keeps what was entered and can be
        // sent again.
        if (!answer.accepted()) return KQBackendRequest::end(answer);
        self.sent();
    });
}

void KQInviteView::sent() {
    KQProgressHUD::showSuccess(kSentText);
    if (model_) {
        // From now on a form opened for this record starts with its position set, and
        // selectInvitePost() offers no other.
        model_->PositionId = postID;
        if (isUpdate) {
            // The pages showing the record read the arranged time from both places.
            const std::string time = textOf(inviteTime());
            model_->InterviewTime = time;
            // This is the element setModel() shows. A record without interviews gets only
            // InterviewTime, and a new invitation changes neither.
            if (model_->intervieInfo && !model_->intervieInfo->empty())
                model_->intervieInfo->back().InterViewTime = time;
        }
    }
    // Comes after the record is written, so whatever the delegate does in response already sees
    // the new values.
    tellDelegate(true);
}
