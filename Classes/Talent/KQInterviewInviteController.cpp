/*
 * Shows an invitation letter for one candidate, lets the recruiter choose position and time, and
 * sends it. viewDidLoad builds the labels and fills them from the record, so setModel must come
 * before the view loads. Choosing a position only replaces model1_, and viewWillAppear copies it
 * into the labels when the chooser is left; choosing a time writes straight to its label. The
 * labels are also state: send reads the time from one and takes a prompt still showing as nothing
 * chosen.
 */
#include "Classes/Talent/KQInterviewInviteController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KKDateTimePicker.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQChooseInvitePositonController.h"
#include "Classes/Talent/KQInviteView.h"
#include "platform/base/Date.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kLetterSide = 16;
constexpr double kLetterLineHeight = 24;
constexpr double kLetterRowHeight = 44;
constexpr double kLetterCaptionWidth = 80;
const ui::Color kLetterText = ui::Color::rgb255(51, 51, 51);
const ui::Color kLetterGrey = ui::Color::rgb255(102, 102, 102);
const ui::Color kLetterHint = ui::Color::rgb255(187, 187, 187);

// A label shows text, or the prompt when there is none.
void showOrPrompt(const std::shared_ptr<ui::Label>& label, const std::string& text, const char* prompt) {
    // The prompt becomes the label's text, which letterLabelUnchosen later compares with, so both
    // must be given the same constant.
    if (label) label->setText(text.empty() ? prompt : text);
}

// A display-only row: its value, or the hint in grey while it has none.
void showOrHint(const std::shared_ptr<ui::Label>& label, const std::string& text) {
    if (!label) return;
    label->setText(text.empty() ? KQInterviewInviteController::kPositionDetailHint : text);
    label->setTextColor(text.empty() ? kLetterHint : kLetterText);
}

// The label holds nothing chosen: no text, or its prompt.
bool letterLabelUnchosen(const std::shared_ptr<ui::Label>& label, const char* prompt) {
    // A missing label counts as unchosen, so once this returns false the caller may use the label
    // without a check.
    return !label || label->text().empty() || label->text() == prompt;
}

}  // namespace

// Creates the empty position on first use, so callers can dereference the result. It refers to the
// member itself, which a later choice in choosePosition replaces.
const std::shared_ptr<KQInvitePositonModel>& KQInterviewInviteController::model1() {
    if (!model1_) model1_ = std::make_shared<KQInvitePositonModel>();
    return model1_;
}

// Only the first "%s" is replaced, so a name that itself contains "%s" goes in unchanged. The
// format must keep its placeholder: without one, find gives npos and replace throws.
std::string KQInterviewInviteController::greeting(const std::string& realName) {
    std::string text = kGreetingFormat;
    text.replace(text.find("%s"), 2, realName);
    return text;
}

void KQInterviewInviteController::viewDidLoad() {
    setTitle(kTitle);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "确认",
        base::whileAlive(*this, [](KQInterviewInviteController& self, ui::BarButtonItem&) { self.send(); })));
    account_ = KQAccountTool::account();
    build();
    // Without a record the rows stay empty, which letterLabelUnchosen also takes as unchosen.
    if (!model_) return;
    const KQReceiveResumeModel& resume = *model_;
    // Id 0 counts as no position: the prompt shows even if the record has a name, and send refuses
    // until one is chosen, although ID then holds "0".
    model1()->ID = std::to_string(resume.PositionManagementId);
    showOrPrompt(positon(), resume.PositionManagementId != 0 ? resume.PostName.value_or("") : "",
                 kPositionPrompt);
    showOrPrompt(time(), resume.InterviewTime.value_or(""), kTimePrompt);
    showOrHint(phone(), resume.PostPhone.value_or(""));
    showOrHint(adress(), resume.PostAddress.value_or(""));
}

