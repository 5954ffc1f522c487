#include "Classes/Resume/KQInterviewDetailsEvaluationView.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/RatingBar.h"
#include "Classes/Resume/KQInterviewDetailsInfoView.h"
#include "Classes/Resume/KQInterviewDetailsModel.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "Classes/Resume/KQResumeText.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace {
constexpr const char* kEvaluateAction = "RecruitmentAppraiseMark";
constexpr double kEvaluationInset = 15;
constexpr double kStarsHeight = 30;
constexpr double kEvaluationTextHeight = 100;
constexpr double kEvaluationButtonsHeight = 60;
}  // namespace

std::shared_ptr<KQInterviewDetailsEvaluationView> KQInterviewDetailsEvaluationView::make() {
    auto block = std::make_shared<KQInterviewDetailsEvaluationView>();
    block->build();
    return block;
}

std::string KQInterviewDetailsEvaluationView::scoreText(float rating) {
    return base::text::format("%.0f", static_cast<double>(rating) * 2);
}

float KQInterviewDetailsEvaluationView::ratingForScore(const std::string& score) {
    return static_cast<float>(base::text::intValue(score)) * 0.5f;
}

void KQInterviewDetailsEvaluationView::build() {
    setAccessibilityLabel("interviewDetailsEvaluationView");
    setBackgroundColor(ui::Color::white());
    auto main = std::make_shared<ui::View>();
    main->setAccessibilityLabel("mainView");
    addSubview(main);
    mainView_ = main;
    auto caption = KQFormControls::label(*main, "evaluationCaption", {}, 14, ui::Color::gray());
    caption->setText("面试评价：");
    auto bar = std::make_shared<RatingBar>(ui::Rect::make(0, 0, 150, kStarsHeight));
    bar->setAccessibilityLabel("ratingBar");
    main->addSubview(bar);
    ratingBar_ = bar;
    auto field = std::make_shared<PlaceholderTextView>();
    field->setAccessibilityLabel("textView");
    field->setPlaceholder("说说您对这次面试的感受吧");
    field->setFont(ui::Font::systemFont(14));
    field->layer().borderWidth = 0.5;
    field->layer().borderColor = ui::Color::lightGray();
    main->addSubview(field);
    textView_ = field;

    auto buttons = std::make_shared<ui::View>();
    buttons->setAccessibilityLabel("btnView");
    addSubview(buttons);
    btnView_ = buttons;
    std::weak_ptr<KQInterviewDetailsEvaluationView> weak =
        std::static_pointer_cast<KQInterviewDetailsEvaluationView>(shared_from_this());
    auto submit = KQFormControls::button(*buttons, "submitBtn", {}, "提交评价", nullptr);
    submit->addTarget(this, ui::ControlEventTouchUpInside, [weak](ui::Control& sender) {
        if (auto self = weak.lock()) self->submitBtnClick(static_cast<ui::Button&>(sender));
    });
    submit->layer().cornerRadius = 4;
    submit->layer().borderWidth = 1;
    submit->layer().borderColor = ui::Color::rgb255(250, 100, 40);
    submit->setTitleColor(ui::Color::rgb255(250, 100, 40));
    submitBtn_ = submit;
}

void KQInterviewDetailsEvaluationView::setModel(std::shared_ptr<KQInterviewDetailsModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    auto bar = ratingBar();
    bar->setImageDeselected("star_deselected", std::string("star_halfselected"), "star_fullselected", {});
    bar->displayRating(ratingForScore(resumeText(model_->PersonalScore)));
    const std::string evaluation = resumeText(model_->PersonalEvaluation);
    // Read-only first: a text view that only shows keeps the whole evaluation.
    if (!evaluation.empty()) controlsReadOnly();
    textView()->setText(evaluation);
    layoutForWidth(bounds().width() > 0 ? bounds().width() : 375);
}

void KQInterviewDetailsEvaluationView::controlsReadOnly() {
    ratingBar()->setIsIndicator(true);
    textView()->setEditable(false);
    KQInterviewDetailsInfoView::greyOut(*submitBtn());
}

void KQInterviewDetailsEvaluationView::layoutForWidth(double width) {
    auto main = mainView_.lock();
    main->subviews().front()->setFrame(ui::Rect::make(kEvaluationInset, 10, 80, kStarsHeight));
    auto bar = ratingBar();
    bar->setFrame(ui::Rect::make(kEvaluationInset + 80, 10, bar->frame().width(), kStarsHeight));
    textView()->setFrame(ui::Rect::make(kEvaluationInset, 10 + kStarsHeight + 10,
                                        width - 2 * kEvaluationInset, kEvaluationTextHeight));
    main->setFrame(ui::Rect::make(0, 0, width, textView()->frame().maxY()));
    auto buttons = btnView();
    buttons->setFrame(ui::Rect::make(0, main->frame().maxY(), width, kEvaluationButtonsHeight));
    submitBtn()->setFrame(
        ui::Rect::make(kEvaluationInset, 10, width - 2 * kEvaluationInset, kEvaluationButtonsHeight - 20));
    auto frame = this->frame();
    setFrame(ui::Rect::make(frame.x(), frame.y(), width, buttons->frame().maxY()));
}

void KQInterviewDetailsEvaluationView::submitBtnClick(ui::Button&) {
    if (KQBackendRequest::isRunning(*this, kEvaluateAction) || !submitBtn()->isEnabled()) return;
    const std::string evaluation = textView()->text();
    if (evaluation.empty()) {
        KQProgressHUD::showError(kEmptyText);
        return;
    }
    endEditing(true);
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get(), "LoginPwd");
    headers.emplace_back("toEmployId", account ? account->UserId : std::string());
    headers.emplace_back("PositionId", resumeText(rsmodel_ ? rsmodel_->PositionId : std::nullopt));
    headers.emplace_back("PersonalScore", scoreText(ratingBar()->rating()));
    headers.emplace_back("PersonalEvaluation", evaluation);
    headers.emplace_back("EnterpriseScore", "");
    headers.emplace_back("EnterprisesEvaluation", "");
    KQRequest request{KQService::Center, "MemberContacts", kEvaluateAction, std::move(headers)};
    request.busyText = "正在评价";
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(*this, std::move(request),
                                   [](KQInterviewDetailsEvaluationView& self, const nlohmann::json&) {
                                       KQProgressHUD::showSuccess("评价成功");
                                       self.controlsReadOnly();
                                   });
}
