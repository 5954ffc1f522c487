#include "Classes/Talent/KQSearchResumeResultController.h"

#include <cstdio>

#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kSearchFieldHeight = 44;

}  // namespace

void KQSearchResumeResultController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchResumeResultController>(); });
}

void KQSearchResumeResultController::viewDidLoad() {
    setTitle("搜索结果");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    const double width = root.bounds().width();

    // The search field (class suggestions while typing) takes this place when it exists.
    auto host = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kSearchFieldHeight));
    host->setAccessibilityLabel("searchFieldHost");
    host->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(host);
    searchFieldHost_ = host;

    auto notice =
        KQFormControls::label(root, "notice", ui::Rect::make(15, kSearchFieldHeight + 20, width - 30, 40), 15,
                              ui::Color::gray(), ui::TextAlignment::Center);
    notice->setText("简历搜索即将开放");
    notice->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    notice_ = notice;

    takeCriteria();
    addSearchField();
    std::fprintf(stderr, "resume search: the resume list comes with the talent screens\n");
}

void KQSearchResumeResultController::takeCriteria() {
    model_ = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    if (!searchModel_) return;
    searchModel_->shortenArea();
    searchModel_->SearchType = "1";
    searchModel_->SerachArea = "";
    model_->workType = searchModel_->jobType;
}

void KQSearchResumeResultController::addSearchField() {
    auto field = KQZhaopinSearchTextView::loadFromNib();
    if (!field) return;
    field->setBounds(ui::Rect::make(0, 0, 285, 32));
    field->setTargetVC(weak_from_this().lock());
    if (auto text = field->searchTextField()) {
        text->setPlaceholder("搜索简历");
        text->placeholderColor = ui::Color::white();
        text->returnKeyType = ui::ReturnKeyType::Done;
        if (searchModel_) text->setText(searchModel_->keyWord.value_or(""));
    }
    // Until the resume list exists, a chosen keyword only stays in the field.
    std::weak_ptr<KQZhaopinSearchTextView> weakField = field;
    field->searchKeyWordBlock = [weakField](const std::string& keyword) {
        if (auto view = weakField.lock()) view->setOrigSearchText(keyword);
    };
    navigationItem().titleView = field;
    searchTextView_ = field;
}

void KQSearchResumeResultController::saveSearchModle(int32_t count) {
    if (!searchModel_) return;
    searchModel_->positionNum = count;
    KQSearchHistory::add(*searchModel_, KQSearchHistory::resumeHistoryPath());
}