// Lays the page out from top to bottom with y as the cursor, so the order of the calls is the
// order on screen. The lines start at 20, 50 and 80, the rows at 136, 180, 224 and 268, the
// company line at 332 and the buttons at 382.
void KQInterviewInviteController::build() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    const double width = root.bounds().width() - 2 * kLetterSide;
    double y = 20;
    auto line = [&](const char* outlet, double fontSize, const ui::Color& color,
                    double height = kLetterLineHeight) {
        auto label = KQFormControls::label(root, outlet, ui::Rect::make(kLetterSide, y, width, height),
                                           fontSize, color);
        label->setNumberOfLines(0);
        y += height + 6;
        return label;
    };
    name_ = line("name", 17, kLetterText);
    chenghu_ = line("chenghu", 15, kLetterText);
    line("body", 15, kLetterText, 44)
        ->setText("感谢您对我公司的关注，您的简历已通过筛选，现诚邀您前来参加面试，具体安排如下：");
    y += 6;
    // A row with an action gets a button across its full width, added after the labels so that it
    // lies over them; a null action leaves the row display-only.
    auto row = [&](const char* caption, const char* outlet, void (KQInterviewInviteController::*action)()) {
        KQFormControls::label(root, std::string(outlet) + "Caption",
                              ui::Rect::make(kLetterSide, y, kLetterCaptionWidth, kLetterRowHeight), 15,
                              kLetterGrey)
            ->setText(caption);
        auto value = KQFormControls::label(root, outlet,
                                           ui::Rect::make(kLetterSide + kLetterCaptionWidth, y,
                                                          width - kLetterCaptionWidth - 20, kLetterRowHeight),
                                           15, kLetterText);
        if (action) {
            auto button =
                std::make_shared<ui::Button>(ui::Rect::make(kLetterSide, y, width, kLetterRowHeight));
            button->setAccessibilityLabel(std::string(outlet) + "Btn");
            button->addTarget(&root, ui::ControlEventTouchUpInside,
                              base::whileAlive(*this, [action](KQInterviewInviteController& self,
                                                               ui::Control&) { (self.*action)(); }));
            root.addSubview(button);
        }
        auto separator =
            std::make_shared<ui::View>(ui::Rect::make(kLetterSide, y + kLetterRowHeight - 0.5, width, 0.5));
        separator->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
        root.addSubview(separator);
        y += kLetterRowHeight;
        return value;
    };
    positon_ = row("面试岗位", "positon", &KQInterviewInviteController::choosePosition);
    auto indicator = std::make_shared<ui::ImageView>(ui::Image::named("invite_indicator"));
    indicator->setAccessibilityLabel("positonIndicator");
    // y already stands below the row, hence the step back of one row height; 15 points above and
    // 15 below centre the 14-point image in 44.
    indicator->setFrame(ui::Rect::make(kLetterSide + width - 12, y - kLetterRowHeight + 15, 8, 14));
    root.addSubview(indicator);
    positonIndicator_ = indicator;
    time_ = row("面试时间", "time", &KQInterviewInviteController::chooseTime);
    phone_ = row("联系电话", "phone", nullptr);
    adress_ = row("面试地址", "adress", nullptr);
    y += 20;
    company_ = line("company", 15, kLetterText);
    if (auto label = company()) label->setTextAlignment(ui::TextAlignment::Right);
    y += 20;
    // Two equal buttons with one margin between them: on a 375-point page width is 343, each
    // button is 163.5 wide, and they span 16 to 179.5 and 195.5 to 359.
    const double buttonWidth = (width - kLetterSide) / 2;
    auto cancelButton =
        KQFormControls::button(root, "cancleBtn", ui::Rect::make(kLetterSide, y, buttonWidth, 40), "取消",
                               base::whileAlive(*this, &KQInterviewInviteController::cancle));
    auto sendButton = KQFormControls::button(
        root, "sendBtn", ui::Rect::make(2 * kLetterSide + buttonWidth, y, buttonWidth, 40), "发送邀请",
        base::whileAlive(*this, &KQInterviewInviteController::send));
    for (const auto& button : {cancelButton, sendButton}) {
        button->layer().cornerRadius = 3;
        button->setTitleColor(ui::Color::white());
    }
    cancelButton->setBackgroundColor(ui::Color::rgb255(170, 170, 170));
    sendButton->setBackgroundColor(ui::Color::rgb255(57, 201, 209));
}

