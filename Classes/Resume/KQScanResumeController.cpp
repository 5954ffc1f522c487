#include "Classes/Resume/KQScanResumeController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQShowsResumeRecord.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Resume/KQResumeInfomation.h"
#include "Classes/Resume/KQRuseumEdu.h"
#include "Classes/Resume/KQRuseumWorkExperience.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

// The self-introduction block belongs to the talent screens: loaded by its nib's name.
constexpr const char* kSelfIntroductionNib = "KQSelfIntroductionView";
const ui::Color kBackground = ui::Color::rgb255(239, 239, 244);

}  // namespace

std::optional<std::string> KQScanResumeController::pageName() const {
    return kPageName;
}

void KQScanResumeController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene, [] { return std::make_shared<KQScanResumeController>(); });
    ui::Storyboard::registerSegue(kStoryboard, kSegue, kScene);
}

void KQScanResumeController::viewDidLoad() {
    setTitle("简历预览");
    view()->setBackgroundColor(kBackground);
    getData();
}

void KQScanResumeController::viewDidLayoutSubviews() {
    if (auto scroll = scrollView()) {
        scroll->setNeedsLayout();
        scroll->layoutIfNeeded();
    }
}

void KQScanResumeController::getData() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("ClientUserId", account ? account->UserId : std::string());
    KQRequest request{KQService::Home, "HomeContacts", "GetClientCVInformation", std::move(headers)};
    request.busyText = "正在获取数据";
    KQBackendRequest::send(
        *this, std::move(request), [](KQScanResumeController& self, const KQAnswer& answer) {
            if (answer.outcome == KQRequestOutcome::NoNetwork) return KQBackendRequest::end(answer);
            // A refusal says nothing and leaves the page blank.
            if (!answer.accepted()) return;
            self.model_ = std::make_shared<KQReceiveResumeModel>(
                base::recordFromJson<KQReceiveResumeModel>(KQBackendRequest::lastUserInfo(answer.envelope)));
            self.setupView();
        });
}

std::shared_ptr<ui::View> KQScanResumeController::setupTitleViewWithTitle(const std::string& title,
                                                                        const std::string& image, int tag) {
    const double width = 375;
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kTitleHeight));
    bar->setBackgroundColor(ui::Color::white());
    bar->setTag(tag);
    auto button = std::make_shared<ui::Button>(ui::Rect::make(8, 0, 100, kTitleHeight));
    button->setTitle(" " + title);
    button->setImage(ui::Image::named(image), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::rgb255(62, 58, 57));
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    button->setUserInteractionEnabled(false);
    bar->addSubview(button);
    auto line = std::make_shared<ui::Label>(ui::Rect::make(16, kTitleHeight - 0.5, width - 32, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(198, 198, 198));
    line->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    bar->addSubview(line);
    return bar;
}

void KQScanResumeController::setupView() {
    if (!model_ || contentView()) return;
    auto root = view();
    auto scroll = std::make_shared<ui::StackedScrollView>(root->bounds());
    scroll->setAccessibilityLabel("scrollView");
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    scroll->showsVerticalScrollIndicator = false;
    scroll->setBackgroundColor(kBackground);
    root->addSubview(scroll);
    auto content = std::make_shared<ui::StackedView>(ui::Rect::make(0, 0, root->bounds().width(), 0));
    content->setAccessibilityLabel("contentView");
    content->setBackgroundColor(kBackground);
    scroll->addSubview(content);
    scroll->stack.pinTop(content, nullptr, 0);
    scroll->stack.pinSides(content, 0, 0);
    scroll->stack.pinBottom(content, 0);
    scrollView_ = scroll;
    contentView_ = content;

    auto& stack = content->stack;
    std::shared_ptr<ui::View> last;
    auto add = [&](const std::shared_ptr<ui::View>& block, double gap, std::optional<double> height = std::nullopt) {
        if (!block) return;
        content->addSubview(block);
        stack.pinTop(block, last, gap);
        stack.pinSides(block, 0, 0);
        if (height) stack.fixedHeight(block, *height);
        last = block;
    };

    auto head = KQResumeHeadView::loadFromNib();
    if (head) head->setModel(model_);
    add(head, 0);
    add(setupTitleViewWithTitle("基本信息", "jianli_jbxx", 0), kGap, kTitleHeight);
    auto info = KQResumeInfomation::loadFromNib();
    if (info) info->setModel(model_);
    add(info, 0, kInfoHeight);
    add(setupTitleViewWithTitle("工作经验", "jianli_gzjy", 1), kGap, kTitleHeight);
    for (const auto& block : KQResumeEntryBlock::blocksFor<KQRuseumWorkExperience>(model_, model_->workExperienceInfo))
        add(block, 0);
    add(setupTitleViewWithTitle("教育经历", "jianli_jyjl", 2), kGap, kTitleHeight);
    for (const auto& block : KQResumeEntryBlock::blocksFor<KQRuseumEdu>(model_, model_->educationInfo)) add(block, 0);
    add(setupTitleViewWithTitle("自我介绍", "jianli_zwjs", 3), kGap, kTitleHeight);
    if (!model_->SelfIntroduction.value_or("").empty()) {
        auto intro = ui::Nib::loadNibNamed(kSelfIntroductionNib);
        if (auto* shows = dynamic_cast<KQShowsResumeRecord*>(intro.get())) {
            shows->setModel(model_);
            add(intro, 0);
        }
    }
    if (last) stack.pinBottom(last, kGap);
    scroll->setNeedsLayout();
    scroll->layoutIfNeeded();
}
