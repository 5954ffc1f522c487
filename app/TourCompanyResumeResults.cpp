// The tour's walk through the demo company's resume search results: the home's popular talents
// with their count, the work-years and education panels each chosen, the further filters with
// their sliders moved and confirmed, nearby on, a new keyword in the bar, a candidate's resume,
// and the home's one-tap smart search.
#include "app/Tour.h"

#include "Classes/Company/KQCompanyHomePage.h"
#include "Classes/Jobs/KQZhaopinSearchTextView.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Talent/KQEducationFilterController.h"
#include "Classes/Talent/KQResumeDetailsBottomView.h"
#include "Classes/Talent/KQResumeDetailsController.h"
#include "Classes/Talent/KQResumeMoreFilterController.h"
#include "Classes/Talent/KQSearchResumeResultController.h"
#include "Classes/Talent/KQWorkExperienceFilterController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace kqx::app {

// Opens the results from a link on the home screen, named by its accessibility label, and passes
// once they hold at least one resume. The missing refresh header is the sign that loading is over,
// here and in the steps below. True also means that the results screen was on top, so a caller can
// use it without a null check.
bool Tour::openResumeResultsFromHome(const char* action) {
    if (!selectTab(0)) return false;
    auto navigation = driver_.navigationController();
    if (!navigation) return false;
    // Drops whatever earlier steps left on the home tab, without animation, so that the company
    // home is on top when it is tested below.
    navigation->popToRootViewControllerAnimated(false);
    driver_.settle(0.5);
    if (!std::dynamic_pointer_cast<KQCompanyHomePage>(navigation->topViewController()))
        return why("the home tab shows no company home");
    auto link = driver_.findByAccessibilityLabel(action, true);
    if (!link || !driver_.tap(link)) return why(std::string("the home has no visible ") + action);
    driver_.settle(0.5);
    auto results = topScreen<KQSearchResumeResultController>();
    if (!results) return why("no resume results opened");
    if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; }))
        return why("the first page was not answered");
    driver_.settle(0.5);
    if (!picturesArrived()) return why("the candidates' portraits did not come");
    return !results->dataArr().empty();
}