// Runs on each appearance, so it also picks up a position chosen in the meantime. A fresh model1_
// has no name, phone or address, and then what viewDidLoad showed stays.
void KQInterviewInviteController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    const std::string realName = model_ ? model_->RealName.value_or("") : std::string();
    if (auto label = name()) label->setText(realName);
    if (auto label = company()) label->setText(account_ ? account_->CompanyName.value_or("") : std::string());
    if (auto label = chenghu()) label->setText(greeting(realName));
    const KQInvitePositonModel& position = *model1();
    if (position.PostName) showOrPrompt(positon(), *position.PostName, kPositionPrompt);
    if (!position.PostPhone.value_or("").empty()) showOrHint(phone(), *position.PostPhone);
    if (!position.Address.value_or("").empty()) showOrHint(adress(), *position.Address);
}

void KQInterviewInviteController::choosePosition() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto chooser = std::make_shared<KQChooseInvitePositonController>();
    chooser->inviteID = model_ ? model_->getUserId().value_or("") : std::string();
    // Only the model changes here; the labels follow in viewWillAppear. A null answer keeps the
    // earlier position.
    chooser->selectedBlock = base::whileAlive(
        *this, [](KQInterviewInviteController& self, const std::shared_ptr<KQInvitePositonModel>& position) {
            if (position) self.model1_ = position;
        });
    navigation->pushViewController(chooser, true);
}

// The text in the label is the only record of the chosen time, and send passes it on as it stands,
// so changing kTimeFormat also changes what the request carries.
void KQInterviewInviteController::chooseTime() {
    view()->endEditing(true);
    KKDateTimePicker::showPickerWithTitle(
        KQInviteView::kPickerTitle, ui::DatePickerMode::DateAndTime, std::nullopt, nullptr,
        base::whileAlive(*this, [](KQInterviewInviteController& self, KKDateTimePicker&, base::Date date) {
            if (auto label = self.time())
                label->setText(base::dates::format(date, KQInviteView::kTimeFormat));
        }));
}

void KQInterviewInviteController::cancle() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Checks the position first, then the time, and shows one message at a time. Nothing is sent until
// both pass; the bar button and the button at the bottom both end up here.
void KQInterviewInviteController::send() {
    if (letterLabelUnchosen(positon(), kPositionPrompt)) {
        KQProgressHUD::showError(kNoPositionText);
        return;
    }
    if (letterLabelUnchosen(time(), kTimePrompt)) {
        KQProgressHUD::showError(kNoTimeText);
        return;
    }
    // Asks for the account again if there was none when the view loaded.
    auto account = account_ ? account_ : KQAccountTool::account();
    KQBackendRequest::Headers headers;
    headers.emplace_back("FromCompanyId", account ? account->UserId : std::string());
    headers.emplace_back("ToUserId", model_ ? model_->getUserId().value_or("") : std::string());
    headers.emplace_back("InterviewTime", time()->text());
    headers.emplace_back("PositionManagementId", model1()->ID.value_or(""));
    for (auto& header : KQBackendRequest::accountHeaders(account.get())) headers.push_back(std::move(header));
    KQRequest request{.controller = kMemberContacts,
                      .action = kAction,
                      .headers = std::move(headers),
                      .busyText = kBusyText,
                      .oneAtATime = ""};
    // After a failure the screen stays open with its choices, so the user can send again; only an
    // accepted answer closes it.
    KQBackendRequest::send(*this, std::move(request),
                           [](KQInterviewInviteController& self, const KQAnswer& answer) {
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               if (!answer.accepted()) {
                                   KQProgressHUD::showError(kRefusedText);
                                   return;
                               }
                               KQProgressHUD::showSuccess(kSentText);
                               // The record is shared with whoever set it, so the mark is seen
                               // there too after the pop.
                               if (self.model_) self.model_->IsInvite = true;
                               if (auto navigation = self.navigationController())
                                   navigation->popViewControllerAnimated(true);
                           });
}
