/*
 * Sets up a paged, filtered candidate list by handing its base class a paging policy, the filters
 * and a description of the rows. Its own steps are the resume page a tapped row opens, the chooser
 * made for a filter and the message for a refused first page.
 */
#include "Classes/Talent/KQInterviewManageController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQShowsCandidateManagement.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQInterviewManageCell.h"
#include "Classes/Talent/KQInterviewManageChooseItemController.h"
#include "Classes/Talent/KQInterviewManageResumeController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// The notice for a refused first page is off because firstPageRefused() shows its own message;
// with both on, the user would get two.
KQPagePolicy invitedCandidatesPolicy() {
    return KQPagePolicy{
        .action = "MyInviteJobOffers",
        .style = KQPagePolicy::Style::AnchorTime,
        .pageSize = KQInterviewManageController::kPageSize,
        .end = KQPagePolicy::End::ReachesCount,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        // A refused pull says why by its Count: the screen's own step.
        .refusedFirst = {.notice = KQRefusalNotice::Nothing},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData},
    };
}

// The order must match kPosition, kType and kGender (0, 1, 2), which index this list.
std::vector<KQCandidateFilterListController::Filter> interviewFilters() {
    return {
        KQCandidateFilterListController::positionFilter("positon"),
        KQCandidateFilterListController::typeFilter(),
        KQCandidateFilterListController::genderFilter(),
    };
}

}  // namespace

// Must run before the storyboard is asked for this scene; the block makes a new controller at each
// call.
void KQInterviewManageController::registerScene() {
    ui::Storyboard::registerScene(KQShowsCandidateManagement::kStoryboard,
                                  KQShowsCandidateManagement::kInterviewScene,
                                  [] { return std::make_shared<KQInterviewManageController>(); });
}

KQInterviewManageController::KQInterviewManageController()
    : KQCandidateFilterListController(
          invitedCandidatesPolicy(), interviewFilters(),
          {.reuseIdentifier = KQInterviewManageCell::kReuseIdentifier,
           .make = [] { return KQInterviewManageCell::make(); },
           .bind = &bindAs<KQInterviewManageCell>,
           .rowHeight = KQInterviewManageCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQReceiveResumeModel>& record, const ui::IndexPath&) {
                   auto resume = std::make_shared<KQInterviewManageResumeController>();
                   // The record goes in before the push, because the page builds its sections and
                   // decides whether to show its action bar from it in viewDidLoad().
                   resume->setModel(record);
                   resume->setNeedsRefreshData(reloadWhenShownAgain());
                   // Outside a navigation controller the tap opens nothing and the new page is
                   // dropped.
                   if (auto navigation = navigationController()) navigation->pushViewController(resume, true);
               }},
          kTitle, kPageName) {}

std::shared_ptr<KQFilterChooserController> KQInterviewManageController::makeChooser() const {
    return std::make_shared<KQInterviewManageChooseItemController>();
}

// The text depends only on whether the refused answer's Count is zero.
void KQInterviewManageController::firstPageRefused(const nlohmann::json& envelope) {
    KQProgressHUD::showMessageWithoutImage(KQBackendRequest::count(envelope) != 0 ? "没有邀请面试哦"
                                                                                  : "没有更多邀请面试了");
}
