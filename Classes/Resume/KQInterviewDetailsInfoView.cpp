#include "Classes/Resume/KQInterviewDetailsInfoView.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "Classes/Jobs/KQPositionContact.h"
#include "Classes/Kit/categories/NSString+DesMeasure.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQInterviewDetailsModel.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "Classes/Resume/KQResumeText.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kInfoViewInset = 15;
constexpr double kInfoRowHeight = 30;
constexpr double kInfoCaptionWidth = 75;
constexpr double kInfoButtonsHeight = 60;
constexpr double kInfoTextSize = 14;
const char* const kCaptions[] = {"联系人：", "面试时间：", "联系电话：", "面试地址："};

}  // namespace

std::shared_ptr<KQInterviewDetailsInfoView> KQInterviewDetailsInfoView::make() {
    auto block = std::make_shared<KQInterviewDetailsInfoView>();
    block->build();
    return block;
}

void KQInterviewDetailsInfoView::greyOut(ui::Button& button) {
    button.setEnabled(false);
    button.setBackgroundColor(ui::Color::groupTableViewBackground());
    button.setTitleColor(ui::Color::lightGray());
    button.layer().borderColor = ui::Color::lightGray();
}

void KQInterviewDetailsInfoView::build() {
    setAccessibilityLabel("interviewDetailsInfoView");
    setBackgroundColor(ui::Color::white());
    auto main = std::make_shared<ui::View>();
    main->setAccessibilityLabel("mainView");
    addSubview(main);
    mainView_ = main;
    for (int row = 0; row < 4; ++row) {
        auto caption = KQFormControls::label(*main, std::string("caption") + std::to_string(row), {},
                                             kInfoTextSize, ui::Color::gray());
        caption->setText(kCaptions[row]);
    }
    linkman_ = KQFormControls::label(*main, "linkman", {}, kInfoTextSize, ui::Color::darkGray());
    interviewTime_ = KQFormControls::label(*main, "interviewTime", {}, kInfoTextSize, ui::Color::darkGray());
    telephone_ = KQFormControls::label(*main, "telephone", {}, kInfoTextSize, ui::Color::darkGray());
    auto address = KQFormControls::label(*main, "interviewAddress", {}, kInfoTextSize, ui::Color::darkGray());
    address->setNumberOfLines(0);
    interviewAddress_ = address;

    auto buttons = std::make_shared<ui::View>();
    buttons->setAccessibilityLabel("btnView");
    addSubview(buttons);
    btnView_ = buttons;
    std::weak_ptr<KQInterviewDetailsInfoView> weak = std::static_pointer_cast<KQInterviewDetailsInfoView>(shared_from_this());
    auto contact = KQFormControls::button(*buttons, "contactBtn", {}, "联系HR", nullptr);
    contact->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->contactBtnClick(static_cast<ui::Button&>(sender));
    });
    auto reject = KQFormControls::button(*buttons, "rejectBtn", {}, "拒绝面试", nullptr);
    reject->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->rejectBtnClick(static_cast<ui::Button&>(sender));
    });
    for (const auto& button : {contact, reject}) {
        button->layer().cornerRadius = 4;
        button->layer().borderWidth = 1;
        button->layer().borderColor = ui::Color::rgb255(250, 100, 40);
        button->setTitleColor(ui::Color::rgb255(250, 100, 40));
    }
    contactBtn_ = contact;
    rejectBtn_ = reject;
}

void KQInterviewDetailsInfoView::setModel(std::shared_ptr<KQInterviewDetailsModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    linkman()->setText(resumeText(model_->InterViewContact));
    interviewTime()->setText(resumeText(model_->InterViewTime));
    telephone()->setText(resumeText(model_->InterViewContactPhone));
    interviewAddress()->setText(resumeText(model_->InterViewAddress));
    const int status = rsmodel_ ? base::text::intValue(resumeText(rsmodel_->Status)) : 0;
    if (status != KQResumeStateCellModel::kRefusableStatus) controlsReadOnly();
    layoutForWidth(bounds().width() > 0 ? bounds().width() : 375);
}

void KQInterviewDetailsInfoView::controlsReadOnly() {
    if (auto reject = rejectBtn()) greyOut(*reject);
}

