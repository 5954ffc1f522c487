/*
 * Shows one position and deletes it in three steps: the bar button raises an alert, the alert's
 * answer sends the request, and an accepted answer marks the list below and pops. The steps share
 * model_, whose ID goes both to the server and to the list.
 */
#include "Classes/Company/KQPositonDetailController.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Company/KQPositionScreens.h"
#include "Classes/Jobs/KQPositionTab.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/models/KQSearResultModel.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"

std::optional<std::string> KQPositonDetailController::pageName() const {
    return kPageName;
}

void KQPositonDetailController::viewDidLoad() {
    setTitle("职位信息");
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(
        "删除", [run = KQFormControls::action(*this, &KQPositonDetailController::deletePosition)](ui::BarButtonItem&) {
            run();
        }));
    // The later steps read model_ without a null check, so a screen opened without a position gets
    // an empty one, whose missing ID is sent as "".
    if (!model_) model_ = std::make_shared<KQSearResultModel>();
    view()->setBackgroundColor(ui::Color::groupTableViewBackground());
    zwScrollView_ = KQPositionTab::build(*view(), 0, "zwScrollView", model_).scroll;
}

void KQPositonDetailController::deletePosition() {
    auto self = std::static_pointer_cast<KQPositonDetailController>(shared_from_this());
    ui::AlertView::make("提示", kConfirmText, std::weak_ptr<ui::AlertViewDelegate>(self), "取消", {"确定"})->show();
}

void KQPositonDetailController::clickedButtonAtIndex(ui::AlertView&, int buttonIndex) {
    // Any index other than 1 ends here, so cancelling sends nothing.
    if (buttonIndex != 1) return;
    auto headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get());
    headers.emplace_back("ID", model_->ID.value_or(""));
    KQRequest request{KQService::Center, "MemberContacts", "DeleteJobOffers", std::move(headers)};
    request.busyText = "正在删除职位";
    KQBackendRequest::send(*this, std::move(request),
                           [](KQPositonDetailController& screen, const KQAnswer& answer) {
                               if (answer.outcome == KQRequestOutcome::NoNetwork)
                                   return KQBackendRequest::end(answer);
                               // A refusal says nothing: the position stays.
                               if (answer.accepted()) screen.deleted();
                           });
}

void KQPositonDetailController::deleted() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The screen directly below this one, when it is a list of posted positions.
    const auto& stack = navigation->viewControllers();
    // If this screen has left the stack, the search gives end(); if it is the bottom one, it gives
    // begin(). Neither has a neighbour that *(at - 1) could read.
    auto at = std::find(stack.begin(), stack.end(), shared_from_this());
    if (at != stack.end() && at != stack.begin()) {
        if (auto list = std::dynamic_pointer_cast<KQDropsDeletedPosition>(*(at - 1))) {
            // Flag and ID are both set before the pop, because the list reads them in its
            // viewWillAppear.
            list->setIsNeedDelete(true);
            list->setDeleteID(model_->ID.value_or(""));
        }
    }
    navigation->popViewControllerAnimated(true);
}
