#include "Classes/Talent/KQSearchResumeResultController.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShaixuanModel.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQEducationFilterController.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeMoreFilterController.h"
#include "Classes/Talent/KQSearchResumeResultCell.h"
#include "Classes/Talent/KQWorkExperienceFilterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

// A tab's title: the chosen option, or the tab's name while any is chosen.
std::string resumeTabTitle(const std::optional<std::string>& chosen, const char* name) {
    const std::string text = KQShaixuanModel::optionHeader(chosen);
    return text.empty() ? name : text;
}

}  // namespace

void KQSearchResumeResultController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchResumeResultController>(); });
}

std::optional<std::string> KQSearchResumeResultController::pageName() const {
    return kPageName;
}

KQSearchResumeResultController::KQSearchResumeResultController()
    : KQSearchResultsList(
          {.action = "SearchCVInformation",
           .placeholder = "搜索简历",
           .returnKey = ui::ReturnKeyType::Done,
           .noneFoundText = "没有找到此类简历哦",
           .historyPath = &KQSearchHistory::resumeHistoryPath},
          {.reuseIdentifier = KQSearchResumeResultCell::kReuseIdentifier,
           .make = [] { return KQSearchResumeResultCell::make(); },
           .bind = [](KQSearchResumeResultCell& cell, const std::shared_ptr<KQReceiveResumeModel>& record,
                      const ui::IndexPath&) { cell.setModel(record); },
           .rowHeight = KQSearchResumeResultCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQReceiveResumeModel>& record, const ui::IndexPath&) {
                   record->isRead = true;
                   auto details = std::make_shared<KQResumeDetailsController>();
                   details->setModel(record);
                   if (auto navigation = navigationController())
                       navigation->pushViewController(details, true);
               }}) {}

KQSearchResumeResultController::~KQSearchResumeResultController() = default;

// --- Loading

void KQSearchResumeResultController::viewDidLoad() {
    takeCriteria();
    installSearchField();
    buildLayout();
    pages_.attach(*this, tableView());
    searchModel_->SearchType = "1";
    searchModel_->SerachArea = "";
    showKeyword();
    pages_.start();
    startLocating();
    initFilter();
}

void KQSearchResumeResultController::buildLayout() {
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    const auto bounds = root.bounds();
    addTable(ui::Rect::make(0, kFilterBarHeight, bounds.width(), bounds.height() - kFilterBarHeight));

    auto bar = KQFilterBar::make(
        root, kFilterBarHeight,
        {{"selectedWorkExperience", "workExperienceLab", "workExperienceImg", kWorkExperienceTitle,
          KQFormControls::action(*this, &KQSearchResumeResultController::selectedWorkExperience)},
         {"selectedEducation", "educationLab", "educationImg", kEducationTitle,
          KQFormControls::action(*this, &KQSearchResumeResultController::selectedEducation)},
         {"selectedMoreScreening", "moreScreeningLab", "moreScreeningImg", kMoreScreeningTitle,
          KQFormControls::action(*this, &KQSearchResumeResultController::selectedMoreScreening)}},
        KQFormControls::action(*this, &KQSearchResumeResultController::clickNearbyBtn));
    headerView_ = bar.bar;
    tabs_ = bar.tabs;
    nearbyBtn_ = bar.nearby;

    footer2View_ =
        KQFilterBar::confirmBar(root, bounds.height() - kFooterHeight, kFooterHeight,
                                KQFormControls::action(*this, &KQSearchResumeResultController::reSelection),
                                KQFormControls::action(*this, &KQSearchResumeResultController::okSelection));
}

void KQSearchResumeResultController::initFilter() {
    auto board = ui::Storyboard::storyboardWithName(kStoryboard);
    auto make = [&](const char* scene) {
        return board ? board->instantiateViewControllerWithIdentifier(scene) : nullptr;
    };
    auto work = std::dynamic_pointer_cast<KQWorkExperienceFilterController>(
        make(KQWorkExperienceFilterController::kScene));
    auto education =
        std::dynamic_pointer_cast<KQEducationFilterController>(make(KQEducationFilterController::kScene));
    auto more =
        std::dynamic_pointer_cast<KQResumeMoreFilterController>(make(KQResumeMoreFilterController::kScene));

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto retitleAndConfirm = [weak] {
        if (auto screen = std::static_pointer_cast<KQSearchResumeResultController>(weak.lock())) {
            screen->retitleTabs();
            screen->okSelection();
        }
    };
    if (work) work->setSelectedItemBlock(retitleAndConfirm);
    if (education) education->setSelectedItemBlock(retitleAndConfirm);
    if (more) {
        more->setSelectedNearbyBlock([weak] {
            auto screen = std::static_pointer_cast<KQSearchResumeResultController>(weak.lock());
            return screen && screen->takeNearbyArea();
        });
    }
    retitleTabs();

    auto& root = *view();
    const auto bounds = root.bounds();
    KQFilterBar::embedPanel(*this, work, kFilterBarHeight, bounds.height());
    KQFilterBar::embedPanel(*this, education, kFilterBarHeight, bounds.height());
    KQFilterBar::embedPanel(*this, more, kFilterBarHeight, bounds.height() - kFooterHeight);
    workExperienceFilterController_ = work;
    educationFilterController_ = education;
    resumeMoreFilterController_ = more;
    if (auto footer = footer2View()) {
        footer->setHidden(true);
        root.bringSubviewToFront(footer.get());
    }
}

