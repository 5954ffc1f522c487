#include "Classes/Resume/KQInterviewDetailsController.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQPositionAndCompanyDetailsController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQInterviewDetailsEvaluationView.h"
#include "Classes/Resume/KQInterviewDetailsInfoView.h"
#include "Classes/Resume/KQInterviewDetailsModel.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQResumeStateCellModel.h"
#include "Classes/Resume/KQResumeText.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackConstraints.h"

namespace {
constexpr double kHeaderHeight = 90;
constexpr double kInterviewInset = 10;
constexpr double kInterviewHeadSide = 60;

// A scroll view whose content is its stack: the blocks' container, as wide as the scroll view
// and as high as its blocks, which grows and shrinks with the processing history.
class StackScrollView : public ui::ScrollView {
  public:
    using ui::ScrollView::ScrollView;
    std::string className() const override { return "ScrollView"; }
    void layoutSubviews() override {
        ui::ScrollView::layoutSubviews();
        stack.layoutScrollContent(*this);
    }
    ui::StackConstraints stack;
};
}  // namespace

void KQInterviewDetailsController::viewDidLoad() {
    setTitle(kTitle);
    view()->setBackgroundColor(ui::Color::groupTableViewBackground());
    buildHeader();
    loadDetails();
}

void KQInterviewDetailsController::buildHeader() {
    auto& root = *view();
    const double width = root.bounds().width();
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kHeaderHeight));
    header->setAccessibilityLabel("postInfoView");
    header->setBackgroundColor(ui::Color::white());
    header->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(header);
    postInfoView_ = header;
    auto head = std::make_shared<ui::ImageView>(ui::Rect::make(
        kInterviewInset, (kHeaderHeight - kInterviewHeadSide) / 2, kInterviewHeadSide, kInterviewHeadSide));
    head->setAccessibilityLabel("headImg");
    header->addSubview(head);
    headImg_ = head;
    const double left = kInterviewInset * 2 + kInterviewHeadSide;
    const double middle = width - left - 110;
    postName_ = KQFormControls::label(*header, "postName", ui::Rect::make(left, 12, middle, 20), 15, ui::Color::black());
    operateDate_ = KQFormControls::label(*header, "operateDate", ui::Rect::make(width - 110, 12, 100, 20), 12,
                                         ui::Color::gray(), ui::TextAlignment::Right);
    companyName_ = KQFormControls::label(*header, "companyName", ui::Rect::make(left, 36, middle, 18), 13,
                                         ui::Color::darkGray());
    payroll_ = KQFormControls::label(*header, "payroll", ui::Rect::make(width - 110, 36, 100, 18), 13,
                                     ui::Color::rgb255(250, 100, 40), ui::TextAlignment::Right);
    postCity_ = KQFormControls::label(*header, "postCity", ui::Rect::make(left, 58, middle, 18), 12, ui::Color::gray());
    auto go = KQFormControls::button(*header, "goPostDetailsBtn", header->bounds(), "", nullptr);
    go->addTarget(this, ui::ControlEventTouchUpInside,
                  KQFormControls::action(*this, &KQInterviewDetailsController::goPostDetails));
    goPostDetailsBtn_ = go;

    auto scroll = std::make_shared<StackScrollView>(
        ui::Rect::make(0, kHeaderHeight, width, root.bounds().height() - kHeaderHeight));
    scroll->setAccessibilityLabel("scrollView");
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root.addSubview(scroll);
    scrollView_ = scroll;

    if (!model_) return;
    KQLoadeRemoteImage::kq_setPortraitWithURLString(*head, resumeText(model_->Path),
                                                    ui::ImageBox(head->frame().size),
                                                    KQLoadeRemoteImage::PictureOf::Company);
    postName_.lock()->setText(resumeText(model_->PostName));
    postCity_.lock()->setText(KQResumeStateTexts::city(model_->PostCity));
    companyName_.lock()->setText(resumeText(model_->CompanyName));
    payroll_.lock()->setText(resumeText(model_->FormatPayroll()));
    operateDate_.lock()->setText(KQResumeStateTexts::operateDate(model_->OperateDate));
}

void KQInterviewDetailsController::loadDetails() {
    auto account = KQAccountTool::account();
    const std::string userId = account ? account->UserId : std::string();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("ToUserId", userId);
    headers.emplace_back("PositionId", resumeText(model_ ? model_->PositionId : std::nullopt));
    KQRequest request{KQService::Center, "MemberContacts", "GetPersonalResumeDetails", std::move(headers)};
    request.busyText = "正在获取数据";
    KQBackendRequest::send(*this, std::move(request),
                           [](KQInterviewDetailsController& self, const KQAnswer& answer) {
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               self.detailsAnswered(answer.envelope);
                           });
}

void KQInterviewDetailsController::detailsAnswered(const nlohmann::json& envelope) {
    if (KQBackendRequest::accepted(envelope)) {
        auto list = envelope.find("userInfo");
        if (list != envelope.end() && list->is_array() && !list->empty() && list->front().is_object())
            interviewDetailsModel_ =
                std::make_shared<KQInterviewDetailsModel>(base::recordFromJson<KQInterviewDetailsModel>(list->front()));
    }
    buildBlocks();
}

void KQInterviewDetailsController::buildBlocks() {
    auto scroll = std::dynamic_pointer_cast<StackScrollView>(scrollView());
    if (!scroll || container()) return;
    const double width = scroll->bounds().width();
    auto box = std::make_shared<ui::StackedView>(ui::Rect::make(0, 0, width, 0));
    box->setAccessibilityLabel("container");
    box->setBackgroundColor(ui::Color::groupTableViewBackground());
    scroll->addSubview(box);
    scroll->stack.pinTop(box, nullptr, 0);
    scroll->stack.pinSides(box, 0, 0);
    scroll->stack.pinBottom(box, 0);
    container_ = box;

    std::shared_ptr<ui::View> above;
    if (interviewDetailsModel_ && !resumeText(interviewDetailsModel_->InterViewAddress).empty()) {
        auto info = KQInterviewDetailsInfoView::make();
        info->setRsmodel(model_);
        info->setModel(interviewDetailsModel_);
        info->layoutForWidth(width);
        box->addSubview(info);
        box->stack.pinTop(info, nullptr, kGap);
        box->stack.pinSides(info, 0, 0);
        interviewDetailsInfoView_ = info;
        auto evaluation = KQInterviewDetailsEvaluationView::make();
        evaluation->setRsmodel(model_);
        evaluation->setModel(interviewDetailsModel_);
        evaluation->layoutForWidth(width);
        box->addSubview(evaluation);
        box->stack.pinTop(evaluation, info, kGap);
        box->stack.pinSides(evaluation, 0, 0);
        interviewDetailsEvaluationView_ = evaluation;
        above = evaluation;
    }
    auto account = KQAccountTool::account();
    auto course = KQResumeCourseView::loadFromNib();
    if (course) {
        course->setToUserId(account ? account->UserId : std::string());
        course->setPositionId(resumeText(model_ ? model_->PositionId : std::nullopt));
        box->addSubview(course);
        box->stack.pinTop(course, above, kGap);
        box->stack.pinSides(course, 0, 0);
        box->stack.pinBottom(course, kBottomMargin);
        courseView_ = course;
    }
    scroll->layoutSubviews();
}

void KQInterviewDetailsController::goPostDetails(ui::Button&) {
    auto page = std::make_shared<KQPositionAndCompanyDetailsController>();
    page->setPositionManagementId(resumeText(model_ ? model_->PositionId : std::nullopt));
    page->setIsAdd("1");
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}
