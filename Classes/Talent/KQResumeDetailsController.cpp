/*
 * Loads one resume from the backend and builds the whole page anew from each accepted answer.
 * viewDidLoad() starts loadData(), whose handler replaces model_, removes the old subviews and
 * runs setupView(), then setupFooterView() for an account of UserType "1". The docked bar shares
 * model_ and calls back after a change, which starts a quiet loadData() and so another rebuild.
 * footerViewHeight_ has to be set before setupView(), because the scroll view is shortened by it.
 */
#include "Classes/Talent/KQResumeDetailsController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Resume/KQResumeCourseView.h"
#include "Classes/Resume/KQResumeEntryBlock.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Resume/KQResumeInfomation.h"
#include "Classes/Resume/KQRuseumEdu.h"
#include "Classes/Resume/KQRuseumWorkExperience.h"
#include "Classes/Talent/KQInterviewEvaluation.h"
#include "Classes/Talent/KQInterviewInfoView.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQSelfIntroductionView.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

const ui::Color kResumePageBackground = ui::Color::rgb255(239, 239, 244);
constexpr const char* kSectionImage = "jianli_cell_block";

}  // namespace

void KQResumeDetailsController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQResumeDetailsController>(); });
}

// Without an account the resume counts as someone else's and gets the details title.
std::string KQResumeDetailsController::titleFor(const std::string& toUserId) {
    auto account = KQAccountTool::account();
    const bool own = account && account->UserId == toUserId;
    return own ? "简历预览" : "简历详情";
}

void KQResumeDetailsController::viewDidLoad() {
    setTitle(titleFor(toUserId_));
    view()->setBackgroundColor(kResumePageBackground);
    loadData();
}

// Lays the stacked blocks out again for the new size. Until the first answer has built the page
// there is no scroll view and nothing to do.
void KQResumeDetailsController::viewDidLayoutSubviews() {
    if (auto scroll = scrollView()) {
        scroll->setNeedsLayout();
        scroll->layoutIfNeeded();
    }
}

// The id given to the page wins over the one in the loaded record; with neither, the result is
// empty.
std::string KQResumeDetailsController::requestedUserId() const {
    if (!toUserId_.empty()) return toUserId_;
    return model_ ? model_->getUserId().value_or("") : std::string();
}

// Static and free of page state, so the bottom bar's reloadState() can send the same request. The
// parameters travel as headers after the account's own, and an empty position is sent as "0".
KQRequest KQResumeDetailsController::resumeRequest(const std::string& toUserId, const std::string& positionId,
                                                   bool showInterview) {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("ToUserId", toUserId);
    headers.emplace_back("IsAdd", "1");
    headers.emplace_back("PositionId", positionId.empty() ? std::string("0") : positionId);
    headers.emplace_back("IsShow", showInterview ? "1" : "0");
    return {KQService::Center, kMemberContacts, "GetCompanyResumeDetails", std::move(headers)};
}

// The old page stays up until an answer is accepted, since it is taken down only in the handler.
// quiet leaves out the busy text, as for the refresh after an action of the bar.
void KQResumeDetailsController::loadData(bool quiet) {
    KQRequest request = resumeRequest(requestedUserId(), positionId_, isShowInterviewInfo_);
    if (!quiet) request.busyText = "正在获取数据";
    KQBackendRequest::sendAccepted(
        *this, std::move(request), [](KQResumeDetailsController& self, const nlohmann::json& envelope) {
            // Checked before model_ is replaced, so an answer without a loaded view changes
            // nothing.
            if (!self.isViewLoaded()) return;
            const auto record = KQBackendRequest::lastUserInfo(envelope);
            // An answer without a record object gives an empty record, not a null pointer:
            // setupView() reads model_ without checking it.
            self.model_ = std::make_shared<KQReceiveResumeModel>(
                record.is_object() ? base::recordFromJson<KQReceiveResumeModel>(record)
                                   : KQReceiveResumeModel{});
            // The page and its bar are rebuilt from the new record.
            const auto shown = self.view()->subviews();
            // The loop runs over a copy, because each removal changes the view's own list.
            for (const auto& subview : shown) subview->removeFromSuperview();
            auto account = KQAccountTool::account();
            const bool company = account && account->UserType == "1";
            // Any other account gets 0 here, and the scroll view then fills the whole height.
            self.footerViewHeight_ = company ? kBarHeight : 0;
            self.setupView();
            if (company) self.setupFooterView();
        });
}

// Builds a section heading from a button that holds icon and title; no tap action is attached. The
// width of 375 is only a start value, as setupView() pins both sides to the page. The tag is the
// number of the section.
std::shared_ptr<ui::View> KQResumeDetailsController::setupTitleViewWithTitle(
    const std::string& title, const std::optional<std::string>& image, int tag) {
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, 375, kTitleHeight));
    header->setBackgroundColor(ui::Color::white());
    header->setTag(tag);
    header->setAccessibilityLabel(title);
    auto button = std::make_shared<ui::Button>(ui::Rect::make(8, 0, 100, kTitleHeight));
    button->setAccessibilityLabel("titleButton");
    button->setTitle("  " + title);
    if (image) button->setImage(ui::Image::named(*image), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::rgb(0.2, 0.2, 0.2));
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    header->addSubview(button);
    return header;
}