void Tour::companyResumeResultsSteps() {
    step("company-resume-results", [&] {
        if (!openResumeResultsFromHome("morePopular")) return false;
        auto results = topScreen<KQSearchResumeResultController>();
        auto count = results->searchTextView()->postCountLabel();
        // The count in the search bar must match the model's number: with positionNum 37 the text
        // has to be "共37个职位".
        return count &&
               count->text() == "共" + std::to_string(results->searchModel()->positionNum) + "个职位";
    });
    step("company-resume-work-years", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results || !driver_.tap(driver_.findByAccessibilityLabel("selectedWorkExperience")))
            return false;
        driver_.settle(0.5);
        auto panel = results->workExperienceFilterController();
        // An existing panel isn't enough, as it may be there but hidden; it must be showing, with
        // the image beside the caption highlighted.
        return panel && !panel->view()->isHidden() && results->workExperienceImg()->isHighlighted();
    });
    step("company-resume-work-years-chosen", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        auto panel = results ? results->workExperienceFilterController() : nullptr;
        if (!panel) return false;
        // The graduates: the largest group of the talent pool.
        std::shared_ptr<ui::Button> graduates;
        // Found by its title, so the order of the buttons doesn't matter. If none has it,
        // graduates stays null and the step fails.
        for (const auto& button : panel->experienceBtns())
            if (button->titleForState(ui::ControlStateNormal) == "应届毕业生") graduates = button;
        if (!graduates || !driver_.tap(graduates)) return false;
        if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; })) return false;
        driver_.settle(0.5);
        if (!picturesArrived()) return why("the candidates' portraits did not come");
        // The choice must have closed the panel and put its title in the filter's caption.
        return panel->view()->isHidden() && results->workExperienceLab()->text() == "应届毕业生";
    });
    step("company-resume-education", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results || !driver_.tap(driver_.findByAccessibilityLabel("selectedEducation"))) return false;
        driver_.settle(0.5);
        auto panel = results->educationFilterController();
        return panel && !panel->view()->isHidden();
    });
    step("company-resume-education-chosen", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        auto panel = results ? results->educationFilterController() : nullptr;
        // Relies on the step before having left the panel open, and takes the first button
        // whatever its title.
        if (!panel || !driver_.tap(panel->educationBtns()[0])) return false;
        if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; })) return false;
        driver_.settle(0.5);
        if (!picturesArrived()) return why("the candidates' portraits did not come");
        return panel->view()->isHidden();
    });
    step("company-resume-more-filters", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results || !driver_.tap(driver_.findByAccessibilityLabel("selectedMoreScreening"))) return false;
        driver_.settle(0.5);
        auto panel = results->resumeMoreFilterController();
        if (!panel || panel->view()->isHidden()) return false;
        // The monthly range narrowed by its right handle, as a finger moves it.
        auto monthly = panel->salaries().slider(KQSalaryRanges::kMonthly);
        // The null view asks for window coordinates, while the handle's frame is measured inside
        // the slider; the sum of the two is the point to press. For a slider at x 20 and a handle
        // centred on 290 that is 310.
        const ui::Rect frame = monthly->convertRectToView(monthly->bounds(), nullptr);
        const ui::Rect handle = monthly->rightHandleFrame();
        const auto finger = driver_.pressAt({frame.minX() + handle.midX(), frame.minY() + handle.midY()});
        if (!finger) return why("the slider's handle is out of reach");
        // The finger goes to 55% of the slider's width at the same height: x 185 for a slider at
        // 20 that is 300 wide. That is well short of the right end, so the maximum must fall.
        driver_.slideTo(*finger, {frame.minX() + frame.width() * 0.55, frame.minY() + handle.midY()});
        // The press lasts until it is lifted, so this ends the drag before the result is read.
        driver_.lift(*finger);
        driver_.settle(0.5);
        // The filter isn't applied yet: the footer with the confirm button must be showing, and
        // the next step taps it.
        return monthly->selectedMaximum() < monthly->maxValue() && !results->footer2View()->isHidden();
    });
    step("company-resume-more-confirmed", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results || !driver_.tap(driver_.findByAccessibilityLabel("okSelection"))) return false;
        if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; })) return false;
        driver_.settle(0.5);
        if (!picturesArrived()) return why("the candidates' portraits did not come");
        return results->footer2View()->isHidden();
    });
    step("company-resume-nearby", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results) return false;
        // The search area has to be known before nearby is switched on, because the result is
        // judged by the model carrying that same area.
        if (!waitFor([&] { return !results->SerachArea().empty(); }))
            return why("the device was not located");
        if (!driver_.tap(results->nearbyBtn())) return false;
        if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; })) return false;
        driver_.settle(0.5);
        if (!picturesArrived()) return why("the candidates' portraits did not come");
        return results->nearbyBtn()->isSelected() &&
               results->searchModel()->SerachArea == results->SerachArea();
    });
    step("company-resume-keyword", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        auto field = results ? results->searchTextView() : nullptr;
        if (!field || !driver_.tap(field->searchTextField())) return false;
        // Clears first, or the new keyword would be added to any text already in the bar.
        driver_.clearText();
        // The line break stands for the return key and starts the search. It isn't part of the
        // keyword, as the comparison below shows.
        driver_.typeText("设计\n");
        if (!waitFor([&] { return results->tableView()->refreshHeader() == nullptr; })) return false;
        driver_.settle(0.5);
        if (!picturesArrived()) return why("the candidates' portraits did not come");
        return results->searchModel()->keyWord == "设计" && field->searchTextField()->text() == "设计";
    });
    step("company-resume-candidate", [&] {
        auto results = topScreen<KQSearchResumeResultController>();
        if (!results || results->dataArr().empty()) return why("the keyword found no resume");
        // Keeps the list's own record from before the page opens, so that the page can be compared
        // with it and its read mark checked afterwards.
        auto record = results->dataArr().front();
        if (!driver_.selectRow(results->tableView(), 0, 0)) return false;
        driver_.settle(1);
        auto navigation = driver_.navigationController();
        auto details = std::dynamic_pointer_cast<KQResumeDetailsController>(navigation->topViewController());
        // The page's own load done: its action bar offers what the company may do.
        if (!waitFor([&] {
                // Every link may still be null while the page loads, or if another screen opened.
                // The wait then goes on and ends in the message below.
                auto bar = details ? details->bottomView() : nullptr;
                auto main = bar ? bar->mainButton() : nullptr;
                return main && !main->currentTitle().value_or("").empty();
            }))
            return why("the resume did not load");
        driver_.settle(0.5);
        // The page must show the resume that was tapped, and the list's record must now be marked
        // as read.
        return details && details->model() && details->model()->UserId == record->UserId && record->isRead;
    });
    step("company-resume-candidate-sections", [&] {
        auto details = topScreen<KQResumeDetailsController>();
        auto scroll = details ? details->scrollView() : nullptr;
        if (!scroll || !details->model()) return false;
        // The page's end: the work and education sections and the introduction under them.
        scroll->layoutIfNeeded();
        // The furthest offset is the content's height less the visible height: 1500 of content in
        // a view of 667 gives 833. The layout just before makes sure the content size is up to
        // date.
        const double end = scroll->contentSize().height - scroll->bounds().height();
        // Zero or less means there is nothing to scroll, and the step fails instead of setting a
        // negative offset.
        if (end <= 0) return why("the resume fits the page");
        scroll->setContentOffset({0, end});
        driver_.settle(0.5);
        const size_t schools = details->model()->educationInfo.value_or(std::vector<KQEduModel>{}).size();
        // A missing education list counts as no schools and passes without a look at the views.
        // Otherwise there must be one view for each school, so three schools need three.
        return schools == 0 || driver_.findAllByClassName("KQRuseumEdu", false).size() == schools;
    });
    // The candidate's page is still open at this point; the helper returns to the home screen by
    // itself before it taps.
    step("company-resume-smart-search", [&] { return openResumeResultsFromHome("recommendResume"); });
}

}  // namespace kqx::app
