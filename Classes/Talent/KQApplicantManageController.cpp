/*
 * Configures the shared filtered candidate list for the resumes a company received. A paging
 * policy, four filters and a cell description go to the base class on construction, and the base
 * class does the loading and filtering. What remains here is opening a resume when its row is
 * selected, supplying the chooser screen and wording the message for a refused first page.
 */
#include "Classes/Talent/KQApplicantManageController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Kit/models/KQShowsCandidateManagement.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Talent/KQApplicantChooseItemController.h"
#include "Classes/Talent/KQRecieveResumeCell.h"
#include "Classes/Talent/KQResumeInfoController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"

namespace {

// A refused first page has no notice in the policy because firstPageRefused() shows one; setting
// both would tell the user twice. A refused later page has no such step and uses the policy's
// notice. Either refusal ends the list.
KQPagePolicy applicantsPolicy() {
    return KQPagePolicy{
        .action = "CompanyResumesReceived",
        .style = KQPagePolicy::Style::AnchorTime,
        .pageSize = KQApplicantManageController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::PullHeader,
        // A refused pull says so: the screen's own step.
        .refusedFirst = {.notice = KQRefusalNotice::Nothing, .endsList = true},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData, .endsList = true},
    };
}

// The work experience filter is spelled out because it is particular to this list; the other three
// come ready-made from the base class. Its header entry names the request field for the choice.
std::vector<KQCandidateFilterListController::Filter> applicantFilters() {
    return {
        KQCandidateFilterListController::positionFilter("position"),
        {.outlet = "experience",
         .caption = "经验",
         .chooserTitle = "选择经验",
         .options = {"应届毕业生", "1年", "2年", "3-4年", "5-7年", "8-9年", "10年以上"},
         .header = "WorkYears"},
        KQCandidateFilterListController::typeFilter(),
        KQCandidateFilterListController::genderFilter(),
    };
}

}  // namespace

void KQApplicantManageController::registerScene() {
    ui::Storyboard::registerScene(KQShowsCandidateManagement::kStoryboard,
                                  KQShowsCandidateManagement::kApplicantScene,
                                  [] { return std::make_shared<KQApplicantManageController>(); });
}

KQApplicantManageController::KQApplicantManageController()
    : KQCandidateFilterListController(
          applicantsPolicy(), applicantFilters(),
          {.reuseIdentifier = KQRecieveResumeCell::kReuseIdentifier,
           .make = [] { return KQRecieveResumeCell::make(); },
           .bind = &bindAs<KQRecieveResumeCell>,
           .rowHeight = KQRecieveResumeCell::kRowHeight,
           .select =
               [this](const std::shared_ptr<KQReceiveResumeModel>& record, const ui::IndexPath&) {
                   auto info = std::make_shared<KQResumeInfoController>();
                   // The record and the refresh handler are set before the push, so the resume
                   // screen has both when it comes up.
                   info->setModel(record);
                   info->setNeedsRefreshData(reloadWhenShownAgain());
                   if (auto navigation = navigationController()) navigation->pushViewController(info, true);
               },
           .deselectAnimated = false},
          kTitle, kPageName) {}

// A new chooser for each call, so nothing chosen in one filter carries over to the next.
std::shared_ptr<KQFilterChooserController> KQApplicantManageController::makeChooser() const {
    return std::make_shared<KQApplicantChooseItemController>();
}

// The answer is ignored: the text is the same whatever the reason for the refusal.
void KQApplicantManageController::firstPageRefused(const nlohmann::json&) {
    KQProgressHUD::showMessageWithoutImage("暂时没有找到简历哦");
}