void KQSearchResumeResultController::retitleTabs() {
    if (auto label = workExperienceLab())
        label->setText(resumeTabTitle(model_->experience, kWorkExperienceTitle));
    if (auto label = educationLab()) label->setText(resumeTabTitle(model_->education, kEducationTitle));
}

// --- Appearing

void KQSearchResumeResultController::viewWillDisappear(bool) {
    stopLocating();
}

// --- The list

std::size_t KQSearchResumeResultController::takeRows(const nlohmann::json& userInfo,
                                                     KQPagedList::Placement placement) {
    return KQTakeRecords(rows_.records, userInfo, placement);
}

KQPagedList::ExtraFields KQSearchResumeResultController::searchFields() const {
    const auto& criteria = *searchModel_;
    const auto& filters = *model_;
    KQPagedList::ExtraFields fields;
    fields.leading = {
        {"PostName", criteria.keywordHeader()},
        {"PostCity", KQShaixuanModel::optionHeader(criteria.area)},
        {"RecentlyTime", criteria.recentlyTimeHeader()},
        {"Gender", filters.gender.value_or("")},
        {"EducationalBackground", KQShaixuanModel::optionHeader(filters.education)},
        {"WorkYears", KQShaixuanModel::optionHeader(filters.experience)},
        {"MonPayroll", filters.MonPayroll},
        {"DayPayroll", filters.DayPayroll},
        {"HourPayroll", filters.HourPayroll},
        {"JobType", KQShaixuanModel::optionHeader(filters.workType)},
    };
    fields.trailing = {
        {"SerachArea", criteria.SerachArea},
        {"SearchType", criteria.SearchType},
    };
    return fields;
}

void KQSearchResumeResultController::saveSearchModle(int32_t count) {
    saveSearch(count);
}

// --- Filter bar

void KQSearchResumeResultController::selectedWorkExperience() {
    openTab(kWorkTab);
}

void KQSearchResumeResultController::selectedEducation() {
    openTab(kEducationTab);
}

void KQSearchResumeResultController::selectedMoreScreening() {
    openTab(kMoreTab);
}

void KQSearchResumeResultController::openTab(TabIndex tab) {
    if (tabs_[tab].image && tabs_[tab].image->isHighlighted()) {
        hideFilterView();
        return;
    }
    auto work = workExperienceFilterController();
    auto education = educationFilterController();
    auto more = resumeMoreFilterController();
    if (tab == kWorkTab && work) work->setModel(model_);
    if (tab == kEducationTab && education) education->setModel(model_);
    if (tab == kMoreTab && more) {
        more->setModel(model_);
        more->setSearchModel(searchModel_);
    }
    const std::pair<std::shared_ptr<ui::ViewController>, TabIndex> panels[] = {
        {work, kWorkTab}, {education, kEducationTab}, {more, kMoreTab}};
    for (const auto& [panel, which] : panels)
        if (panel) panel->view()->setHidden(which != tab);
    if (auto footer = footer2View()) footer->setHidden(tab != kMoreTab);
    setSwipeBack(false);
    KQFilterBar::highlight(tabs_, tab);
}

void KQSearchResumeResultController::closePanels() {
    if (auto footer = footer2View()) footer->setHidden(true);
    setSwipeBack(true);
    for (const std::shared_ptr<ui::ViewController>& panel :
         {std::static_pointer_cast<ui::ViewController>(workExperienceFilterController()),
          std::static_pointer_cast<ui::ViewController>(educationFilterController()),
          std::static_pointer_cast<ui::ViewController>(resumeMoreFilterController())}) {
        if (panel) panel->view()->setHidden(true);
    }
}

void KQSearchResumeResultController::hideFilterView() {
    closePanels();
    KQFilterBar::highlight(tabs_, -1);
}

void KQSearchResumeResultController::okSelection() {
    closePanels();
    if (auto more = resumeMoreFilterController()) more->ok();
    KQFilterBar::highlight(tabs_, -1);
    resetList();
}

void KQSearchResumeResultController::reSelection() {
    model_ = std::make_shared<KQShaixuanModel>(KQShaixuanModel::withAnyPayroll());
    searchModel_->SearchType = "1";
    searchModel_->SerachArea = "";
    if (auto more = resumeMoreFilterController()) {
        more->setModel(model_);
        more->setSearchModel(searchModel_);
    }
    retitleTabs();
}

// --- Nearby

void KQSearchResumeResultController::clickNearbyBtn(ui::Button& sender) {
    if (sender.isSelected()) {
        searchModel_->SearchType = "1";
        searchModel_->SerachArea = "";
        sender.setSelected(false);
        resetList();
        return;
    }
    if (SerachArea_.empty()) {
        KQProgressHUD::showError(kNoLocationText);
        return;
    }
    searchModel_->SearchType = "2";
    searchModel_->SerachArea = SerachArea_;
    sender.setSelected(true);
    resetList();
}

bool KQSearchResumeResultController::takeNearbyArea() {
    searchModel_->SerachArea = SerachArea_;
    if (!SerachArea_.empty()) return true;
    KQProgressHUD::showError(kNoLocationText);
    return false;
}

void KQSearchResumeResultController::didUpdateLocations(device::LocationManager& manager,
                                                        const std::vector<device::Location>& locations) {
    if (locations.empty() || located_) return;
    located_ = true;
    manager.stopUpdatingLocation();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    geocoder_.reverseGeocodeLocation(
        locations.back(), [weak](const std::vector<device::Placemark>& found, const auto&) {
            auto screen = std::static_pointer_cast<KQSearchResumeResultController>(weak.lock());
            if (screen && !found.empty())
                screen->SerachArea_ = KQLocationUpdates::formattedAddress(found.front());
        });
}