void KQInterviewDetailsInfoView::layoutForWidth(double width) {
    const double valueWidth = std::max(0.0, width - 2 * kInfoViewInset - kInfoCaptionWidth);
    auto main = mainView_.lock();
    double y = 10;
    int row = 0;
    for (const auto& value : {linkman(), interviewTime(), telephone(), interviewAddress()}) {
        const double height =
            std::max(kInfoRowHeight,
                     std::ceil(Des::sizeWithFont(value->text(), value->font(), valueWidth).height) + 12);
        main->subviews()[static_cast<size_t>(row)]->setFrame(
            ui::Rect::make(kInfoViewInset, y, kInfoCaptionWidth, kInfoRowHeight));
        value->setFrame(ui::Rect::make(kInfoViewInset + kInfoCaptionWidth, y, valueWidth, height));
        y += height;
        ++row;
    }
    main->setFrame(ui::Rect::make(0, 0, width, y + 5));
    auto buttons = btnView();
    buttons->setFrame(ui::Rect::make(0, main->frame().maxY(), width, kInfoButtonsHeight));
    const double buttonWidth = (width - 3 * kInfoViewInset) / 2;
    contactBtn()->setFrame(ui::Rect::make(kInfoViewInset, 10, buttonWidth, kInfoButtonsHeight - 20));
    rejectBtn()->setFrame(
        ui::Rect::make(2 * kInfoViewInset + buttonWidth, 10, buttonWidth, kInfoButtonsHeight - 20));
    auto frame = this->frame();
    setFrame(ui::Rect::make(frame.x(), frame.y(), width, buttons->frame().maxY()));
}

// --- Calling

void KQInterviewDetailsInfoView::contactBtnClick(ui::Button&) {
    auto self = std::static_pointer_cast<KQInterviewDetailsInfoView>(shared_from_this());
    auto sheet = ui::ActionSheet::make(KQPositionContact::kCallSheetTitle,
                                       std::static_pointer_cast<ui::ActionSheetDelegate>(self), "取消", std::nullopt);
    for (const auto& number :
         KQPositionContact::splitNumbers(resumeText(model_ ? model_->InterViewContactPhone : std::nullopt)))
        sheet->addButtonWithTitle(number);
    sheet->showInView(this);
}

void KQInterviewDetailsInfoView::clickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    if (buttonIndex < 0 || buttonIndex == actionSheet.cancelButtonIndex() ||
        buttonIndex >= actionSheet.numberOfButtons())
        return;
    call(actionSheet.buttonTitleAtIndex(buttonIndex));
}

void KQInterviewDetailsInfoView::call(const std::string& number) {
    // A number from the backend that leaves nothing to dial places no call and records none.
    if (!KQPositionContact::telURL(number)) return;
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("PositionId", resumeText(rsmodel_ ? rsmodel_->PositionId : std::nullopt));
    headers.emplace_back("Phone", number);
    KQRequest request{KQService::Center, kMemberContacts, "AddRingupRecord", std::move(headers)};
    request.busyText = "正在准备拨打中...";
    request.oneAtATime = "";
    KQBackendRequest::send(*this, std::move(request),
                           [number](KQInterviewDetailsInfoView& self, const KQAnswer& answer) {
                               KQBackendRequest::end(answer);
                               // Dials only once the backend has the record.
                               if (answer.accepted()) KQPositionContact::dial(number);
                           });
}

// --- Refusing

void KQInterviewDetailsInfoView::rejectBtnClick(ui::Button&) {
    auto owner = ::ViewController::ViewController(*this);
    if (!owner) return;
    auto alert = ui::AlertController::alertControllerWithTitle("提示", kRefuseMessage, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Default));
    std::weak_ptr<KQInterviewDetailsInfoView> weak = std::static_pointer_cast<KQInterviewDetailsInfoView>(shared_from_this());
    alert->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        if (auto self = weak.lock()) self->refuse();
    }));
    owner->presentViewController(alert, true);
}

void KQInterviewDetailsInfoView::refuse() {
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get(), "LoginPwd");
    headers.emplace_back("PositionId", resumeText(rsmodel_ ? rsmodel_->PositionId : std::nullopt));
    KQRequest request{KQService::Center, kMemberContacts, "RefuseInterview", std::move(headers)};
    request.busyText = "操作中";
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(*this, std::move(request),
                                   [](KQInterviewDetailsInfoView& self, const nlohmann::json& envelope) {
                                       KQProgressHUD::showSuccess(KQBackendRequest::message(envelope));
                                       self.controlsReadOnly();
                                   });
}
