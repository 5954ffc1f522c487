// The tour's walk through the demo company's resume search entry: from the classifications
// pushed on the search tab, their field opens the entry, which takes a keyword, an area from the picker, a
// publication time and a job type, then searches; back on the entry its history lists that search.
// "收藏" opens the collected resumes, shown in edit mode, and one is swiped away.
#include "app/Tour.h"

#include <memory>
#include <string>

#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Talent/KQCollectResumeController.h"
#include "Classes/Talent/KQSearchResumeController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

namespace {

constexpr const char* kKeyword = "设计";

}  // namespace

void Tour::companyResumeSearchSteps() {
    std::weak_ptr<KQSearchResumeController> weakEntry;
    step("company-resume-search-entry", [&] {
        auto tab = searchTab();
        if (!tab || !showClassGrid(*tab)) return false;
        // A company's tab shows no entry row: the classifications pushed as its entry pushes them.
        tab->openClassifications();
        driver_.settle(1);
        auto classifications = topScreen<KQZhaopinClassificationsViewController>();
        if (!classifications || !waitFor([&] { return classifications->data().has_value(); }))
            return why("the classifications did not load");
        driver_.settle(0.5);
        // The field only leads on to the entry, which brings the keyboard up.
        if (!driver_.tap(classifications->searchTF())) return false;
        driver_.settle(1);
        auto entry = topScreen<KQSearchResumeController>();
        if (!entry) return why("the field opened no resume search entry");
        weakEntry = entry;
        driver_.typeText(kKeyword);
        return entry->searTextField()->text() == kKeyword && driver_.hasText("收藏");
    });
    searchFormChoiceSteps("company-resume-search",
                          [&] { return std::shared_ptr<KQSearchFormController>(weakEntry.lock()); });
    step("company-resume-search-job-type", [&] {
        auto entry = weakEntry.lock();
        if (!entry || entry->jobTypeButtons().size() < 2) return false;
        auto fullTime = entry->jobTypeButtons()[1];
        if (!driver_.tap(fullTime)) return false;
        driver_.settle(0.5);
        return fullTime->isSelected() && !entry->jobTypeButtons()[0]->isSelected();
    });
    step("company-resume-search-results", [&] {
        auto entry = weakEntry.lock();
        auto search = driver_.findByAccessibilityLabel("searchBtn", true);
        if (!entry || !search || !driver_.tap(search)) return false;
        driver_.settle(0.5);
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results) return why("the search opened no resume results");
        if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; }))
            return why("the first page was not answered");
        driver_.settle(0.5);
        if (!picturesArrived()) return why("the candidates' portraits did not come");
        auto count = results->searchTextView()->postCountLabel();
        return results->searchModel() == entry->searchModel() && results->searchModel()->keyWord == kKeyword &&
               count && count->text() == "共" + std::to_string(results->searchModel()->positionNum) + "个职位";
    });
    step("company-resume-search-history", [&] {
        auto entry = weakEntry.lock();
        auto navigation = driver_.navigationController();
        if (!entry || !navigation) return false;
        navigation->popViewControllerAnimated(true);
        driver_.settle(1);
        return navigation->topViewController() == entry && !entry->dataArr().empty() &&
               entry->dataArr().front()->keyWord == kKeyword && driver_.hasText("清除搜索历史");
    });
}

void Tour::companyCollectedResumesSteps() {
    step("company-collected-resumes-editing", [&] {
        // The entry stayed on the search tab while the home's results were walked.
        if (!selectTab(1)) return false;
        driver_.settle(0.5);
        auto entry = topScreen<KQSearchResumeController>();
        auto collect = entry ? entry->navigationItem().rightBarButtonItem() : nullptr;
        if (!collect || collect->title != KQSearchResumeController::kCollectTitle) return false;
        collect->press();
        driver_.settle(1);
        auto collected = topScreen<KQCollectResumeController>();
        if (!collected) return why("收藏 opened no collected resumes");
        if (!waitFor([&] { return collected->tableView()->refreshHeader() == nullptr && !collected->dataArr().empty(); }))
            return why("the collected resumes did not load");
        driver_.settle(0.5);
        auto edit = collected->navigationItem().rightBarButtonItem();
        if (!edit) return false;
        edit->press();
        driver_.settle(0.5);
        return collected->tableView()->isEditing() && driver_.hasText("完成");
    });
    step("company-collected-resume-removed", [&] {
        auto collected = topScreen<KQCollectResumeController>();
        if (!collected) return false;
        collected->navigationItem().rightBarButtonItem()->press();
        driver_.settle(0.5);
        const size_t before = collected->dataArr().size();
        const auto removed = collected->dataArr().front()->UserId;
        if (!driver_.swipeToDelete(collected->tableView(), 0, 0)) return false;
        // The backend's answer settles it: a refusal would bring the row back.
        driver_.settle(1.5);
        return !collected->tableView()->isEditing() && collected->dataArr().size() == before - 1 &&
               (collected->dataArr().empty() || collected->dataArr().front()->UserId != removed);
    });
    // The later segments start from the search tab's root again.
    if (auto navigation = driver_.navigationController()) navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
}

}  // namespace kqx::app