// Builds the page from top to bottom as a chain in which each block is pinned below the one before
// it. Needs a model_ that is not null and a page already cleared of its old views.
void KQResumeDetailsController::setupView() {
    auto root = view();
    const auto bounds = root->bounds();
    auto scroll = std::make_shared<ui::StackedScrollView>(
        ui::Rect::make(0, 0, bounds.width(), std::max(0.0, bounds.height() - footerViewHeight_)));
    scroll->setAccessibilityLabel("scrollView");
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    scroll->showsVerticalScrollIndicator = false;
    scroll->setBackgroundColor(kResumePageBackground);
    root->addSubview(scroll);
    // Starts with height 0; the real height comes from the chained blocks once the last one is
    // pinned to the bottom.
    auto content = std::make_shared<ui::StackedView>(ui::Rect::make(0, 0, bounds.width(), 0));
    content->setAccessibilityLabel("contentView");
    content->setBackgroundColor(kResumePageBackground);
    scroll->addSubview(content);
    scroll->stack.pinTop(content, nullptr, 0);
    scroll->stack.pinSides(content, 0, 0);
    scroll->stack.pinBottom(content, 0);
    scrollView_ = scroll;
    contentView_ = content;

    auto& stack = content->stack;
    std::shared_ptr<ui::View> last;
    // Appends a block below the last one. A null block is skipped and last stays as it was, so the
    // next block closes the gap. Without a height the block is left to size itself.
    auto add = [&](const std::shared_ptr<ui::View>& block, double gap,
                   std::optional<double> height = std::nullopt) {
        if (!block) return;
        content->addSubview(block);
        stack.pinTop(block, last, gap);
        stack.pinSides(block, 0, 0);
        if (height) stack.fixedHeight(block, *height);
        last = block;
    };

    auto head = KQResumeHeadView::loadFromNib();
    if (head) {
        // Only the owner's own preview shows a number the owner keeps private.
        auto account = KQAccountTool::account();
        // No account also hides the number. requestedUserId() is compared, not toUserId_, so that
        // a page opened without an id is judged by its record.
        head->setHidesSecretPhone(!account || account->UserId != requestedUserId());
        head->setModel(model_);
    }
    add(head, 0);
    add(setupTitleViewWithTitle("求职意向", kSectionImage, 0), kSectionGap, kTitleHeight);
    auto info = KQResumeInfomation::loadFromNib();
    if (info) info->setModel(model_);
    add(info, 0, KQResumeInfomation::kHeight);
    add(setupTitleViewWithTitle("工作经验", kSectionImage, 1), kSectionGap, kTitleHeight);
    // The headings for work and education are added even when there are no entries, unlike the
    // sections further down.
    for (const auto& block :
         KQResumeEntryBlock::blocksFor<KQRuseumWorkExperience>(model_, model_->workExperienceInfo))
        add(block, 0);
    add(setupTitleViewWithTitle("教育经历", kSectionImage, 2), kSectionGap, kTitleHeight);
    for (const auto& block : KQResumeEntryBlock::blocksFor<KQRuseumEdu>(model_, model_->educationInfo))
        add(block, 0);
    if (!model_->SelfIntroduction.value_or("").empty()) {
        add(setupTitleViewWithTitle("自我介绍", kSectionImage, 3), kSectionGap, kTitleHeight);
        auto intro = KQSelfIntroductionView::loadFromNib();
        intro->setModel(model_);
        add(intro, 0);
    }
    if (isShowInterviewInfo_ && model_->intervieInfo && !model_->intervieInfo->empty()) {
        // Points at the last interview entry but shares ownership of the whole record, so the
        // entry lives as long as a view holds the pointer. The list must not grow or shrink
        // meanwhile, as that could move or remove the entry.
        auto interview = std::shared_ptr<KQInterviewInfoModel>(model_, &model_->intervieInfo->back());
        add(setupTitleViewWithTitle("面试信息", std::nullopt, 4), kSectionGap, kTitleHeight);
        auto infoView = KQInterviewInfoView::loadFromNib();
        infoView->setModel(interview);
        add(infoView, 0);
        // A score or a text alone is enough for the evaluation section.
        if (!interview->EnterpriseScore.value_or("").empty() ||
            !interview->EnterprisesEvaluation.value_or("").empty()) {
            add(setupTitleViewWithTitle("面试评价", std::nullopt, 5), kSectionGap, kTitleHeight);
            auto evaluation = KQInterviewEvaluation::loadFromNib();
            evaluation->setModel(interview);
            add(evaluation, 0);
        }
    }
    // Depends on the flag alone, so the course is added even when the record has no interview
    // entry.
    if (isShowInterviewInfo_) {
        auto course = KQResumeCourseView::loadFromNib();
        if (course) {
            course->setToUserId(requestedUserId());
            course->setPositionId(positionId_);
            add(course, kSectionGap);
        }
    }
    // Pinning the last block to the bottom closes the chain, which gives the content its height
    // and leaves a gap below.
    if (last) stack.pinBottom(last, kSectionGap);
    scroll->setNeedsLayout();
    scroll->layoutIfNeeded();
}

void KQResumeDetailsController::setupFooterView() {
    auto bar = KQResumeDetailsBottomView::dockIn(*view(), model_, footerViewHeight_);
    if (!bar) return;
    // The bar keeps this callback and the page's view keeps the bar, so a strong pointer would
    // hold the controller alive for good.
    std::weak_ptr<KQResumeDetailsController> weak =
        std::static_pointer_cast<KQResumeDetailsController>(shared_from_this());
    bar->setNeedsRefreshData([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Takes over the position the bar's actions were sent for, so the reload asks about the
        // same one. A record without a position leaves positionId_ as it was.
        if (self->model_ && !self->model_->PositionId.value_or("").empty())
            self->positionId_ = *self->model_->PositionId;
        // The reload is started before the outer callback is told, but the page changes only when
        // the answer arrives.
        self->loadData(true);
        if (self->needsRefreshData_) self->needsRefreshData_();
    });
    bottomView_ = bar;
}
